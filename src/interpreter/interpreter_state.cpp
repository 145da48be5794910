#include "interpreter/interpreter_state.h"

Game_EventInterpreter* RunningInterpreter = nullptr;
int LocationMapEventId = -1;
int LocationCommonEventId = -1;
int LocationLine = -1;
int FrameCommandCount = 0;

#include <cstdio>

namespace {
std::string CallStackEntry(const Game_EventInterpreter& in) {
  std::string s;
  if (in.mapEventId != -1) s += "Ev" + std::to_string(in.mapEventId) + " ";
  if (in.commonEventId != -1) s += "Common" + std::to_string(in.commonEventId);
  const int line = in.children.empty() ? in.lineIndex : in.lineIndex - 1;
  s += " line" + std::to_string(line);
  return s;
}
}  // namespace

std::string FormatEventCallStack(const Game_EventInterpreter* interpreter, bool innermostFirst) {
  std::string out;
  if (!interpreter) return out;
  if (innermostFirst) {
    for (const Game_EventInterpreter* p = interpreter; p; p = p->caller) {
      if (p != interpreter) out += " <- \r\n";
      out += CallStackEntry(*p);
    }
    return out;
  }
  const Game_EventInterpreter* top = interpreter;
  while (top->caller) top = top->caller;
  for (const Game_EventInterpreter* p = top; p; p = p->children.empty() ? nullptr : &p->children.front()) {
    if (p != top) out += " -> \r\n";
    out += CallStackEntry(*p);
  }
  return out;
}
