// The extended command's restart: the main window's close is kept back from the moment the
// restart is asked for, the app's hook records the request, and the game ends as the
// end-game command ends it (nothing after the command runs); other sub-commands leave the
// window and the game alone.
#include <gtest/gtest.h>

#include <vector>

#include "display/display_state.h"
#include "display/scene_requests.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/commands_extended.h"
#include "interpreter/event_interpreter.h"
#include "platform/dx_display.h"
#include "support/event_world.h"

namespace {

int g_restarts = 0;
int g_blockedAtRestart = -1;

void FakeRestart() {
  ++g_restarts;
  g_blockedAtRestart = WindowCloseBlocked;
}

class ExtendedCommandTest : public EventWorldTest {
 protected:
  void SetUp() override {
    EventWorldTest::SetUp();
    g_restarts = 0;
    g_blockedAtRestart = -1;
    SetProgramRestartHook(FakeRestart);
  }
  void TearDown() override {
    SetProgramRestartHook(nullptr);
    EventWorldTest::TearDown();
  }
};

TEST_F(ExtendedCommandTest, TheRestartEndsTheGameAndKeepsTheWindowFromClosing) {
  struct Case {
    int32_t sub;
    int restarts;
    int blocked;
    int scene;       // the scene in effect afterwards
    int32_t after;   // the variable the next command sets
  } cases[] = {{19, 0, 0, 1, 1}, {99, 0, 0, 1, 1}, {14, 1, 1, -1, 0}};
  int id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sub);
    ::SetVariable(testsupport::Var(1), 0);
    AddEvent(id++, testsupport::Commands().Add({10001, c.sub}).Add({121, testsupport::Var(1), 1}).List(), 0)
        .startFlag = true;
    StartWorld();
    Frames(1);
    EXPECT_EQ(g_restarts, c.restarts);
    EXPECT_EQ(WindowCloseBlocked, c.blocked);
    EXPECT_EQ(MainWindowHook(DX_WINDOW_CLOSE), c.blocked) << "1 keeps the window open";
    EXPECT_EQ(SceneInEffect(), c.scene);
    EXPECT_EQ(::GetVariable(testsupport::Var(1)), c.after) << "no command after the restart runs";
  }
  EXPECT_EQ(g_blockedAtRestart, 1) << "blocked before the request is made";
}

}  // namespace
