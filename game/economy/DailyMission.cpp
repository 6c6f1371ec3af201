/*
 * Runs a chain of missions drawn for the local day and pays a currency reward for finished ones.
 * Only the first mission in missionSelected makes progress: player events reach Use, a full count
 * sets readyReward, and Claim pays, moves the mission to claimed and makes the next one current.
 * Init restores the saved chain if it is from today and otherwise draws a new one; Use and the
 * menu and battle states check the date again later. The chain is saved together with its day,
 * while readyReward is worked out again on loading.
 */
#include "game/economy/DailyMission.h"

#include <ctime>
#include <functional>

#include "engine/core/Log.h"
#include "game/base/Content.h"
#include "game/base/PerGame.h"
#include "game/base/Services.h"
#include "game/base/tools/Clock.h"
#include "game/economy/CurrencyContent.h"
#include "game/economy/DailyMissionShower.h"
#include "game/economy/PlayerEvents.h"
#include "game/economy/RewardShower.h"
#include "game/online/PlayerData.h"
#include "game/presentation/LanguageController.h"
#include "game/presentation/LanguageKeys.h"
#include "game/presentation/SoundController.h"
#include "game/presentation/TutorialNext.h"

namespace {
// The stage comes from the running game's era manager.
const bool registered = PerGame::OnReset([] { DailyMission::stageIndex = nullptr; });

// Load accepts only the kinds in this list, so a new kind must be added here as well as in
// MsisionName.
constexpr DailyMission::Msision kKinds[] = {DailyMission::Msision::Defeat_Enemy, DailyMission::Msision::Spawn_Units,
                                            DailyMission::Msision::Spawn_FirtsSoldier,
                                            DailyMission::Msision::Spawn_SecondSoldier,
                                            DailyMission::Msision::Spawn_ThirdSoldier};

// The number is the category times 1000 plus the position in that category's list, so position 5
// in category 2 gives 2005. An unknown name gives nullopt, which Load turns into a content error.
std::optional<std::int32_t> KeyOf(SpecialData::Language::Category category, const std::string& name) {
  const auto names = SpecialData::Language::KeyNames(category);
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<std::int32_t>(static_cast<int>(category) * 1000 + static_cast<int>(i));
  return std::nullopt;
}

std::string TextOf(std::int32_t key) {
  using Korvel::system::Language::LanguageController;
  // Without a language controller the key's own name serves as the text, so a chain can still be
  // made.
  if (auto* lang = LanguageController::instance.get()) return lang->GetString(key);
  return std::string(SpecialData::Language::KeyName(key));
}

}  // namespace

// ---- content ----

int DailyMissionData::GetValue() const { return defaultValue + (addStage ? DailyMission::StageIndex() : 0); }

// missions.json and the saved chain both use these names. Changing one would make missions already
// saved unknown, and Init would drop them.
const char* DailyMission::MsisionName(Msision m) {
  switch (m) {
    case Msision::Defeat_Enemy: return "Defeat_Enemy";
    case Msision::Spawn_Units: return "Spawn_Units";
    case Msision::Spawn_FirtsSoldier: return "Spawn_FirtsSoldier";
    case Msision::Spawn_SecondSoldier: return "Spawn_SecondSoldier";
    case Msision::Spawn_ThirdSoldier: return "Spawn_ThirdSoldier";
  }
  return "";
}

DailyMission::Content DailyMission::Content::Load(const std::filesystem::path& contentDir) {
  const std::string file = "missions.json";
  const auto json = LoadContentFile(contentDir, file);
  ContentNode root(json, file, "");
  Content c;
  c.startMission = root.Required<int>("startMission");
  c.length = root.Required<int>("length");
  for (auto& n : root.Array("missions")) {
    DailyMissionData m;
    m.name = n.Required<std::string>("name");
    bool known = false;
    for (auto k : kKinds) known = known || m.name == MsisionName(k);
    if (!known) n.Fail("name", "\"" + m.name + "\" is not a mission kind");
    // Findreward stops at the first match, so the reward of a second entry with the same name
    // could not be reached.
    for (auto& other : c.missions)
      if (other.name == m.name) n.Fail("name", "\"" + m.name + "\" is listed twice");
    m.addStage = n.Optional<bool>("addStage", true);
    m.defaultValue = n.Required<int>("defaultValue");
    if (m.defaultValue < 1) n.Fail("defaultValue", "a target must be at least 1");
    m.reward = ReadCurrencyNeeded(n.Object("reward"));
    const auto title = n.Required<std::string>("title");
    const auto key = KeyOf(SpecialData::Language::Category::Default, title);
    if (!key) n.Fail("title", "\"" + title + "\" is not a key of the Default texts");
    m.title = *key;
    n.Finish();
    c.missions.push_back(std::move(m));
  }
  // MakeChain takes each mission at most once, so a chain longer than the list could not be
  // filled.
  if (c.length < 1 || c.length > static_cast<int>(c.missions.size()))
    root.Fail("length", "a chain needs between 1 and " + std::to_string(c.missions.size()) + " missions (one of each kind)");
  for (auto& n : root.Array("keyWords")) {
    KeyWord k;
    k.key = n.Required<std::string>("key");
    // An empty key would match at each position, and the replacement loop in FindKeyWord would
    // insert text without end.
    if (k.key.empty()) n.Fail("key", "must not be empty");
    const auto name = n.Required<std::string>("value");
    const auto key = KeyOf(SpecialData::Language::Category::Soldiers, name);
    if (!key) n.Fail("value", "\"" + name + "\" is not a key of the Soldiers texts");
    k.value = *key;
    n.Finish();
    c.keyWords.push_back(std::move(k));
  }
  root.Finish();
  return c;
}

