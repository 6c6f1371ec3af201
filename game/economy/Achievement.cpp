/*
 * Counts player events towards achievements, pays the reward of each reached target and draws the
 * rows of the achievement panel. Events arrive through the listener set in OnEnable, go to
 * AchivmentData::Use, which saves the count and refreshes a linked row. A claim runs from the
 * row's button through Achievement::GiveReward to AchivmentData::GiveReward, which moves the
 * ladder on and pays. LoadContent supplies the entries in enum order, and Load must then restore
 * their progress before they are used.
 */
#include "game/economy/Achievement.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/SpriteAtlas.h"
#include "game/base/Content.h"
#include "game/base/PerGame.h"
#include "game/base/Services.h"
#include "game/economy/CurrencyContent.h"
#include "game/economy/RewardShower.h"
#include "game/online/PlayerData.h"
#include "game/presentation/LanguageController.h"
#include "game/presentation/SoundController.h"

namespace {
// The constant exists for its initialiser, which registers the reset before main code asks for it.
const bool registered = PerGame::OnReset(&Achievement::ResetStatics);
}  // namespace

namespace SpecialData {
// LoadContent compares these names with the content file, and the save record is looked up by the
// same name, so renaming one affects both the file and existing saves.
const char* AchivmentName(Achivment a) {
  switch (a) {
    case Achivment::Win_Battle: return "Win_Battle";
    case Achivment::Merge_Soldier: return "Merge_Soldier";
    case Achivment::Collect_Card: return "Collect_Card";
    case Achivment::Evolve_Stage: return "Evolve_Stage";
    case Achivment::Defeat_Enemy: return "Defeat_Enemy";
    case Achivment::Buy_Soldier: return "Buy_Soldier";
    case Achivment::Buy_Upgrade: return "Buy_Upgrade";
    case Achivment::Spin_Wheel: return "Spin_Wheel";
    case Achivment::Upgrade_Card: return "Upgrade_Card";
  }
  return "";
}
}  // namespace SpecialData

