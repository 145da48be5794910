// The input commands as the interpreter runs them.
#include <gtest/gtest.h>

#include <vector>

#include "gamedata/records.h"
#include "gamedata/variables.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"
#include "platform/dx.h"
#include "sound_input/input.h"
#include "support/game_state_fixture.h"

namespace {

constexpr int32_t kVariable = 2000005;  // normal variable 5

class InputCommandsTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    ResetVariableStore();
    // A normal variable set large enough for the tests (no database sizes it here).
    if (LiveVariables.variableSets.empty()) LiveVariables.variableSets.resize(1);
    if (LiveVariables.variableSets[0].size() < 10) LiveVariables.variableSets[0].resize(10);
    dxtest::ClearScriptedInput();
  }
  void TearDown() override {
    dxtest::ClearScriptedInput();
    GameStateTest::TearDown();
  }
  // Runs one command's handler as the dispatcher would; the interpreter then steps past it.
  bool Run(const std::vector<int32_t>& args) {
    list_.assign(1, EventCommand{});
    list_[0].args = args;
    in_.Start(list_, -1, -1, -1, -1);
    in_.line = 0;
    in_.currentCommand = &list_[0];
    const bool done = FindCommandRow(args[0]).handler(in_);
    in_.line = 1;
    return done;
  }
  static void Poll(const std::vector<int>& keys) {
    dxtest::PushKeyState(keys);
    PollInput();
  }
  EventCommandList list_;
  Game_EventInterpreter in_;
};

TEST_F(InputCommandsTest, AKeyInputWaitEndsAtTheFirstKeyAndNamesIt) {
  SetVariable(kVariable, -5);
  Poll({DX_KEY_A});
  ASSERT_TRUE(Run({123, kVariable, 1 << 8 | 0x80}));
  EXPECT_TRUE(in_.waitInput);
  // A held at the start does not end the wait; S pressed later does.
  Poll({DX_KEY_A});
  UpdateKeyInputWait(in_);
  EXPECT_TRUE(in_.waitInput);
  EXPECT_EQ(GetVariable(kVariable), -5);
  Poll({DX_KEY_A, DX_KEY_S});
  UpdateKeyInputWait(in_);
  EXPECT_FALSE(in_.waitInput);
  EXPECT_EQ(GetVariable(kVariable), 100 + DX_KEY_S);
}

TEST_F(InputCommandsTest, SimulatedDecideAndSwitchedOffCancel) {
  Run({125, 0x1});
  Poll({});
  EXPECT_EQ(InputState.Decide, 1);
  Run({126, 0x202});
  Poll({DX_KEY_X});
  EXPECT_EQ(InputState.Cancel, 0);
  Run({126, 0x002});
  Poll({DX_KEY_X});
  EXPECT_EQ(InputState.Cancel, 1);
  // The immediate form stores what is held now.
  Run({123, kVariable, 0x20});
  EXPECT_EQ(GetVariable(kVariable), 11);
}

}  // namespace
