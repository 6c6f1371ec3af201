#pragma once
#include "GameFixture.h"
// Boots the real game headless with a device whose links are recorded instead of opened, so no
// test ever starts a browser. Taps go to a widget's rectangle on the reference screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "engine/core/Input.h"
#include "engine/platform/Device.h"
#include "engine/ui/RectTransform.h"
#include "game/shell/Game.h"

class RecordingLauncher : public engine::platform::ILinkLauncher {
public:
  std::vector<std::vector<std::string>> launched;
  bool Launch(const std::vector<std::string>& argv) override {
    launched.push_back(argv);
    return true;
  }
};

class MenuGame {
public:
  explicit MenuGame(std::filesystem::path dataDir, std::vector<std::string> args = {},
                    std::filesystem::path contentDir = LASHKAR_SOURCE_DIR "/content")
      : dataDir_(std::move(dataDir)), args_(std::move(args)), contentDir_(std::move(contentDir)) {
    Restart();
  }
  ~MenuGame() {
    if (game_) game_->Quit();
  }

  void Restart() {
    if (game_) {
      game_->Quit();
      game_.reset();
    }
    GameOptions o;
    o.dataDir = dataDir_;
    o.args = {"--set", "server.online=false"};  // no game server this test did not start
    o.args.insert(o.args.end(), args_.begin(), args_.end());
    o.contentDir = contentDir_;
    o.assetDir = LASHKAR_BINARY_DIR;
    o.device = std::make_shared<engine::platform::DesktopDevice>(launcher);
    game_ = std::make_unique<Game>(o);
    ASSERT_TRUE(game_->Boot());
    FinishTutorial();
    Advance(0.1);  // first frames: every Start has run
  }

  void Advance(double seconds) {
    const long long frames = static_cast<long long>(seconds * 60.0 + 0.5);
    for (long long i = 0; i < frames; ++i) game_->Frame(1.f / 60.f);
  }

  void Tap(engine::Vec2 screen) {
    game_->scene().input.Queue({engine::InputEvent::Kind::TouchDown, screen});
    game_->scene().input.Queue({engine::InputEvent::Kind::TouchUp, screen});
    Advance(2.0 / 60.0);
  }
  // A tap in the middle of the widget's rectangle, as a player's finger.
  void Tap(const engine::Component* widget) {
    auto* rt = widget->GetComponent<engine::ui::RectTransform>();
    ASSERT_NE(rt, nullptr);
    Tap(rt->GetScreenRect().Center());
  }

  Game& game() { return *game_; }
  engine::Scene& scene() { return game_->scene(); }

  std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();

private:
  std::filesystem::path dataDir_;
  std::vector<std::string> args_;
  std::filesystem::path contentDir_;
  std::unique_ptr<Game> game_;
};
