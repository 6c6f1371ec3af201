// A long-lived controller that goes in the middle of a game (its component destroyed) leaves its
// static accessor reading null, never the freed object, and the game's state can still be read
// and the game played on.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "GameFixture.h"
#include "game/cards/CardController.h"
#include "game/economy/Achievement.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/Spiner.h"
#include "game/merge/MergeManager.h"
#include "game/merge/MergePanel.h"

namespace {

using Korvel::system::Currency::CurrencyManager;
using Korvel::system::Spiner::Spiner;

struct Controller {
  const char* name;
  std::function<engine::Component*()> instance;  // what the rest of the game reaches it by
};
void PrintTo(const Controller& c, std::ostream* os) { *os << c.name; }

class GoneController : public ::testing::TestWithParam<Controller> {};

TEST_P(GoneController, ReadsAsNullAndTheGameGoesOn) {
  TempDir dir;
  GameRun run(dir.path());
  run.Advance(0.1);
  engine::Component* alive = GetParam().instance();
  ASSERT_NE(alive, nullptr) << "the running game has one";

  run.scene().Destroy(alive);
  run.Advance(1.0 / 60);
  EXPECT_EQ(GetParam().instance(), nullptr) << "still hands out the destroyed controller";
  // Whatever reads it reads the null: the state snapshot and a few more frames.
  EXPECT_TRUE(run.game().Snapshot().is_object());
  run.Advance(0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Controllers, GoneController,
    ::testing::Values(Controller{"wheel", [] { return static_cast<engine::Component*>(Spiner::Instance.get()); }},
                      Controller{"cards", [] { return static_cast<engine::Component*>(CardController::Instance.get()); }},
                      Controller{"achievements", [] { return static_cast<engine::Component*>(Achievement::Instance()); }},
                      Controller{"currencies", [] { return static_cast<engine::Component*>(CurrencyManager::instance.get()); }},
                      Controller{"merge_arena", [] { return static_cast<engine::Component*>(MergeManager::Instance.get()); }},
                      Controller{"merge_panel", [] { return static_cast<engine::Component*>(MergePanel::Instance.get()); }}),
    [](const ::testing::TestParamInfo<Controller>& info) { return std::string(info.param.name); });

}  // namespace
