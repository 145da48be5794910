// The extended command's restart: the main window's close is kept back from the moment the
// restart begins, and the app's restart runs; other sub-commands leave the window alone.
#include <gtest/gtest.h>

#include <vector>

#include "display/display_state.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/commands_extended.h"
#include "interpreter/event_interpreter.h"
#include "platform/dx_display.h"
#include "support/game_state_fixture.h"

namespace {

int g_restarts = 0;
int g_blockedAtRestart = -1;

void FakeRestart() {
  ++g_restarts;
  g_blockedAtRestart = WindowCloseBlocked;
}

class ExtendedCommandTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    g_restarts = 0;
    g_blockedAtRestart = -1;
    SetProgramRestartHook(FakeRestart);
  }
  void TearDown() override {
    SetProgramRestartHook(nullptr);
    GameStateTest::TearDown();
  }
  bool Run(std::vector<int32_t> args) {
    command_.args = std::move(args);
    in_.currentCommand = &command_;
    const CommandRow& row = FindCommandRow(10001);
    EXPECT_NE(row.handler, nullptr);
    return row.handler ? row.handler(in_) : false;
  }
  Game_EventInterpreter in_;
  EventCommand command_;
};

TEST_F(ExtendedCommandTest, TheRestartKeepsTheWindowFromClosing) {
  struct Case {
    int32_t sub;
    int restarts;
    int blocked;
  } cases[] = {{19, 0, 0}, {99, 0, 0}, {14, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sub);
    EXPECT_TRUE(Run({10001, c.sub}));
    EXPECT_EQ(g_restarts, c.restarts);
    EXPECT_EQ(WindowCloseBlocked, c.blocked);
    EXPECT_EQ(MainWindowHook(DX_WINDOW_CLOSE), c.blocked) << "1 keeps the window open";
  }
  EXPECT_EQ(g_blockedAtRestart, 1) << "blocked before the program goes down";
}

}  // namespace
