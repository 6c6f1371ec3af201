#include "game/merge/MergeManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "game/base/GameState.h"
#include "game/base/PerGame.h"
#include "game/base/Services.h"
#include "game/battle/Characater.h"
#include "game/battle/Gun.h"
#include "game/battle/Hp.h"
#include "game/battle/TargetSearch.h"
#include "game/economy/EnergySystem.h"
#include "game/merge/ItemMerge.h"
#include "game/merge/LevelEnemyEditor.h"
#include "game/economy/PlayerEvents.h"
#include "game/online/Analytics.h"
#include "game/online/PlayerData.h"
#include "game/presentation/DefaultTexts.h"

namespace {
const bool registered = PerGame::OnReset(&MergeManager::ResetStatics);
}  // namespace

namespace {

PlayerData* Player() { return GameServices::Get().player; }

bool LiveUnit(const Characater* c) {
  return c && !c->destroyed() && !c->gameObject().destroyed() && c->gameObject().activeInHierarchy();
}

}  // namespace

// ===================== Category and Profile =====================

MergeSoldierData* MergeManager::Category::GetLast() {
  if (items.empty()) return nullptr;
  int v = 0;
  if (index) {
    const auto& values = index->nowLevel().values;
    if (values.size() > 2) v = values[2].value.ToInt();
  }
  // A track that points past the catalogue yields the nearest item there is.
  v = std::clamp(v, 0, static_cast<int>(items.size()) - 1);
  if (auto* player = Player()) {
    if (v != player->Get(save_keys::CategoryLevel, name)) {
      player->Set(save_keys::CategoryLevel, name, v);
      Analytics::Instance().NewDesignEvent("Merge:LevelUp:" + name + ":" + std::to_string(v));
    }
  }
  return items[static_cast<size_t>(v)];
}

// ===================== SoldierType =====================

void MergeManager::SoldierType::Add(Characater* unit) {
  characaters.push_back(unit);
  ++count;
  gridDirty_ = true;
}

void MergeManager::SoldierType::Remove(Characater* unit) {
  auto it = std::find(characaters.begin(), characaters.end(), unit);
  if (it == characaters.end()) return;
  characaters.erase(it);
  gridDirty_ = true;
  const int before = count--;
  if (before == 1 && end) end();
}

void MergeManager::SoldierType::Clear() {
  // Each unit's Clear hides its board item, which takes the unit out of this list.
  std::vector<Characater*> copy = characaters;
  for (size_t i = copy.size(); i-- > 0;)
    if (copy[i] && !copy[i]->destroyed()) copy[i]->Clear();
  characaters.clear();
  count = 0;
  gridDirty_ = true;
}

engine::Vec2 MergeManager::SoldierType::PositionOf(const Characater* unit) const {
  const engine::Transform& t = unit->transform();
  // The common case, a unit straight under an unrotated top-level root, without trigonometry.
  if (root && t.parent() == root && !root->parent() && root->localRotation == 0)
    return {root->localPosition.x + t.localPosition.x * root->localScale.x,
            root->localPosition.y + t.localPosition.y * root->localScale.y};
  return t.position().xy();
}

bool MergeManager::SoldierType::InRangeX(engine::Vec2 start, engine::Vec2 target, float rangeX, bool forwardRight) {
  return TargetSearch::InRangeX(start, target, rangeX, forwardRight);
}
bool MergeManager::SoldierType::InRangeY(engine::Vec2 start, engine::Vec2 target, RangeY rangeY) {
  return TargetSearch::InRangeY(start, target, rangeY);
}

Characater* MergeManager::SoldierType::FindNear(engine::Vec2 pos) {
  return FindNear(pos, TargetSearch::kInfinity, TargetSearch::Unlimited(), true, CanTargetFn());
}
Characater* MergeManager::SoldierType::FindNear(engine::Vec2 pos, RangeY rangeY) {
  return FindNear(pos, TargetSearch::kInfinity, rangeY, true, CanTargetFn());
}
Characater* MergeManager::SoldierType::FindNear(engine::Vec2 pos, float rangeX, RangeY rangeY, bool forwardRight) {
  return FindNear(pos, rangeX, rangeY, forwardRight, CanTargetFn());
}

