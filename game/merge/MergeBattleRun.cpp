/*
 * Turns a battle file into a setup, plays that battle without a screen and reports how it ended.
 * The constructor builds a scene and arena and places both armies, Start opens the fight, Step
 * advances it by one frame, and Outcome reads the result from the arena. The run works through
 * process-wide state (the current scene, the services, GameState), which it resets at both ends,
 * so two runs must not be alive at the same time.
 */
#include "game/merge/MergeBattleRun.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/base/Content.h"
#include "game/base/GameState.h"
#include "game/base/PerGame.h"
#include "game/base/Services.h"
#include "game/battle/BattleField.h"
#include "game/battle/Characater.h"
#include "game/merge/ItemMerge.h"
#include "game/merge/LevelEnemyEditor.h"
#include "game/merge/MergeArena.h"
#include "game/merge/MergeManager.h"
#include "game/online/PlayerData.h"

// ===================== the battle file =====================

namespace {

constexpr const char* kFile = "battle file";

// The count is checked before any record is read, so an oversized army is refused without being
// built.
std::vector<SoldierSaveData> ReadArmy(const ContentNode& top, const std::string& key) {
  std::vector<SoldierSaveData> army;
  const auto records = top.Array(key);
  if (records.size() > MergeBattleSetup::kMaxSoldiers)
    top.Fail(key, "holds " + std::to_string(records.size()) + " soldiers, more than " +
                      std::to_string(MergeBattleSetup::kMaxSoldiers));
  for (const ContentNode& r : records) {
    SoldierSaveData s;
    s.name = r.Required<std::string>("name");
    s.x = r.Required<float>("x");
    s.y = r.Required<float>("y");
    // A JSON number such as 1e300 is finite as a double but too large for a float. Infinity or NaN
    // must not reach the clamping and placing of units.
    if (!std::isfinite(s.x)) r.Fail("x", "is not a finite number");
    if (!std::isfinite(s.y)) r.Fail("y", "is not a finite number");
    r.Finish();
    army.push_back(std::move(s));
  }
  return army;
}

// Writes the same keys ReadArmy reads, so a saved setup can be loaded again.
nlohmann::json ArmyJson(const std::vector<SoldierSaveData>& army) {
  auto out = nlohmann::json::array();
  for (const auto& s : army) out.push_back({{"name", s.name}, {"x", s.x}, {"y", s.y}});
  return out;
}

}  // namespace