// ---- the controller ----

DailyMission::DailyMission() : DailyMission(Content{}) {}

DailyMission::DailyMission(Content content)
    : startMission(content.startMission),
      missions(std::move(content.missions)),
      length(content.length),
      keyWords(std::move(content.keyWords)) {}

DailyMission::~DailyMission() = default;

void DailyMission::OnDestroy() {
  StateBase::OnDisable();
  // The listener's lambda holds this, so it must be removed before the object goes.
  if (listener_) PlayerEvents::Unlisten(listener_);
  listener_ = 0;
}

// Gives the local date as zero-padded text, so days can be compared as strings and the chain
// changes at local midnight. tm_year counts from 1900 and tm_mon from 0, so a tm_mon of 0 is
// printed as 01.
std::string DailyMission::Today() {
  const auto now = Korvel::Tool::Clock::Now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return buf;
}

namespace {
nlohmann::json ItemsJson(const std::vector<DailyMission::Item>& items) {
  auto a = nlohmann::json::array();
  for (auto& i : items) a.push_back({{"name", i.name}, {"title", i.title}, {"now", i.now}, {"capecity", i.capecity}});
  return a;
}

// Saved items are our own but may be damaged: an unreadable entry is dropped, numbers are bounded.
std::vector<DailyMission::Item> ItemsFrom(const nlohmann::json& a) {
  std::vector<DailyMission::Item> out;
  if (!a.is_array()) return out;
  for (auto& e : a) {
    // The entries are const, and operator[] on a const json object requires the key to exist, so
    // contains comes before each read.
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) continue;
    DailyMission::Item i;
    i.name = e["name"].get<std::string>();
    if (e.contains("title") && e["title"].is_string()) i.title = e["title"].get<std::string>();
    if (e.contains("now") && e["now"].is_number_integer()) i.now = std::max(0, e["now"].get<int>());
    // A target of 0 would count as reached without any progress, so a saved 0 becomes 1.
    if (e.contains("capecity") && e["capecity"].is_number_integer()) i.capecity = std::max(1, e["capecity"].get<int>());
    out.push_back(std::move(i));
  }
  return out;
}
}  // namespace

void DailyMission::Init() {
  // A second call must not replace the progress made since the first with a fresh load.
  if (inited_) return;
  inited_ = true;
  // One record holds the chain and its date, so the two can never disagree after a crash.
  auto* player = GameServices::Get().player;
  // Without a store this is a null json, which fails the is_object test below and leads to a new
  // chain.
  const nlohmann::json saved = player ? nlohmann::json(player->Get(save_keys::DailyChain)) : nlohmann::json();
  missionSelected.clear();
  claimed.clear();
  if (saved.is_object() && saved.contains("day") && saved["day"].is_string() && saved["day"].get<std::string>() == Today()) {
    day = saved["day"].get<std::string>();
    missionSelected = ItemsFrom(saved.contains("items") ? saved["items"] : nlohmann::json());
    claimed = ItemsFrom(saved.contains("claimed") ? saved["claimed"] : nlohmann::json());
    // A mission the content no longer knows cannot be paid: it is skipped.
    std::erase_if(missionSelected, [this](const Item& i) { return !Findreward(i.name); });
    // Worked out after unknown missions are dropped, because that can change which mission is
    // first.
    readyReward = !missionSelected.empty() && missionSelected.front().ready();
  } else {
    MakeChain();
  }
  Save();
  if (shower && shower->claim_btn) {
    // Cleared first, so that one click runs Claim once.
    shower->claim_btn->onClick.RemoveAllListeners();
    shower->claim_btn->onClick.AddListener([this] { Claim(); });
  }
  if (!listener_)
    listener_ = PlayerEvents::Listen([this](const PlayerEvents::Event& e) {
      using K = PlayerEvents::Kind;
      if (e.kind == K::EnemyDefeated) {
        Use(Msision::Defeat_Enemy, e.count);
      } else if (e.kind == K::SoldierSpawned) {
        // The index is added to the first soldier kind, so the three kinds must stay consecutive
        // in the enum: index 1 gives Spawn_SecondSoldier. Other indexes count only as Spawn_Units.
        // The current mission has a single kind, so one spawn cannot count twice for it.
        if (e.index >= 0 && e.index <= 2) Use(static_cast<Msision>(static_cast<int>(Msision::Spawn_FirtsSoldier) + e.index), e.count);
        Use(Msision::Spawn_Units, e.count);
      }
    });
  UpdateShower();
}

