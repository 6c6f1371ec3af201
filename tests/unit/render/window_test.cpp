// The SDL window backend under the offscreen video driver: drawing, and window events as input.
#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <vector>
#include <cstdlib>

#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/render/FrameLimiter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderer.h"

using namespace engine;
using namespace engine::render;

namespace {

// Tests a hidden 400 by 400 SdlRenderer, made anew for each test and fed through SDL's own event
// queue. Push, Mouse and Key queue events; Frame has the window poll them into the shared input
// and then calls BeginFrame, after which the tests read the input. Drawing is checked by capturing
// a draw list into an Image and looking at single pixels. Touch positions are compared in a 1080
// by 1920 reference space, centred on (540, 960), whatever the window's size.
class WindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The final 0 keeps a driver already set in the environment, so the tests can run under
    // another one.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SdlRendererOptions o;
    o.width = 400;  // square: the picture is letterboxed with bars left and right
    o.height = 400;
    o.software = true;
    o.hidden = true;
    window = std::make_unique<SdlRenderer>(o);
    ASSERT_TRUE(window->ok()) << window->error();
    ASSERT_NE(window->window(), nullptr);
    // Opening a window can queue events of its own. Left there, they would reach the first Frame,
    // and the focus test compares the whole list of focus changes, so an extra one would fail it.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  void Push(SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    Push(e);
  }
  void Key(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    Push(e);
  }
  // Applies the window's events for one frame.
  void Frame() {
    window->PollEvents(input);
    input.BeginFrame();
  }

  std::unique_ptr<SdlRenderer> window;
  Input input;
};

TEST_F(WindowTest, MouseIsThePrimaryTouchInReferencePixels) {
  const Letterbox lb = window->letterbox();
  const Vec2 centre = lb.viewport.Center();
  Mouse(SDL_MOUSEBUTTONDOWN, int(centre.x), int(centre.y));
  Frame();
  EXPECT_TRUE(input.GetMouseButtonDown());
  EXPECT_NEAR(input.mousePosition().x, 540, 6);
  EXPECT_NEAR(input.mousePosition().y, 960, 6);
  // Reference x 0 is the left edge of the picture, not of the window: the bar beside it is (400 -
  // 225) / 2 = 87.5 pixels wide. The move and the release must both show in one frame.
  Mouse(SDL_MOUSEMOTION, int(lb.viewport.x), 0);
  Mouse(SDL_MOUSEBUTTONUP, int(lb.viewport.x), 0);
  Frame();
  EXPECT_TRUE(input.GetMouseButtonUp());
  EXPECT_NEAR(input.mousePosition().x, 0, 1);
  EXPECT_NEAR(input.mousePosition().y, 0, 1);
}

TEST_F(WindowTest, FirstFingerIsATouchOthersAreIgnored) {
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 7;
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.25f;
  Push(e);
  e.tfinger.fingerId = 8;  // a second finger elsewhere
  e.tfinger.x = 0.9f;
  Push(e);
  Frame();
  EXPECT_TRUE(input.GetMouseButton());
  // Finger coordinates are fractions of the window: 0.25 of 400 is pixel 100, and at a scale of
  // 400 / 1920 each pixel covers 4.8 reference pixels, which gives 480.
  EXPECT_NEAR(input.mousePosition().y, 480, 6);
  // Only the type changes, so e still carries id 8. The touch must end by the id that began it,
  // hence the return to 7 below.
  e.type = SDL_FINGERUP;
  Push(e);  // finger 8 lifts: still held
  Frame();
  EXPECT_TRUE(input.GetMouseButton());
  e.tfinger.fingerId = 7;
  Push(e);
  Frame();
  EXPECT_TRUE(input.GetMouseButtonUp());
}

TEST_F(WindowTest, KeysTextAndQuit) {
  Key(SDL_KEYDOWN, SDLK_SPACE);
  Key(SDL_KEYDOWN, SDLK_ESCAPE);
  Key(SDL_KEYDOWN, SDLK_RETURN);
  Key(SDL_KEYDOWN, SDLK_a);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  SDL_strlcpy(t.text.text, "\xD8\xB3", sizeof(t.text.text));  // a Persian letter
  Push(t);
  Frame();
  EXPECT_TRUE(input.GetKeyDown("space"));
  EXPECT_TRUE(input.GetKeyDown("escape"));
  EXPECT_TRUE(input.GetKeyDown("return"));
  EXPECT_TRUE(input.GetKeyDown("a"));
  EXPECT_EQ(input.textInput(), "\xD8\xB3");
  Key(SDL_KEYUP, SDLK_SPACE);
  SDL_Event q{};
  q.type = SDL_QUIT;
  Push(q);
  Frame();
  EXPECT_FALSE(input.GetKey("space"));
  EXPECT_TRUE(input.GetKey("a"));
  EXPECT_TRUE(input.quitRequested());
}

