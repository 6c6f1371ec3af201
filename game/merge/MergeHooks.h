#pragma once
// The arena's calls into other systems. Each is the single place where the arena reaches that
// system; where the system is not built yet (or a test scene lacks it) the call does nothing,
// logs, or gives the documented fallback, and says which system will take it over.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Math.h"
#include "game/economy/BigDouble.h"
#include "game/economy/CurrencyManager.h"
#include "game/merge/MergeSave.h"

class Characater;
class MergeManager;

// Tutorial steps the arena advances from (TutorialManager.Step values).
enum class MergeTutorialStep : int {
  Make_First_Soldier = 2,
  First_Attack = 3,
  Wait_Attack = 4,
  Submit_first_Attack = 5,
  Wait_Merge = 6,
  Tou__Merge = 7,
  First_GameOver = 8,
  Sec_GameOver = 9,
  Three_GameOver = 10,
  Ten_Soldier = 13,
};

// Effects and sounds the arena shows (Effect list and sound ids).
enum class MergeEffect : int { Soldier_death = 0, Effect_Merge = 3 };
enum class MergeSound : int { Lose = 13, Start_GamePlay = 19, Win = 22 };

// A user of a league's leaderboard picked as an opponent.
struct LeagueUser {
  std::string id;
  std::string username;
  long long score = 0;
  long long rank = 0;
};

// What the opponent view shows for one column.
struct OpponentTexts {
  std::string name;
  std::string cup;
  std::string count;
  std::string hp;
  std::string damage;
};

namespace MergeHooks {

// ---- merge panel (MergePanel) ----
void PanelShowMain(MergeManager& m);
void PanelShowSelectWar(MergeManager& m);
void PanelShowGamePlay(MergeManager& m);
void PanelSetCapecity(MergeManager& m, const std::string& text, int count);
void PanelShowNoCapecity(MergeManager& m);
void PanelShowMoney(MergeManager& m, const BigDouble& total);
void PanelUpdateValue(MergeManager& m);
void PanelLoading(MergeManager& m, bool on);
void PanelShowOpponent(MergeManager& m, const OpponentTexts& enemy, const OpponentTexts& own);
// World points the arena uses as the start of floating messages and reward flights.
engine::Vec3 MakeButtonPosition(MergeManager& m);
engine::Vec3 PlayButtonPosition(MergeManager& m);
engine::Vec3 ChangeEnemyButtonPosition(MergeManager& m);
engine::Vec3 ResultMenuButtonPosition(MergeManager& m);
engine::Vec3 MoneyCounterPosition(MergeManager& m);

// ---- guides and tutorial ----
void GuideShow(const std::string& text, engine::Vec3 position);
// Whether a world rectangle lies under a tutorial bubble on screen now.
bool UnderTutorialBubble(const engine::Rect& world);
void TutorialNext(MergeTutorialStep step);

// ---- energy ----
// Spends the battle's fee through the energy meter; false when it cannot pay.
bool PayBattleFee(int fee);
void ShowEnergyPanel();

// ---- result screens, rating, lane-battle leftovers ----
using ResultScreen = std::function<void(bool win, const std::vector<CurrencyManager::CurrencyNeeded>& rewards,
                                        bool videoOffer, std::function<void(bool x2)> close)>;
void ShowResult(bool win, const std::vector<CurrencyManager::CurrencyNeeded>& rewards, bool videoOffer,
                std::function<void(bool x2)> close);
// A stand-in for the result screens (tests); empty restores the game's Win and GameOver screens,
// or, in a scene without them, a claim at once without the video. Returns the previous one.
ResultScreen SetResultScreen(ResultScreen screen);
void ShowRatingPrompt();
void HideStains();

// ---- presentation ----
void PlaySound(MergeSound sound);
void ShowEffect(MergeEffect effect, engine::Vec3 position);
// Flies one kill-reward icon; `landed` runs when it arrives.
void FlyKillReward(int currencyType, engine::Vec3 from, engine::Vec3 to, std::function<void()> landed);
// The new-soldier banner for a soldier met for the first time.
void ShowNewSoldier(const Characater& unit);

// ---- cards ----
BigDouble CardHpMultiplier();
BigDouble CardDamageMultiplier();
std::string CardHpText();
std::string CardDamageText();
// Another player's multipliers held to what cards can give (they come from outside).
void ClampCardMultipliers(MergeProfileData& profile);

// ---- league and other players ----
std::string GetTitleLeage();
std::string GetRandomname();
engine::AsyncResult<std::optional<LeagueUser>> GetRandomUser(const std::string& league);
engine::AsyncResult<std::optional<nlohmann::ordered_json>> FindData(const std::string& ownerId, const std::string& key);

// Where other players come from: the league's random-user query and the cloud read of another
// player's document. The game-server client registers itself here; with none registered (and
// when it answers nothing) every opponent is a generated one.
class IOpponentSource {
public:
  virtual ~IOpponentSource() = default;
  virtual engine::AsyncResult<std::optional<LeagueUser>> GetRandomUser(const std::string& league) = 0;
  virtual engine::AsyncResult<std::optional<nlohmann::ordered_json>> FindData(const std::string& ownerId,
                                                                             const std::string& key) = 0;
};
// The caller keeps ownership; null unregisters. Returns the previous one.
IOpponentSource* SetOpponentSource(IOpponentSource* source);

}  // namespace MergeHooks
