// The kit started headless at 640 x 480 for the text suites, the world reset for each test,
// and the encoded forms of the drawing codes the tests write.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "gamedata/basic_settings.h"
#include "gamedata/game_data_version.h"
#include "gamedata/screen_size.h"
#include "gamedata/screen_sound.h"
#include "platform/dx.h"
#include "support/game_state_fixture.h"
#include "support/headless_kit.h"
#include "text/font_settings.h"
#include "text/glyph_cache.h"

// The suite shares one headless kit at 640 x 480, started once before its first test and shut down
// after its last. SetUp then restores the screen size, data version, font setting and draw target
// for each test, so earlier tests' changes do not leak.
class TextKitTest : public GameStateTest {
 protected:
  static void SetUpTestSuite() { testsupport::StartHeadlessKit(640, 480); }
  static void TearDownTestSuite() { DxShutdown(); }
  void SetUp() override {
    GameStateTest::SetUp();
    // Reports land in LastErrorText; no box is shown or waited for.
    SceneNumber = 1;
    ReportHooks.presentBox = nullptr;
    ReportHooks.waitForKey = nullptr;
    ScreenWidth = 640;
    ScreenHeight = 480;
    ScreenScale = 1;
    GameDataVersion = 350;
    SetBasicByte(14, 0);  // anti-aliased fonts
    SetupFontsForLanguage();
    DxSetRenderTarget(0);
    DxSetBlendMode(DX_BLEND_NONE, 255);
    DxResetDrawTint();
    DxClearDrawScreen();
  }
  // The field pointer for index i is written only when it is non-null; i itself is not
  // range-checked.
  static void SetBasicByte(size_t i, int v) {
    if (GameBasicSettings.byteFields[i]) *GameBasicSettings.byteFields[i] = static_cast<int8_t>(v);
  }
};

// Encoded drawing codes.
namespace enc {
inline std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += static_cast<char>(v);
  return s;
}
// A code with no argument bytes: 01, length 2, then the code.
inline std::string Plain(int code) { return Bytes({1, 2, code}); }
inline std::string One(int code, int stored) { return Bytes({1, 3, code, stored}); }
inline std::string Two(int code, int stored, bool filler) {
  // Two base-64 digits offset by 14, high digit first: stored 2 gives 0E 10. With filler, the
  // length is 5 and a trailing 01 follows; without it, the length is 4.
  std::string s = Bytes({1, filler ? 5 : 4, code, stored / 64 + 14, stored % 64 + 14});
  return filler ? s + "\x01" : s;
}
inline std::string Three(int code, int stored, bool filler) {
  // Three digits the same way: 12 gives 0E 0E 1A, and 9999 gives 10 2A 1D.
  std::string s = Bytes({1, filler ? 6 : 5, code, stored / 4096 + 14, (stored / 64) % 64 + 14, stored % 64 + 14});
  return filler ? s + "\x01" : s;
}
inline std::string Colour(int n) { return Three(2, n, true); }
inline std::string Size(int n) { return Two(3, n, true); }
// A speed of zero or less is stored as 65535.
inline std::string Speed(int n) { return Three(12, n <= 0 ? 65535 : n, true); }
// The value plus 14 is wrapped into one byte, so Font(-20) stores 250.
inline std::string Font(int n) { return Bytes({1, 4, 17, (n + 14) & 255, 1}); }
inline std::string Icon(int n) { return Three(22, n, false); }
inline std::string IconSize(int n) { return Three(37, n, false); }
// The outline colour is stored one higher than the colour number passed.
inline std::string EdgeColour(int n) { return Three(33, n + 1, false); }
inline std::string Ruby() { return Plain(9); }
inline std::string Image() { return Plain(23); }
inline std::string SoundCode() { return Plain(42); }
}  // namespace enc