TEST_F(WindowTest, DrawsIntoTheWindowAndReadsItBack) {
  DrawList list;
  DrawCommand c;
  c.screenSpace = true;
  c.tint = {0, 1, 0, 1};
  MakeQuad(c, {540, 960}, {200, 200});
  list.Add(c);
  Image img;
  ASSERT_TRUE(window->Capture(list, CameraView{}, Color::Black(), img));
  ASSERT_EQ(img.width, 400);
  EXPECT_EQ(img.At(200, 200)[1], 255);
  // Row 100 is 100 window pixels, or 480 reference pixels, above the middle. The quad is only 200
  // high, so the black clear colour shows here.
  EXPECT_EQ(img.At(200, 100)[1], 0);
  window->Render(list, CameraView{}, Color::Black());  // and presents without trouble
}

TEST_F(WindowTest, TapsLandWhereTheyAreDrawnAtAnyWindowSize) {
  struct Size {
    int w, h;
  };
  // Wider than 9:16 (bars left and right), taller (bars above and below), and exactly 9:16.
  for (Size size : {Size{400, 400}, Size{1000, 600}, Size{300, 900}, Size{270, 480}}) {
    SDL_SetWindowSize(window->window(), size.w, size.h);
    SDL_PumpEvents();
    const Letterbox lb = window->letterbox();
    ASSERT_EQ(lb.outputWidth, size.w);
    ASSERT_EQ(lb.outputHeight, size.h);
    EXPECT_NEAR(lb.viewport.w / lb.viewport.h, 9.0 / 16.0, 0.01) << size.w << "x" << size.h;
    EXPECT_TRUE(lb.viewport.x >= 0 && lb.viewport.x + lb.viewport.w <= size.w + 0.5f);
    EXPECT_TRUE(lb.viewport.y >= 0 && lb.viewport.y + lb.viewport.h <= size.h + 0.5f);
    for (Vec2 ref : {Vec2{540, 960}, Vec2{100, 1800}, Vec2{1000, 150}}) {
      // A round trip: ToOutput gives the window position where a reference point is drawn, and a
      // tap there must come back as that point. At 270 by 480 the scale is 0.25, so (1000, 150)
      // lands on (250, 37.5), rounded to (250, 38); y then reads back as 152, within 1 / 0.25 +
      // 0.5 = 4.5.
      const Vec2 at = lb.ToOutput(ref);
      Mouse(SDL_MOUSEBUTTONDOWN, int(std::lround(at.x)), int(std::lround(at.y)));
      Mouse(SDL_MOUSEBUTTONUP, int(std::lround(at.x)), int(std::lround(at.y)));
      Frame();
      Frame();
      // Within the size of one window pixel in reference pixels.
      const float tolerance = 1.0f / lb.scale + 0.5f;
      EXPECT_NEAR(input.mousePosition().x, ref.x, tolerance) << size.w << "x" << size.h;
      EXPECT_NEAR(input.mousePosition().y, ref.y, tolerance) << size.w << "x" << size.h;
    }
  }
}

TEST_F(WindowTest, FocusLossAndRegainBecomeInput) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(window->window());
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(e);
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  Push(e);
  Frame();
  // Both changes fall in one frame and must be kept in order, false for the loss and true for the
  // return; focused() tells only the final state.
  EXPECT_EQ(input.focusChanges(), (std::vector<bool>{false, true}));
  EXPECT_TRUE(input.focused());
}

TEST_F(WindowTest, WaitingReturnsWithTheEventThatEndedIt) {
  Key(SDL_KEYDOWN, SDLK_SPACE);
  window->WaitEvents(input, 5.0);  // an event is there already: no five seconds
  // WaitEvents has already put the event into input, so no poll comes before BeginFrame.
  input.BeginFrame();
  EXPECT_TRUE(input.GetKeyDown("space"));
}

