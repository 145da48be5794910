/*
 * Holds the interpreter's shared globals, the deep copy and move of an interpreter together with
 * the child chain it owns, and the call chain as text. Both copy and move go through TakeOver,
 * which links the new child's caller to its new owner. The registrar puts the globals back to
 * their start values when the game state resets.
 */
#include "interpreter/interpreter_state.h"
#include "foundation/game_state_reset.h"

Game_EventInterpreter* RunningInterpreter = nullptr;
int LocationMapEventId = -1;
int LocationCommonEventId = -1;
int LocationLine = -1;
int FrameCommandCount = 0;

#include <cstdio>

// Members take their defaults before the assignment runs, and TakeOver never sets caller, so a
// copy's caller stays null.
Game_EventInterpreter::Game_EventInterpreter(const Game_EventInterpreter& other) { *this = other; }

Game_EventInterpreter& Game_EventInterpreter::operator=(const Game_EventInterpreter& other) {
  if (this == &other) return *this;
  // Copied first: `other` may lie below this interpreter.
  TakeOver(other, other.child ? std::make_unique<Game_EventInterpreter>(*other.child) : nullptr);
  return *this;
}

Game_EventInterpreter::Game_EventInterpreter(Game_EventInterpreter&& other) noexcept {
  *this = std::move(other);
}

Game_EventInterpreter& Game_EventInterpreter::operator=(Game_EventInterpreter&& other) noexcept {
  if (this == &other) return *this;
  // Taking the child out first leaves other without it, so the whole chain below moves over
  // intact.
  std::unique_ptr<Game_EventInterpreter> moved = std::move(other.child);
  TakeOver(other, std::move(moved));
  return *this;
}

void Game_EventInterpreter::TakeOver(const Game_EventInterpreter& other,
                                     std::unique_ptr<Game_EventInterpreter> newChild) {
  lineIndex = other.lineIndex;
  mapEventId = other.mapEventId;
  commonEventId = other.commonEventId;
  running = other.running;
  child = std::move(newChild);
  if (child) child->caller = this;
}

Game_EventInterpreter& Game_EventInterpreter::CallChild() {
  child = std::make_unique<Game_EventInterpreter>();
  child->caller = this;
  return *child;
}

namespace {
std::string CallStackEntry(const Game_EventInterpreter& in) {
  std::string s;
  if (in.mapEventId != -1) s += "Ev" + std::to_string(in.mapEventId) + " ";
  if (in.commonEventId != -1) s += "Common" + std::to_string(in.commonEventId);
  // An interpreter with a child has already stepped past its call line, so the line shown is one
  // back: lineIndex 7 with a child prints line6.
  const int line = !in.child ? in.lineIndex : in.lineIndex - 1;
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
  for (const Game_EventInterpreter* p = top; p; p = p->child.get()) {
    if (p != top) out += " -> \r\n";
    out += CallStackEntry(*p);
  }
  return out;
}

namespace {
const GameStateRegistrar kInterpreterReset{"interpreter", [] {
  RunningInterpreter = nullptr;
  LocationMapEventId = -1;
  LocationCommonEventId = -1;
  LocationLine = -1;
  FrameCommandCount = 0;
}};
}  // namespace
