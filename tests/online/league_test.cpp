// The leagues and the names against a real lashkar-server: the name prompt's checks and the
// server's refusal, the league screen's ladder (what it asks for, the player's row by user id,
// the made-up ladder when nobody answers), and another player's hostile records and documents
// met as an opponent.
#include <gtest/gtest.h>

#include "OnlineKit.h"
#include "SavedStore.h"
#include "engine/core/Input.h"
#include "engine/text/Utf8.h"
#include "game/battle/Characater.h"
#include "game/cards/CardController.h"
#include "game/economy/CurrencyManager.h"
#include "game/league/LeaderBordPanel.h"
#include "game/league/SubmitUserName_Panel.h"
#include "game/merge/MergeManager.h"
#include "game/merge/MergeSave.h"
#include "game/shell/GameManager.h"
#include "game/shell/MainMenu.h"

using namespace online;

namespace {

LeaderBord& League() { return *LeaderBord::Instance(); }
SubmitUserName_Panel& Prompt() { return *League().userName_Panel; }

// The footer's rank tab, as a finger presses it (after the first frame has landed on the board).
void OpenTheLeague(GameRun& run) {
  Play(run, 0.1);
  GameManager::mainMenu->merge_btn->onClick.Invoke();
  Play(run, 0.2);
}

// A data directory whose player the server knows under `name` (chosen in an earlier run).
std::filesystem::path NamedPlayer(const std::filesystem::path& dir, int port, const std::string& name) {
  std::filesystem::create_directories(dir);
  const std::string id = engine::platform::DeviceId::LoadOrCreate(dir);
  const int renamed = Account(port, id).Rename(name);
  if (renamed != 200) throw std::runtime_error("the server did not take the name " + name + ": " + std::to_string(renamed));
  ClosedStore store(dir);
  store.rows().SetString("USerName", name);
  store.rows().SetString("USerNameServer", name);
  return dir;
}

struct Leagues : ::testing::Test {
  TempDir dir;
  Server server{dir.path() / "server"};
};

TEST_F(Leagues, TheNamePromptChecksTheNameAndKeepsTheServersRefusal) {
  Account taken(server.port(), "another-players-device");
  ASSERT_EQ(taken.Rename("Rostam"), 200);
  GameRun run(dir.path() / "player", 1, false, {}, ServerArgs(server.port()));
  OpenTheLeague(run);
  ASSERT_TRUE(Prompt().shown()) << "a player without a name is asked for one";
  struct Case {
    const char* typed;
    const char* error;
  } refused[] = {
      {"   ", "نمیتونه خالی باشه"},
      {"abcdefghijklmnopq", "نام بلندتر از ۱۶ حرف نمی‌شود"},
      {"Ro\u202Estam", "نام نویسه‌ی نادیدنی یا جهت‌دار دارد"},
      {"Ros\u2066tam", "نام نویسه‌ی نادیدنی یا جهت‌دار دارد"},
      {"Rostam", "این نام را بازیکن دیگری برداشته است"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.typed);
    Prompt().userName_If->SetText(c.typed);
    Prompt().submit_btn->onClick.Invoke();
    Play(run, 0.1);
    EXPECT_TRUE(Prompt().shown());
    EXPECT_EQ(Prompt().error_txt->text, c.error);
    EXPECT_TRUE(Prompt().submit_btn->interactable);
    EXPECT_EQ(RunningRows().GetString("USerName"), "");
  }
  // Accepted: trimmed, kept, the account renamed; the button waits while the server is asked.
  Prompt().userName_If->SetText("  Sohrab \u200cNo1 ");
  Prompt().submit_btn->onClick.Invoke();
  EXPECT_FALSE(Prompt().submit_btn->interactable);
  Play(run, 0.1);
  EXPECT_FALSE(Prompt().shown());
  EXPECT_EQ(RunningRows().GetString("USerName"), "Sohrab \u200cNo1");
  EXPECT_EQ(PlayerProfile::Current().username, "Sohrab \u200cNo1");
  auto account = Send(server.port(), "GET", "/v2/account", "", "Bearer " + Connection().session()->token).json();
  EXPECT_EQ(account["user"]["username"], "Sohrab \u200cNo1");
  // The league record carries the new name.
  Play(run, 0.2);
  auto records = Send(server.port(), "GET", "/v2/leaderboard/Bronze/owner/" + Connection().session()->userId + "?limit=5",
                      "", "Bearer " + Connection().session()->token)
                     .json();
  ASSERT_TRUE(records.contains("records"));
  EXPECT_EQ(records["records"][0]["username"], "Sohrab \u200cNo1");
}

TEST_F(Leagues, ANameChosenOfflineGoesUpAtTheNextSignInAndARefusalBringsThePromptBack) {
  const auto data = dir.path() / "player";
  server.Kill();
  {
    GameRun run(data, 1, false, {}, ServerArgs(server.port(), {"--set", "server.startWait=0.2"}));
    OpenTheLeague(run);
    ASSERT_TRUE(Prompt().shown());
    Prompt().userName_If->SetText("Gordafarid");
    Prompt().submit_btn->onClick.Invoke();
    EXPECT_FALSE(Prompt().shown()) << "kept on the device while the server cannot be asked";
  }
  server.Start();
  // Someone took the name meanwhile.
  ASSERT_EQ(Account(server.port(), "the-quicker-device").Rename("Gordafarid"), 200);
  GameRun run(data, 1, false, {}, ServerArgs(server.port()));
  ASSERT_TRUE(Settle(run, [] { return Prompt().shown(); }));
  EXPECT_EQ(Prompt().error_txt->text, "این نام را بازیکن دیگری برداشته است");
  EXPECT_EQ(Prompt().userName_If->text(), "Gordafarid");
  Prompt().userName_If->SetText("Gordafarid2");
  Prompt().submit_btn->onClick.Invoke();
  ASSERT_TRUE(Settle(run, [] { return !Prompt().shown(); }));
  EXPECT_EQ(RunningRows().GetString("USerNameServer"), "Gordafarid2");
}

TEST_F(Leagues, TheScreenAsksForTheRowsItShowsAndFindsThePlayersRowByUserId) {
  // Forty players ahead in the first league.
  for (int i = 0; i < 40; ++i) {
    const std::string device = "league-player-" + std::to_string(100 + i);
    ASSERT_EQ(Account(server.port(), device).Rename("p" + std::to_string(i)), 200);
    // A record carries the name of the token that wrote it: a token issued after the rename.
    ASSERT_EQ(Account(server.port(), device).Score("Bronze", 10 + i), 200);
  }
  const auto data = NamedPlayer(dir.path() / "player", server.port(), "Sara");
  GameRun run(data, 1, false, {}, ServerArgs(server.port()));
  OpenTheLeague(run);
  ASSERT_TRUE(Settle(run, [] { return League().panel->shown() && !League().panel->loading->activeSelf(); }));
  ASSERT_TRUE(League().realLadder);
  const auto& rows = League().users;
  ASSERT_EQ(rows.size(), League().RowsShown());
  int mine = 0;
  for (const auto& r : rows) mine += r.player;
  EXPECT_EQ(mine, 1);
  EXPECT_TRUE(rows.back().player) << "the last of 41, with no cups";
  EXPECT_EQ(rows.back().rank, 41);
  EXPECT_EQ(rows.back().name, "Sara");
  EXPECT_EQ(rows.front().name, "p29") << "thirty above the player, all real";
  EXPECT_EQ(rows.front().rank, 11);
  EXPECT_EQ(League().rank, 41);
  // On the screen: the rows in order, the player's in the player's colour.
  const auto shown = League().panel->Rows();
  ASSERT_EQ(shown.size(), rows.size());
  EXPECT_EQ(shown.back()->name_txt->text, "Sara");
  EXPECT_TRUE(shown.back()->player);
  EXPECT_EQ(shown.front()->cup_txt->text, "39");
  EXPECT_EQ(run.game().Snapshot()["online"]["league"]["rank"], 41);
}

TEST_F(Leagues, WithoutAnAnswerTheScreenShowsTheMadeUpLadderNeverALoadingScreen) {
  const auto data = NamedPlayer(dir.path() / "player", server.port(), "Tahmineh");
  server.Kill();
  GameRun run(data, 1, false, {}, ServerArgs(server.port(), {"--set", "server.startWait=0.2"}));
  CurrencyManager::Instance()->AddCurrency(static_cast<int>(SpecialData::NameCurrency::Cup), 30, "", "");
  OpenTheLeague(run);
  Play(run, 0.2);
  EXPECT_TRUE(League().panel->shown());
  EXPECT_FALSE(League().panel->loading->activeSelf());
  EXPECT_FALSE(League().realLadder);
  ASSERT_EQ(League().users.size(), League().RowsShown());
  // The worked-out rank of 30 cups in a league of 1000 up to 100 cups: 1000 - 1000 * 30 / 100.
  EXPECT_EQ(League().rank, 700);
  EXPECT_EQ(League().users[15].name, "Tahmineh");
  EXPECT_EQ(League().users[15].rank, 700);
}

// What a check from outside does with --set league.name and league.open: the name goes through
// the prompt as typed (the prompt's checks, the server's answer), and the league screen opens.
TEST_F(Leagues, ANameFromTheCommandLineGoesThroughThePromptsChecksAndTheServer) {
  Account holder(server.port(), "a-device-that-holds-a-name");
  ASSERT_EQ(holder.Rename("Garshasp"), 200);
  // One other player in the league (a record carries the name of the session that wrote it).
  ASSERT_EQ(Account(server.port(), "a-device-that-holds-a-name").Score("Bronze", 5), 200);
  struct Case {
    const char* what;
    std::string typed;
    std::string kept;   // the name the league holds afterwards ("" : none)
    std::string error;  // the prompt's text key ("" : the prompt closed)
  };
  const Case cases[] = {
      {"a good name, trimmed", "  Rostam  ", "Rostam", ""},
      {"only blanks", "   ", "", "ui.Name_Empty"},
      {"a direction override", "\u202Eevil", "", "ui.Name_Bad_Characters"},
      {"a name another player holds", "Garshasp", "", "ui.Name_Taken"},
  };
  const Json texts = ReadJsonFile(LASHKAR_SOURCE_DIR "/content/lang/fa_online.json");
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto data = dir.path() / ("player" + std::to_string(n++));
    const auto run = RunSim(data, ServerArgs(server.port(), {"--set", "tutorial.skip=true", "--seconds", "1", "--set",
                                                             "league.open=true", "--set", "league.name=" + c.typed}));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Json& league = run.state["online"]["league"];
    EXPECT_TRUE(league["screen"].get<bool>());
    EXPECT_EQ(league["name"], c.kept);
    EXPECT_EQ(league["namePrompt"].get<bool>(), !c.error.empty());
    EXPECT_EQ(league["namePromptError"], c.error.empty() ? "" : texts.value(c.error, "?"));
    if (c.kept.empty()) continue;
    // The ladder comes from the server, the player's row under the name it accepted.
    EXPECT_TRUE(league["ladderFromServer"].get<bool>());
    std::vector<std::string> mine;
    for (const auto& row : league["ladder"])
      if (row["player"].get<bool>()) mine.push_back(row["name"]);
    EXPECT_EQ(mine, std::vector<std::string>{c.kept});
    EXPECT_TRUE(std::any_of(league["ladder"].begin(), league["ladder"].end(),
                            [](const Json& row) { return row["name"] == "Garshasp"; }));
  }
}

