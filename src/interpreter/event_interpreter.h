// The event interpreter: one command list of a map-event page or a common event, run
// command after command, frame by frame (docs/interpreter.md).
//
// Where interpreters live: the root in the interpreter's own global (RootInterpreter, not
// saved), the parallel pages of map events and the parallel common events in the event
// runner (interpreter/event_runner.h), and each called event in its caller's `child`. An interpreter owns its child; whatever waits on
// an interpreter keeps its InterpreterId, never a pointer, and an interpreter is destroyed
// or replaced only between commands (RetireInterpreter).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gamedata/event_waits.h"
#include "gamedata/interpreter_id.h"
#include "gamedata/records.h"
#include "gamedata/string_read.h"
#include "interpreter/branch_results.h"

struct Game_Character;
struct CsvImportWait;
struct SaveFileWait;
struct StringReadWait;

constexpr int kMaxCallDepth = 500;
constexpr int32_t kEndlessLoopCount = 2000000000;
constexpr int32_t kNoBranchResult = -100;
constexpr int32_t kNoWaitCharacter = -1000;

struct Game_EventInterpreter {
  bool isRoot = false;
  int32_t callDepth = 0;     // 0 unless a command called this interpreter
  int32_t line = 0;          // the current command; -1 after the end
  bool waitMessage = false;  // ended by the message and choice windows (TakeEndedWaits)
  bool waitAllRoutes = false;
  bool waitInput = false;
  int32_t mapId = 0;         // the map current when the list started
  int32_t mapEventId = -1;
  int32_t commonEventId = -1;
  int32_t inputWaitCount = 0;
  int32_t waitFrames = 0;    // in 60ths of a second
  int32_t keyInputStep = 0;
  std::unique_ptr<Game_EventInterpreter> child;  // the called event, or none
  Game_EventInterpreter* parent = nullptr;       // the caller of a child
  BranchResults branchResults;
  int32_t eventCode = -1;
  int32_t page = -1;
  EventCommandList ownCommands;
  std::vector<CommonEvent> autoRunCommonEvents;  // root only
  std::vector<int32_t> loopIndents;
  std::vector<int32_t> loopCounters;
  int32_t keyInputState1 = 0;
  int32_t keyInputState2 = 0;
  int32_t textInputHandle = 0;
  int32_t textInputVariable = 0;
  int32_t textInputOption = 0;
  std::string textInputPrevious;
  int32_t textInputMode = 0;
  int32_t keyInputState3 = 0;
  int32_t waitDownload = 0;
  int32_t waitCharacter = kNoWaitCharacter;
  int32_t isParallel = 0;
  const EventCommand* currentCommand = nullptr;  // valid while the command runs
  // Which run of a list this is: a number of its own, taken anew whenever the interpreter
  // is made, copied, renewed or cleared for a list. What is worked out from a run's list
  // (the hot loop's decoded lines) is kept under it.
  uint64_t runNumber = 0;
  int32_t returnTarget = 0;
  int32_t returnSource = 0;
  bool waitScroll = false;
  // The erase command (173) of this list has reported that there is no map event to erase:
  // it stays on its line and reports once for the stay, not every frame.
  bool eraseRefusalReported = false;
  std::unique_ptr<CsvImportWait> csvImport;  // the running command's CSV read under way, or none
  std::unique_ptr<StringReadWait> stringRead;  // the running command's large text read under way, or none
  // The running save-file command waiting for the saves of its file, with its operands, or none.
  std::unique_ptr<SaveFileWait> saveFileWait;
  std::unordered_map<int32_t, int32_t> autoRunStarts;  // root only
  // The interpreter that opened the text-input field: only it cancels the field when it
  // goes; a copy that dies leaves the live field alone.
  InterpreterId textInputOwner;

  Game_EventInterpreter();
  ~Game_EventInterpreter();
  // Deep copies with ids of their own: a copy that ran its source's ownCommands runs its
  // own, and each copied child's parent is the copy that owns it. A copy is a root of
  // its own chain (no parent).
  Game_EventInterpreter(const Game_EventInterpreter& other);
  Game_EventInterpreter& operator=(const Game_EventInterpreter& other);

  InterpreterId Id() const { return id_; }

  // ---- Lifecycle -------------------------------------------------------------------
  // Idle; for the root, the auto-run common events are copied afresh.
  void Reset(bool asRoot);
  // Stops the current list; the root's lists, the text input and ownCommands stay.
  void ClearState();
  // Begins a list at its first command. A list of GameCommonEvents is run by its index
  // (so that a ".common" import or a reload, which may move the lists, never leaves it
  // behind); ownCommands is run as the interpreter's own; any other list must outlive
  // the run (map pages live in the map's stable storage). No list is edited while it
  // runs unless the edit is announced (ForgetKeptDecodings, interpreter/speedup.h).
  void Start(const EventCommandList& list, int32_t mapEventId, int32_t commonEventId,
             int32_t eventCode, int32_t page);
  // Runs common event `index` of GameCommonEvents.
  void StartCommonEvent(int index, int32_t mapEventId, int32_t eventCode);
  void EndEvent();
  // A fresh child below this one (an earlier child is destroyed), linked to it.
  Game_EventInterpreter& CallChild();
  // The same child, already started on common event `index` as StartCommonEvent starts it.
  Game_EventInterpreter& CallCommonChild(int index, int32_t mapEventId, int32_t eventCode);
  // Ends the called child whose list has ended and that nothing uses any more (no Run of
  // it under way, no child, no text input of its own). Its id names nothing from now on;
  // its memory is kept as a fresh interpreter for the next call, so that a frame of calls
  // allocates nothing.
  void EndChild();

