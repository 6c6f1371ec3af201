// Opponents on the real content: the generated one's rules and another player's army read from
// the league, including a record set written to hurt.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/cards/CardController.h"
#include "unit/merge/MergeTestKit.h"

using namespace merge_test;
using json = nlohmann::ordered_json;

namespace {

// Another player as the league and the cloud save would give them. Answers can be held back to
// see the search wait.
class FakeLeague : public MergeHooks::IOpponentSource {
public:
  // Empty means nobody in the league, which leads to a generated opponent.
  std::optional<LeagueUser> user;
  // Looked up by key alone; the owner asked for shows up in asked.
  std::map<std::string, json> documents;
  bool hold = false;
  std::vector<std::function<void()>> held;
  std::vector<std::string> asked;

  engine::AsyncResult<std::optional<LeagueUser>> GetRandomUser(const std::string& league) override {
    asked.push_back("league:" + league);
    engine::AsyncResult<std::optional<LeagueUser>> r;
    // The lambda keeps a copy of r that shares its state with the returned one, so resolving later
    // still reaches the caller. user is copied too, so a held answer gives the value from the
    // moment of the question.
    Answer([r, u = user]() mutable { r.Resolve(u); });
    return r;
  }
  engine::AsyncResult<std::optional<json>> FindData(const std::string& owner, const std::string& key) override {
    asked.push_back(owner + ":" + key);
    engine::AsyncResult<std::optional<json>> r;
    std::optional<json> v;
    // A key that is not stored resolves to an empty optional, which is how a player without an
    // army or profile looks to the caller.
    if (auto it = documents.find(key); it != documents.end()) v = it->second;
    Answer([r, v]() mutable { r.Resolve(v); });
    return r;
  }
  // Moves the queue out before running it, because an answer can make the game ask its next
  // question, and with hold still on that question is pushed onto held. It then waits for the next
  // Release.
  void Release() {
    auto now = std::move(held);
    held.clear();
    for (auto& f : now) f();
  }

private:
  void Answer(std::function<void()> f) {
    if (hold)
      held.push_back(std::move(f));
    else
      f();
  }
};

struct MergeOpponent : ::testing::Test {
  ArenaRun a;
  FakeLeague league;
  // The hook is given the address of a member, so the destructor body must clear it before the
  // members are destroyed.
  MergeOpponent() { MergeHooks::SetOpponentSource(&league); }
  ~MergeOpponent() override { MergeHooks::SetOpponentSource(nullptr); }
  MergeManager& m() { return a.m(); }
  void Search() {
    // An attack needs a soldier of one's own.
    if (m().friend_.count == 0) a.Place("Melee_1", {-2, 0});
    m().StartPlay();
    a.Frames(2);
  }
  // The profile is written only when given; one stored by an earlier call stays.
  void Other(const json& army, std::optional<json> profile = std::nullopt, std::string name = "Sara") {
    league.user = LeagueUser{"user-7", std::move(name), 120, 3};
    league.documents["Merge_01"] = army;
    if (profile) league.documents["Profile"] = *profile;
  }
};

TEST_F(MergeOpponent, WithNobodyInTheLeagueTheOpponentIsGeneratedFromTheStarterList) {
  // An unusual y, so that finding the same 1.75 on the enemy side is no coincidence.
  a.Place("Range_1", {-2, 1.75f});
  a.Frames(2);
  Search();
  ASSERT_TRUE(m().matchFinding);
  EXPECT_EQ(m().opponentSource, "generated");
  EXPECT_EQ(m().enemyTexts.cup, "10");
  EXPECT_EQ(m().enemyTexts.count, "1");
  EXPECT_EQ(m().enemyTexts.hp, merge_save::FormatN2(m().level->hp));
  EXPECT_EQ(m().friendTexts.name, "خودم");
  EXPECT_EQ(m().friendTexts.count, "1");
  ASSERT_EQ(m().enemy.count, 1);
  Characater* e = m().enemy.characaters[0];
  // The first generated soldier stands level with the player's first soldier, on the enemy half.
  EXPECT_FLOAT_EQ(a.Pos(e).y, 1.75f);
  EXPECT_GE(a.Pos(e).x, 0.6f);
  EXPECT_LE(a.Pos(e).x, 4.f);
  EXPECT_EQ(e->hp, e->data->hp * BigDouble(m().level->hp));
  EXPECT_EQ(e->gun->damage, e->data->damage * BigDouble(m().level->damage));
  EXPECT_EQ(a.prefs().GetInt("Level_Stater", 0), 1);
  // The league asked was the player's: the first one, with no cups yet.
  ASSERT_FALSE(league.asked.empty());
  EXPECT_EQ(league.asked[0], "league:Bronze");
}

TEST_F(MergeOpponent, SwitchingCostsGemsAndWithoutThemTheOpponentStays) {
  Search();
  const BigDouble gems = a.Amount(NameCurrency::Gem);
  m().SwitchEnemy();
  a.Frames(1);
  EXPECT_EQ(a.Amount(NameCurrency::Gem), gems - m().level->priceChangeEnemy.count);
  EXPECT_EQ(m().enemyTexts.cup, "30");  // the second starter
  EXPECT_TRUE(m().matchFinding);
  a.cm()->UseCurrency(Idx(NameCurrency::Gem), a.Amount(NameCurrency::Gem), "", "");
  engine::log::Capture cap;
  m().SwitchEnemy();
  EXPECT_TRUE(cap.Contains("الماس کافی نداری!"));
  EXPECT_EQ(m().enemyTexts.cup, "30");
  m().BackToPlay();
  EXPECT_FALSE(m().matchFinding);
  EXPECT_EQ(m().enemy.count, 0);
}

TEST_F(MergeOpponent, AnotherPlayersArmyIsMirroredAndShownWithTheirProfile) {
  // Mirroring flips x and keeps y: (-3.5, 2) on their board becomes (3.5, 2) on ours. The cups
  // shown are the profile's 140, not the 120 of the league entry that Other sets.
  Other(json::parse(R"([{"name":"Melee_3","x":-3.5,"y":2},{"name":"Range_2","x":-1,"y":-1}])"),
        json::parse(R"({"username":"Sara","avatarId":2,"leage":"L1","hp":1.5,"damage":2.25,"cup":140})"));
  Search();
  EXPECT_EQ(m().opponentSource, "player");
  ASSERT_EQ(m().enemy.count, 2);
  EXPECT_EQ(m().enemy.characaters[0]->data->name, "Melee_3");
  EXPECT_FLOAT_EQ(a.Pos(m().enemy.characaters[0]).x, 3.5f);
  EXPECT_FLOAT_EQ(a.Pos(m().enemy.characaters[0]).y, 2.f);
  EXPECT_EQ(m().enemyTexts.name, "Sara");
  EXPECT_EQ(m().enemyTexts.cup, "140");
  EXPECT_EQ(m().enemyTexts.count, "2");
  EXPECT_EQ(m().enemyTexts.hp, "1.50");
  EXPECT_EQ(m().enemyTexts.damage, "2.25");
  // Their units still fight with the generated multipliers, not the ones they show.
  auto* e = m().enemy.characaters[1];
  EXPECT_EQ(e->hp, e->data->hp * BigDouble(m().level->hp));
  EXPECT_EQ(league.asked, (std::vector<std::string>{"league:Bronze", "user-7:Merge_01", "user-7:Profile"}));
  // The generation is counted even when another player's army is used.
  EXPECT_EQ(a.prefs().GetInt("Level_Stater", 0), 1);
}

TEST_F(MergeOpponent, AHostileRecordSetIsCutToWhatTheGameCanShow) {
  json army = json::array();
  // Five unusable entries come first: an unknown name, text for x, no y, a list for the name, and
  // a bare string. Then 500 known names with far-off positions overfill the board. That
  // MaxCapacity soldiers appear, all Heavy_2, shows the bad entries were skipped and the surplus
  // cut off.
  army.push_back({{"name", "Dragon_99"}, {"x", -1}, {"y", 0}});
  army.push_back({{"name", "Melee_1"}, {"x", "NaN"}, {"y", 0}});
  army.push_back({{"name", "Melee_1"}, {"x", -1}});
  army.push_back({{"name", json::array()}, {"x", -1}, {"y", 0}});
  army.push_back("Melee_1");
  for (int i = 0; i < 500; ++i) army.push_back({{"name", "Heavy_2"}, {"x", -1e6 + i}, {"y", 1e6}});
  Other(army, json::parse(R"({"username":"\u202eevil\nname that goes on and on and on","hp":1e38,"damage":"x","cup":-5})"),
        "\u202eevil\nname that goes on and on and on");
  Search();
  EXPECT_EQ(m().opponentSource, "player");
  EXPECT_EQ(m().enemy.count, m().MaxCapacity());
  for (auto* c : m().enemy.characaters) {
    EXPECT_EQ(c->data->name, "Heavy_2");
    const auto p = a.Pos(c);
    EXPECT_FLOAT_EQ(p.x, -m().limitXPlayer.x);  // far left on their board is far right on ours
    EXPECT_FLOAT_EQ(p.y, 3.f);
  }
  // The direction override character and the line break are dropped, then the name is cut to 24
  // characters.
  EXPECT_EQ(m().enemyTexts.name, "evilname that goes on an");
  EXPECT_EQ(m().enemyTexts.cup, "0");
  // A multiplier no set of cards can give is held to the most they can.
  ASSERT_NE(CardController::Instance.get(), nullptr);
  // The claimed 1e38 is cut to hpMax, while the text given for damage falls back to 1.00. Checking
  // that hpMax lies between 1 and 10 keeps a broken bound from making the comparison pass.
  const float most = CardController::Instance->bounds().hpMax;
  EXPECT_GT(most, 1.f);
  EXPECT_LT(most, 10.f);
  EXPECT_EQ(m().enemyTexts.hp, merge_save::FormatN2(most));
  EXPECT_EQ(m().enemyTexts.damage, "1.00");
  EXPECT_EQ(m().enemyTexts.count, std::to_string(m().MaxCapacity()));
}

TEST_F(MergeOpponent, UnusableOrMissingArmiesFallBackToAGeneratedOpponent) {
  // An empty list, a string, a list holding just an unknown name, and an object in place of a
  // list. The last contains a valid soldier, so it is refused for its shape.
  const std::vector<json> armies = {json::array(), json("not a list"), json::parse(R"([{"name":"Ghost","x":-1,"y":0}])"),
                                    json::parse(R"({"0":{"name":"Melee_1","x":-1,"y":0}})")};
  for (const auto& army : armies) {
    Other(army);
    Search();
    EXPECT_EQ(m().opponentSource, "generated") << army.dump();
    EXPECT_GT(m().enemy.count, 0) << army.dump();
    m().BackToPlay();
  }
  // A player without a stored army.
  league.documents.clear();
  // league.user is still set, so a player is found and the army is what is lacking.
  Search();
  EXPECT_EQ(m().opponentSource, "generated");
}

TEST_F(MergeOpponent, TheSearchWaitsForTheServerWithTheEnemySideCleared) {
  Search();
  m().BackToPlay();
  Other(json::parse(R"([{"name":"Melee_2","x":-2,"y":0}])"));
  league.hold = true;
  if (m().friend_.count == 0) a.Place("Melee_1", {-2, 0});
  m().StartPlay();
  a.Frames(5);
  EXPECT_FALSE(m().matchFinding);
  EXPECT_EQ(m().enemy.count, 0);
  // Up to three rounds, one for each question a search can ask: user, army and profile. A question
  // may wait for the answer to the one before it, so a single Release may not be enough.
  for (int i = 0; i < 3 && !league.held.empty(); ++i) {
    league.Release();
    a.Frames(2);
  }
  EXPECT_TRUE(m().matchFinding);
  EXPECT_EQ(m().opponentSource, "player");
  ASSERT_EQ(m().enemy.count, 1);
  EXPECT_EQ(m().enemy.characaters[0]->data->name, "Melee_2");
}

TEST_F(MergeOpponent, PlayTakesTheBattleFeeFromTheEnergyMeter) {
  if (!GameManager::energySystem) GTEST_SKIP() << "this build has no energy meter in the scene";
  const BigDouble energy = a.Amount(NameCurrency::Energy);
  Search();
  EXPECT_EQ(a.Amount(NameCurrency::Energy), energy - BigDouble(m().startFee));
  m().BackToPlay();
  // Drains the meter so that the next StartPlay cannot pay startFee; the search must then end
  // without a match.
  a.cm()->UseCurrency(Idx(NameCurrency::Energy), a.Amount(NameCurrency::Energy), "", "");
  engine::log::Capture cap;
  Search();
  EXPECT_FALSE(m().matchFinding);
  EXPECT_TRUE(cap.Contains("نفت کافی نداری"));
}

}  // namespace
