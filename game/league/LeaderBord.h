#pragma once
// The leagues: the player's league from the cups (content/leagues.json, ascending), the score
// written to that league's leaderboard on every cup change, the rank shown on the menu's rank
// tab (animated), the league screen (LeaderBordPanel) and the first-start name prompt
// (SubmitUserName_Panel).
//
// The ladder the league screen shows: the records around the player from the server when the
// league holds the player (found by user id) and someone else; what the screen has room for
// beyond them is filled with made-up players below the last record. Otherwise (offline, no
// answer, the player alone) the made-up ladder around the rank worked out from the cups.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Coroutine.h"
#include "engine/core/Random.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/base/StateBase.h"
#include "game/economy/BigDouble.h"
#include "game/league/BotNames.h"

namespace Nakama {
struct LeaderboardUserData;
}
class LeaderBordPanel;
class SubmitUserName_Panel;

class LeaderBord : public StateBase {
public:
  struct Leage {
    std::string title;  // the leaderboard id on the server
    std::string name;   // shown as the screen's title
    int maxCup = 0;     // the highest cup count of the league
    int countUser = 0;  // the league's nominal number of players (for the worked-out rank)
  };
  struct User {
    std::string name;
    int cup = 0;
    int rank = 0;
    bool player = false;  // the player's own row
  };
  struct LerpFloat {
    float nowValue = 0, StartValue = 0, target = 0, timeFilling = 1, timer = 0;
    void Set(float _target, float _time, bool _isLeft);
    void Calculate(float deltaTime);
  };

  // ---- configuration (content and the scene) ----
  int countShowUser = 15;          // rows above and below the player
  float timeChangeRankMenu = 1;    // seconds of the rank animation
  std::vector<Leage> leages;       // ascending maxCup
  int typeCup = 5;                 // the cup currency
  LeaderBordPanel* panel = nullptr;
  engine::ui::Button* showLeaderBord_btn = nullptr;
  engine::ui::Text* rankMenuShower_txt = nullptr;
  SubmitUserName_Panel* userName_Panel = nullptr;

  // ---- state ----
  std::string username;
  int rank = 0;
  int cup = 0;
  int indexLeage = 0;
  std::vector<User> users;  // the ladder, best first
  bool realLadder = false;  // users came from the server
  // Checks from outside (--set league.open=true, league.name=NAME): once every component has
  // started, the league screen opens, and the name is typed into the prompt and submitted as a
  // player would (the same checks, the same server call).
  bool openAtStart = false;
  std::string nameAtStart;
  // How the screen opens as the player's tab press opens it (the footer's tabs follow); the
  // shell sets it, else the state alone changes.
  std::function<void()> openAsTab;
  LerpFloat rankShower;
  BotNames botNames;
  // The made-up players' own draws: they never move the game's random sequence (battles and
  // purchases play out the same with or without a league screen).
  engine::Random random{0x1ea9e};

  static LeaderBord* Instance();

  // The stored name (device key "USerName"); setting it stores it.
  std::string saveUsername() const;
  void saveUsername(const std::string& value);
  // The next made-up name (no repeat until all 208 were used).
  std::string GetRandomname();
  // On every change of the cups and at start: the rank, its animation, the league score and
  // the profile's cups.
  void UpdateCup(int _cup);
  // To the league's leaderboard, once the server accepted the player's name (a record keeps the
  // name it was written under).
  void SendScore(int Score);
  int FindLeage() const { return FindLeage(leages, cup); }
  std::string GetTitleLeage() const;
  // Builds `rank` and `users`; a later call's result replaces an earlier one's.
  engine::Coroutine MakeLeage();
  void ShowLeaderBord();
  engine::Coroutine ShowLB();
  void UpdateAction(GameManagerState _state) override;
  // A name the player chose (and the server accepted, when it was asked): stored, set on the
  // profile, the ladder rebuilt.
  void AcceptName(const std::string& name);

  nlohmann::json Snapshot() const;

  // ---- the rules, on their own (tests) ----
  // The first league whose maxCup is at least `cup`; the last one past the table.
  static int FindLeage(const std::vector<Leage>& leages, int cup);
  // max(countUser - countUser * progress / span, 1) in 64-bit arithmetic, where progress is
  // max(cup - previous league's maxCup, 1) and span the league's width; 1 for an empty span.
  static int ComputeRank(const std::vector<Leage>& leages, int index, int cup);
  // The made-up ladder around the player: bots above with rising cups (at most the league's
  // maxCup; one bot when the player is at the top), the player, `countShowUser` bots below.
  // Ranks below 1 are not shown: the ladder starts at rank 1.
  static std::vector<User> BotLadder(const Leage& league, const std::string& playerName, int cup, int rank,
                                     int countShowUser, const std::function<std::string()>& nextName,
                                     const std::function<int(int, int)>& range);
  // The server's records as rows (the player's by user id), topped up with bots below the last
  // one up to `rows`; nothing when the records do not hold the player and someone else.
  static std::optional<std::vector<User>> RealLadder(const std::vector<Nakama::LeaderboardUserData>& records,
                                                     const std::string& myId, size_t rows,
                                                     const std::function<std::string()>& nextName,
                                                     const std::function<int(int, int)>& range);
  // How many rows the league screen shows: the player and countShowUser above and below.
  size_t RowsShown() const { return static_cast<size_t>(2 * countShowUser + 1); }

  static void ResetStatics();

protected:
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

private:
  void OnCupChanged(BigDouble value);
  void OnOnline();
  void RenameIfPending();
  void ShowRank();
  int CupNow() const;
  std::uint64_t generation_ = 0;  // of the MakeLeage whose result stands
  bool rankShown_ = false;
  bool subscribed_ = false;
  bool startActionsDone_ = false;
};

// Reads content/leagues.json (checked: titles, strictly ascending maxCup, countUser from 1)
// with the display names of the language table ("ui.League_<title>").
std::vector<LeaderBord::Leage> LoadLeages(const std::filesystem::path& contentDir);