namespace Korvel::system::Achievement {

namespace {
std::string UiText(const std::string& key) {
  if (auto* lang = Korvel::system::Language::LanguageController::instance.get()) return lang->GetUiText(key);
  return key;
}
}  // namespace

// ---- one achievement ----

bool AchivmentData::Use(int _value) {
  // nowLevel() indexes the ladder without a check, so an empty one has to leave here. Zero and
  // negative amounts leave the count unchanged.
  if (_value <= 0 || levels.empty()) return readyReward;
  // Counts stay within what a whole number holds, however long the game is played.
  now = static_cast<int>(std::min<long long>(static_cast<long long>(now) + _value, 2000000000LL));
  // A finished ladder keeps counting for the record but pays nothing more.
  readyReward = !finish && now >= nowLevel().value;
  // With the frame's other writes: a battle's many kills cost one commit a frame.
  Save();
  // The row is linked by AchievementUI::Show and unlinked by Hide, so an open panel follows the
  // count live.
  if (shower) shower->UpdateData();
  return readyReward;
}

// Pays one rung per call. With targets 10 and 25 and a count of 30, the first claim pays the rung
// of 10 and is ready again at once because 30 >= 25; the second pays the rung of 25 and finishes
// the ladder. Clearing readyReward first makes a repeated claim for the same rung return false.
bool AchivmentData::GiveReward(engine::Vec3 from) {
  if (!readyReward || finish || levels.empty()) return false;
  readyReward = false;
  // Copied before level changes; reading nowLevel() afterwards would pay the next rung's reward.
  const Level paid = nowLevel();
  if (level + 1 < static_cast<int>(levels.size())) {
    level += 1;
    // Counts past the next target too are ready at once.
    readyReward = now >= nowLevel().value;
  } else {
    // The level stays on the last rung, so nowLevel() remains a valid index for the row and the
    // snapshot.
    finish = true;
  }
  // The rung moves on and the reward is counted in the same commit, before anything flies.
  if (auto* cm = CurrencyManager::Instance()) cm->AddCurrency(paid.reward, from, "Achivment", name, 3);
  Save();
  return true;
}

void AchivmentData::Load() {
  // Load can run more than once, through Awake and Init, so earlier progress is cleared before the
  // record is read.
  now = 0, level = 0, finish = false, readyReward = false;
  auto* player = GameServices::Get().player;
  const auto j = player ? player->Get(save_keys::AchievementRecord, name) : nlohmann::ordered_json::object();
  {
    // Without a player j is an empty object, so this branch is entered only when player can be
    // used.
    if (!j.is_object()) {
      const std::string aside = player->KeepAside(Key(), j.dump());
      engine::log::Error("Achievement " + name + ": the saved record is not a record; kept as " + aside + " and it starts again");
    } else {
      // A missing key or a value of the wrong type reads as 0 or false, so one bad field doesn't
      // discard the rest of the record.
      auto integer = [&](const char* k) { return j.contains(k) && j[k].is_number_integer() ? j[k].get<long long>() : 0LL; };
      auto flag = [&](const char* k) { return j.contains(k) && j[k].is_boolean() && j[k].get<bool>(); };
      now = static_cast<int>(std::clamp<long long>(integer("now"), 0, 2000000000LL));
      // The rung is our own number but may come from a longer ladder or a damaged file.
      level = static_cast<int>(std::clamp<long long>(integer("level"), 0, std::max<long long>(0, static_cast<long long>(levels.size()) - 1)));
      finish = flag("finish");
    }
  }
  // The saved readyReward isn't read back. It is worked out from the count and the current ladder,
  // so a target changed in the content takes effect on the next load.
  readyReward = !finish && !levels.empty() && now >= nowLevel().value;
}

void AchivmentData::Save() const {
  if (auto* player = GameServices::Get().player)
    player->Set(save_keys::AchievementRecord, name,
                nlohmann::ordered_json{{"now", now}, {"level", level}, {"finish", finish}, {"readyReward", readyReward}});
}

// ---- the owner ----

std::vector<AchivmentData> Achievement::LoadContent(const std::filesystem::path& contentDir) {
  const std::string file = "achievements.json";
  const auto json = LoadContentFile(contentDir, file);
  ContentNode root(json, file, "");
  std::vector<AchivmentData> out;
  const auto list = root.Array("achievements");
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& n = list[i];
    AchivmentData a;
    a.name = n.Required<std::string>("name");
    // The position in the file must equal the enum value, because Use indexes the list by that
    // value. The range is tested first, so a surplus entry is never compared by name.
    if (i >= static_cast<size_t>(SpecialData::kAchivmentCount) ||
        a.name != SpecialData::AchivmentName(static_cast<SpecialData::Achivment>(i)))
      n.Fail("name", "expected " +
                         (i < static_cast<size_t>(SpecialData::kAchivmentCount)
                              ? std::string(SpecialData::AchivmentName(static_cast<SpecialData::Achivment>(i)))
                              : std::string("no more achievements")) +
                         " (the list follows the achievement order)");
    a.title = n.Required<std::string>("title");
    a.description = n.Required<std::string>("description");
    a.icon = n.Required<std::string>("icon");
    for (const auto& e : n.Required<std::vector<std::string>>("counts")) {
      const auto kind = PlayerEvents::KindFromName(e);
      if (!kind) n.Fail("counts", "\"" + e + "\" is not an event of the player");
      a.counts.push_back(*kind);
    }
    if (a.counts.empty()) n.Fail("counts", "an achievement must count something");
    // Starting from 0 forces the first target to be at least 1, and each must exceed the one
    // before: 5, 20, 20 fails at the third.
    int last = 0;
    for (auto& l : n.Array("levels")) {
      AchivmentData::Level level;
      level.value = l.Required<int>("value");
      if (level.value <= last) l.Fail("value", "targets rise from rung to rung and start at 1 or more");
      last = level.value;
      level.reward = ReadCurrencyNeeded(l.Object("reward"));
      l.Finish();
      a.levels.push_back(std::move(level));
    }
    if (a.levels.empty()) n.Fail("levels", "a ladder needs at least one rung");
    n.Finish();
    out.push_back(std::move(a));
  }
  // The loop has already refused surplus or misplaced entries; this catches a list that is correct
  // but ends early.
  if (out.size() != static_cast<size_t>(SpecialData::kAchivmentCount))
    root.Fail("achievements", "expected " + std::to_string(SpecialData::kAchivmentCount) + " achievements");
  root.Finish();
  return out;
}

void Achievement::Awake() {
  instance_ = this;
  Load();
}

void Achievement::OnEnable() {
  // A nonzero listener_ marks an active subscription; a second one would count every event twice.
  if (listener_) return;
  listener_ = PlayerEvents::Listen([this](const PlayerEvents::Event& e) {
    for (size_t i = 0; i < achivments.size(); ++i)
      for (auto k : achivments[i].counts)
        if (k == e.kind) Use(static_cast<SpecialData::Achivment>(i), e.count);
  });
}

void Achievement::OnDisable() {
  // The callback captures this, so it has to be removed when the object is disabled; zeroing the
  // id lets OnEnable subscribe again.
  if (listener_) PlayerEvents::Unlisten(listener_);
  listener_ = 0;
}

void Achievement::OnDestroy() {
  // The pointer is cleared only if it still names this object, so a newer instance isn't lost.
  if (instance_ == this) instance_ = nullptr;
}

void Achievement::Load() {
  for (auto& a : achivments) a.Load();
  countAchivment = static_cast<int>(achivments.size());
}

void Achievement::Save() {
  for (auto& a : achivments) a.Save();
}


void Achievement::Use(SpecialData::Achivment _type, int _value) {
  // A negative value turns into a huge unsigned index and fails the same bounds test as one that
  // is too large.
  const auto i = static_cast<size_t>(_type);
  if (i < achivments.size()) achivments[i].Use(_value);
}