bool MergeManager::SoldierType::UseGrid(float rangeX) {
  if (!scene || !scene->time.inFixedStep || rangeX == TargetSearch::kInfinity || characaters.size() < kGridFrom)
    return false;
  if (gridDirty_ || gridAt_ != scene->time.fixedTime || gridFrame_ != scene->time.frameCount) BuildGrid();
  return true;
}

void MergeManager::SoldierType::BuildGrid() {
  gridEntries_.resize(characaters.size());
  for (size_t i = 0; i < characaters.size(); ++i) {
    const Characater* c = characaters[i];
    const engine::Vec2 p = PositionOf(c);
    gridEntries_[i] = {p.x, p.y, static_cast<int>(i), GameState::playing && c->model == Characater::Model::Ground};
  }
  grid_.Build(gridEntries_);
  gridWorld_ = engine::PhysicsWorld::Find(*scene);
  gridTravel_ = gridWorld_ ? gridWorld_->travelled() : 0;
  gridAt_ = scene->time.fixedTime;
  gridFrame_ = scene->time.frameCount;
  gridDirty_ = false;
}

Characater* MergeManager::SoldierType::FindNear(engine::Vec2 pos, float rangeX, RangeY rangeY, bool forwardRight,
                                                const CanTargetFn& canTarget) {
  int index = -1;
  float best = TargetSearchCache::kStartDistance;
  lastFromGrid_ = UseGrid(rangeX);
  if (lastFromGrid_) {
    index = grid_.FindNear(
        pos, rangeX, rangeY, forwardRight, [this](int i) { return PositionOf(characaters[static_cast<size_t>(i)]); },
        [&](int i) { return !canTarget || canTarget(characaters[static_cast<size_t>(i)]); }, best);
    if (index >= 0) cash2 = best;  // the grid visits in its own order: the last distance that counted
  } else {
    // Nearest first; on equal distance the earlier unit of the list (the first born).
    for (size_t i = 0; i < characaters.size(); ++i) {
      const engine::Vec2 p = PositionOf(characaters[i]);
      // The windows are cheap and the predicate is not; the order does not change the answer.
      if (!TargetSearch::InRangeX(pos, p, rangeX, forwardRight) || !TargetSearch::InRangeY(pos, p, rangeY)) continue;
      if (canTarget && !canTarget(characaters[i])) continue;
      const float d = engine::Vec2::Distance(pos, p);
      cash2 = d;
      if (d < best) {
        best = d;
        index = static_cast<int>(i);
      }
    }
  }
  indexCash = index;
  distanceCash = best;
  return index < 0 ? nullptr : characaters[static_cast<size_t>(index)];
}

float MergeManager::SoldierType::GridTravel() const {
  if (gridDirty_ || !scene || gridAt_ != scene->time.fixedTime || gridFrame_ != scene->time.frameCount) return -1;
  // Inside the step the physics has not run since the grid was made.
  if (scene->time.inFixedStep) return 0;
  // Off the battle a unit may be dragged by hand any way in the frame's update.
  if (!GameState::playing) return -1;
  // The world is released only at the end of a frame; one made since the grid has no history.
  const engine::PhysicsWorld* world = engine::PhysicsWorld::Find(*scene);
  if (world != gridWorld_) return -1;
  if (!world) return 0;
  const double travel = world->travelled() - gridTravel_;
  return travel < 0 ? -1.f : static_cast<float>(travel);
}

