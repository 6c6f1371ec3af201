/*
 * Plays sounds by number through SoundController and checks the effect on the mixer's sources. The
 * thousands of a number select the category and the rest the item within it, so 1001 is item 1 of
 * category 1 and 22 belongs to category 0. The fixture runs a whole game to get the controller and
 * mixer, while the last test loads sound data directly.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "GameFixture.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "game/base/Content.h"
#include "game/base/Services.h"
#include "game/presentation/SoundController.h"

namespace {

struct SoundTest : ::testing::Test {
  TempDir dir;
  GameRun run{dir.path()};
  SoundController* sc() { return SoundController::Instance(); }
  engine::audio::Mixer& mixer() { return *GameServices::Get().mixer; }
};

TEST_F(SoundTest, TheMainMusicStartsWithTheGameWithItsVolumeAndLoop) {
  run.Advance(0.1);
  ASSERT_NE(sc(), nullptr);
  EXPECT_TRUE(sc()->IsPlaying(1001));
  auto* music = sc()->Player(1);
  ASSERT_NE(music, nullptr);
  const auto src = music->audioSource;
  EXPECT_TRUE(mixer().Loop(src));
  EXPECT_FLOAT_EQ(mixer().Volume(src), sc()->Data.categories[1].sounds[1].volume);
}

TEST_F(SoundTest, NumberZeroOfACategoryPlaysNothing) {
  const auto before = mixer().PlayingCount();
  sc()->Play(0);
  sc()->Play(1000);
  EXPECT_EQ(mixer().PlayingCount(), before);
  // The number is still split and recorded although item 0 is silent: 1000 leaves category 1, item
  // 0.
  EXPECT_EQ(sc()->indexCategory, 1);
  EXPECT_EQ(sc()->indexItem, 0);
}

TEST_F(SoundTest, TheRingWrapsAndTheTwentyFirstEffectReusesTheFirstSource) {
  auto* fx = sc()->Player(0);
  ASSERT_EQ(fx->length, 20);
  sc()->Play(7);
  const auto first = fx->audioSource;
  // Play(7) took one source and these 19 calls take the other 19 of the 20, so the next call wraps
  // round to the first.
  for (int i = 0; i < 19; ++i) sc()->Play(10);
  EXPECT_NE(fx->audioSource, first);
  sc()->Play(1);
  EXPECT_EQ(fx->audioSource, first);
  EXPECT_EQ(fx->sourceNames[fx->index], "Gun_Attack");
}

TEST_F(SoundTest, StopHitsOnlyTheSourcesCarryingThatSound) {
  run.Advance(0.1);
  sc()->Play(22);
  ASSERT_TRUE(sc()->IsPlaying(22));
  sc()->Stop(1001);
  EXPECT_FALSE(sc()->IsPlaying(1001));
  EXPECT_TRUE(sc()->IsPlaying(22));
}

TEST_F(SoundTest, MasterLevelMapsZeroToOneOntoMinusEightyToZeroDecibels) {
  struct Case {
    float level;
    float db;
    const char* line;
  };
  // The mapping is linear, level * 80 - 80: 0.5 gives 40 - 80 = -40 dB.
  for (Case c : {Case{0.5f, -40, "Set Volume_-40"}, Case{0, -80, "Set Volume_-80"}, Case{1, 0, "Set Volume_0"}}) {
    engine::log::Capture cap;
    sc()->SetVolumeMaster(c.level);
    EXPECT_FLOAT_EQ(mixer().MasterLevel(), c.db);
    EXPECT_TRUE(cap.Contains(c.line)) << c.line;
  }
}

TEST(SoundContentTest, AMissingSoundFileIsALoadErrorNamingTheKey) {
  TempDir dir;
  // Entry 0 is the silent one, so the bad clip sits at index 1, which the reported path must show.
  std::ofstream(dir.path() / "sounds.json")
      << R"({"categories":[{"name":"Sfx","sounds":[{"name":"None"},{"name":"Boom","clips":["NoSuchFile"]}]}]})";
  engine::audio::Mixer mixer;
  try {
    SoundController::SoundData::Load(dir.path(), dir.path(), mixer);
    // Reached only if Load returns without throwing.
    ADD_FAILURE() << "loaded";
  } catch (const ContentError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("sounds.json"), std::string::npos) << what;
    EXPECT_NE(what.find("/categories/0/sounds/1/clips"), std::string::npos) << what;
    EXPECT_NE(what.find("NoSuchFile"), std::string::npos) << what;
  }
}

}  // namespace
