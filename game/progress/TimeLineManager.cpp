#include "game/progress/TimeLineManager.h"

#include "game/progress/Enviroment.h"

void TimeLineManager::OnDestroy() {
  if (sourceSet_) SetEraStageTextSource({});
  sourceSet_ = false;
}

void TimeLineManager::Init() {
  length = static_cast<int>(times.size());
  indexTimeLine.Init(save_keys::LaneEra);
  // From here on every era-bound key (tracks, unlocks) follows the current era and stage.
  SetEraStageTextSource([this] { return saveString(); });
  sourceSet_ = true;
  for (auto& t : times) t->Init(*this);
  if (length > 0) now().UpdateShower();
}

TimeLine& TimeLineManager::now() const {
  // The era index only grows; after the last era the first comes again with fresh keys.
  return *times[static_cast<size_t>(indexTimeLine.GetInt()) % times.size()];
}

std::string TimeLineManager::saveString() const {
  const int stage = times.empty() ? 0 : now().StageIndex();
  return std::to_string(indexTimeLine.GetInt()) + "__" + std::to_string(stage);
}

void TimeLineManager::NextTimeLine() { indexTimeLine.setValue(static_cast<float>(indexTimeLine.GetInt() + 1)); }

int TimeLineManager::PowerLevelIndex() {
  StageData* s = times.empty() ? nullptr : nowStage();
  if (!s || !s->power) return 0;
  s->power->nowLevel();
  return s->power->index;
}
