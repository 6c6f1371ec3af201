#pragma once
// Builds what brings a player back: the reward wheel, the daily missions (the small banner and
// the panel of the day's chain), the achievement panel and the rating prompt, each with its
// content read and checked first, and the three buttons that open them on the arena's board.
#include <filesystem>
#include <vector>

#include "engine/core/Scene.h"
#include "game/economy/Achievement.h"
#include "game/economy/DailyMission.h"
#include "game/economy/Spiner.h"

namespace Korvel::system::Achievement {
class AchievementUI;
}
namespace Korvel::Controller::Rate {
class Rate;
}

// The content of the three: read and checked before anything is built.
struct RewardContent {
  Spiner::Content wheel;
  DailyMission::Content missions;
  std::vector<Korvel::system::Achievement::AchivmentData> achievements;
  static RewardContent Load(const std::filesystem::path& contentDir);
};

struct RewardScreens {
  Korvel::system::Spiner::Spiner* wheel = nullptr;
  DailyMission* missions = nullptr;
  Korvel::system::Achievement::Achievement* achievements = nullptr;
  Korvel::system::Achievement::AchievementUI* achievementPanel = nullptr;
  Korvel::Controller::Rate::Rate* rate = nullptr;
};

// After SceneUi::Build and before the game manager starts (it finds and initialises the missions
// and the rating prompt).
RewardScreens BuildRewardScreens(engine::Scene& scene, RewardContent content);
// The wheel, mission and achievement buttons, on `board` (the arena's board view, shown exactly
// when the board is); null puts them on the screens canvas.
void BuildRewardButtons(engine::Scene& scene, const RewardScreens& screens, engine::Transform* board);
