// The layer table and collision matrix: what content/physics.json says, how contacts obey it, and
// how a bad file is refused.
#include <fstream>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"

namespace physics_test {
namespace {

// Built from the source directory given at compile time, so the tests read the shipped file
// whatever the working directory is.
const std::string kContentFile = std::string(LASHKAR_SOURCE_DIR) + "/content/physics.json";

// Applies the shipped settings before each test. They are global state that LayerMask and
// Physics2D read, so this reload also undoes what an earlier test changed at run time.
class LayerTest : public PhysicsTest {
protected:
  void SetUp() override { ASSERT_TRUE(PhysicsSettings::LoadAndApply(kContentFile)); }
};

TEST_F(LayerTest, ContentNamesTheGameLayers) {
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  for (const char* name : {"EnemyMellie", "EnemyRange", "FriendMellie", "Friend", "Enemy", "Bullet", "Ground", "UI"}) {
    const int layer = LayerMask::NameToLayer(name);
    // Greater than 0 rules out both -1, the answer for an unknown name, and 0, which belongs to
    // Default.
    EXPECT_GT(layer, 0) << name;
    EXPECT_EQ(LayerMask::LayerToName(layer), name);
  }
  EXPECT_EQ(LayerMask::NameToLayer("Water"), -1);
  const int melee = LayerMask::NameToLayer("EnemyMellie"), ranged = LayerMask::NameToLayer("EnemyRange");
  // An unknown name adds no bit to the mask. With layers 8 and 9, for example, the result would be
  // 256 | 512 = 768, with or without "NoSuchLayer".
  EXPECT_EQ(LayerMask::GetMask({"EnemyMellie", "EnemyRange", "NoSuchLayer"}), (1 << melee) | (1 << ranged));
  EXPECT_EQ(LayerMask::GetMask(std::vector<std::string>{}), 0);
}

struct MatrixCase {
  const char* a;
  const char* b;
  bool touch;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// MatrixCase. Failures then print the pair of names instead of raw bytes.
void PrintTo(const MatrixCase& c, std::ostream* os) { *os << c.a << " with " << c.b; }

// LayerTest already brings the googletest fixture base, so only the parameter interface is added
// here; TestWithParam would bring a second one.
class MatrixTest : public LayerTest, public ::testing::WithParamInterface<MatrixCase> {};

// Checks the pair twice: in the matrix itself and in a simulated contact. The circles have radius
// 0.5 and centres 0.5 apart, less than the radii's sum of 1.0, so they overlap in every case and
// only the layers decide.
TEST_P(MatrixTest, TriggerContactFollowsTheMatrix) {
  const MatrixCase& c = GetParam();
  EXPECT_EQ(!Physics2D::GetIgnoreLayerCollision(LayerMask::NameToLayer(c.a), LayerMask::NameToLayer(c.b)), c.touch);
  GameObject* x = Object("X", {0, 0}, LayerMask::NameToLayer(c.a));
  Body(x);
  auto* cx = Circle(x, 0.5f, true);
  auto* rx = x->AddComponent<Recorder>();
  GameObject* y = Object("Y", {0.5f, 0}, LayerMask::NameToLayer(c.b));
  Body(y);
  auto* cy = Circle(y, 0.5f, true);
  Steps(2);
  EXPECT_EQ(cx->IsTouching(*cy), c.touch);
  // Exactly one enter after two steps: a contact that lasts must not enter again.
  EXPECT_EQ(rx->Count("enter"), c.touch ? 1u : 0u);
}

// The last argument names each case after its two layers, such as Bullet_Ground. googletest needs
// these names unique and made of letters, digits and underscores, so a pair may be listed only
// once.
INSTANTIATE_TEST_SUITE_P(
    Content, MatrixTest,
    // The two melee front lines find each other by queries and do not touch; allies and ranged units do.
    ::testing::Values(MatrixCase{"FriendMellie", "EnemyMellie", false}, MatrixCase{"FriendMellie", "EnemyRange", true},
                      MatrixCase{"EnemyMellie", "EnemyRange", true}, MatrixCase{"EnemyRange", "EnemyRange", true},
                      MatrixCase{"FriendMellie", "FriendMellie", true}, MatrixCase{"Bullet", "FriendMellie", true},
                      MatrixCase{"Bullet", "EnemyRange", true},
                      MatrixCase{"Bullet", "EnemyMellie", true}, MatrixCase{"Bullet", "Bullet", false},
                      MatrixCase{"Bullet", "Ground", false}, MatrixCase{"UI", "FriendMellie", false},
                      MatrixCase{"UI", "UI", false}, MatrixCase{"Default", "Ground", true}),
    [](const auto& info) { return std::string(info.param.a) + "_" + info.param.b; });

// Both circles sit on the same spot and never need to move: the enter and the exit come from the
// layer change alone. Bullets ignore each other, so nothing is reported until the other object
// becomes EnemyMellie.
TEST_F(LayerTest, ChangingAnObjectsLayerRefiltersItsContacts) {
  GameObject* shell = Object("Shell", {0, 0}, LayerMask::NameToLayer("Bullet"));
  Body(shell, RigidbodyType2D::Kinematic);
  Circle(shell, 0.3f, true);
  auto* rec = shell->AddComponent<Recorder>();
  GameObject* other = Object("Other", {0, 0}, LayerMask::NameToLayer("Bullet"));
  Body(other);
  Circle(other, 0.3f, true);
  Steps(2);
  EXPECT_EQ(rec->Count("enter"), 0u);
  other->layer = LayerMask::NameToLayer("EnemyMellie");  // as a unit is put on its layer at birth
  Steps(2);
  EXPECT_EQ(rec->Count("enter"), 1u);
  other->layer = LayerMask::NameToLayer("Bullet");
  Steps(2);
  EXPECT_EQ(rec->Count("exit"), 1u);
}

TEST_F(LayerTest, IgnoringALayerPairAtRunTimeEndsTheContact) {
  // Here enemy holds the Bullet layer, which the content lets touch FriendMellie; the test needs a
  // pair that starts in contact.
  const int friendly = LayerMask::NameToLayer("FriendMellie"), enemy = LayerMask::NameToLayer("Bullet");
  GameObject* a = Object("A", {0, 0}, friendly);
  Body(a);
  Circle(a, 0.5f, true);
  auto* rec = a->AddComponent<Recorder>();
  GameObject* b = Object("B", {0.2f, 0}, enemy);
  Body(b);
  Circle(b, 0.5f, true);
  Steps(2);
  ASSERT_EQ(rec->Count("enter"), 1u);
  // Without a third argument the call ignores the pair; passing false below lets it collide again.
  Physics2D::IgnoreLayerCollision(friendly, enemy);
  Steps(1);
  EXPECT_EQ(rec->Count("exit"), 1u);
  Physics2D::IgnoreLayerCollision(friendly, enemy, false);
  Steps(1);
  // The recorder's log accumulates, so the renewed contact makes the count 2.
  EXPECT_EQ(rec->Count("enter"), 2u);
}

TEST_F(LayerTest, ExcludedLayersMakeNoContactWhicheverSideExcludes) {
  const int unitLayer = LayerMask::NameToLayer("FriendMellie"), shellLayer = LayerMask::NameToLayer("Bullet");
  GameObject* a = Object("A", {0, 0}, unitLayer);
  Body(a);
  auto* ca = Circle(a, 0.5f, true);
  auto* rec = a->AddComponent<Recorder>();
  GameObject* b = Object("B", {0.2f, 0}, unitLayer);
  Body(b);
  auto* cb = Circle(b, 0.5f, true);
  GameObject* shell = Object("Shell", {-0.2f, 0}, shellLayer);
  Body(shell, RigidbodyType2D::Kinematic);
  Circle(shell, 0.3f, true);
  Steps(2);
  ASSERT_EQ(rec->Count("enter"), 2u);

  // B leaves out its own layer: A and B part with an exit; the shell still touches both.
  cb->excludeLayers = 1 << unitLayer;
  Steps(1);
  EXPECT_FALSE(ca->IsTouching(*cb));
  ASSERT_EQ(rec->Count("exit"), 1u);
  for (auto& c : rec->log)
    if (c.kind == "exit") {
      EXPECT_EQ(c.other, "B");
    }
  EXPECT_TRUE(cb->IsTouching(*shell->GetComponent<Collider2D>()));
  // Counted as a difference because earlier steps already logged stays. Two steps with one
  // remaining contact give 2; with B still touching there would be 4.
  const size_t stays = rec->Count("stay");
  Steps(2);
  EXPECT_EQ(rec->Count("stay") - stays, 2u);  // from the shell alone

  // A copy keeps the mask; clearing it brings the contact back.
  GameObject* copy = scene.Instantiate(*b);
  EXPECT_EQ(copy->GetComponent<Collider2D>()->excludeLayers, 1 << unitLayer);
  cb->excludeLayers = 0;
  Steps(1);
  EXPECT_TRUE(ca->IsTouching(*cb));
  // The copy still carries its own mask, so clearing the one on B does not let the copy touch A.
  EXPECT_FALSE(ca->IsTouching(*copy->GetComponent<Collider2D>()));

  // A mask without the other's layer changes nothing.
  ca->excludeLayers = 1 << shellLayer;
  Steps(1);
  EXPECT_TRUE(ca->IsTouching(*cb));
  // Now A does the excluding while the shell's own mask is untouched: one side is enough, as it
  // was with B before.
  EXPECT_FALSE(ca->IsTouching(*shell->GetComponent<Collider2D>()));
}

TEST(PhysicsSettingsTest, DefaultsKnowOnlyDefaultAndLetEverythingTouch) {
  const PhysicsSettings s = PhysicsSettings::Defaults();
  EXPECT_EQ(s.layerNames[0], "Default");
  for (int i = 1; i < kLayerCount; ++i) EXPECT_TRUE(s.layerNames[i].empty());
  EXPECT_TRUE(s.Collides(0, 31));
  EXPECT_TRUE(s.Collides(7, 7));
  // Valid layers run from 0 to 31; an index of 32 answers false although the defaults let
  // everything touch.
  EXPECT_FALSE(s.Collides(0, 32));
}

// The wildcard covers the layer itself and numbers without a name, such as 31, and it holds in
// both argument orders. A pair of the same name, like A with A, cuts only that layer's contact
// with itself and leaves 6 with 0 alone.
TEST(PhysicsSettingsTest, IgnoreWithWildcardCutsALayerOffFromAll) {
  std::string error;
  auto s = PhysicsSettings::Parse(R"({"layers": {"Default": 0, "UI": 5, "A": 6}, "ignore": [["UI", "*"], ["A", "A"]]})",
                                  "physics.json", error);
  ASSERT_TRUE(s) << error;
  EXPECT_FALSE(s->Collides(5, 0));
  EXPECT_FALSE(s->Collides(0, 5));
  EXPECT_FALSE(s->Collides(5, 5));
  EXPECT_FALSE(s->Collides(5, 31));
  EXPECT_FALSE(s->Collides(6, 6));
  EXPECT_TRUE(s->Collides(6, 0));
  EXPECT_TRUE(s->Collides(0, 0));
}

struct BadFile {
  const char* name;
  const char* json;
  const char* message;  // after "content/physics.json: "
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class BadFileTest : public ::testing::TestWithParam<BadFile> {};

// rfind with start position 0 can match only at the beginning, so this is a prefix test: details
// after the expected message, such as a JSON parser's own words, do not matter.
TEST_P(BadFileTest, IsRefusedNamingFileAndPath) {
  std::string error;
  auto s = PhysicsSettings::Parse(GetParam().json, "content/physics.json", error);
  EXPECT_FALSE(s);
  EXPECT_EQ(error.rfind(std::string("content/physics.json: ") + GetParam().message, 0), 0u) << error;
}

// The path in a message counts list entries from 0: in ignoreNumber the first pair is good, and
// the 3 is the second entry of the second pair, hence /ignore/1/1.
INSTANTIATE_TEST_SUITE_P(
    Content, BadFileTest,
    ::testing::Values(
        BadFile{"unknownKey", R"({"layers": {"Default": 0}, "colisions": []})", "/colisions: unknown key \"colisions\""},
        BadFile{"layerIndexText", R"({"layers": {"Default": "zero"}})", "/layers/Default: expected a whole number 0..31"},
        BadFile{"layerIndexFraction", R"({"layers": {"Default": 0.5}})", "/layers/Default: expected a whole number 0..31"},
        BadFile{"layerIndexTooBig", R"({"layers": {"Default": 0, "Far": 32}})", "/layers/Far: expected a whole number 0..31"},
        BadFile{"layerIndexTwice", R"({"layers": {"A": 3, "B": 3}})", "/layers/B: layer 3 is already named \"A\""},
        BadFile{"layersList", R"({"layers": ["Default"]})", "/layers: expected an object"},
        BadFile{"layersMissing", R"({"ignore": []})", "/layers: is required"},
        BadFile{"commentNumber", R"({"comment": 1, "layers": {}})", "/comment: expected a text"},
        BadFile{"ignoreNotList", R"({"layers": {"A": 1}, "ignore": {"A": "A"}})", "/ignore: expected a list"},
        BadFile{"ignoreTriple", R"({"layers": {"A": 1}, "ignore": [["A", "A", "A"]]})", "/ignore/0: expected a pair"},
        BadFile{"ignoreNumber", R"({"layers": {"A": 1}, "ignore": [["A", "A"], ["A", 3]]})",
                "/ignore/1/1: expected a layer name"},
        BadFile{"ignoreUnknownLayer", R"({"layers": {"A": 1}, "ignore": [["B", "A"]]})", "/ignore/0/0: unknown layer \"B\""},
        BadFile{"notAnObject", R"([1, 2])", "/: expected an object"},
        BadFile{"notJson", R"({"layers": )", "not valid JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsSettingsTest, MissingFileIsAnErrorNamingIt) {
  std::string error;
  EXPECT_FALSE(PhysicsSettings::LoadFile("/nonexistent/physics.json", error));
  EXPECT_EQ(error, "/nonexistent/physics.json: cannot be read");
}

// A refused file must change nothing, even where part of it is valid: "Extra" is a proper layer
// entry, yet the unknown key beside it keeps it from being applied.
TEST(PhysicsSettingsTest, BadFileIsLoggedAndTheCurrentSettingsStay) {
  const PhysicsSettings before = PhysicsSettings::Current();
  const std::string path = std::string(LASHKAR_BINARY_DIR) + "/physics_bad_settings.json";
  {
    // The inner scope closes the stream, so the text is on disk before LoadAndApply reads it.
    std::ofstream out(path);
    out << R"({"layers": {"Default": 0, "Extra": 4}, "gravity": [0, -9.8]})";
  }
  // The capture must exist before the load, as the error is checked through the log and not
  // through a returned string.
  engine::log::Capture capture;
  EXPECT_FALSE(PhysicsSettings::LoadAndApply(path));
  EXPECT_TRUE(capture.Contains(path + ": /gravity: unknown key \"gravity\"")) << (capture.lines().empty() ? "" : capture.lines()[0]);
  EXPECT_EQ(PhysicsSettings::Current().layerNames, before.layerNames);
  EXPECT_EQ(LayerMask::NameToLayer("Extra"), -1);
}

}  // namespace
}  // namespace physics_test
