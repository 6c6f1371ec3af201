#include "game/progress/TimeLineManager.h"

#include "engine/render/SpriteAtlas.h"
#include "game/battle/Characater.h"
#include "game/progress/Enviroment.h"

void TimeLineManager::OnDestroy() {
  if (sourceSet_) SetEraStageTextSource({});
  sourceSet_ = false;
}

void TimeLineManager::Init() {
  length = static_cast<int>(times.size());
  indexTimeLine.Init("TimeLine");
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

std::vector<LaneSoldier> TimeLineManager::SoldiersOf(const StageData& stage, bool withUnlock) {
  std::vector<LaneSoldier> out;
  for (const auto& s : stage.soldiers) {
    LaneSoldier l;
    l.unit = s.template_;
    l.powerNeeded = s.powerNeeded;
    l.hp = s.hp;
    l.damage = s.damage;
    l.unlock = withUnlock ? s.unlock() : true;
    if (s.template_) l.icon = s.template_->icon;
    out.push_back(l);
  }
  return out;
}

LaneStageView TimeLineManager::CurrentStage() {
  LaneStageView v;
  if (times.empty()) return v;
  StageData* s = nowStage();
  if (!s) return v;
  v.soldiers = SoldiersOf(*s, true);
  if (s->hp && !s->hp->nowLevel().values.empty()) v.baseHp = s->hp->nowLevel().values[0].value;
  if (s->power && !s->power->nowLevel().values.empty()) v.foodPerSecond = s->power->nowLevel().values[0].value;
  v.baseLook = s->enviroment;
  v.reward = s->reward;
  v.assetName = s->name;
  return v;
}

LaneWaveSetView TimeLineManager::CurrentWaveSet() {
  LaneWaveSetView v;
  if (times.empty()) return v;
  const WaveEnemy* w = now().nowWave();
  if (!w) return v;
  v.hp = w->hp;
  v.ambient_sfx = w->ambient_sfx;
  v.baseLook = w->baseObj;
  if (w->stage) v.soldiers = SoldiersOf(*w->stage, false);
  for (const auto& g : w->waves) v.waves.push_back({g.delay, g.count, static_cast<int>(g.soldier)});
  return v;
}

int TimeLineManager::PowerLevelIndex() {
  StageData* s = times.empty() ? nullptr : nowStage();
  if (!s || !s->power) return 0;
  s->power->nowLevel();
  return s->power->index;
}
