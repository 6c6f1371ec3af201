// Unit templates from data: the example file, strict errors, and templates that fight.
#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "game/battle/ArrowBullet.h"
#include "game/battle/MortarBullet.h"

#include <filesystem>
#include <fstream>

namespace {

// Follows unit definitions from JSON text to units in battle. LoadUnitDefs reads a file and
// ParseUnitDefs checks an already parsed document; both report bad content as ContentError.
// BuildUnitTemplate then turns one definition into an inactive object in the scene, and
// Instantiate makes the copies that take part. A copy gets its health first and is then started
// with Born, after which its gun owns a filled bullet pool. The last test runs whole armies built
// this way until one side is empty.
const std::string kExample = std::string(LASHKAR_SOURCE_DIR) + "/content/units/example.json";

TEST(UnitDefFile, ExampleHoldsAMeleeARangedAndAMortarUnit) {
  const auto units = LoadUnitDefs(kExample);
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(units[0].gun.kind, GunDef::Kind::Melee);
  EXPECT_TRUE(units[0].gun.hitOnAnimation);
  EXPECT_FALSE(units[0].gun.projectile.has_value());
  EXPECT_EQ(units[1].gun.kind, GunDef::Kind::Arrow);
  ASSERT_TRUE(units[1].gun.projectile.has_value());
  EXPECT_EQ(units[1].gun.projectile->sprite, "ui/arrow");
  EXPECT_EQ(units[2].gun.kind, GunDef::Kind::Mortar);
  EXPECT_FLOAT_EQ(units[2].gun.projectile->area, 1.5f);
  EXPECT_EQ(units[2].gun.targetTypes, (std::vector<int>{0, 1}));
  EXPECT_EQ(units[2].enemyColor, engine::Color::FromHex("#ffa0a0"));
  EXPECT_EQ(units[2].friendColor, engine::Color::White());
}

// Builds a document with one valid melee unit that a case can spoil in one place. The gun text
// replaces the whole body of the gun object, while extra lands after its closing brace and so has
// to begin with a comma. With both left at their defaults the text parses cleanly, so a case fails
// only for what it changed.
std::string Unit(const std::string& extra, const std::string& gun = R"("kind": "melee", "rangeX": 1, "fireRate": 1)") {
  return R"({"units": [{"name": "a", "type": 0, "model": "ground", "sprites": ["ui/circle"], "size": [1, 1],
            "colliderRadius": 0.4, "speed": 2, "gun": {)" +
         gun + "}" + extra + "}]}";
}

// Each message is matched as a substring, so most cases give only the JSON path and the start of
// the reason. The first case also includes the file name passed to ParseUnitDefs. Cases that edit
// the base text look up the position in a second Unit("") and replace a fixed length: "ground" and
// "[1, 1]" are 6 characters, and the quoted type with its 0 is 9.
TEST(UnitDefFile, ErrorsNameTheFileAndThePlace) {
  const struct {
    const char* name;
    std::string json;
    std::string message;
  } cases[] = {
      {"unknown key", Unit(R"(, "speeed": 3)"), "units.json: /units/0/speeed: is not a known key"},
      {"unknown gun kind", Unit("", R"("kind": "laser", "rangeX": 1, "fireRate": 1)"), "/units/0/gun/kind: expected"},
      {"ranged without projectile", Unit("", R"("kind": "arrow", "rangeX": 1, "fireRate": 1)"),
       "/units/0/gun/projectile: is required"},
      {"melee with projectile",
       Unit("", R"("kind": "melee", "rangeX": 1, "fireRate": 1, "projectile": {"sprite": "x", "speed": 1})"),
       "/units/0/gun/projectile: a melee gun launches no projectile"},
      {"mortar without area",
       Unit("", R"("kind": "mortar", "rangeX": 1, "fireRate": 1, "projectile": {"sprite": "x", "speed": 1})"),
       "/units/0/gun/projectile/area: is required"},
      {"zero reload", Unit("", R"("kind": "melee", "rangeX": 1, "fireRate": 0)"), "/units/0/gun/fireRate: must be greater than 0"},
      {"bad colour", Unit(R"(, "enemyColor": "red")"), "/units/0/enemyColor: expected a colour"},
      {"bad model", Unit(R"()").replace(Unit("").find("ground"), 6, "boat"), "/units/0/model: expected"},
      {"size of three", Unit("").replace(Unit("").find("[1, 1]"), 6, "[1, 1, 1]"), "/units/0/size: expected two numbers"},
      {"air on a ground unit", Unit(R"(, "air": {"moveSpeed": 1})"), "/units/0/air: only an aircraft"},
      {"type out of range", Unit("").replace(Unit("").find("\"type\": 0"), 9, "\"type\": 3"), "/units/0/type"},
      {"no units list", R"({"soldiers": []})", "/units: is required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // Only ContentError is caught below. If a case were malformed JSON, the parser's own
      // exception would escape and fail the test, so each text must be valid JSON with wrong
      // content.
      ParseUnitDefs(nlohmann::json::parse(c.json), "units.json");
      ADD_FAILURE() << "accepted";
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(UnitDefFile, DuplicateNamesAndBrokenFilesAreRefused) {
  auto two = nlohmann::json::parse(Unit(""));
  // Appends a copy of the first unit, so both entries are valid alone and only the repeated name
  // "a" can be refused.
  two["units"].push_back(two["units"][0]);
  EXPECT_THROW(ParseUnitDefs(two, "units.json"), ContentError);
  EXPECT_THROW(LoadUnitDefs("/nonexistent/units.json"), ContentError);
  // The stream written next is a temporary that is destroyed at the end of its statement, which
  // flushes and closes the file before LoadUnitDefs opens it. The text stops inside the list, so
  // this also checks that a syntax error surfaces as ContentError.
  const auto broken = std::filesystem::temp_directory_path() / "lashkar_broken_units.json";
  { std::ofstream(broken) << "{\"units\": [ "; }
  EXPECT_THROW(LoadUnitDefs(broken), ContentError);
  std::filesystem::remove(broken);
}

using UnitTemplateTest = BattleTest;

TEST_F(UnitTemplateTest, TemplatesAreInactiveAndTheirCopiesFight) {
  const auto defs = LoadUnitDefs(kExample);
  engine::GameObject* archerTemplate = BuildUnitTemplate(*scene, defs[1]);
  EXPECT_FALSE(archerTemplate->activeSelf());
  auto* tmplUnit = archerTemplate->GetComponent<Characater>();
  ASSERT_NE(tmplUnit, nullptr);
  EXPECT_EQ(tmplUnit->Name, "Example_Archer");
  EXPECT_EQ(tmplUnit->type, 1);
  ASSERT_NE(tmplUnit->gun, nullptr);
  EXPECT_FALSE(tmplUnit->gun->bullet.Inited);  // the template's pool is never made

  auto* copy = scene->Instantiate(*archerTemplate)->GetComponent<Characater>();
  // Health is set before Born, because Born takes the starting nowHp from it; the check for 40
  // further down depends on this order.
  copy->hp = 40;
  copy->Born(false, nullptr, {0, 0}, {1, 0, 0}, nullptr);
  ASSERT_NE(copy->gun, nullptr);
  // The copy must point at its own gun. Sharing the template's gun would make all copies share one
  // pool and one set of stats.
  EXPECT_NE(copy->gun, tmplUnit->gun);
  EXPECT_TRUE(copy->gun->bullet.Inited);
  EXPECT_EQ(copy->gun->bullet.Items.size(), 4u);
  EXPECT_NE(dynamic_cast<ArrowBullet*>(copy->gun->bullet.Items[0]), nullptr);
  EXPECT_EQ(copy->gun->objectMain, &copy->transform());
  EXPECT_FLOAT_EQ(copy->gun->rangeX, 5);
  EXPECT_FLOAT_EQ(copy->gun->fireRate, 1.5f);
  EXPECT_FALSE(copy->gun->melle);
  EXPECT_NEAR(copy->nowHp.ToDouble(), 40, 1e-9);

  auto* mortar = scene->Instantiate(*BuildUnitTemplate(*scene, defs[2]))->GetComponent<Characater>();
  mortar->Born(true, nullptr, {5, 0}, {4, 0, 0}, nullptr);
  EXPECT_NE(dynamic_cast<MortarBullet*>(mortar->gun->bullet.Items[0]), nullptr);
  EXPECT_FALSE(mortar->gun->targetSoldier03);
  EXPECT_TRUE(mortar->gun->filterTargetTypes || mortar->gun->UseTargetTypeFilter());

  // Destroying a unit takes its shells with it.
  Bulllet* shell = copy->gun->bullet.Items[0];
  // The Ref turns false once its object is destroyed, whereas the raw shell pointer would dangle.
  // It has to be taken before Destroy, and one step runs before it is tested.
  engine::Ref<Bulllet> shellRef(shell);
  scene->Destroy(&copy->gameObject());
  Steps(1);
  EXPECT_FALSE(shellRef);
}

TEST_F(UnitTemplateTest, TwoExampleArmiesFightUntilOneSideIsGone) {
  StartTick();
  const auto defs = LoadUnitDefs(kExample);
  std::vector<engine::GameObject*> templates;
  for (const auto& s : defs) templates.push_back(BuildUnitTemplate(*scene, s));
  // Health and gun damage are set before Born. The fourth argument lies one unit ahead of the
  // start position, toward negative x for enemies and positive x for friends, so the two sides
  // face each other.
  auto make = [&](size_t kind, bool enemy, engine::Vec2 pos, double hp) {
    auto* u = scene->Instantiate(*templates[kind])->GetComponent<Characater>();
    u->hp = hp;
    u->gun->damage = 20;
    u->Born(enemy, nullptr, pos, {pos.x + (enemy ? -1.f : 1.f), pos.y, 0}, nullptr);
    return u;
  };
  // Places one unit of each kind at (-4, -1), (-5, 0) and (-6, 1). With 200 health each against
  // two enemies of 60, the outcome is meant to be one-sided.
  for (size_t k = 0; k < 3; ++k) make(k, false, {-4.f - static_cast<float>(k), static_cast<float>(k) - 1.f}, 200);
  make(0, true, {4, 0}, 60);
  make(1, true, {6, 1}, 60);
  // Units are started only after both sides are complete.
  for (auto& s : field.sides)
    for (auto* u : s) u->StartGame();
  // The limit of 3000 steps turns a stalemate into failed expectations below instead of an endless
  // loop.
  for (int i = 0; i < 3000 && !field.sides[1].empty() && !field.sides[0].empty(); ++i) Steps(1);
  EXPECT_TRUE(field.sides[1].empty());
  EXPECT_EQ(field.ends[1], 1);
  EXPECT_EQ(field.rewards, 2);
  EXPECT_FALSE(field.sides[0].empty());
}

}  // namespace