void Achievement::GiveReward(AchievementItemUi* _shower) {
  if (!_shower || !_shower->data || !_shower->data->readyReward) return;
  const engine::Vec3 from = _shower->giveReward_btn ? WorldPointOf(&_shower->giveReward_btn->transform()) : engine::Vec3{};
  // The sound and the refresh follow only a claim that was really paid.
  if (!_shower->data->GiveReward(from)) return;
  if (auto* s = SoundController::Instance()) s->Play(static_cast<int>(SpecialData::Sound::Sfx::Reward_Claim));
  _shower->UpdateData();
}

int Achievement::ReadyCount() const {
  int n = 0;
  for (auto& a : achivments) n += a.readyReward ? 1 : 0;
  return n;
}

// An empty ladder reports target 0, as nowLevel() can't be called on it.
nlohmann::json Achievement::Snapshot() const {
  auto list = nlohmann::json::array();
  for (auto& a : achivments)
    list.push_back({{"name", a.name},
                    {"now", a.now},
                    {"level", a.level},
                    {"target", a.levels.empty() ? 0 : a.nowLevel().value},
                    {"readyReward", a.readyReward},
                    {"finish", a.finish}});
  return {{"list", list}, {"ready", ReadyCount()}};
}

// ---- one row of the panel ----

void AchievementItemUi::Show(int _index, AchivmentData* _data) {
  gameObject().SetActive(true);
  index = _index;
  data = _data;
  // The row has been made visible by now; without data or rungs its widgets keep their old
  // contents.
  if (!data || data->levels.empty()) return;
  const auto& rung = data->nowLevel();
  auto& atlas = engine::render::SpriteAtlas::Shared();
  if (rewardType_img)
    if (auto s = atlas.Find(rung.reward.GetSprite())) rewardType_img->sprite = *s;
  if (icon_img)
    if (auto s = atlas.Find(data->icon)) icon_img->sprite = *s;
  if (title_txt) title_txt->text = UiText(data->title);
  if (description_txt) description_txt->text = UiText(data->description);
  // A finished ladder keeps counting, so 57 on a last target of 50 is shown as "50/50". An
  // unfinished one shows the true count, such as "10/30" when several rungs wait to be claimed.
  const int shownNow = data->finish ? std::min(data->now, rung.value) : data->now;
  if (value_txt) value_txt->text = std::to_string(rung.value) + "/" + std::to_string(shownNow);
  // The divisor is at least 1, and the bar stops at full when the count passes the target.
  if (progesBar_img)
    progesBar_img->fillAmount = std::min(1.f, static_cast<float>(shownNow) / static_cast<float>(std::max(1, rung.value)));
  if (reward_txt) reward_txt->text = rung.reward.count.ToString();
  if (completed) completed->SetActive(data->finish);
  if (reward_obj) reward_obj->SetActive(!data->finish);
  if (giveReward_btn) {
    // UpdateData calls Show again after each count, so old listeners must go or a single click
    // would claim several times.
    giveReward_btn->onClick.RemoveAllListeners();
    giveReward_btn->onClick.AddListener([this] { GiveReward(); });
    giveReward_btn->interactable = data->readyReward;
  }
}

// Goes through the owner instead of calling data directly, so that the claim also plays its sound
// and redraws this row.
void AchievementItemUi::GiveReward() {
  if (auto* a = Achievement::Instance()) a->GiveReward(this);
}

// Covers the widgets only; index and data are assigned by Show when the row is used.
void AchievementItemUi::RemapReferences(const engine::CloneMap& map) {
  icon_img = map.Remap(icon_img);
  title_txt = map.Remap(title_txt);
  description_txt = map.Remap(description_txt);
  value_txt = map.Remap(value_txt);
  reward_txt = map.Remap(reward_txt);
  progesBar_img = map.Remap(progesBar_img);
  rewardType_img = map.Remap(rewardType_img);
  completed = map.Remap(completed);
  giveReward_btn = map.Remap(giveReward_btn);
  reward_obj = map.Remap(reward_obj);
}

// ---- the panel ----

void AchievementUI::Show() {
  // The pool is prepared and the owner looked up on the first opening only; later openings reuse
  // both.
  if (!init) {
    init = true;
    poolUi.Init();
    poolUi.HideAll();
    if (!achievement) achievement = Achievement::Instance();
    countAchievement = achievement ? achievement->countAchivment : 0;
  }
  engine::log::Info("Show Achievement");
  if (panel) panel->SetActive(true);
  poolUi.HideAll();
  if (!achievement) return;
  for (size_t i = 0; i < achievement->achivments.size(); ++i) {
    auto* row = poolUi.EmptyObject();
    // The link runs both ways: the entry refreshes its row, and the row holds a pointer into the
    // achivments vector. That vector must not be resized while rows still use it.
    achievement->achivments[i].shower = row;
    row->Show(static_cast<int>(i), &achievement->achivments[i]);
  }
}

// Unlinking matters because UpdateData calls the row's Show, which would activate the row again
// after the panel has closed.
void AchievementUI::Hide() {
  if (panel) panel->SetActive(false);
  if (achievement)
    for (auto& a : achievement->achivments) a.shower = nullptr;
}

}  // namespace Korvel::system::Achievement
