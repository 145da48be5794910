// The message box drawn in the game window: readable whatever the locale, answered by a key
// pressed while it is up, and the screen given back afterwards.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dx.h"
#include "support/headless_kit.h"

namespace {

constexpr int kW = 320, kH = 240;

class WindowMessageBoxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testsupport::StartHeadlessKit(kW, kH); }
  static void TearDownTestSuite() { DxShutdown(); }
  void SetUp() override {
    ASSERT_TRUE(DxIsInitialized());
    dxtest::ClearWindowClose();
    dxtest::ClearScriptedInput();
    dxtest::UseManualClock(true);
    dxtest::KeepPresentedFrames(true);
    DxSetRenderTarget(0);
    DxSetBlendMode(DX_BLEND_NONE, 255);
    // The game's frame: one flat green.
    DxDrawRect(0, 0, kW, kH, DxPackColor(0x20, 0xA0, 0x20), 1);
  }
  void TearDown() override {
    dxtest::ClearScriptedInput();
    dxtest::KeepPresentedFrames(false);
    dxtest::UseManualClock(false);
    dxtest::ClearWindowClose();
  }
  static void Push(const std::vector<std::vector<int>>& polls) {
    for (const auto& keys : polls) dxtest::PushKeyState(keys);
  }
  // Pixels of the presented frame in the rows [y1, y2) across the screen whose colour is
  // close to `rgb`.
  static int Count(int y1, int y2, uint32_t rgb) {
    int n = 0;
    for (int y = y1; y < y2; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint32_t p = dxtest::PresentedPixel(x, y);
        int d = 0;
        for (int shift : {0, 8, 16}) d = std::max(d, std::abs(int((p >> shift) & 255) - int((rgb >> shift) & 255)));
        if (d <= 40) ++n;
      }
    return n;
  }
};

// Under the C.UTF-8 locale the Japanese title and text are drawn as glyphs: yellow strokes in
// the title's row, white ones in the text's rows, the box's navy fill around them, the game's
// frame shaded around the box; each line of the text is drawn (white in both rows).
TEST_F(WindowMessageBoxTest, DrawsJapaneseInTheCLocale) {
  const std::string before = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "C.UTF-8");
  Push({{}, {DX_KEY_RETURN}});
  EXPECT_EQ(DxShowWindowMessageBox("書き込みエラー", "Game.iniに書き込めませんでした。\r\nアクセス権限などをご確認下さい。"), 0);
  std::setlocale(LC_ALL, before.c_str());

  // Find the box's rows: the navy fill in the middle column.
  int top = -1, bottom = -1;
  for (int y = 0; y < kH; ++y) {
    const uint32_t mid = dxtest::PresentedPixel(kW / 2, y);
    if (mid == 0x182858 && top < 0) top = y;
    if (mid == 0x182858) bottom = y;
  }
  ASSERT_GE(top, 0) << "no box in the window";
  const int line = (bottom - top) / 5;  // title, gap, two lines, the key mark
  EXPECT_GT(Count(top, top + line, 0xFFE040), 20) << "the title's glyphs";
  const int firstLine = Count(top + line + line / 2, top + 2 * line + line / 2, 0xFFFFFF);
  const int secondLine = Count(top + 2 * line + line / 2, top + 3 * line + line / 2, 0xFFFFFF);
  EXPECT_GT(firstLine, 40);
  EXPECT_GT(secondLine, 40);
  // The game's frame shows shaded at the corners, not replaced.
  EXPECT_EQ(dxtest::PresentedPixel(1, 1), 0x105010u);
}

// A key held when the box opens (the decide that led to it) does not answer it: the box waits
// for it to be let go and pressed again; the polls after that are left for the game. The
// screen is given back as it was.
TEST_F(WindowMessageBoxTest, AnsweredByAKeyPressedWhileUp) {
  Push({{DX_KEY_RETURN}, {DX_KEY_RETURN}, {}, {}, {DX_KEY_X}, {}, {}});
  ASSERT_EQ(DxShowWindowMessageBox("題名", "本文"), 0);
  EXPECT_EQ(dxtest::ScriptedInputLeft(), 2u);
  EXPECT_EQ(DxGetPixel(kW / 2, kH / 2) & 0xFFFFFF, 0x20A020u);
}

