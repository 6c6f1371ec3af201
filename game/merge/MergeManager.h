#pragma once
// The merge arena: the board (buying, dragging, merging, selling, saving the army), the battle
// fought on it (side lists, target searches, bases, kill rewards, results and claims) and the
// opponent search. One scene object; a screen controller shown on Game_Merge.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "game/base/GameState.h"
#include "game/base/StateBase.h"
#include "game/base/tools/ObjectPool.h"
#include "game/battle/BattleField.h"
#include "game/battle/UnitGrid.h"
#include "game/economy/CurrencyManager.h"
#include "game/merge/MergeBoard.h"
#include "game/merge/MergeHooks.h"
#include "game/merge/MergeSave.h"
#include "game/progress/MergeSoldierData.h"
#include "game/progress/UpgradeData.h"

namespace engine {
class PhysicsWorld;
}  // namespace engine
class Hp;
class Characater;
class ItemMerge;
class LevelEnemyEditor;

// One soldier to place on the enemy side (a fixed opponent layout's entry; built at run time).
struct MergeDataEnemy {
  struct Soldier {
    engine::Vec2 pos;
    MergeSoldierData* soldier = nullptr;
  };
  std::vector<Soldier> soldiers;
};

class MergeManager : public StateBase, public IBattleField, public MergeBoard {
public:
  using Clickable = MergeBoard::Clickable;

  struct Category {
    std::string name;
    int Chance = 25;  // draw weight; negative counts as 0
    std::vector<MergeSoldierData*> items;  // entry i is level i + 1
    UpgradeData* index = nullptr;          // values[2] of its level: the item a purchase yields
    // The tracks `index` may be ([0] is the one of the content); UsePriceVariant picks.
    std::vector<UpgradeData*> priceVariants;
    // The item a purchase of this kind yields now; reports a level rise once.
    MergeSoldierData* GetLast();
  };

  // The player's merge profile; every change is written to the cloud document "Profile". It is
  // the game's one profile (game/online/PlayerProfile.h), which the cards and the league set too.
  using Profile = PlayerProfile;

  // One side of the battle: its live units in order of birth and the caches of its searches.
  class SoldierType {
  public:
    std::vector<Characater*> characaters;
    int count = 0;
    std::function<void()> end;  // the last unit was removed
    int indexCash = -1;
    float distanceCash = 10000;
    float cash2 = 0;
    std::vector<Hp*> targets;

    void Add(Characater* unit);
    void Remove(Characater* unit);
    void Clear();

    Characater* FindNear(engine::Vec2 pos);
    Characater* FindNear(engine::Vec2 pos, RangeY rangeY);
    Characater* FindNear(engine::Vec2 pos, float rangeX, RangeY rangeY, bool forwardRight);
    Characater* FindNear(engine::Vec2 pos, float rangeX, RangeY rangeY, bool forwardRight, const CanTargetFn& canTarget);
    const std::vector<Hp*>& FindTargets(engine::Vec2 pos, float distance);
    static bool InRangeX(engine::Vec2 start, engine::Vec2 target, float rangeX, bool forwardRight);
    static bool InRangeY(engine::Vec2 start, engine::Vec2 target, RangeY rangeY);

    void Fire();
    void UpdateHp();
    void FindTarget();
    void StartGame();

    // Units hang below the arena root; their world point is worked out from it directly.
    engine::Transform* root = nullptr;
    engine::Scene* scene = nullptr;
    engine::Vec2 PositionOf(const Characater* unit) const;

  private:
    template <class F>
    void ForEachLive(F&& f);
    std::vector<Characater*> walk_;  // the list as it was when a pass started

    // During a fixed step of a battle ground units stand still (the physics moves them after
    // every step's updates), so the side goes on a grid once per step and a search with a finite
    // reach looks at the cells near the searcher. Aircraft move by hand within a step: the grid
    // keeps them with a margin and they are tested where they are now.
    //
    // An area search (a shell's explosion) comes after the step's physics, in the frame's update:
    // the grid is then used only in a battle, when it was made in this frame's last step and
    // nobody was born or died since. So the aircraft have moved at most the rest of one step
    // (their margin), and ground units only by the physics, which reports how far it carried
    // any body since the grid was made (gridTravel_). Every unit in reach of the window widened
    // by both is tested by the plain rule where it stands now. Otherwise the plain pass answers.
    static constexpr size_t kGridFrom = 12;  // fewer units: a plain pass is cheaper
    std::vector<UnitGrid::Entry> gridEntries_;
    UnitGrid grid_;
    double gridAt_ = -1;
    long long gridFrame_ = -1;
    bool gridDirty_ = true;
    const engine::PhysicsWorld* gridWorld_ = nullptr;  // and its travel when the grid was made
    double gridTravel_ = 0;
    std::vector<int> within_;
    bool lastFromGrid_ = false;
    bool UseGrid(float rangeX);
    // How far a unit may have gone since the grid was made, or a negative number when that is
    // not known (or the grid is not this step's).
    float GridTravel() const;
    void BuildGrid();