const std::vector<Hp*>& MergeManager::SoldierType::FindTargets(engine::Vec2 pos, float distance) {
  targets.clear();
  // The plain rule, asked of every unit or of those the grid finds in reach.
  auto within = [&](const Characater* u) { return engine::Vec2::Distance(pos, PositionOf(u)) < distance; };
  float travel = -1;
  if (scene && characaters.size() >= kGridFrom && std::isfinite(distance)) {
    if (scene->time.inFixedStep && UseGrid(distance)) travel = 0;
    else travel = GridTravel();
  }
  lastFromGrid_ = travel >= 0;
  if (!lastFromGrid_) {
    for (Characater* u : characaters)
      if (within(u)) targets.push_back(u);
    return targets;
  }
  grid_.FindWithin(
      pos, distance, travel, [&](int i) { return within(characaters[static_cast<size_t>(i)]); }, within_);
  for (int i : within_) targets.push_back(characaters[static_cast<size_t>(i)]);
  return targets;
}

template <class F>
void MergeManager::SoldierType::ForEachLive(F&& f) {
  // A pass may kill units (and so shrink this list) or end the battle: walk the list as it was
  // and skip whoever has gone meanwhile. A nested pass gets its own copy.
  static thread_local int depth = 0;
  std::vector<Characater*> nested;
  std::vector<Characater*>& list = depth == 0 ? walk_ : nested;
  list.assign(characaters.begin(), characaters.end());
  ++depth;
  for (Characater* c : list)
    if (LiveUnit(c)) f(c);
  --depth;
}

void MergeManager::SoldierType::Fire() {
  ForEachLive([](Characater* c) { c->Fire(); });
}
void MergeManager::SoldierType::UpdateHp() {
  ForEachLive([](Characater* c) { c->UpdataDamage(); });
}
void MergeManager::SoldierType::FindTarget() {
  ForEachLive([](Characater* c) { c->FindTarget(); });
}
void MergeManager::SoldierType::StartGame() {
  ForEachLive([](Characater* c) { c->StartGame(); });
}

// ===================== MergeManager: board =====================

engine::Vec2 MergeManager::EnemyScale() const {
  return level ? engine::Vec2{level->hp, level->damage} : engine::Vec2{1, 1};
}

engine::Vec2 MergeManager::KeepInPlayerArea(engine::Vec2 p) const {
  return {engine::Clamp(p.x, std::min(limitXPlayer.x, limitXPlayer.y), std::max(limitXPlayer.x, limitXPlayer.y)),
          engine::Clamp(p.y, std::min(limitYPlayer.x, limitYPlayer.y), std::max(limitYPlayer.x, limitYPlayer.y))};
}

MergeManager::MergeManager() = default;

MergeManager::~MergeManager() = default;

void MergeManager::ResetStatics() {
  selected = nullptr;
  isSave = false;
  Instance = nullptr;
  current = nullptr;
}

void MergeManager::UsePriceVariant(size_t c, UpgradeData& track) {
  if (c >= category.size()) return;
  auto& cat = category[c];
  UpgradeData* before = cat.index;
  if (before == &track) return;
  cat.index = &track;
  auto follow = [&](Characater* unit) {
    if (unit && unit->category == before) unit->category = &track;
  };
  for (auto* item : cat.items)
    if (item) follow(item->character);
  for (auto* unit : friend_.characaters) follow(unit);
}

void MergeManager::Awake() {
  if (root) {
    friend_.root = &root->transform;
    enemy.root = &root->transform;
  }
  friend_.scene = enemy.scene = &scene();
}

void MergeManager::OnDestroy() {
  StateBase::OnDisable();
  if (IBattleField::Current() == this) IBattleField::SetCurrent(nullptr);
  if (Instance == this) Instance = nullptr;
  if (current == this) current = nullptr;
}

void MergeManager::Init() {
  Instance = this;
  current = this;
  IBattleField::SetCurrent(this);
  delayEffectDamage = Hp::kFlashSeconds;
  if (root) {
    friend_.root = &root->transform;
    enemy.root = &root->transform;
  }
  friend_.scene = enemy.scene = &scene();
  poolItemEnemy.Init();
  poolItemFriend.Init();
  friend_.end = [this] { LoseGame(); };
  enemy.end = [this] { WinGame(); };
  if (level) {
    level->manager = this;
    level->DeleteGame();
  }
  // The meter knows the fee when there is one.
  if (auto* energy = GameState::energySystem.get()) startFee = energy->startFee;
  firstSpawnIndex = 0;
  manageSodier = true;
  sellect(false);
  inited_ = true;
}

