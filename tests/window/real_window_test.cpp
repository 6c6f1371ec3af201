// The real `lashkar` in a real X window (Xvfb), played from outside as a new player would: the
// welcome, a first soldier bought and dragged, the focus lost and regained, the window resized
// (the picture stays 9:16 between black bars and taps still land where things are drawn), then
// the window's close button. What the store holds afterwards is read by a second run of the game.
//
// Where the buttons are comes from the same content booted headless in this process, so the test
// follows the screens as they are laid out, not numbers copied from them.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "XSession.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/base/tools/Clock.h"
#include "scenario/new_player_kit.h"

using namespace xtest;
using engine::Rect;
using engine::Vec2;
using engine::render::Letterbox;

namespace {

// Generous: a loaded two-core machine may take seconds where a desktop takes milliseconds.
constexpr double kPatience = 60;

// What the headless game says about the first screens: button rectangles in reference pixels,
// the camera that maps the board, and the area soldiers may stand in.
struct Layout {
  Rect welcome, nameField, nameSubmit, make, banner;
  bool bannerAfterPurchase = false;
  engine::render::CameraView camera;
  Vec2 areaX, areaY;
  engine::render::Image picture;  // the board after the purchase, at the reference size
};

Layout ReadLayout() {
  Layout l;
  TempDir dir;
  new_player::Player p(dir.path());
  p.Advance(0.5);
  l.welcome = p.ScreenRect("Tutorial_0/next_btn");
  l.make = p.ScreenRect("MergePanel/make_btn");
  p.Tap("Tutorial_0/next_btn");
  p.Advance(0.5);
  // The prompt that follows: the army's name, typed and submitted.
  p.Advance(0.1);
  l.nameField = p.ScreenRect("SubmitUserName_Panel/userName_If");
  l.nameSubmit = p.ScreenRect("SubmitUserName_Panel/submit_btn");
  p.Name("sara");
  p.Advance(0.5);
  p.Tap("MergePanel/make_btn");
  p.Advance(0.5);
  l.bannerAfterPurchase = p.Shown("MergeNewShower/banner");
  if (l.bannerAfterPurchase) {
    l.banner = p.ScreenRect("MergeNewShower/banner");
    p.Tap("MergeNewShower/banner");
    p.Advance(0.5);
  }
  l.camera = engine::render::Camera::main()->view();
  l.areaX = p.arena().limitXPlayer;
  l.areaY = p.arena().limitYPlayer;
  const auto shot = dir.path() / "board.png";
  std::string error;
  if (p.run().game().Screenshot(shot.string(), &error)) engine::render::LoadPng(shot.string(), l.picture);
  return l;
}

// One value of the game's preferences store, read while the game runs (read-only; the store is
// in WAL mode, so a reader never holds up the game's writes).
std::optional<std::string> StoredText(const std::filesystem::path& dataDir, const std::string& key) {
  const auto file = dataDir / "prefs.sqlite3";
  if (!std::filesystem::exists(file)) return std::nullopt;
  sqlite3* db = nullptr;
  std::optional<std::string> value;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
        value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return value;
}

nlohmann::json StoredArmy(const std::filesystem::path& dataDir) {
  const auto text = StoredText(dataDir, "Merge_01");
  if (!text) return nlohmann::json::array();
  auto j = nlohmann::json::parse(*text, nullptr, false);
  return j.is_array() ? j : nlohmann::json::array();
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A loopback port nothing listens on now.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(fd);
  return port;
}

// A point of the reference screen in the pixels of a window of that size.
struct WindowMap {
  Letterbox lb;
  WindowMap(int w, int h) : lb(Letterbox::Fit(w, h)) {}
  std::pair<int, int> operator()(Vec2 ref) const {
    const Vec2 p = lb.ToOutput(ref);
    return {int(std::lround(p.x)), int(std::lround(p.y))};
  }
};

bool Black(const engine::render::Image& img, int x, int y) {
  const auto* p = img.At(x, y);
  return p[0] < 8 && p[1] < 8 && p[2] < 8;
}

// Mean absolute difference per channel between two pictures of one size, 0..255.
double MeanDifference(const engine::render::Image& a, const engine::render::Image& b) {
  if (a.width != b.width || a.height != b.height) return 255;
  double sum = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      for (int c = 0; c < 3; ++c) sum += std::abs(int(a.At(x, y)[c]) - int(b.At(x, y)[c]));
  return sum / (double(a.width) * a.height * 3);
}

// The part of a window screenshot that is the picture, scaled to `w` x `h` by nearest pixels.
engine::render::Image Picture(const engine::render::Image& shot, const Letterbox& lb, int w, int h) {
  engine::render::Image out;
  out.width = w;
  out.height = h;
  out.rgba.resize(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sx = std::clamp(int(lb.viewport.x + (x + 0.5f) * lb.viewport.w / w), 0, shot.width - 1);
      const int sy = std::clamp(int(lb.viewport.y + (y + 0.5f) * lb.viewport.h / h), 0, shot.height - 1);
      std::memcpy(out.At(x, y), shot.At(sx, sy), 4);
    }
  return out;
}

class RealWindow : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string missing = MissingTools();
    ASSERT_TRUE(missing.empty()) << "missing " << missing << " (./run test installs xvfb, xdotool and imagemagick)";
    layout = ReadLayout();
    ASSERT_GT(layout.welcome.w, 0) << "no welcome button in the headless game";
    ASSERT_GT(layout.make.w, 0);
    ASSERT_GT(layout.nameField.w, 0) << "no name prompt after the welcome in the headless game";
    ASSERT_GT(layout.nameSubmit.w, 0);
    x = std::make_unique<XSession>(1280, 1024);
    ASSERT_TRUE(x->ok()) << x->error();
  }

  // Starts the game on a fresh data directory and waits for its board. The game brings up its
  // own server beside the data, on a port of this test's.
  void Start() {
    auto env = x->Env();
    env["SDL_AUDIODRIVER"] = "dummy";
    const std::string port = std::to_string(FreePort());
    game = std::make_unique<Process>(
        std::vector<std::string>{LASHKAR_BINARY_DIR "/apps/lashkar", "--data-dir", data.str(), "--set", "server.port=" + port,
                                 "--set", "gameCenter.enabled=true", "--set",
                                 "gameCenter.baseUrl=http://127.0.0.1:" + port + "/gamecenter"},
        logFile, env);
    ASSERT_TRUE(game->started());
    auto found = x->FindWindow(game->pid(), "Lashkar", kPatience);
    ASSERT_TRUE(found) << "no window; the game said:\n" << ReadFile(logFile);
    window = *found;
    ASSERT_TRUE(WaitFor([&] { return ReadFile(logFile).find("state _ Game_Merge") != std::string::npos; }, kPatience))
        << ReadFile(logFile);
  }

  WindowMap Map() {
    int w = 0, h = 0;
    EXPECT_TRUE(x->Geometry(window, w, h));
    return WindowMap(w, h);
  }

  void ClickAt(Vec2 ref) {
    const auto [px, py] = Map()(ref);
    ASSERT_TRUE(x->Click(window, px, py));
  }

  Vec2 ScreenOfWorld(Vec2 world) const { return layout.camera.WorldToScreen(world); }

  // Where the only soldier stands, as the store has it.
  Vec2 StoredSoldier(const char* when) {
    const nlohmann::json army = StoredArmy(data.path());
    EXPECT_EQ(army.size(), 1u) << when;
    if (army.size() != 1) return {};
    return {army[0]["x"].get<float>(), army[0]["y"].get<float>()};
  }

  // Drags the only soldier to `to` (world units) and waits until the store has it there. A drag
  // that did not take (the banner's tap still on its way on a slow machine) is made again, after
  // `beforeRetry`.
  void DragSoldierTo(Vec2 to, const char* when, const std::function<void()>& beforeRetry = {}) {
    ASSERT_EQ(StoredArmy(data.path()).size(), 1u) << when;
    const Vec2 from = StoredSoldier(when);
    // A move is told from a drag that did not take by the distance covered: the two must differ.
    ASSERT_GT(Vec2::Distance(from, to), 1.5f) << when << ": the soldier already stands near where it is dragged to";
    const WindowMap map = Map();
    // The finger takes the soldier by its body, a little above its feet.
    const auto [fx, fy] = map(ScreenOfWorld(from + Vec2{0, 0.3f}));
    const auto [tx, ty] = map(ScreenOfWorld(to));
    Vec2 saved;
    bool moved = false;
    for (int attempt = 0; attempt < 4 && !moved; ++attempt) {
      if (attempt > 0 && beforeRetry) beforeRetry();
      ASSERT_TRUE(x->Drag(window, fx, fy, tx, ty)) << when;
      moved = WaitFor(
          [&] {
            const auto a = StoredArmy(data.path());
            if (a.size() != 1) return false;
            saved = {a[0]["x"].get<float>(), a[0]["y"].get<float>()};
            return Vec2::Distance(saved, from) > 0.5f;
          },
          kPatience / 4);
    }
    ASSERT_TRUE(moved) << when << ": the soldier was not moved (still at " << from.x << ", " << from.y << ")";
    // Where the finger let go, to within a window pixel or two of the board.
    const float pixel = 1.f / (map.lb.scale * layout.camera.pixelsPerUnit());
    EXPECT_NEAR(saved.x, to.x, 3 * pixel + 0.05f) << when;
    EXPECT_NEAR(saved.y, to.y, 3 * pixel + 0.05f) << when;
  }

  // Waits until the window's picture (between its bars) is the headless game's board to within
  // `tolerance` (mean difference per channel, 0..255).
  bool ShowsTheBoard(double tolerance, const char* when) {
    if (layout.picture.empty()) {
      ADD_FAILURE() << "no headless picture to compare with";
      return false;
    }
    const engine::render::Image reference = engine::render::Downscale2x(layout.picture);
    double last = 255;
    const auto png = work.path() / (std::string("board-") + when + ".png");
    const bool ok = WaitFor(
        [&] {
          int w = 0, h = 0;
          engine::render::Image shot;
          if (!x->Geometry(window, w, h) || !x->Screenshot(window, png, shot) || shot.width != w || shot.height != h) return false;
          last = MeanDifference(Picture(shot, Letterbox::Fit(w, h), reference.width, reference.height), reference);
          return last < tolerance;
        },
        kPatience);
    if (!ok) ADD_FAILURE() << when << ": the window does not show the board (mean difference " << last << ", see " << png << ")";
    return ok;
  }

  // Waits for a window screenshot of the given size whose bars are black and whose picture is not.
  engine::render::Image LetterboxedShot(int w, int h, const char* when) {
    engine::render::Image shot;
    const Letterbox lb = Letterbox::Fit(w, h);
    const auto png = data.path().parent_path() / (std::string("shot-") + std::to_string(w) + "x" + std::to_string(h) + ".png");
    const bool ok = WaitFor(
        [&] {
          if (!x->Screenshot(window, png, shot) || shot.width != w || shot.height != h) return false;
          const int cx = int(lb.viewport.x + lb.viewport.w / 2), cy = int(lb.viewport.y + lb.viewport.h / 2);
          if (Black(shot, cx, cy)) return false;
          // Every bar pixel along the middle row and column is black.
          for (int px = 0; px < int(lb.viewport.x) - 1; ++px)
            if (!Black(shot, px, cy) || !Black(shot, w - 1 - px, cy)) return false;
          for (int py = 0; py < int(lb.viewport.y) - 1; ++py)
            if (!Black(shot, cx, py) || !Black(shot, cx, h - 1 - py)) return false;
          return true;
        },
        kPatience);
    EXPECT_TRUE(ok) << when << ": no letterboxed picture of " << w << "x" << h << " (last " << shot.width << "x" << shot.height
                    << ")";
    return shot;
  }

  Layout layout;
  TempDir work;
  TempDir data;
  std::filesystem::path logFile = work.path() / "lashkar.log";
  std::unique_ptr<XSession> x;
  std::unique_ptr<Process> game;
  unsigned long window = 0;
};

