/*
 * Exercises the debug log: how appended lines move into bounded chunks, what the window shows, and
 * how the log is saved to DebugLog.txt with CR LF line ends. It also drives the debug window's
 * open, save and close through pushed SDL events. Finally it checks the texts that say where
 * processing was when a problem or a watched value change is logged. The tests work through shared
 * globals such as DebugText, DebugTextChanged, DebugWindowOpen, CurrentInterpreter and the
 * processing ids.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "foundation/debug_text.h"
#include "foundation/debug_window.h"
#include "foundation/game_files.h"
#include "foundation/text_encoding.h"
#include "foundation_fixture.h"
#include "gamedata/frame_state.h"
#include "interpreter/event_interpreter.h"
#include "gamedata/processing_location.h"
#include "messages/message_table.h"
#include "platform/debug_window_platform.h"

namespace {

class DebugTextTest : public GameFolderTest {};

TEST_F(DebugTextTest, LongLogsMoveIntoChunksAndTheWindowShowsTheTail) {
  // Each 98-character line gains a CR LF, so 1500 lines make exactly 150000 characters.
  for (int i = 0; i < 1500; ++i) AppendDebugLine(std::string(98, static_cast<char>('a' + i % 26)));
  ASSERT_EQ(DebugText.size(), 150000u);
  MoveDebugTextToChunks();
  ASSERT_EQ(DebugTextChunks.size(), 1u);
  EXPECT_EQ(DebugTextChunkTotal, 150000);
  EXPECT_TRUE(DebugText.empty());
  AppendDebugLine("new");
  // The window shows the last 2000 characters across the chunk and the live text: 1995 from the
  // end of the chunk plus the 5 of "new\r\n".
  const std::wstring shown = ShownDebugText();
  ASSERT_EQ(shown.size(), 2000u);
  EXPECT_EQ(shown.substr(shown.size() - 5), L"new\r\n");
  EXPECT_EQ(shown.substr(0, 1995), DebugTextChunks[0].substr(150000 - 1995));
  EXPECT_EQ(WholeDebugLog().size(), 150005u);
}

TEST_F(DebugTextTest, OldestChunksAreDroppedAtTheLimit) {
  DebugText = std::wstring(10, L'a');
  // With 10 and 25 passed, each move makes a 10-character chunk; a third one would bring the total
  // to 30, over 25, so the oldest 'a' chunk is dropped, leaving 20.
  MoveDebugTextToChunks(10, 25);
  DebugText = std::wstring(10, L'b');
  MoveDebugTextToChunks(10, 25);
  EXPECT_EQ(DebugTextChunks.size(), 2u);
  DebugText = std::wstring(10, L'c');
  MoveDebugTextToChunks(10, 25);
  ASSERT_EQ(DebugTextChunks.size(), 2u);
  EXPECT_EQ(DebugTextChunks[0], std::wstring(10, L'b'));
  EXPECT_EQ(DebugTextChunkTotal, 20);
}

TEST_F(DebugTextTest, RefreshWhileClosedOnlyClearsTheFlag) {
  // With the window closed, even a 200000-character log stays in place and is not chunked; only
  // the change flag is reset.
  DebugText = std::wstring(200000, L'x');
  DebugTextChanged = 1;
  DebugWindow::Refresh();
  EXPECT_EQ(DebugTextChanged, 0);
  EXPECT_EQ(DebugText.size(), 200000u);
  EXPECT_TRUE(DebugTextChunks.empty());
}

TEST_F(DebugTextTest, TheLogFileHasCrLfLineEnds) {
  ASSERT_TRUE(WriteDebugLogFile("one\ntwo\n"));
  EXPECT_EQ(ReadFile("DebugLog.txt"), "one\r\ntwo\r\n");
}

TEST_F(DebugTextTest, NoOpenerRunsWithoutADesktop) {
  // With the offscreen video driver there is no desktop, so no opener is started and the call
  // returns false.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  EXPECT_FALSE(OpenWithDesktop(Path("DebugLog.txt")));
}

TEST_F(DebugTextTest, AFailedWriteShowsAMessageBox) {
  dxtest::CaptureMessageBoxes(true);
  dxtest::TakeMessageBoxes();
  // A directory in the log file's place makes the write fail, and exactly one box names the file.
  std::filesystem::create_directories(Path("DebugLog.txt"));
  EXPECT_FALSE(WriteDebugLogFile("x"));
  std::vector<std::string> boxes = dxtest::TakeMessageBoxes();
  dxtest::CaptureMessageBoxes(false);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("DebugLog.txt"), std::string::npos);
}

class DebugWindowTest : public WindowGameFolderTest {};

TEST_F(DebugWindowTest, OpeningEmptiesTheLogEachTime) {
  AppendDebugLine("before");
  // Each Open empties the log and marks it changed, even when the window is already open.
  DebugWindow::Open();
  EXPECT_EQ(DebugWindowOpen, 1);
  EXPECT_EQ(DebugTextChanged, 1);
  EXPECT_TRUE(DebugText.empty());
  AppendDebugLine("again");
  DebugWindow::Open();
  EXPECT_TRUE(DebugText.empty());
  DebugWindow::Close();
  EXPECT_EQ(DebugWindowOpen, 0);
  EXPECT_FALSE(DebugWindowPlatformExists());
}

TEST_F(DebugWindowTest, TheSaveButtonWritesTheLogAndReportsIt) {
  DebugWindow::Open();
  ASSERT_TRUE(DebugWindowPlatformExists());
  DebugText = L"first\r\nsecond\r\n";
  DebugWindow::Refresh();
  int x = 0, y = 0, w = 0, h = 0;
  // Down and up events at the button's centre, addressed to the debug window's id, make up the
  // click.
  DebugWindowPlatformButtonRect(&x, &y, &w, &h);
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = DebugWindowPlatformWindowId();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x + w / 2;
    e.button.y = y + h / 2;
    SDL_PushEvent(&e);
  }
  DxPumpMessages();
  ScriptDecideTap();
  PollInput();  // carries out the click; the save report waits for the tap
  EXPECT_EQ(ReadFile("DebugLog.txt"), "first\r\nsecond\r\n");
  // rfind from position 0 matches only at the start, so this checks that the error text begins
  // with the save message.
  EXPECT_EQ(LastErrorText.rfind(GetMessageText(L"デバッグウィンドウの内容をDebugLog.txtにセーブしました"), 0), 0u);
  // A close request from the window closes it.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = DebugWindowPlatformWindowId();
  SDL_PushEvent(&e);
  DxPumpMessages();
  EXPECT_FALSE(DxIsWindowClosing());  // the game window stays
  PollInput();
  EXPECT_EQ(DebugWindowOpen, 0);
}

class ProcessingLocationTest : public GameFolderTest {};

TEST_F(ProcessingLocationTest, LocationTexts) {
  const std::string open = GetMessageText(L"処理地点:【");
  EXPECT_EQ(FormatProcessingLocation(false), open + GetMessageText(L" イベント処理[外]で問題が起きました 】"));
  Game_EventInterpreter parent;
  parent.mapEventId = 5;
  parent.line = 12;
  Game_EventInterpreter& child = parent.CallChild();
  child.commonEventId = 30;
  child.line = 3;
  EXPECT_EQ(FormatEventCallStack(&child, true), "Common30 line3 <- \r\nEv5  line11");
  EXPECT_EQ(FormatEventCallStack(&child, false), "Ev5  line11 -> \r\nCommon30 line3");
  EXPECT_EQ(FormatEventCallStack(nullptr, true), "");
  CurrentInterpreter = &child;
  EXPECT_EQ(FormatProcessingLocation(false), open + FormatMessageText(GetMessageText(L"コモンEv %d "), 30) +
                                                 FormatMessageText(GetMessageText(L"行 %d 】"), 3) +
                                                 "       <=[ Ev5  line11 ]");
  // With true, the location comes from ProcessingMapEventId and ProcessingLine instead of the
  // current interpreter.
  ProcessingMapEventId = 3;
  ProcessingLine = 12;
  EXPECT_EQ(FormatProcessingLocation(true), open + FormatMessageText(GetMessageText(L"マップEv %d "), 3) +
                                                FormatMessageText(GetMessageText(L"行 %d 】"), 12));
  CurrentInterpreter = nullptr;
}

TEST_F(ProcessingLocationTest, WatchLinesOnlyInTestPlayWithTheWindowOpen) {
  // The id is watched, but nothing is logged while test play and the window are both off.
  ValWatchList[2000005] = 1;
  LogValWatchAssign(2000005, 2000005, 7, nullptr);
  EXPECT_TRUE(DebugText.empty());
  TestPlayFlag = 1;
  DebugWindowOpen = 1;
  ProcessingMapEventId = 4;
  ProcessingLine = 9;
  // The range 2000000 to 2000009 holds one watched id; the lambda supplies its value, 2000005 -
  // 2000000 = 5, and the line also names the map event and the line.
  LogValWatchAssign(2000000, 2000009, std::nullopt, [](int id) { return id - 2000000; });
  const std::string expected = FormatMessageText(GetMessageText(L"# ValWatch=>  %d = %s"), 2000005, "5") +
                               "\r\n     -->[MapEv4/" + FormatMessageText(GetMessageText(L"%d行]"), 9) + "\r\n";
  EXPECT_EQ(DebugText, Utf8ToWstring(expected));
  EXPECT_EQ(DebugTextChanged, 1);
  DebugText.clear();
  LogValWatchAssign(1, 10, 1, nullptr);  // outside the range: nothing
  EXPECT_TRUE(DebugText.empty());
  ValWatchList[3000001] = 1;
  // The %s in the text shows up literally instead of being used as a format.
  LogValWatchText(3000001, "100%s");
  EXPECT_NE(DebugText.find(L"3000001 = 100%s"), std::wstring::npos);
  DebugWindowOpen = 0;
  TestPlayFlag = 0;
}

}  // namespace