void MergeManager::UpdateAction(GameManagerState _state) {
  switch (_state) {
    case GameManagerState::MainMenu:
    case GameManagerState::Card:
    case GameManagerState::Upgrade:
    case GameManagerState::GamePlay:
      Hide();
      break;
    case GameManagerState::Game_Merge:
      Show();
      break;
    default:
      break;
  }
}

void MergeManager::sellect(bool value) {
  _sellect = value;
  if (limitPlaceShower) limitPlaceShower->SetActive(value);
  if (!matchFinding && sellZone) sellZone->SetActive(value);
}

void MergeManager::Show() {
  if (!inited_) Init();
  // The lane battle may have been the field since: the board's units register here.
  IBattleField::SetCurrent(this);
  if (root) root->SetActive(true);
  Clear();
  Load();
  // The board shows no battle bars; the next fight resets the bases and shows theirs again.
  for (Hp* base : {friendBase, enemyBase})
    if (base && base->progesbar) base->progesbar->gameObject().SetActive(false);
  MergeHooks::PanelShowMain(*this);
  GameState::merge = true;
}

void MergeManager::Hide() {
  if (root) root->SetActive(false);
}

void MergeManager::Clear() {
  friend_.Clear();
  enemy.Clear();
  poolItemFriend.HideAll();
  poolItemEnemy.HideAll();
}

std::vector<SoldierSaveData> MergeManager::ReadSavedArmy() {
  auto* player = Player();
  if (!player) return {};
  using save_keys::Army;
  // The document first, else the device; a copy that is not a list is kept aside (never lost to
  // the next save) and the other copy, or no army, is used.
  std::vector<SoldierSaveData> army;
  nlohmann::ordered_json original;
  bool read = false;
  for (auto from : {PlayerData::Source::Document, PlayerData::Source::Device}) {
    if (from == PlayerData::Source::Document && player->Where(Army) != PlayerData::Source::Document) continue;
    const auto saved = player->FindIn(from, Army);
    if (!saved) continue;
    bool ok = false;
    army = merge_save::ArmyFromJson(*saved, &ok);
    if (ok) {
      original = *saved;
      read = true;
      break;
    }
    const bool cloud = from == PlayerData::Source::Document;
    const std::string aside = player->KeepAside(std::string(Army.name) + (cloud ? ".document" : ""), saved->dump());
    engine::log::Error(std::string("Merge: the saved army ") + (cloud ? "of the cloud document" : "on the device") +
                       " is not a list; kept as " + aside);
    army.clear();
  }
  if (!read) return {};
  // A save can never hold more soldiers than any capacity allows: the rest is damage, or someone
  // else's doing, and would keep the game from starting.
  const size_t most = static_cast<size_t>(std::max(1, MaxCapacity()));
  if (army.size() > most) {
    const std::string aside = player->KeepAside(Army.name, original.dump());
    engine::log::Error("Merge: the saved army has " + std::to_string(army.size()) + " soldiers, more than the largest capacity " +
                       std::to_string(most) + "; the first " + std::to_string(most) + " are placed and the whole army is kept as " +
                       aside);
    army.resize(most);
  }
  return army;
}

void MergeManager::Load() {
  const auto army = ReadSavedArmy();

  profile.Load();
  // The cards are where the multipliers come from; the profile only carries them to others.
  profile.hp = static_cast<float>(MergeHooks::CardHpMultiplier().ToDouble());
  profile.damage = static_cast<float>(MergeHooks::CardDamageMultiplier().ToDouble());

  poolItemFriend.HideAll();
  for (const auto& record : army) {
    MergeSoldierData* data = FindChar(record.name);
    if (!data) {
      engine::log::Warning("Merge: the saved soldier " + record.name + " is not in the catalogue; skipped");
      continue;
    }
    engine::Vec2 at{record.x, record.y};
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) at = GetRandomPos();
    poolItemFriend.EmptyObject()->Born(at, data, false);
  }
  ShowCapacity();
}