  public:
    // Whether the last search of this side was answered from the grid (for tests).
    bool lastFromGrid() const { return lastFromGrid_; }
  };

  // ---- board configuration ----
  engine::Vec2 limitXPlayer{-4, -0.6f};
  engine::Vec2 limitYPlayer{-3, 3};
  std::vector<Category> category;
  std::vector<MergeSoldierData*> firstSpawnItems;  // null entries are absent
  int firstSpawnIndex = 0;
  CurrencyManager::CurrencyNeeded price;
  CurrencyManager::CurrencyNeeded priceSell;
  UpgradeData* capecity = nullptr;
  float touchRadius = 0.6f;

  // ---- sides and pools ----
  SoldierType friend_;
  SoldierType enemy;
  Korvel::Tool::ObjectPool<ItemMerge> poolItemFriend;
  Korvel::Tool::ObjectPool<ItemMerge> poolItemEnemy;

  // ---- touch and selection ----
  // selected and isSave are MergeBoard's.
  bool sellect() const { return _sellect; }
  void sellect(bool value);
  bool manageSodier = true;
  bool matchFinding = false;
  engine::Vec3 cashPos;
  std::vector<Clickable*> clickables;
  int countClickable = 0;
  engine::GameObject* limitPlaceShower = nullptr;
  engine::GameObject* sellZone = nullptr;  // the sell zone's picture
  engine::Rect sellCollider;               // the sell zone's box, world units
  engine::GameObject* root = nullptr;
  static inline engine::Ref<MergeManager> Instance;  // null once its object is gone
  Profile& profile = PlayerProfile::Current();

  // ---- battle ----
  Hp* friendBase = nullptr;
  Hp* enemyBase = nullptr;
  UpgradeData* dataBase = nullptr;
  std::vector<CurrencyManager::CurrencyNeeded> winReward;
  std::vector<CurrencyManager::CurrencyNeeded> loseReward;
  CurrencyManager::CurrencyNeeded videoReward;
  CurrencyManager::CurrencyName typeReward;
  BigDouble totalReward;
  std::vector<CurrencyManager::CurrencyNeeded> cashReward;
  static inline float delayEffectDamage = 0.07f;
  float resultDelay = 1.5f;

  // ---- opponents ----
  int startFee = 5;
  LevelEnemyEditor* level = nullptr;
  CurrencyManager::CurrencyName cupCurrency;
  std::string soldierNewShower;  // the new-soldier banner is drawn by the merge screens

  // The catalogue and upgrade tracks the arena owns (filled by BuildMergeArena).
  std::vector<std::unique_ptr<MergeSoldierData>> soldiers;
  std::vector<std::unique_ptr<UpgradeData>> tracks;

  MergeManager();
  ~MergeManager() override;

  // ---- board ----
  void Init();
  void UpdateAction(GameManagerState _state) override;
  void Show();
  void Hide();
  void Clear();
  void Load();
  // Writes the army, unless the player's side is empty (a board emptied by a battle or by
  // clearing is not the army).
  void Save() override;
  // Writes the army even when it is empty: the player sold the last soldier.
  void SaveArmy(bool allowEmpty);
  void ReMakeSoldeirs() { Load(); }
  void ChekLevelUp() { Save(); }
  // The category's purchases and its upgrade row follow `track` (one of its priceVariants) from
  // now on, its soldiers on the board and their templates included.
  void UsePriceVariant(size_t category, UpgradeData& track);
  void MakeItem();
  MergeSoldierData* GetNextSpawnItem();
  MergeSoldierData* GetRandomEnemy();
  MergeSoldierData* FindChar(const std::string& name) const;
  MergeSoldierData* NextLevel(const std::string& unitName) const override;
  void AddClickable(Clickable* c) override;
  void RemoveClickable(Clickable* c) override;
  void ShowSelect(ItemMerge* item) override;
  // ---- what board items ask (MergeBoard) ----
  void RemoveUnit(bool isEnemySide, Characater* unit) override { Remove(isEnemySide, unit); }
  engine::Transform* UnitParent() const override { return root ? &root->transform : nullptr; }
  engine::Vec2 EnemyScale() const override;
  engine::Vec2 KeepInPlayerArea(engine::Vec2 p) const override;
  engine::Vec2 DragPoint() const override { return cashPos.xy(); }
  void ClearSelect();
  void CancelSellect();
  engine::Vec2 GetRandomPos();
  engine::Vec2 GetRandomPosEnemy();
  // Where a bought soldier stands: a random free spot of a grid over the player's area, so no new
  // soldier lands on another, on the castle or under a tutorial bubble while the area holds a
  // free one; on a full board, the random point with the most room.
  engine::Vec2 GetFreeSpawnPos();
  static constexpr float kSpawnSpacing = 0.95f;  // between the feet of two soldiers
  static constexpr int kSpawnTries = 40;
  // values[0] of the capacity track's level (10 without a track).
  int Capacity();
  // The largest capacity any level offers: no army read from anyone is larger.
  int MaxCapacity();
  void ShowCapacity();