// The close that ends the game came before the box: the box still waits for its key, and the
// close is still reported afterwards. A close while the box is up answers it.
TEST_F(WindowMessageBoxTest, CloseBeforeWaitsCloseDuringAnswers) {
  dxtest::SimulateWindowClose();
  ASSERT_NE(DxPumpMessages(), 0);
  Push({{}, {}, {DX_KEY_RETURN}, {}});
  ASSERT_EQ(DxShowWindowMessageBox("題名", "本文"), 0);
  EXPECT_EQ(dxtest::ScriptedInputLeft(), 1u);
  EXPECT_NE(DxIsWindowClosing(), 0);

  dxtest::ClearWindowClose();
  ASSERT_EQ(DxPumpMessages(), 0);
  dxtest::HoldKeys({});
  dxtest::SimulateWindowClose();
  ASSERT_EQ(DxShowWindowMessageBox("題名", "本文"), 0);
  EXPECT_NE(DxIsWindowClosing(), 0);
}

// A key or a mouse button pressed and let go within one frame of the box never shows in
// the held state it reads once a frame; the press itself answers. Each case queues its events
// as the window would deliver them, then four polls of the held keys of which the last
// holds decide: the box answered on the tap leaves three polls unread; one that let the tap
// pass reads them all. A repeat of a key held down, a tap in another window, a key that does
// not answer and a tap the game's own frame already took before the box opened answer nothing.
struct TapCase {
  const char* name;
  bool answers;
  bool takenBefore;  // the game's frame pumped the events before the box opened
  std::vector<SDL_Event> events;
};

SDL_Event KeyEvent(Uint32 type, SDL_Scancode code, Uint32 window, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.windowID = window;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = code;
  return e;
}

SDL_Event ButtonEvent(Uint32 type, Uint8 button, Uint32 window) {
  SDL_Event e{};
  e.type = type;
  e.button.windowID = window;
  e.button.button = button;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = kW / 2;
  e.button.y = kH / 2;
  return e;
}

TEST_F(WindowMessageBoxTest, AnsweredByATapWithinOneFrame) {
  const Uint32 game = SDL_GetWindowID(static_cast<SDL_Window*>(DxGetMainWindow()));
  ASSERT_NE(game, 0u);
  const Uint32 other = game + 1000;
  auto tap = [](SDL_Scancode code, Uint32 window) {
    return std::vector<SDL_Event>{KeyEvent(SDL_KEYDOWN, code, window), KeyEvent(SDL_KEYUP, code, window)};
  };
  auto click = [](Uint8 button, Uint32 window) {
    return std::vector<SDL_Event>{ButtonEvent(SDL_MOUSEBUTTONDOWN, button, window),
                                  ButtonEvent(SDL_MOUSEBUTTONUP, button, window)};
  };
  const std::vector<TapCase> cases = {
      {"Enter tapped", true, false, tap(SDL_SCANCODE_RETURN, game)},
      {"Space tapped", true, false, tap(SDL_SCANCODE_SPACE, game)},
      {"Esc tapped", true, false, tap(SDL_SCANCODE_ESCAPE, game)},
      {"X tapped", true, false, tap(SDL_SCANCODE_X, game)},
      {"left click", true, false, click(SDL_BUTTON_LEFT, game)},
      {"right click", true, false, click(SDL_BUTTON_RIGHT, game)},
      {"a repeat of a held key", false, false,
       {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN, game, true), KeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN, game)}},
      {"A tapped", false, false, tap(SDL_SCANCODE_A, game)},
      {"Enter tapped in another window", false, false, tap(SDL_SCANCODE_RETURN, other)},
      {"a click in another window", false, false, click(SDL_BUTTON_LEFT, other)},
      {"Enter tapped before the box", false, true, tap(SDL_SCANCODE_RETURN, game)},
      {"a click before the box", false, true, click(SDL_BUTTON_LEFT, game)},
  };
  for (const TapCase& c : cases) {
    SCOPED_TRACE(c.name);
    dxtest::ClearScriptedInput();
    ASSERT_EQ(DxPumpMessages(), 0);  // nothing left over from the case before
    for (SDL_Event e : c.events) ASSERT_EQ(SDL_PushEvent(&e), 1);
    if (c.takenBefore) {
      ASSERT_EQ(DxPumpMessages(), 0);
    }
    Push({{}, {}, {}, {DX_KEY_RETURN}});
    ASSERT_EQ(DxShowWindowMessageBox("題名", "本文"), 0);
    EXPECT_EQ(dxtest::ScriptedInputLeft(), c.answers ? 3u : 0u);
    EXPECT_EQ(DxIsWindowClosing(), 0);
  }
}

}  // namespace