void MergeManager::Save() { SaveArmy(false); }

void MergeManager::SaveArmy(bool allowEmpty) {
  // During a battle, and until its reward is claimed, the board is not the army.
  if (!manageSodier || GameState::playing) return;
  if (friend_.count == 0 && !allowEmpty) return;
  std::vector<SoldierSaveData> army;
  army.reserve(friend_.characaters.size());
  for (Characater* c : friend_.characaters) {
    if (!c || !c->data) continue;
    const engine::Vec2 p = friend_.PositionOf(c);
    army.push_back({c->data->name, p.x, p.y});
  }
  if (auto* player = Player()) {
    // The army and the profile land with whatever paid for them in this frame.
    player->Set(save_keys::Army, merge_save::ArmyToJson(army));
    player->Set(save_keys::Profile, merge_save::ProfileToJson(profile));
  }
  GameState::SaveData();
  ShowCapacity();
}

int MergeManager::Capacity() {
  if (!capecity) return 10;
  const auto& values = capecity->nowLevel().values;
  return values.empty() ? 10 : values[0].value.ToInt();
}

int MergeManager::MaxCapacity() {
  if (!capecity) return 10;
  int most = 0;
  for (auto& l : capecity->levels)
    if (!l.values.empty()) most = std::max(most, l.values[0].value.ToInt());
  return most > 0 ? most : 10;
}

void MergeManager::ShowCapacity() {
  std::string capText = capecity && !capecity->nowLevel().values.empty()
                            ? capecity->nowLevel().values[0].value.ToString()
                            : std::to_string(Capacity());
  MergeHooks::PanelSetCapecity(*this, std::to_string(friend_.count) + "/" + capText, friend_.count);
}

void MergeManager::MakeItem() {
  if (friend_.count >= Capacity()) {
    MergeHooks::PanelShowNoCapecity(*this);
    MergeHooks::GuideShow(UiText("Board_full"), MergeHooks::MakeButtonPosition(*this));
    MergeHooks::TutorialNext(MergeTutorialStep::Ten_Soldier);
    return;
  }
  MergeSoldierData* next = price.Available() ? GetNextSpawnItem() : nullptr;
  if (next) {
    poolItemFriend.EmptyObject()->Born(GetFreeSpawnPos(), next, false);
    price.Use("Merge", "MakeItem");
    Save();
    GameState::Vibrate(2);
    PlayerEvents::Emit(PlayerEvents::Kind::MergeSoldierBought);
  } else {
    MergeHooks::GuideShow(UiText("Not_enough_coins"), MergeHooks::MakeButtonPosition(*this));
  }
  if (friend_.count > 3) {
    MergeHooks::TutorialNext(MergeTutorialStep::Wait_Merge);
    if (auto* player = Player(); player && player->Get(save_keys::MergeTried) == 1)
      MergeHooks::TutorialNext(MergeTutorialStep::Tou__Merge);
  }
  if (friend_.count >= 7) MergeHooks::TutorialNext(MergeTutorialStep::Ten_Soldier);
}

MergeSoldierData* MergeManager::GetNextSpawnItem() {
  if (firstSpawnIndex >= 0 && firstSpawnIndex < static_cast<int>(firstSpawnItems.size())) {
    MergeSoldierData* entry = firstSpawnItems[static_cast<size_t>(firstSpawnIndex++)];
    if (entry) return entry;
  }
  return GetRandomEnemy();
}

MergeSoldierData* MergeManager::GetRandomEnemy() {
  if (category.empty()) return nullptr;
  auto& rnd = scene().random;
  long long total = 0;
  for (auto& c : category) total += std::max(0, c.Chance);
  if (total <= 0) return category[static_cast<size_t>(rnd.Range(0, static_cast<int>(category.size())))].GetLast();
  long long r = rnd.Range(0, static_cast<int>(std::min<long long>(total, 0x7fffffff)));
  for (auto& c : category) {
    r -= std::max(0, c.Chance);
    if (r < 0) return c.GetLast();
  }
  return category.back().GetLast();
}

