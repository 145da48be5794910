// The interpreter record: ids, construction, copies, reset, start and end.
#include "interpreter/event_interpreter.h"


#include "display/scene_requests.h"
#include "foundation/game_state_reset.h"
#include "gamedata/frame_state.h"
#include "interpreter/csv_import_wait.h"
#include "interpreter/save_file_wait.h"
#include "interpreter/string_read_wait.h"
#include "interpreter/ended_waits.h"
#include "map/event_seams.h"
#include "sound_input/text_input_seams.h"

Game_EventInterpreter* CurrentInterpreter = nullptr;
int ReservedCommonEvent = -1;
int LastPlayerStartedEvent = -1;

// ---- Ids --------------------------------------------------------------------------------
namespace {

struct Slot {
  Game_EventInterpreter* interpreter = nullptr;
  uint32_t generation = 1;
};

// Never destroyed: interpreters in globals are destroyed at exit in any order and still
// release their ids.
std::vector<Slot>& Slots() {
  static auto* slots = new std::vector<Slot>;
  return *slots;
}
std::vector<uint32_t>& FreeSlots() {
  static auto* free = new std::vector<uint32_t>;
  return *free;
}

InterpreterId TakeId(Game_EventInterpreter* in) {
  std::vector<Slot>& slots = Slots();
  uint32_t slot;
  if (!FreeSlots().empty()) {
    slot = FreeSlots().back();
    FreeSlots().pop_back();
  } else {
    slot = static_cast<uint32_t>(slots.size());
    slots.emplace_back();
  }
  slots[slot].interpreter = in;
  return {slot, slots[slot].generation};
}

// The id's slot with its next generation: as ReleaseId and then TakeId, which hands the
// slot just freed back.
void RenewId(InterpreterId& id, Game_EventInterpreter* in) {
  std::vector<Slot>& slots = Slots();
  if (id.generation == 0 || id.slot >= slots.size() || slots[id.slot].generation != id.generation) {
    id = TakeId(in);
    return;
  }
  slots[id.slot].generation += 1;
  slots[id.slot].interpreter = in;
  id.generation = slots[id.slot].generation;
}

void ReleaseId(InterpreterId id) {
  std::vector<Slot>& slots = Slots();
  if (id.generation == 0 || id.slot >= slots.size() || slots[id.slot].generation != id.generation) return;
  slots[id.slot].interpreter = nullptr;
  slots[id.slot].generation += 1;
  FreeSlots().push_back(id.slot);
}

uint64_t NextRunNumber() {
  static uint64_t number = 0;
  return ++number;
}

// Interpreters retired inside a command, destroyed when the outermost Run returns.
std::vector<std::unique_ptr<Game_EventInterpreter>>& Retired() {
  static auto* retired = new std::vector<std::unique_ptr<Game_EventInterpreter>>;
  return *retired;
}

}  // namespace

// The interpreters whose Run is on the stack now, innermost last.
std::vector<const Game_EventInterpreter*>& RunStack() {
  static auto* stack = new std::vector<const Game_EventInterpreter*>;
  return *stack;
}

void DestroyRetiredInterpreters() {
  // Destroying one may retire more (its children go with it): take them in turns.
  while (!Retired().empty()) {
    std::vector<std::unique_ptr<Game_EventInterpreter>> batch;
    batch.swap(Retired());
  }
}

Game_EventInterpreter* FindInterpreter(InterpreterId id) {
  const std::vector<Slot>& slots = Slots();
  if (id.generation == 0 || id.slot >= slots.size() || slots[id.slot].generation != id.generation) return nullptr;
  return slots[id.slot].interpreter;
}

void RetireInterpreter(std::unique_ptr<Game_EventInterpreter> interpreter) {
  if (!interpreter) return;
  interpreter->retired_ = true;
  ReleaseId(interpreter->id_);
  interpreter->id_ = {};
  for (Game_EventInterpreter* c = interpreter->child.get(); c; c = c->child.get()) {
    c->retired_ = true;
    ReleaseId(c->id_);
    c->id_ = {};
  }
  if (!RunStack().empty()) {
    Retired().push_back(std::move(interpreter));
  }
  // Outside any run the interpreter goes here and now.
}


// ---- Construction and copies ------------------------------------------------------------

