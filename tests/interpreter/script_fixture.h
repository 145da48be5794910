// A fixture for the condition and variable commands: runs a command list on its own
// interpreter (as common event 7, so that Var(n) are its self variables) or as common
// event 7 after the speed-up pass, frame after frame until it ends.
#pragma once

#include <chrono>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "gamedata/frame_state.h"
#include "interpreter/command_families.h"
#include "interpreter/speedup.h"
#include "support/event_world.h"

class ScriptTest : public EventWorldTest {
 protected:
  void SetUp() override {
    EventWorldTest::SetUp();
    // Other suites of this executable install stand-ins for these commands.
    RegisterConditionCommands();
    RegisterVariableCommands();
    RegisterFastForms();
    testsupport::RecordedReports().clear();
  }

  // Runs the list as the interpreter's own list (general forms).
  // commandsBefore: what other interpreters ran earlier in each frame.
  void RunGeneral(const EventCommandList& list, int maxFrames = 100, int commandsBefore = 0) {
    Game_EventInterpreter in;
    in.ownCommands = list;
    in.Start(in.ownCommands, -1, 7, -1, -1);
    Drive(in, maxFrames, commandsBefore);
  }
  // Runs the list as common event 7 after the speed-up pass.
  void RunPrecompiled(const EventCommandList& list, int maxFrames = 100, int commandsBefore = 0) {
    SetCommon(7, list);
    PrecompileCommonEvents();
    Game_EventInterpreter in;
    in.StartCommonEvent(7, -1, -1);
    Drive(in, maxFrames, commandsBefore);
  }
  static void Drive(Game_EventInterpreter& in, int maxFrames, int commandsBefore = 0) {
    for (int f = 0; f < maxFrames && in.Running(); ++f) {
      CommandsThisFrame = commandsBefore;
      in.Run();
    }
  }

  // Runs one command on an interpreter of its own, frame after frame (a moment apart, for the
  // workers a waiting command waits on) until its list ends, within a minute; answers the
  // frames it took.
  static int RunAcrossFrames(const EventCommand& command) {
    Game_EventInterpreter in;
    in.ownCommands.push_back(command);
    in.ownCommands.emplace_back().args = {kEndOfListCode};
    in.Start(in.ownCommands, -1, 7, -1, -1);
    int frames = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (in.Running() && std::chrono::steady_clock::now() < giveUp) {
      CommandsThisFrame = 0;
      in.Run();
      ++frames;
      if (in.Running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(in.Running());
    return frames;
  }

  static int32_t Get(int32_t id) { return LiveVariables.GetVariable(id); }
  static void Put(int32_t id, int32_t v) { LiveVariables.SetVariable(id, v); }
  static std::string Text(int32_t id) { return LiveVariables.GetStringVariable(id); }
  static void PutText(int32_t id, const std::string& t) { LiveVariables.SetStringVariable(id, t); }
};

// The flags word of the variable command.
constexpr int32_t VarFlags(int assign, int calc, int32_t extra = 0) { return extra | (assign << 8) | (calc << 12); }
constexpr int32_t kLitA = 0x4;
constexpr int32_t kLitB = 0x8;
constexpr int32_t kLitAB = 0xC;