MergeSoldierData* MergeManager::FindChar(const std::string& name) const {
  for (auto& c : category)
    for (auto* item : c.items)
      if (item && item->name == name) return item;
  return nullptr;
}

MergeSoldierData* MergeManager::NextLevel(const std::string& unitName) const {
  for (auto& c : category)
    for (size_t i = 0; i < c.items.size(); ++i) {
      const auto* item = c.items[i];
      if (item && item->character && item->character->Name == unitName)
        return i + 1 < c.items.size() ? c.items[i + 1] : nullptr;
    }
  return nullptr;
}

void MergeManager::AddClickable(Clickable* c) {
  clickables.push_back(c);
  ++countClickable;
}

void MergeManager::RemoveClickable(Clickable* c) {
  auto it = std::find(clickables.begin(), clickables.end(), c);
  if (it == clickables.end()) return;
  clickables.erase(it);
  --countClickable;
}

void MergeManager::ShowSelect(ItemMerge* item) {
  poolItemFriend.ForEach([item](ItemMerge* i) {
    if (i->GetState()) i->SetSelect(item);
  });
}

void MergeManager::ClearSelect() {
  poolItemFriend.ForEach([](ItemMerge* i) { i->ClearSelect(); });
}

void MergeManager::CancelSellect() {
  if (selected) {
    selected->CancelSellect();
    selected = nullptr;
  }
}

engine::Vec2 MergeManager::GetRandomPos() {
  auto& rnd = scene().random;
  const float x = rnd.Range(std::min(limitXPlayer.x, limitXPlayer.y), std::max(limitXPlayer.x, limitXPlayer.y));
  const float y = rnd.Range(std::min(limitYPlayer.x, limitYPlayer.y), std::max(limitYPlayer.x, limitYPlayer.y));
  return {x, y};
}

engine::Vec2 MergeManager::GetFreeSpawnPos() {
  auto& rnd = scene().random;
  float x0 = std::min(limitXPlayer.x, limitXPlayer.y), x1 = std::max(limitXPlayer.x, limitXPlayer.y);
  const float y0 = std::min(limitYPlayer.x, limitYPlayer.y), y1 = std::max(limitYPlayer.x, limitYPlayer.y);
  // A soldier's body reaches about half a unit to each side of its feet: keep it off the castle.
  constexpr float kHalfBody = 0.55f, kHeight = 1.1f;
  if (friendBase) {
    float wall = friendBase->transform().position().x;
    if (auto* box = friendBase->GetComponent<engine::BoxCollider2D>()) wall += box->size.x / 2;
    x0 = std::min(std::max(x0, wall + kHalfBody), x1);
  }
  std::vector<engine::Vec2> others;
  for (auto* c : friend_.characaters)
    if (c) others.push_back(friend_.PositionOf(c));
  auto nearest = [&others](engine::Vec2 p) {
    float d = 1e9f;
    for (const auto& o : others) d = std::min(d, (p - o).Length());
    return d;
  };
  auto covered = [](engine::Vec2 p) {
    return MergeHooks::UnderTutorialBubble({p.x - kHalfBody, p.y, 2 * kHalfBody, kHeight});
  };
  // The spots of a grid one spacing (and a little play) apart, centred in the area: while the
  // area still holds a free one, a random one of them is taken, shifted a little so that rows
  // do not look drawn with a ruler.
  constexpr float kPlay = 0.025f;
  const float step = kSpawnSpacing + 2 * kPlay;
  const int cols = static_cast<int>((x1 - x0) / step) + 1, rows = static_cast<int>((y1 - y0) / step) + 1;
  const float mx = ((x1 - x0) - (cols - 1) * step) / 2, my = ((y1 - y0) - (rows - 1) * step) / 2;
  std::vector<engine::Vec2> free;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const engine::Vec2 p{x0 + mx + c * step + rnd.Range(-kPlay, kPlay), y0 + my + r * step + rnd.Range(-kPlay, kPlay)};
      if (nearest(p) >= kSpawnSpacing && !covered(p)) free.push_back(p);
    }
  if (!free.empty()) return free[static_cast<size_t>(rnd.Range(0, static_cast<int>(free.size()))) % free.size()];
  // A full board (or one the player packed by hand): the random spot with the most room; one
  // under a bubble only when nothing else is left.
  engine::Vec2 best{x0, y0};
  float bestScore = -1;
  for (int i = 0; i < kSpawnTries; ++i) {
    const engine::Vec2 p{rnd.Range(x0, x1), rnd.Range(y0, y1)};
    const float score = std::min(nearest(p), 10.f) + (covered(p) ? 0.f : 10.f);
    if (score > bestScore) bestScore = score, best = p;
  }
  return best;
}

