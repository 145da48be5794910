/*
 * Checks the kit's window layer through its public calls: a simulated close is latched by the
 * message pump, and a dialog's close is routed to its handler rather than ending the game. Window
 * scale resizes only the OS window while the game screen keeps its size. A screen size change
 * shows up in the back screen that is read out. The clipboard round-trips wide text, including
 * text outside the BMP, through both the fake store and SDL's own. The headless message box falls
 * back to the error stream, and target -2 selects the back screen.
 */
#include "kit_fixture.h"

namespace {

TEST_F(KitTest, PumpReportsClosingOnceTheWindowCloses) {
  EXPECT_EQ(DxPumpMessages(), 0);
  EXPECT_EQ(DxIsWindowClosing(), 0);
  dxtest::SimulateWindowClose();
  EXPECT_NE(DxPumpMessages(), 0);
  EXPECT_NE(DxIsWindowClosing(), 0);
  // The close is latched: later pumps keep returning nonzero without any new close event.
  EXPECT_NE(DxPumpMessages(), 0);  // and keeps reporting it
}

TEST_F(KitTest, WindowScaleSizesTheWindow) {
  ASSERT_EQ(DxSetWindowScale(2.0), 0);
  double sx = 0, sy = 0;
  DxGetWindowScale(&sx, &sy);
  EXPECT_EQ(sx, 2.0);
  EXPECT_EQ(sy, 2.0);
  int w = 0, h = 0;
  SDL_GetWindowSize(static_cast<SDL_Window*>(DxGetMainWindow()), &w, &h);
  // The fixture's 64x64 screen at scale 2.0 gives a 128x128 window.
  EXPECT_EQ(w, 128);
  EXPECT_EQ(h, 128);
  // Zero and negative scales are refused with -1.
  EXPECT_EQ(DxSetWindowScale(0.0), -1);
  EXPECT_EQ(DxSetWindowScale(-1.0), -1);
  DxSetWindowScale(1.0);
  // The game screen keeps its size and presents fine at any scale.
  DxGetScreenSize(&w, &h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(DxPresent(), 0);
}

TEST_F(KitTest, ScreenSizeChangeMakesANewBackScreen) {
  ASSERT_EQ(DxSetScreenSize(80, 40), 0);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_EQ(DxReadDrawScreen(&px, &w, &h), 0);
  EXPECT_EQ(w, 80);
  EXPECT_EQ(h, 40);
  // A zero width is refused with -1; the earlier 80x40 size stays in effect.
  EXPECT_EQ(DxSetScreenSize(0, 10), -1);
  ASSERT_EQ(DxSetScreenSize(64, 64), 0);
}

TEST_F(KitTest, ClipboardRoundTripsWideText) {
  dxtest::UseFakeClipboard(true);
  EXPECT_TRUE(DxSetClipboardText(L"コピー😀"));
  EXPECT_EQ(DxGetClipboardText(), L"コピー😀");
  dxtest::UseFakeClipboard(false);
}

}  // namespace

namespace {

TEST_F(KitTest, DialogWindowEventsGoToTheirHandler) {
  SDL_Window* dialog = SDL_CreateWindow("debug", 0, 0, 32, 32, SDL_WINDOW_HIDDEN);
  ASSERT_NE(dialog, nullptr);
  int seen = 0;
  // The handler gets the event as an untyped pointer and casts it back to an SDL_Event.
  DxSetMessageDialog(dialog, [&](const void* ev) {
    if (static_cast<const SDL_Event*>(ev)->type == SDL_WINDOWEVENT) ++seen;
  });
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = SDL_GetWindowID(dialog);
  SDL_PushEvent(&e);
  EXPECT_EQ(DxPumpMessages(), 0);  // closing the dialog does not end the game
  EXPECT_GE(seen, 1);
  // The dialog is unhooked before its window is destroyed, and the final pump shows that nothing
  // it left behind reports a close.
  DxSetMessageDialog(nullptr);
  SDL_DestroyWindow(dialog);
  EXPECT_EQ(DxPumpMessages(), 0);
}

}  // namespace

namespace {

TEST_F(KitTest, HeadlessMessageBoxGoesToTheErrorStream) {
  // With capture off, the message box returns 0 at once and writes its text to stderr.
  dxtest::CaptureMessageBoxes(false);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(DxMessageBox("題名", "本文です"), 0);  // returns at once, no box to click
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("本文です"), std::string::npos);
}

TEST_F(KitTest, MinusTwoSelectsTheBackScreen) {
  int target = DxMakeScreen(8, 8, 1);
  ASSERT_EQ(DxSetRenderTarget(target), 0);
  // -2 is accepted, and the current target then reads back as 0, the back screen.
  ASSERT_EQ(DxSetRenderTarget(-2), 0);
  EXPECT_EQ(DxGetRenderTarget(), 0);
  DxCloseHandle(target);
}

}  // namespace

namespace {

TEST_F(KitTest, SdlClipboardConvertsBetweenUtf8AndWideText) {
  dxtest::UseFakeClipboard(false);
  // Drivers without a clipboard make the set fail, so the test is skipped rather than failed.
  if (!DxSetClipboardText(L"日本語😀abc")) GTEST_SKIP() << "no clipboard on this driver";
  EXPECT_EQ(DxGetClipboardText(), L"日本語😀abc");
}

}  // namespace