// Drops the old chain with its progress and any unclaimed reward. It does not save or redraw; the
// callers do that afterwards.
void DailyMission::MakeChain() {
  std::vector<const DailyMissionData*> work;
  for (auto& m : missions) work.push_back(&m);
  missionSelected.clear();
  claimed.clear();
  day = Today();
  // The day picks its own chain, without taking draws from the game's shared random source
  // (which the battles replay from their seed).
  engine::Random rnd(std::hash<std::string>{}(day));
  for (int i = 0; i < length && !work.empty(); ++i) {
    const int k = rnd.Range(0, static_cast<int>(work.size()));
    const DailyMissionData* m = work[static_cast<size_t>(k)];
    // The title text and the target are fixed here. A default of 10 with a stage of 3 added gives
    // a target of 13, which stays the same if the stage rises later in the day.
    missionSelected.push_back({m->name, FindKeyWord(TextOf(m->title)), 0, std::max(1, m->GetValue())});
    // Taken out of the pool, so no mission appears twice in a chain.
    work.erase(work.begin() + k);
  }
  readyReward = false;
  engine::log::Info("DailyMission: a new chain for " + day);
}

void DailyMission::EnsureToday() {
  // Before Init, day has not been loaded and would differ from today, so going on would overwrite
  // the saved chain with a new one.
  if (!inited_ || day == Today()) return;
  MakeChain();
  Save();
  UpdateShower();
}

// With a startMission of 5, tutorial step 4 blocks the missions and step 5 opens them.
bool DailyMission::blocked() const { return TutorialStep() < startMission; }

std::string DailyMission::FindKeyWord(const std::string& _value) const {
  for (auto& k : keyWords) {
    // Only the first key word that occurs in the text is applied, so the order of the list decides
    // when several would match.
    if (_value.find(k.key) == std::string::npos) continue;
    const std::string with = TextOf(k.value);
    std::string out = _value;
    // The search goes on after the inserted text. Otherwise a replacement that contains the key
    // would be replaced again without end.
    for (size_t at = out.find(k.key); at != std::string::npos; at = out.find(k.key, at + with.size()))
      out.replace(at, k.key.size(), with);
    return out;
  }
  return _value;
}

void DailyMission::Use(Msision _mission, int count) {
  if (blocked()) {
    engine::log::Info("Turorial Block Mission");
    return;
  }
  // Done before the chain is read, so an event just after midnight counts for the new day's
  // mission.
  EnsureToday();
  // While a reward waits to be claimed, events are dropped and not kept for the next mission.
  if (missionSelected.empty() || readyReward || count <= 0) return;
  Item& current = missionSelected.front();
  if (current.name != MsisionName(_mission)) return;  // nothing changed, nothing to write
  // Progress stops at the target: 8 of 10 plus 5 gives 10, and the other 3 are not carried over.
  current.now = std::min(current.capecity, current.now + count);
  if (current.now >= current.capecity) readyReward = true;
  // Written with the frame's other writes: a battle's many events cost one commit a frame.
  Save();
  UpdateShower();
}

const DailyMissionData* DailyMission::Findreward(const std::string& _name) const {
  for (auto& m : missions)
    if (m.name == _name) return &m;
  return nullptr;
}

// The reward comes from the content and not from the saved item, so a restored chain pays what the
// content lists now.
std::optional<CurrencyManager::CurrencyNeeded> DailyMission::RewardOf(const Item& item) const {
  if (auto* m = Findreward(item.name)) return m->reward;
  return std::nullopt;
}