// Cups still flying to their counter are the player's already: the league (its rank, its score,
// the profile others read) takes the owned count whenever the counter moves, never the figure
// the counter shows part-way.
TEST(LeagueCups, ACupRewardStillInFlightCountsWhole) {
  TempDir dir;
  GameRun run(dir.path());
  Play(run, 0.1);
  auto* cm = CurrencyManager::Instance();
  const int cupType = static_cast<int>(SpecialData::NameCurrency::Cup);
  cm->AddCurrencyHeld({cupType, BigDouble(40)}, "", "");
  cm->Land(cupType, BigDouble(10));  // the first of four pieces reaches the counter
  Play(run, 0.1);
  ASSERT_EQ(cm->ShownCount(cupType).ToInt(), 10) << "the counter is part-way";
  EXPECT_EQ(League().cup, 40);
  EXPECT_EQ(PlayerProfile::Current().cup, 40);
}

// The league screen brings the player's row into view wherever it stands in the ladder: in the
// middle of the made-up ladder, and at its top (the league's last cup is rank 1: nobody above).
TEST(LeagueScreen, ScrollsThePlayersRowIntoTheMiddleOfTheView) {
  struct Case {
    const char* what;
    int cups;
    size_t rowsAbove;
  };
  for (const Case& c : {Case{"the middle of the league", 30, 15}, Case{"the league's last cup", 100, 0}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    GameRun run(dir.path());  // no server: the made-up ladder
    CurrencyManager::Instance()->AddCurrency(static_cast<int>(SpecialData::NameCurrency::Cup), c.cups, "", "");
    OpenTheLeague(run);
    Play(run, 0.2);
    auto& panel = *League().panel;
    ASSERT_TRUE(panel.shown());
    EXPECT_FALSE(panel.focusPlayerRunning);
    const auto rows = panel.Rows();
    const auto mine = std::find_if(rows.begin(), rows.end(), [](LeaderBord_Item* r) { return r->player; });
    ASSERT_NE(mine, rows.end());
    EXPECT_EQ(static_cast<size_t>(mine - rows.begin()), c.rowsAbove);
    const engine::Rect view = (panel.scrollRect->viewport ? panel.scrollRect->viewport.get()
                                                          : panel.scrollRect->GetComponent<engine::ui::RectTransform>())
                                  ->GetScreenRect();
    const engine::Rect row = (*mine)->GetComponent<engine::ui::RectTransform>()->GetScreenRect();
    EXPECT_GE(row.y, view.y - 1) << "the row is below the view's top";
    EXPECT_LE(row.y + row.h, view.y + view.h + 1) << "and above its bottom";
    if (c.rowsAbove > 5) {
      // Far from either end, the row stands in the middle of the view.
      EXPECT_NEAR(row.Center().y, view.Center().y, row.h);
    }
  }
}

TEST_F(Leagues, AHostilePlayersRecordsAndDocumentsAreBoundedBeforeTheyAreShown) {
  // The hostile player: a name with a direction override, an absurd army and profile.
  Account hostile(server.port(), "a-hostile-device-01");
  ASSERT_EQ(hostile.Rename("\u202Eevil\u202C" + std::string(40, 'x')), 200);
  ASSERT_EQ(Account(server.port(), "a-hostile-device-01").Score("Bronze", 100000000), 200);
  Json army = Json::array();
  for (int i = 0; i < 3000; ++i) army.push_back({{"name", i % 2 ? "Melee_1" : "No_Such_Soldier"}, {"x", -1e6}, {"y", 2}});
  army.push_back({{"name", "Range_1"}, {"x", "left"}, {"y", 0}});
  ASSERT_EQ(hostile.Write("Merge_01", Json{{"value", army}}), 200);
  ASSERT_EQ(hostile.Write("Profile", Json{{"value", {{"username", "ignored"}, {"cup", 1e15}, {"hp", 1e30}, {"damage", -4}}}}),
            200);
  const auto data = NamedPlayer(dir.path() / "player", server.port(), "Esfandiar");
  GameRun run(data, 1, false, {}, ServerArgs(server.port()));
  auto& m = *MergeManager::Instance;
  CurrencyManager::Instance()->AddCurrency(m.price.type, 100, "", "");
  m.MakeItem();
  Play(run, 0.2);
  m.StartPlay();
  ASSERT_TRUE(Settle(run, [&] { return m.matchFinding; }));
  ASSERT_EQ(m.opponentSource, "player");
  EXPECT_EQ(m.enemyTexts.name.find("\u202E"), std::string::npos);
  EXPECT_LE(engine::text::DecodeUtf8(m.enemyTexts.name).codepoints.size(), 24u);
  EXPECT_EQ(m.enemyTexts.cup, "0") << "a cup count beyond any whole number reads as none";
  // Multipliers no set of cards can give are held to the cards' range.
  const auto bounds = CardController::Instance->bounds();
  EXPECT_EQ(m.enemyTexts.hp, merge_save::FormatN2(bounds.hpMax));
  EXPECT_EQ(m.enemyTexts.damage, merge_save::FormatN2(bounds.damageMin));
  EXPECT_LE(m.enemy.count, m.MaxCapacity());
  for (auto* e : m.enemy.characaters) {
    EXPECT_EQ(e->data->name, "Melee_1");
    EXPECT_TRUE(std::isfinite(m.enemy.PositionOf(e).x));
  }
}

}  // namespace