Game_EventInterpreter::Game_EventInterpreter() : runNumber(NextRunNumber()), id_(TakeId(this)) {}

Game_EventInterpreter::~Game_EventInterpreter() {
  CancelTextInput();
  if (CurrentInterpreter == this) CurrentInterpreter = nullptr;
  ReleaseId(id_);
}

Game_EventInterpreter::Game_EventInterpreter(const Game_EventInterpreter& other) : id_(TakeId(this)) {
  CopyFrom(other);
}

Game_EventInterpreter& Game_EventInterpreter::operator=(const Game_EventInterpreter& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

void Game_EventInterpreter::CopyFrom(const Game_EventInterpreter& other) {
  // Both see the waits that ended before the copy.
  TakeEndedWaits();
  // The child is copied first: `other` may lie below this interpreter.
  std::unique_ptr<Game_EventInterpreter> newChild =
      other.child ? std::make_unique<Game_EventInterpreter>(*other.child) : nullptr;
  const int currentIndex = other.currentCommand && other.Commands()
                               ? static_cast<int>(other.currentCommand - other.Commands()->data())
                               : -1;
  isRoot = other.isRoot;
  callDepth = other.callDepth;
  line = other.line;
  waitMessage = other.waitMessage;
  waitAllRoutes = other.waitAllRoutes;
  waitInput = other.waitInput;
  mapId = other.mapId;
  mapEventId = other.mapEventId;
  commonEventId = other.commonEventId;
  inputWaitCount = other.inputWaitCount;
  waitFrames = other.waitFrames;
  keyInputStep = other.keyInputStep;
  branchResults = other.branchResults;
  eventCode = other.eventCode;
  page = other.page;
  ownCommands = other.ownCommands;
  autoRunCommonEvents = other.autoRunCommonEvents;
  loopIndents = other.loopIndents;
  loopCounters = other.loopCounters;
  keyInputState1 = other.keyInputState1;
  keyInputState2 = other.keyInputState2;
  textInputHandle = other.textInputHandle;
  textInputVariable = other.textInputVariable;
  textInputOption = other.textInputOption;
  textInputPrevious = other.textInputPrevious;
  textInputMode = other.textInputMode;
  textInputOwner = other.textInputOwner;
  keyInputState3 = other.keyInputState3;
  waitDownload = other.waitDownload;
  waitCharacter = other.waitCharacter;
  isParallel = other.isParallel;
  returnTarget = other.returnTarget;
  returnSource = other.returnSource;
  waitScroll = other.waitScroll;
  eraseRefusalReported = other.eraseRefusalReported;
  csvImport.reset();  // a copy reads its CSV file afresh
  stringRead.reset();
  // A save-file command waiting goes on in the copy with the operands it was issued with.
  saveFileWait.reset();
  if (other.saveFileWait && other.saveFileWait->command == other.currentCommand && currentIndex >= 0) {
    saveFileWait = std::make_unique<SaveFileWait>(*other.saveFileWait);
  }
  autoRunStarts = other.autoRunStarts;
  source_ = other.source_;
  commonIndex_ = other.commonIndex_;
  external_ = other.external_;
  // A list of its own is this copy's own list; so is the current command.
  currentCommand = currentIndex >= 0 ? CommandAt(currentIndex) : nullptr;
  if (saveFileWait) saveFileWait->command = currentCommand;
  runNumber = NextRunNumber();
  child = std::move(newChild);
  if (child) child->parent = this;
  // parent stays: an assignment keeps this interpreter's place in its own chain.
}

// ---- The list ---------------------------------------------------------------------------

const EventCommand* Game_EventInterpreter::CommandAt(int index) const {
  const EventCommandList* list = Commands();
  if (!list || index < 0 || index >= static_cast<int>(list->size())) return nullptr;
  return &(*list)[static_cast<size_t>(index)];
}

// ---- Lifecycle --------------------------------------------------------------------------

void Game_EventInterpreter::Reset(bool asRoot) {
  // An open field goes with the list (the keyboard is freed); nothing is stored back. Left
  // open, it would hold the keyboard's typing for a field no one draws or reads (see
  // docs/departures.md).
  if (textInputHandle != 0 && textInputOwner == id_) {
    TextInputActive = 0;
    DeleteTextInputField(textInputHandle);
    SetTextInputResult(-1);
  }
  textInputHandle = 0;
  textInputMode = 0;
  callDepth = 0;
  isRoot = asRoot;
  if (isRoot) {
    autoRunCommonEvents.clear();
    for (const CommonEvent& ce : GameCommonEvents.events)
      if ((ce.trigger & 0x0F) == 1) autoRunCommonEvents.push_back(ce);
  }
  page = -1;
  eventCode = -1;
  ClearState();
}

void Game_EventInterpreter::ClearState() {
  TakeEndedWaits();  // what ended before the clear is cleared with it
  mapId = 0;
  mapEventId = -1;
  commonEventId = -1;
  waitMessage = waitAllRoutes = waitInput = false;
  inputWaitCount = 0;
  waitFrames = 0;
  source_ = Source::kNone;
  external_ = nullptr;
  commonIndex_ = -1;
  currentCommand = nullptr;
  runNumber = NextRunNumber();
  csvImport.reset();  // a parse under way stops and is forgotten
  stringRead.reset();
  saveFileWait.reset();
  if (child) {
    // A child ends only between commands: from inside a command it is retired.
    RetireInterpreter(std::move(child));
  }
  branchResults.ClearFirst(50);
  loopIndents.clear();
  loopCounters.clear();
  keyInputState1 = keyInputState2 = 0;
  returnTarget = returnSource = 0;
  eraseRefusalReported = false;
}

void Game_EventInterpreter::Start(const EventCommandList& list, int32_t mapEvent, int32_t commonEvent,
                                  int32_t code, int32_t pageNumber) {
  ClearState();
  mapId = CurrentMapId();
  mapEventId = mapEvent;
  commonEventId = commonEvent;
  eventCode = code;
  page = pageNumber;
  if (&list == &ownCommands) {
    source_ = Source::kOwn;
  } else {
    source_ = Source::kExternal;
    external_ = &list;
    for (size_t i = 0; i < GameCommonEvents.Size(); ++i) {
      if (&GameCommonEvents.events[i].commands == &list) {
        source_ = Source::kCommonEvent;
        commonIndex_ = static_cast<int>(i);
        external_ = nullptr;
        break;
      }
    }
  }
  line = 0;
  parent = nullptr;  // ClearState has cleared the branch results
}

void Game_EventInterpreter::StartCommonEvent(int index, int32_t mapEvent, int32_t code) {
  ClearState();
  mapId = CurrentMapId();
  mapEventId = mapEvent;
  commonEventId = index;
  eventCode = code;
  page = -1;
  source_ = Source::kCommonEvent;
  commonIndex_ = index;
  line = 0;
  parent = nullptr;  // ClearState has cleared the branch results
}

void Game_EventInterpreter::EndEvent() {
  source_ = Source::kNone;
  external_ = nullptr;
  commonIndex_ = -1;
  line = -1;
  loopIndents.clear();
  loopCounters.clear();
  if (SceneRequests.reloadPending) return;
  if (isRoot && callDepth == 0) {
    const int index = MapEventIndex(mapEventId);
    if (index != -1 && MapEventTurnedToPlayer(index)) TurnMapEventBack(index);
    mapEventId = -1;
  }
}

Game_EventInterpreter& Game_EventInterpreter::CallChild() {
  if (child) RetireInterpreter(std::move(child));
  child = spareChild_ ? std::move(spareChild_) : std::make_unique<Game_EventInterpreter>();
  child->parent = this;
  return *child;
}

Game_EventInterpreter& Game_EventInterpreter::CallCommonChild(int index, int32_t mapEvent, int32_t code) {
  Game_EventInterpreter& fresh = CallChild();
  // A fresh interpreter holds nothing that ClearState would clear, and no wait can have
  // ended for an id this new: only the fields that Start sets are set.
  fresh.mapId = CurrentMapId();
  fresh.mapEventId = mapEvent;
  fresh.commonEventId = index;
  fresh.eventCode = code;
  fresh.page = -1;
  fresh.source_ = Source::kCommonEvent;
  fresh.commonIndex_ = index;
  fresh.line = 0;
  if (index == lastCalledCommon_ && lastCallRunNumber_ != 0) {
    fresh.runNumber = lastCallRunNumber_;
  } else {
    lastCalledCommon_ = index;
    lastCallRunNumber_ = fresh.runNumber;
  }
  return fresh;
}

void Game_EventInterpreter::EndChild() {
  if (!child) return;
  child->Renew();
  // Its own spare stays with it, for the calls it will make in its next life.
  spareChild_ = std::move(child);
}

void Game_EventInterpreter::Renew() {
  // What the destructor does: an open field is cancelled, the id goes, the child with it.
  CancelTextInput();
  if (CurrentInterpreter == this) CurrentInterpreter = nullptr;
  child.reset();
  // Then every member as a new interpreter has it; the lists keep their memory.
  isRoot = false;
  callDepth = 0;
  line = 0;
  waitMessage = waitAllRoutes = waitInput = false;
  mapId = 0;
  mapEventId = -1;
  commonEventId = -1;
  inputWaitCount = 0;
  waitFrames = 0;
  keyInputStep = 0;
  parent = nullptr;
  branchResults.Clear();
  eventCode = -1;
  page = -1;
  ownCommands.clear();
  autoRunCommonEvents.clear();
  loopIndents.clear();
  loopCounters.clear();
  keyInputState1 = keyInputState2 = 0;
  textInputHandle = 0;
  textInputVariable = 0;
  textInputOption = 0;
  textInputPrevious.clear();
  textInputMode = 0;
  keyInputState3 = 0;
  waitDownload = 0;
  waitCharacter = kNoWaitCharacter;
  isParallel = 0;
  currentCommand = nullptr;
  returnTarget = returnSource = 0;
  waitScroll = false;
  eraseRefusalReported = false;
  csvImport.reset();
  stringRead.reset();
  saveFileWait.reset();
  if (!autoRunStarts.empty()) autoRunStarts.clear();  // an empty clear still wipes the buckets
  textInputOwner = {};
  source_ = Source::kNone;
  commonIndex_ = -1;
  external_ = nullptr;
  retired_ = false;
  runNumber = NextRunNumber();
  RenewId(id_, this);
}

void Game_EventInterpreter::CancelTextInput() {
  if (textInputHandle == 0 || !(textInputOwner == id_)) return;
  TextInputActive = 0;
  DeleteTextInputField(textInputHandle);  // in every scene: a field left open keeps the keyboard (docs/departures.md)
  SetTextInputResult(-1);
  SetString(textInputVariable, textInputPrevious);
  textInputHandle = 0;
}

// ---- Operand helpers --------------------------------------------------------------------

const std::string& Game_EventInterpreter::StringArg(size_t i) const {
  static const std::string kEmpty;
  if (!currentCommand || i >= currentCommand->strings.size()) return kEmpty;
  return currentCommand->strings[i];
}

int32_t& Game_EventInterpreter::BranchResult() {
  const int indent = currentCommand ? currentCommand->indent : 0;
  return branchResults[static_cast<size_t>(indent % kBranchLevels)];
}

// ---- Globals ----------------------------------------------------------------------------


namespace {
std::string CallStackEntry(const Game_EventInterpreter& in) {
  std::string s;
  if (in.mapEventId != -1) s += "Ev" + std::to_string(in.mapEventId) + " ";
  if (in.commonEventId != -1) s += "Common" + std::to_string(in.commonEventId);
  const int line = !in.child ? in.line : in.line - 1;
  s += " line" + std::to_string(line);
  return s;
}
}  // namespace

std::string FormatEventCallStack(const Game_EventInterpreter* interpreter, bool innermostFirst) {
  std::string out;
  if (!interpreter) return out;
  if (innermostFirst) {
    for (const Game_EventInterpreter* p = interpreter; p; p = p->parent) {
      if (p != interpreter) out += " <- \r\n";
      out += CallStackEntry(*p);
    }
    return out;
  }
  const Game_EventInterpreter* top = interpreter;
  while (top->parent) top = top->parent;
  for (const Game_EventInterpreter* p = top; p; p = p->child.get()) {
    if (p != top) out += " -> \r\n";
    out += CallStackEntry(*p);
  }
  return out;
}

namespace {
const GameStateRegistrar kInterpreterReset{"interpreter", [] {
  CurrentInterpreter = nullptr;
  ReservedCommonEvent = -1;
  LastPlayerStartedEvent = -1;
}};
}  // namespace