// The window's picture is drawn again after anything that may have spoilt it, even when the
// frame itself shows nothing new; a resize changes the letterbox and so the frame.
TEST_F(WindowTest, AStillFrameIsDrawnAgainWhenTheWindowNeedsIt) {
  Scene scene;
  RenderSystem rs(*window);
  scene.AddSystem(&rs);
  auto frame = [&] {
    // These events go to the scene's own input, not the fixture's, and are polled first so that
    // the frame about to run sees them.
    window->PollEvents(scene.input);
    scene.Frame(1 / 60.f);
  };
  frame();
  // A second, unchanged frame is not presented. Without this starting point, a present further
  // down would prove nothing about the event before it.
  frame();
  ASSERT_FALSE(rs.lastFramePresented());
  for (Uint8 what : {Uint8(SDL_WINDOWEVENT_EXPOSED), Uint8(SDL_WINDOWEVENT_RESTORED), Uint8(SDL_WINDOWEVENT_SHOWN)}) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window->window());
    e.window.event = what;
    Push(e);
    frame();
    EXPECT_TRUE(rs.lastFramePresented()) << int(what);
    frame();
    EXPECT_FALSE(rs.lastFramePresented()) << int(what);
  }
  SDL_SetWindowSize(window->window(), 300, 700);
  frame();
  EXPECT_TRUE(rs.lastFramePresented());
  EXPECT_EQ(window->letterbox().outputWidth, 300);
  // rs is declared after scene and so destroyed first; the scene has to drop its pointer before
  // that.
  scene.RemoveSystem(&rs);
}

// A page drawn from the window leaves the registry with its size and alpha only; the flash pass
// still whitens it right, and a window grown past half the reference size reads the file again
// for its full-size copy.
TEST_F(WindowTest, APageTheWindowHoldsIsNotKeptTwice) {
  // The process id keeps test processes running side by side out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("lashkar-page-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Image page;
  page.width = page.height = 64;
  page.rgba.assign(64 * 64 * 4, 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 32; ++x) {
      std::uint8_t* p = page.At(x, y);
      p[0] = 200, p[1] = 40, p[2] = 40, p[3] = 255;
    }
  ASSERT_TRUE(SavePng((dir / "page.png").string(), page));
  auto& reg = TextureRegistry::Global();
  const TextureId id = reg.LoadTexture((dir / "page.png").string());
  ASSERT_NE(id, 0u);
  reg.SetDownscalable(id, true);
  DrawCommand c;
  c.screenSpace = true;
  c.texture = id;
  // Staying clear of the transparent half keeps filtering from mixing its texels into the sampled
  // colour.
  c.src = {2, 2, 28, 60};  // inside the opaque half
  MakeQuad(c, {540, 960}, {600, 1200});
  auto centre = [&](float flash) {
    DrawList list;
    DrawCommand d = c;
    d.flash = flash;
    list.Add(d);
    Image img;
    // EXPECT, because a failed ASSERT returns without a value and this lambda has to return a
    // colour.
    EXPECT_TRUE(window->Capture(list, CameraView{}, Color::Black(), img));
    const std::uint8_t* p = img.At(img.width / 2, img.height / 2);
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  const auto plain = centre(0);
  EXPECT_NEAR(plain[0], 200, 3);
  EXPECT_NEAR(plain[1], 40, 3);
  EXPECT_TRUE(reg.Find(id)->released());
  const auto white = centre(1);
  EXPECT_NEAR(white[0], 255, 2);
  EXPECT_NEAR(white[1], 255, 2);
  // 900 / 1080 and 1600 / 1920 both give a scale of 0.833, up from 0.208 in the fixture's window,
  // so the page needs its larger copy.
  SDL_SetWindowSize(window->window(), 900, 1600);
  SDL_PumpEvents();
  ASSERT_GT(window->letterbox().scale, 0.71f);
  const auto big = centre(0);
  EXPECT_NEAR(big[0], 200, 3);
  EXPECT_NEAR(big[1], 40, 3);
  EXPECT_TRUE(reg.Find(id)->released()) << "read again for the upload, then let go again";
  reg.DestroyTexture(id);
  // The file has to stay on disk until the last capture, as the page is read from it again after
  // its pixels were released.
  std::filesystem::remove_all(dir);
}

TEST_F(WindowTest, ScreenSleepRequestReachesSdl) {
  ScreenSleep::KeepAwake(true);
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  // Ending on false also leaves sleep allowed for tests that follow in the same process.
  ScreenSleep::KeepAwake(false);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
  EXPECT_FALSE(ScreenSleep::keepAwake());
}

}  // namespace