  // The list being run, or null while idle. Null also when the common event it ran no
  // longer exists. Inline: the dispatch loop asks for it after every command.
  const EventCommandList* Commands() const {
    switch (source_) {
      case Source::kNone: return nullptr;
      case Source::kOwn: return &ownCommands;
      case Source::kExternal: return external_;
      case Source::kCommonEvent:
        if (static_cast<size_t>(commonIndex_) >= GameCommonEvents.Size()) return nullptr;  // also below 0
        return &GameCommonEvents.events[static_cast<size_t>(commonIndex_)].commands;
    }
    return nullptr;
  }
  bool Running() const { return source_ != Source::kNone; }
  // The command at `line`, or null outside the list.
  const EventCommand* CommandAt(int index) const;

  // ---- Running ---------------------------------------------------------------------
  void Run();
  bool ExecuteCommand();
  void CheckAutoRun();
  void ClearAutoRunCounts() { autoRunStarts.clear(); }

  // ---- Operands --------------------------------------------------------------------
  int32_t GetVariable(int32_t code);
  void SetVariable(int32_t code, int32_t value);
  StringRead GetString(int32_t code);
  void SetString(int32_t code, const std::string& text);
  void SetString(int32_t code, std::string&& text);  // moves the text into its slot
  Game_Character* CharacterByCode(int32_t code);
  MoveRoute ResolveMoveRouteArguments(MoveRoute route);

  // Integer argument i of the current command, 0 when the command has fewer.
  int32_t Arg(size_t i) const {
    if (!currentCommand || i >= currentCommand->args.size()) return 0;
    return currentCommand->args[i];
  }
  // String argument i of the current command, empty when absent.
  const std::string& StringArg(size_t i) const;
  // The branch result of the current command's indent.
  int32_t& BranchResult();

  // The hidden string code the text begins with, performed (interpreter/hidden_codes.h):
  // the text is rewritten to the result, and a copy of it is answered.
  std::string EvaluateSpecialStringCode(std::string& text);

  // ---- Loop helpers (flow commands) ------------------------------------------------
  void BreakLoop();
  void ContinueLoop();
  void SkipToNextBranchMarker();

 private:
  enum class Source : uint8_t { kNone, kOwn, kCommonEvent, kExternal };
  Source source_ = Source::kNone;
  int commonIndex_ = -1;                       // with kCommonEvent
  const EventCommandList* external_ = nullptr;  // with kExternal
  InterpreterId id_;
  bool retired_ = false;
  // A fresh interpreter that the next CallChild takes instead of a new one.
  std::unique_ptr<Game_EventInterpreter> spareChild_;
  // The common event this memory last called and the run number its child ran under: a
  // call of the same event again runs under the same number, so that the hot loop keeps
  // the callee's decoded lines from call to call (they depend on the list alone). Kept
  // through renewals, never copied.
  int lastCalledCommon_ = -1;
  uint64_t lastCallRunNumber_ = 0;
  friend void RetireInterpreter(std::unique_ptr<Game_EventInterpreter> interpreter);
  friend inline bool InterpreterRetired(const Game_EventInterpreter& interpreter);

  void CopyFrom(const Game_EventInterpreter& other);
  // As if destroyed and made anew (a new id, no child, every member fresh), in place.
  void Renew();
  void CancelTextInput();
};

// The live interpreter an id names, or null when it is gone.
Game_EventInterpreter* FindInterpreter(InterpreterId id);
// Ends an interpreter's life from inside a command (its holder replaces or drops it): its
// id names nothing from now on and it executes no further command, but the object stays
// until the outermost Run returns, so that the command and the run loop above it unwind
// on a live object. Outside any Run it is destroyed at once.
void RetireInterpreter(std::unique_ptr<Game_EventInterpreter> interpreter);
inline bool InterpreterRetired(const Game_EventInterpreter& interpreter) { return interpreter.retired_; }

// ---- The interpreter's globals ------------------------------------------------------
// The frame's command count, clock and processing place: gamedata/frame_state.h.
extern Game_EventInterpreter* CurrentInterpreter;  // the one executing a command
extern int ReservedCommonEvent;   // -1 none
extern int LastPlayerStartedEvent;

// The root interpreter: the one in LiveScreenSound.
Game_EventInterpreter& RootInterpreter();

// The call chain of an interpreter as text: one "Ev%d Common%d line%d" entry per
// interpreter. Innermost first walks from the interpreter to its callers (joined by
// " <- \r\n"); otherwise from the outermost caller down through the children (joined by
// " -> \r\n"). Empty for none.
std::string FormatEventCallStack(const Game_EventInterpreter* interpreter, bool innermostFirst);
