#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "platform/dx.h"

TEST(DxFiles, ReadsWholeBufferThroughHandle) {
  int h = DxOpenFileFromBuffer({1, 2, 3, 4, 5});
  ASSERT_GT(h, 0);
  EXPECT_EQ(DxGetFileSize(h), 5);
  uint8_t buf[8] = {};
  EXPECT_EQ(DxReadFile(buf, 3, h), 3);
  EXPECT_EQ(DxReadFile(buf + 3, 8, h), 2);  // only what is left
  EXPECT_EQ(DxReadFile(buf, 8, h), 0);
  const uint8_t want[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(std::memcmp(buf, want, 5), 0);
  EXPECT_EQ(DxCloseHandle(h), 0);
  EXPECT_EQ(DxGetFileSize(h), -1);
  EXPECT_EQ(DxReadFile(buf, 1, h), -1);
  EXPECT_EQ(DxCloseHandle(h), -1);  // already closed
  EXPECT_EQ(DxCloseHandle(0), 0);   // 0 is ignored
}

TEST(DxFiles, HandlesAreDistinct) {
  int a = DxOpenFileFromBuffer({});
  int b = DxOpenFileFromBuffer({7});
  EXPECT_NE(a, b);
  EXPECT_EQ(DxGetFileSize(a), 0);
  DxCloseHandle(a);
  EXPECT_EQ(DxGetFileSize(b), 1);
  DxCloseHandle(b);
}

TEST(DxTime, ManualClockAdvancesWithWaits) {
  dxtest::UseManualClock(true, 1000);
  EXPECT_EQ(DxGetTickMs(), 1000);
  DxWaitMs(250);
  EXPECT_EQ(DxGetTickMs(), 1250);
  dxtest::AdvanceClock(50);
  EXPECT_EQ(DxGetTickMs64(), 1300);
  // 31-bit mask: the tick count never goes negative.
  dxtest::UseManualClock(true, (int64_t{1} << 31) + 5);
  EXPECT_EQ(DxGetTickMs(), 5);
  EXPECT_EQ(DxGetTickMs64(), (int64_t{1} << 31) + 5);
  dxtest::UseManualClock(false);
}

TEST(DxTime, MicrosecondsAndMillisecondsReadOneClock) {
  dxtest::UseManualClock(true, 7);
  EXPECT_EQ(DxGetTickUs(), 7000);
  dxtest::AdvanceClockUs(1999);
  EXPECT_EQ(DxGetTickUs(), 8999);
  EXPECT_EQ(DxGetTickMs64(), 8);  // whole milliseconds passed, not rounded up
  DxWaitMs(1);
  EXPECT_EQ(DxGetTickUs(), 9999);
  dxtest::UseManualClock(false);
  int64_t us = DxGetTickUs(), ms = DxGetTickMs64();
  EXPECT_GE(us, 0);
  EXPECT_LE(ms, DxGetTickUs() / 1000);
  EXPECT_GE(ms, us / 1000);
}

// Skipped waits: the clock moves on by every wait at once, and never back when they end. The
// waits come to a minute, so a kit that still slept through them could not pass.
TEST(DxTime, SkippedWaitsMoveTheClockOnWithoutSleeping) {
  const auto realStart = std::chrono::steady_clock::now();
  const int64_t start = DxGetTickUs();
  DxSkipWaits(true);
  DxWaitMs(30000);
  DxWaitUs(30000000);
  const int64_t skipped = DxGetTickUs();
  DxSkipWaits(false);
  EXPECT_GE(skipped - start, int64_t{60000000});
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(60));
  DxWaitUs(1000);  // a real sleep again, on the moved clock
  EXPECT_GE(DxGetTickUs(), skipped + 1000);
  EXPECT_GE(DxGetTickMs64(), skipped / 1000);
}

TEST(DxInput, ScriptedKeyStatesArePolledOneAtATime) {
  dxtest::PushKeyState({4, 5});
  dxtest::PushKeyState({});
  uint8_t keys[DX_KEY_COUNT];
  DxGetKeyboardState(keys);
  EXPECT_EQ(keys[4], 1);
  EXPECT_EQ(keys[5], 1);
  EXPECT_EQ(keys[6], 0);
  EXPECT_EQ(dxtest::ScriptedInputLeft(), 1u);
  DxGetKeyboardState(keys);
  EXPECT_EQ(keys[4], 0);
  EXPECT_EQ(dxtest::ScriptedInputLeft(), 0u);
}

TEST(DxMessageBox, CapturedInTests) {
  dxtest::CaptureMessageBoxes(true);
  DxMessageBox("タイトル", "本文");
  auto boxes = dxtest::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "タイトル\n本文");
  dxtest::CaptureMessageBoxes(false);
}

TEST(DxClipboard, FakeClipboardKeepsWideText) {
  dxtest::UseFakeClipboard(true);
  EXPECT_TRUE(DxSetClipboardText(L"日本語テキスト"));
  EXPECT_EQ(DxGetClipboardText(), L"日本語テキスト");
  dxtest::UseFakeClipboard(false);
}

TEST(DxWindow, WorksWithoutAWindow) {
  // Before the kit starts, the queries answer harmlessly.
  if (DxIsInitialized()) GTEST_SKIP();
  int x = -5, y = -5;
  DxGetMousePosition(&x, &y);
  EXPECT_EQ(DxCloseHandle(12345), -1);
  EXPECT_EQ(DxLoadImage("x", 1), -1);
  EXPECT_EQ(DxMakeScreen(8, 8, 1), -1);
}