TEST_F(RealWindow, ANewPlayerBuysAndDragsASoldierAcrossFocusAndResizeAndClosesTheWindow) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(x->Focus(window));

  // The welcome bubble's button, a name typed into the prompt and submitted, then the make
  // button: the purchase is saved as it happens. The make button is held until the bubble and
  // the prompt are gone, which on a slow machine may take a few frames more than the clicks: the round is played again until the soldier is
  // there (a click where a bubble was lands on the empty board).
  const bool bought = WaitFor(
      [&] {
        if (StoredArmy(data.path()).size() == 1) return true;
        ClickAt(layout.welcome.Center());
        ClickAt(layout.nameField.Center());
        for (const char* k : {"s", "a", "r", "a"}) EXPECT_TRUE(x->Key(window, k));
        ClickAt(layout.nameSubmit.Center());
        ClickAt(layout.make.Center());
        return WaitFor([&] { return StoredArmy(data.path()).size() == 1; }, 5);
      },
      kPatience);
  ASSERT_TRUE(bought) << "no soldier was bought; the game said:\n" << ReadFile(logFile);
  ASSERT_EQ(StoredArmy(data.path()).size(), 1u) << "one purchase, one soldier";
  auto closeBanner = [&] {
    if (layout.bannerAfterPurchase) ClickAt(layout.banner.Center());
  };
  closeBanner();

  // The first picture: the window is exactly 9:16, so it is all picture, and it is the board the
  // headless game draws (to within what moves: the soldier's spot, the tutorial's arrow). The
  // banner's tap may still be on its way on a slow machine: the picture is awaited.
  EXPECT_TRUE(ShowsTheBoard(6.0, "540x960"));

  // A drag in the window as it opened. Between the banner and the drag the banner's tap may
  // still be on its way: a drag that did not take is tried again. The soldier was born at a
  // random spot; it goes to whichever end of the area is farther, and later to the other end.
  const Vec2 low{(layout.areaX.x + layout.areaX.y) / 2, layout.areaY.x + 1.0f};
  const Vec2 high{low.x, layout.areaY.y - 1.0f};
  const Vec2 born = StoredSoldier("after the purchase");
  const bool lowFirst = Vec2::Distance(born, low) > Vec2::Distance(born, high);
  const Vec2 a = lowFirst ? low : high, b = lowFirst ? high : low;
  ASSERT_NO_FATAL_FAILURE(DragSoldierTo(a, "540x960", closeBanner));

  // Focus lost: the game saves what a phone going to the background would (the energy clock).
  const std::string timeBefore = StoredText(data.path(), "Time").value_or("");
  const auto lostAt = std::chrono::system_clock::now();
  ASSERT_TRUE(x->Unfocus());
  const bool savedOnLoss = WaitFor(
      [&] {
        const std::string t = StoredText(data.path(), "Time").value_or("");
        Korvel::Tool::Clock::TimePoint when;
        return t != timeBefore && Korvel::Tool::FromJsonDate(t, when) && when >= lostAt - std::chrono::seconds(2);
      },
      kPatience);
  EXPECT_TRUE(savedOnLoss) << "the focus loss did not reach the game";
  ASSERT_TRUE(x->Focus(window));

  // A wide window: bars left and right, the picture 9:16, and taps land where things are drawn.
  ASSERT_TRUE(x->Resize(window, 800, 600));
  ASSERT_TRUE(WaitFor([&] {
    int w = 0, h = 0;
    return x->Geometry(window, w, h) && w == 800 && h == 600;
  }, kPatience));
  LetterboxedShot(800, 600, "800x600");
  EXPECT_TRUE(ShowsTheBoard(8.0, "800x600")) << "the wide window does not show the board scaled into its bars";
  ASSERT_NO_FATAL_FAILURE(DragSoldierTo(b, "800x600"));

  // The size the full screen gives (F11 asks for it; without a window manager the server keeps
  // the window's size, so the harness gives the window the screen's size itself).
  ASSERT_TRUE(x->Key(window, "F11"));
  ASSERT_TRUE(WaitFor([&] { return ReadFile(logFile).find("Window: full screen") != std::string::npos; }, kPatience));
  ASSERT_TRUE(x->Key(window, "F11"));
  ASSERT_TRUE(x->Move(window, 0, 0));
  ASSERT_TRUE(x->Resize(window, 1280, 1024));
  LetterboxedShot(1280, 1024, "1280x1024");

  // The close button.
  ASSERT_TRUE(x->Close(window));
  int status = -1;
  ASSERT_TRUE(game->WaitExit(kPatience, &status)) << "the game did not end on the close request";
  EXPECT_EQ(status, 0) << ReadFile(logFile);
  EXPECT_NE(ReadFile(logFile).find("Quit"), std::string::npos) << "the quit did not run its saves";

  // What the store holds, as the next start of the game reads it.
  GameRun next(data.path(), 1, /*freshPlayer=*/true);
  const nlohmann::json s = next.game().Snapshot();
  EXPECT_EQ(s["currencies"]["Merge_Currency"]["value"], "180") << s.dump(2);  // 200 less one soldier
  ASSERT_EQ(s["mergeArena"]["army"].size(), 1u) << s.dump(2);
  EXPECT_NEAR(s["mergeArena"]["army"][0]["x"].get<float>(), b.x, 0.2f);
  EXPECT_NEAR(s["mergeArena"]["army"][0]["y"].get<float>(), b.y, 0.2f);
  EXPECT_GE(s["tutorialStep"].get<int>(), 1) << "the welcome step was not kept";
}

}  // namespace
