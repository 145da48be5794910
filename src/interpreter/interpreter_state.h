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
