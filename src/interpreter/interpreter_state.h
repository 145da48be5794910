// What the rest of the program reads of the event interpreter: the running
// interpreter, the published processing location and the per-frame command count.
#pragma once

#include <memory>

// One interpreter owns the event it called (its child) and is linked back from it. A copy
// is deep: it copies the whole chain below, and each copied child's caller is the copy
// that owns it, never the original; a copy of a child is a root of its own.
struct Game_EventInterpreter {
  int lineIndex = -1;
  int mapEventId = -1;
  int commonEventId = -1;
  std::unique_ptr<Game_EventInterpreter> child;  // the called event, or none
  Game_EventInterpreter* caller = nullptr;       // none for a root interpreter
  bool running = false;

  Game_EventInterpreter() = default;
  Game_EventInterpreter(const Game_EventInterpreter& other);
  Game_EventInterpreter& operator=(const Game_EventInterpreter& other);
  // Moving keeps the chain: the child moves along and is linked to its new owner.
  Game_EventInterpreter(Game_EventInterpreter&& other) noexcept;
  Game_EventInterpreter& operator=(Game_EventInterpreter&& other) noexcept;

  // Starts a called event below this one (replacing any earlier child) and answers it.
  Game_EventInterpreter& CallChild();
  // Ends the called event, if any.
  void EndChild() { child.reset(); }

 private:
  // Takes other's values (not its caller) and the given child, linked to this one.
  void TakeOver(const Game_EventInterpreter& other, std::unique_ptr<Game_EventInterpreter> newChild);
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
