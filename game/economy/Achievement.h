#pragma once
// Achievements: counters of what the player really did (battles won, soldiers merged, cards
// drawn, stages evolved ...) with a ladder of targets. Each reached rung offers a reward that the
// player claims on the achievement panel; the ladder then moves to the next rung. The last rung
// pays once and the achievement is finished. Every change is saved when it happens.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/PlayerEvents.h"
#include "game/base/tools/ObjectPool.h"

namespace SpecialData {
// The achievements the game counts, in the order of content/achievements.json.
enum class Achivment : int {
  Win_Battle = 0,
  Merge_Soldier,
  Collect_Card,
  Evolve_Stage,
  Defeat_Enemy,
  Buy_Soldier,
  Buy_Upgrade,
  Spin_Wheel,
  Upgrade_Card,
};
inline constexpr int kAchivmentCount = 9;
const char* AchivmentName(Achivment a);
}  // namespace SpecialData

namespace Korvel::system::Achievement {

class AchievementItemUi;

class AchivmentData {
public:
  struct Level {
    int value = 1;  // the target count
    CurrencyManager::CurrencyNeeded reward;
  };
  struct DataAchivment {
    int now = 0;
    int level = 0;
    bool finish = false;
    bool readyReward = false;
  };

  std::string name;  // N of the save key "Achivment_" + N
  std::string title, description;  // ui text keys
  std::string icon;
  std::vector<PlayerEvents::Kind> counts;  // the events that count it
  int now = 0;
  int level = 0;
  bool finish = false;
  bool readyReward = false;
  AchievementItemUi* shower = nullptr;
  std::vector<Level> levels;

  const Level& nowLevel() const { return levels[static_cast<size_t>(level)]; }
  bool Use() { return Use(1); }
  bool Use(int _value);
  // Pays the current rung at once (its coins then fly from `from`, a world point) and climbs.
  bool GiveReward(engine::Vec3 from = {});
  void Load();
  void Save() const;
  std::string Key() const { return "Achivment_" + name; }
};

class Achievement : public engine::Cloneable<Achievement> {
public:
  std::vector<AchivmentData> achivments;  // indexed by SpecialData::Achivment
  int countAchivment = 0;

  static Achievement* Instance() { return instance_.get(); }
  static void ResetStatics() { instance_ = nullptr; }
  static std::vector<AchivmentData> LoadContent(const std::filesystem::path& contentDir);

  explicit Achievement(std::vector<AchivmentData> data = {}) : achivments(std::move(data)) {}

  void Use(SpecialData::Achivment _type) { Use(_type, 1); }
  void Use(SpecialData::Achivment _type, int _value);
  void GiveReward(AchievementItemUi* _shower);
  void Save();
  void Load();
  void Init() { Load(); }
  // Rewards waiting to be claimed (the menu button's dot).
  int ReadyCount() const;

  nlohmann::json Snapshot() const;

protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  int listener_ = 0;
  static inline engine::Ref<Achievement> instance_;  // null once its object is gone
};

class AchievementItemUi : public engine::Cloneable<AchievementItemUi>, public Korvel::Tool::ObjectPoolInterface {
public:
  int index = 0;
  AchivmentData* data = nullptr;
  engine::ui::Image* icon_img = nullptr;
  engine::ui::Text* title_txt = nullptr;
  engine::ui::Text* description_txt = nullptr;
  engine::ui::Text* value_txt = nullptr;
  engine::ui::Text* reward_txt = nullptr;
  engine::ui::Image* progesBar_img = nullptr;
  engine::ui::Image* rewardType_img = nullptr;
  engine::GameObject* completed = nullptr;
  engine::ui::Button* giveReward_btn = nullptr;
  engine::GameObject* reward_obj = nullptr;  // the reward and its button, gone once finished

  void Show(int _index, AchivmentData* _data);
  void GiveReward();
  void UpdateData() { Show(index, data); }

  void Hide() override { gameObject().SetActive(false); }
  bool GetState() override { return gameObject().activeSelf(); }
  void RemapReferences(const engine::CloneMap& map) override;
};

class AchievementUI : public engine::Cloneable<AchievementUI> {
public:
  Achievement* achievement = nullptr;
  bool init = false;
  engine::GameObject* panel = nullptr;
  Korvel::Tool::ObjectPool<AchievementItemUi> poolUi;
  int countAchievement = 0;
  engine::ui::Button* close_btn = nullptr;

  void Show();
  void Hide();
  bool shown() const { return panel && panel->activeSelf(); }
};

}  // namespace Korvel::system::Achievement

using Korvel::system::Achievement::Achievement;
