// What the rest of the program reads of the event interpreter: the running
// interpreter, the published processing location and the per-frame command count.
#pragma once

#include <vector>

struct Game_EventInterpreter {
  int lineIndex = -1;
  int mapEventId = -1;
  int commonEventId = -1;
  std::vector<Game_EventInterpreter> children;  // 0 or 1 child (the called event)
  Game_EventInterpreter* caller = nullptr;      // none for a root interpreter
  bool running = false;
};

extern Game_EventInterpreter* RunningInterpreter;
extern int LocationMapEventId;
extern int LocationCommonEventId;
extern int LocationLine;
extern int FrameCommandCount;
constexpr int kFrameCommandLimit = 5000000;

// The call chain of an interpreter as text: one "Ev%d Common%d line%d" entry per interpreter.
// Innermost first walks from the interpreter to its callers (joined by " <- \r\n");
// otherwise from the outermost caller down through the children (joined by " -> \r\n").
// Empty for none.
#include <string>
std::string FormatEventCallStack(const Game_EventInterpreter* interpreter, bool innermostFirst);