  // ---- battle ----
  void StartWar();
  void ResetBasesHp();
  void UpdateBasesHp();
  void WinGame();
  void LoseGame();
  void ClaimRewardWin(bool x2);
  void ClaimRewardLose(bool x2);
  std::vector<CurrencyManager::CurrencyNeeded> BuildReward(const std::vector<CurrencyManager::CurrencyNeeded>& list) const;
  // basePos, when given, gets where a usable base stands.
  bool CanUseMergeBase(Hp* base, engine::Vec2 pos, float rangeX, bool forwardRight, const CanTargetFn& canTarget,
                       engine::Vec2* basePos = nullptr) const;
  Hp* FindNearMergeTarget(Characater* soldier, Hp* base, engine::Vec2 pos, float rangeX, bool forwardRight,
                          const CanTargetFn& canTarget) const;

  Hp* FindNearEnemySoldier(engine::Vec2 pos);
  Hp* FindNearEnemySoldier(engine::Vec2 pos, RangeY rangeY);
  Hp* FindNearEnemySoldier(engine::Vec2 pos, float rangeX, RangeY rangeY, bool forwardRight);
  Hp* FindNearPlayerSoldier(engine::Vec2 pos);
  Hp* FindNearPlayerSoldier(engine::Vec2 pos, RangeY rangeY);
  Hp* FindNearPlayerSoldier(engine::Vec2 pos, float rangeX, RangeY rangeY, bool forwardRight);

  // ---- IBattleField ----
  Hp* FindNearEnemySoldier(engine::Vec2 pos, float rangeX, RangeY rangeY, bool forwardRight,
                           const CanTargetFn& canTarget) override;
  Hp* FindNearPlayerSoldier(engine::Vec2 pos, float rangeX, RangeY rangeY, bool forwardRight,
                            const CanTargetFn& canTarget) override;
  const std::vector<Hp*>& FindTargets(bool isEnemySide, engine::Vec2 pos, float distance) override;
  const std::vector<Characater*>& Units(bool isEnemySide) override;
  Hp* Base(bool isEnemySide) override;
  bool IsMergeBase(const Hp* target) const override;
  void Add(bool isEnemySide, Characater* unit) override;
  void Remove(bool isEnemySide, Characater* unit) override;
  void AddReward(const BigDouble& amount, engine::Vec2 pos) override;

  // ---- opponents ----
  engine::Coroutine Play();
  engine::Coroutine MakeLevelEnemy();
  void SwitchEnemy();
  void BackToPlay();
  engine::Vec2 GetEnemySpawnPosition(bool& isFirstEnemy);
  void MakeEnemy(const MergeDataEnemy::Soldier& soldier);
  void StartPlay() { StartCoroutine(Play()); }

  // What the opponent view shows now (both columns) and where the opponent came from.
  OpponentTexts enemyTexts;
  OpponentTexts friendTexts;
  std::string opponentSource;  // "player" (another player's army) or "generated"

  // The army, the opponent on display and the battle's outcome, for lashkar-sim's state.
  nlohmann::json Snapshot() const;
  std::string lastOutcome;  // "", "win" or "lose"

  static void ResetStatics();

protected:
  void Awake() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDestroy() override;

private:
  void HandleTouch();
  engine::Coroutine WinRoutine();
  engine::Coroutine LoseRoutine();
  void Claim(const std::vector<CurrencyManager::CurrencyNeeded>& list, bool x2);
  std::vector<SoldierSaveData> ReadSavedArmy();
  bool _sellect = false;
  bool inited_ = false;
  bool searching_ = false;
};
