#pragma once
// Daily missions: each calendar day a chain of missions picked from the configured set (defeat
// enemies, send soldiers). Only the first mission of the chain counts; when its target is
// reached the player claims its reward and the next one becomes current. The chain, its progress
// and the local date it was made on live together in one saved record, written at every change.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/economy/CurrencyManager.h"
#include "game/base/StateBase.h"

class DailyMissionShower;
class DailyMissionPanel;

// One possible mission (content/missions.json); its name is a DailyMission::Msision name.
struct DailyMissionData {
  std::string name;
  bool addStage = true;     // the target grows with the current era's stage index
  int defaultValue = 1;     // the base target
  CurrencyManager::CurrencyNeeded reward;
  int title = 0;            // SpecialData::Language::Default key
  // The target: defaultValue, plus the stage index when addStage.
  int GetValue() const;
};

class DailyMission : public StateBase {
public:
  enum class Msision : int {
    Defeat_Enemy = 0,
    Spawn_Units = 1,
    Spawn_FirtsSoldier = 2,
    Spawn_SecondSoldier = 3,
    Spawn_ThirdSoldier = 4,
  };
  static const char* MsisionName(Msision m);

  struct Item {
    std::string name;
    std::string title;  // the finished text, in the language of the day the chain was made
    int now = 0;
    int capecity = 1;
    bool ready() const { return now >= capecity; }
  };
  struct KeyWord {
    std::string key;  // placeholder in a title ("S1")
    int value = 0;    // SpecialData::Language::Soldiers key whose text replaces it
  };
  struct Content {
    int startMission = 0;
    int length = 5;
    std::vector<DailyMissionData> missions;
    std::vector<KeyWord> keyWords;
    static Content Load(const std::filesystem::path& contentDir);
  };

  // The current era's stage index, which every target adds. Until the era manager answers it is 0.
  static inline std::function<int()> stageIndex;
  static int StageIndex() { return stageIndex ? stageIndex() : 0; }

  int startMission = 0;
  bool readyReward = false;
  std::vector<DailyMissionData> missions;
  std::vector<Item> missionSelected;  // today's chain; the first is the current mission
  std::vector<Item> claimed;          // today's missions already paid, in order
  int length = 5;
  std::vector<KeyWord> keyWords;
  DailyMissionShower* shower = nullptr;
  DailyMissionPanel* panel = nullptr;
  std::string day;  // the local date of the chain, "YYYY-MM-DD"

  DailyMission();
  explicit DailyMission(Content content);
  ~DailyMission() override;

  void Init();
  void Use(Msision _mission, int count = 1);
  // Pays the current mission at once (its coins then fly from `from`, a world point) and moves on.
  void Claim();
  void Claim(engine::Vec3 from);
  void UpdateAction(GameManagerState _state) override;
  std::string doneCount() const;
  const DailyMissionData* Findreward(const std::string& _name) const;
  std::optional<CurrencyManager::CurrencyNeeded> RewardOf(const Item& item) const;
  std::string FindKeyWord(const std::string& _value) const;
  void Save();
  void UpdateShower();
  // A new local day since the chain was made starts a new chain (also while the game runs).
  void EnsureToday();
  bool blocked() const;

  // Today's local date; tests move the clock.
  static std::string Today();

  nlohmann::json Snapshot() const;

protected:
  void OnDestroy() override;

private:
  void MakeChain();
  engine::Vec3 ClaimPoint() const;
  int listener_ = 0;
  bool inited_ = false;
};