engine::Vec2 MergeManager::GetRandomPosEnemy() {
  auto& rnd = scene().random;
  const float x = rnd.Range(std::min(-limitXPlayer.x, -limitXPlayer.y), std::max(-limitXPlayer.x, -limitXPlayer.y));
  const float y = rnd.Range(std::min(limitYPlayer.x, limitYPlayer.y), std::max(limitYPlayer.x, limitYPlayer.y));
  return {x, y};
}

// ===================== touch =====================

void MergeManager::LateUpdate() {
  if (GameState::playing || !manageSodier) return;
  HandleTouch();
}

void MergeManager::HandleTouch() {
  auto& input = scene().input;
  const bool down = input.GetMouseButtonDown(0);
  const bool held = input.GetMouseButton(0);
  const bool up = input.GetMouseButtonUp(0);
  if (!down && !held && !up) return;
  // A gesture that began on a button belongs to the screens, not to the board.
  if (input.pointerOverUI) return;

  const engine::Vec3 screen{input.mousePosition().x, input.mousePosition().y, 0};
  if (auto* cam = engine::render::Camera::main()) {
    cashPos = cam->ScreenToWorldPoint(screen);
  } else {
    engine::render::CameraView view;
    view.orthographicSize = 8;
    cashPos = engine::Vec3(view.ScreenToWorld(screen.xy()));
  }
  const engine::Vec2 point = cashPos.xy();

  if (down) {
    for (size_t i = 0; i < clickables.size(); ++i) {
      Clickable* c = clickables[i];
      if (c->ClickableChekClick(point)) {
        c->ClickableOnMouseDown(point);
        sellect(true);
        return;
      }
    }
    return;
  }

  if (held && !up) {
    if (!_sellect) return;
    std::vector<Clickable*> copy = clickables;
    for (auto* c : copy)
      if (c->ClickableChekClick(point)) c->ClickableOnMouse(point);
    return;
  }

  // Touch up. The soldier in hand comes to the finger first: on a slow frame the last moves
  // arrive with the release, before the soldier has followed them. Then walk the list as it
  // was: a soldier merged (and so re-registered) in this pass is not visited twice.
  if (selected) selected->FollowFinger(point);
  std::vector<Clickable*> copy = clickables;
  for (size_t i = copy.size(); i-- > 0;)
    if (copy[i]->ClickableChekClick(point)) copy[i]->ClickableOnMouseUp(point);

  // Selling needs a soldier in hand: a bare tap on the sell zone pays nothing.
  if (selected && sellCollider.Contains(point)) {
    ItemMerge* sold = selected.get();
    sold->Hide();
    selected = nullptr;
    ClearSelect();
    sellect(false);
    isSave = false;
    // The sale was paid for, so even an army emptied by it is the army.
    SaveArmy(true);
    if (auto* cm = CurrencyManager::Instance())
      cm->AddCurrency(priceSell, screen, "", "", priceSell.count.ToInt());
    return;
  }
  if (selected) {
    selected->CancelSellect();
    selected = nullptr;
    ClearSelect();
  }
  sellect(false);
  if (isSave) {
    isSave = false;
    Save();
  }
}