// An open panel comes before the shower, so the pieces start from the button in front of the
// player. With neither button the point is a default Vec3.
engine::Vec3 DailyMission::ClaimPoint() const {
  if (panel && panel->shown() && panel->claim_btn) return WorldPointOf(&panel->claim_btn->transform());
  if (shower && shower->claim_btn) return WorldPointOf(&shower->claim_btn->transform());
  return {};
}

void DailyMission::Claim() { Claim(ClaimPoint()); }

void DailyMission::Claim(engine::Vec3 from) {
  // The date is not checked here, so a finished mission can still be claimed after midnight until
  // Use or a state change renews the chain.
  if (!readyReward || missionSelected.empty()) return;
  // Copied, because the erase below removes this element and its name is still needed for the
  // payment.
  Item done = missionSelected.front();
  const auto reward = RewardOf(done);
  // Paid and saved before anything flies: the pieces only show what is already counted.
  missionSelected.erase(missionSelected.begin());
  claimed.push_back(done);
  readyReward = !missionSelected.empty() && missionSelected.front().ready();
  // The reward and the chain without the mission land in the same commit.
  if (reward)
    if (auto* cm = CurrencyManager::Instance()) cm->AddCurrency(*reward, from, "DailyMision", done.name, 3);
  Save();
  if (auto* s = SoundController::Instance()) s->Play(static_cast<int>(SpecialData::Sound::Sfx::Reward_Claim));
  UpdateShower();
}

// Gives the position of the current mission, counted from 1. In a chain of 3, three left gives 1/3
// and one left gives 3/3; with none left the sum would be 4, so min keeps it at 3/3.
std::string DailyMission::doneCount() const {
  const int left = static_cast<int>(missionSelected.size());
  return std::to_string(std::min(length, length - left + 1)) + "/" + std::to_string(length);
}

void DailyMission::Save() {
  // Going through dump and parse turns the plain json into the ordered_json that is passed to Set.
  if (auto* player = GameServices::Get().player)
    player->Set(save_keys::DailyChain, nlohmann::ordered_json::parse(
                                           nlohmann::json{{"day", day}, {"items", ItemsJson(missionSelected)}, {"claimed", ItemsJson(claimed)}}
                                               .dump()));
}

void DailyMission::UpdateAction(GameManagerState _state) {
  switch (_state) {
    case GameManagerState::MainMenu:
    case GameManagerState::GamePlay:
      EnsureToday();
      if (shower) {
        // Set before UpdateShower runs, which hides the shower while visible is false.
        shower->visible = true;
        shower->PlaceFor(_state == GameManagerState::GamePlay);
      }
      UpdateShower();
      break;
    case GameManagerState::Card:
    case GameManagerState::Upgrade:
    case GameManagerState::Game_Merge:
      // Only the displays are hidden on these screens; Use still counts events that arrive
      // meanwhile.
      if (shower) {
        shower->visible = false;
        shower->Hide();
      }
      if (panel) panel->Hide();
      break;
    default:
      break;
  }
}

void DailyMission::UpdateShower() {
  // The panel is refreshed before the early returns below, so an open one stays current even when
  // there is no shower or it is hidden.
  if (panel && panel->shown()) panel->Show(*this);
  if (!shower) return;
  if (blocked()) {
    engine::log::Info("Turorial Block Mission");
    shower->Hide();
    return;
  }
  if (missionSelected.empty() || !shower->visible) {
    shower->Hide();
    return;
  }
  shower->UpdateShow(*this, missionSelected.front(), doneCount());
}

// Reads the state without renewing the chain, so day can be an earlier date until the next check.
// Missions still to do are listed in full, with a null reward if the content has none, while
// claimed ones appear only as a number.
nlohmann::json DailyMission::Snapshot() const {
  auto chain = nlohmann::json::array();
  for (auto& i : missionSelected) {
    auto r = RewardOf(i);
    chain.push_back({{"name", i.name},
                     {"title", i.title},
                     {"now", i.now},
                     {"capecity", i.capecity},
                     {"ready", i.ready()},
                     {"reward", r ? nlohmann::json{{"currency", r->type}, {"count", r->count.ToString()}} : nlohmann::json()}});
  }
  return {{"day", day},
          {"done", doneCount()},
          {"claimed", claimed.size()},
          {"readyReward", readyReward},
          {"blocked", blocked()},
          {"chain", chain},
          {"panel", panel && panel->shown()}};
}