// Content errors end here as nullopt and a half-read setup is dropped; error may be null when the
// caller does not want the text.
std::optional<MergeBattleSetup> MergeBattleSetup::FromJson(const nlohmann::json& j, std::string* error) {
  try {
    if (!j.is_object()) throw ContentError(std::string(kFile) + ": expected an object");
    ContentNode top(j, kFile, "");
    MergeBattleSetup s;
    // Read as a signed number so that -1 can be refused; cast straight to unsigned it would become
    // a huge valid seed.
    const long long seed = top.Optional<long long>("seed", 1);
    if (seed < 0) top.Fail("seed", "must not be negative");
    s.seed = static_cast<std::uint64_t>(seed);
    s.friendArmy = ReadArmy(top, "friend");
    s.enemyArmy = ReadArmy(top, "enemy");
    s.enemyHp = top.Optional<float>("enemyHp", 1.f);
    s.enemyDamage = top.Optional<float>("enemyDamage", 1.f);
    for (const char* key : {"enemyHp", "enemyDamage"}) {
      const float v = std::string(key) == "enemyHp" ? s.enemyHp : s.enemyDamage;
      // Written as a negated range so that NaN, which fails every comparison, is refused too. Both
      // 0 and 1000 are allowed.
      if (!(v >= 0 && v <= 1000)) top.Fail(key, "must lie between 0 and 1000");
    }
    s.maxSeconds = top.Optional<double>("maxSeconds", 600.0);
    if (!(s.maxSeconds > 0 && s.maxSeconds <= kMaxSeconds))
      top.Fail("maxSeconds", "must lie above 0 and at most " + std::to_string(static_cast<long long>(kMaxSeconds)));
    top.Finish();
    return s;
  } catch (const ContentError& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

nlohmann::json MergeBattleSetup::ToJson() const {
  return {{"seed", seed},       {"friend", ArmyJson(friendArmy)},   {"enemy", ArmyJson(enemyArmy)},
          {"enemyHp", enemyHp}, {"enemyDamage", enemyDamage}, {"maxSeconds", maxSeconds}};
}

nlohmann::json MergeBattleOutcome::ToJson() const {
  auto list = nlohmann::json::array();
  for (const auto& s : survivors)
    list.push_back({{"side", s.enemy ? "enemy" : "friend"}, {"name", s.name}, {"x", s.x}, {"y", s.y}, {"hp", s.hp}});
  return {{"outcome", outcome},
          {"steps", steps},
          {"gameSeconds", gameSeconds},
          {"survivors", list},
          {"bases", {{"friend", friendBaseHp}, {"enemy", enemyBaseHp}}}};
}

// ===================== the run =====================

MergeBattleRun::MergeBattleRun(const std::filesystem::path& contentDir, const MergeBattleSetup& setup)
    : setup_(setup), player_(PlayerData::InMemory()) {
  // A fresh game state, as a new game starts from: nothing of an earlier game in this process
  // (its registered resources, its reward display, its sound, its services) takes part in the battle.
  PerGame::ResetAll();
  // Comes after ResetAll, which clears the services, and before the arena is built. The pointer is
  // borrowed: player_ keeps the ownership.
  GameServices::Get().player = player_.get();
  scene_ = std::make_unique<engine::Scene>(setup.seed);
  engine::Scene::SetCurrent(scene_.get());
  engine::PhysicsSettings::LoadAndApply(contentDir / "physics.json");
  engine::PhysicsWorld::Of(*scene_);
  arena_ = BuildMergeArena(*scene_, contentDir);
  arena_->Init();
  arena_->Show();
  // The multipliers are set before the opponents are made, so they are already in force for the
  // first of them.
  if (arena_->level) {
    arena_->level->hp = setup.enemyHp;
    arena_->level->damage = setup.enemyDamage;
  }

  // Each limit holds the two ends of a range in x and y; min and max let the content give them in
  // either order.
  const engine::Vec2 lx = arena_->limitXPlayer, ly = arena_->limitYPlayer;
  const float minX = std::min(lx.x, lx.y), maxX = std::max(lx.x, lx.y);
  const float minY = std::min(ly.x, ly.y), maxY = std::max(ly.x, ly.y);
  for (const auto& s : setup.friendArmy) {
    MergeSoldierData* data = arena_->FindChar(s.name);
    if (!data) {
      unknown_.push_back(s.name);
      continue;
    }
    arena_->poolItemFriend.EmptyObject()->Born({engine::Clamp(s.x, minX, maxX), engine::Clamp(s.y, minY, maxY)}, data,
                                               false);
  }
  // Another player's board is our enemy half, mirrored across x = 0.
  for (const auto& s : setup.enemyArmy) {
    MergeSoldierData* data = arena_->FindChar(s.name);
    if (!data) {
      unknown_.push_back(s.name);
      continue;
    }
    // Mirroring negates x and also swaps the limits. With limits -4 to -0.6, a saved x of -2
    // becomes 2, and -0.2 becomes 0.2, which is then pulled to 0.6. The y value is not mirrored.
    arena_->MakeEnemy({{engine::Clamp(-s.x, -maxX, -minX), engine::Clamp(s.y, minY, maxY)}, data});
  }
}

// The fight is switched off and the scene destroyed first, while player_ and the services still
// exist for anything that uses them during teardown.
MergeBattleRun::~MergeBattleRun() {
  GameState::playing = false;
  scene_.reset();
  engine::Scene::SetCurrent(nullptr);
  // Nothing of the battle is left for whatever runs next in the process.
  PerGame::ResetAll();
}

// With no friendly soldier placed, StartWar refuses and GameState::playing stays false. The run is
// then over at once, with 0 steps and the outcome "unfinished".
void MergeBattleRun::Start() {
  if (started_) return;
  started_ = true;
  arena_->totalReward = 0;
  arena_->matchFinding = true;
  arena_->StartWar();
}

// A limit of 600 s allows 30000 steps, and 0.05 s is rounded up from 2.5 to 3. The small
// subtraction keeps a product just above a whole number from adding a step.
bool MergeBattleRun::over() const {
  // Whole steps of 0.02 s up to maxSeconds, counted without the float step's rounding.
  const auto most = static_cast<long long>(std::ceil(setup_.maxSeconds * 50 - 1e-6));
  return started_ && (!GameState::playing || steps_ >= most);
}

// The step that ends the battle is counted but already returns false, so a loop on the result runs
// no extra frame.
bool MergeBattleRun::Step() {
  if (!started_) Start();
  if (over()) return false;
  scene_->Frame(kStep);
  ++steps_;
  return !over();
}

MergeBattleOutcome MergeBattleRun::Run() {
  Start();
  while (Step()) {
  }
  return Outcome();
}

MergeBattleOutcome MergeBattleRun::Outcome() const {
  MergeBattleOutcome o;
  // When the time limit stops the run, GameState::playing is still true, so the outcome is
  // "unfinished".
  o.outcome = !GameState::playing && started_ && !arena_->lastOutcome.empty() ? arena_->lastOutcome : "unfinished";
  o.steps = steps_;
  o.gameSeconds = static_cast<double>(steps_) * 0.02;  // kStep, without its float rounding
  if (arena_->friendBase) o.friendBaseHp = arena_->friendBase->nowHp.ToString();
  if (arena_->enemyBase) o.enemyBaseHp = arena_->enemyBase->nowHp.ToString();
  for (const auto* side : {&arena_->friend_, &arena_->enemy})
    for (Characater* c : side->characaters) {
      // The side lists can still hold units that are destroyed or switched off; these are not
      // survivors.
      if (!c || c->destroyed() || !c->gameObject().activeInHierarchy()) continue;
      const engine::Vec2 p = c->transform().position().xy();
      o.survivors.push_back({side == &arena_->enemy, c->data ? c->data->name : c->Name, p.x, p.y, c->nowHp.ToString()});
    }
  return o;
}
