// The dense command table and ExecuteCommand's loop over it.
#include "interpreter/command_dispatch.h"

#include <array>

#include "display/scene_requests.h"
#include "gamedata/frame_state.h"
#include "interpreter/command_families.h"
#include "interpreter/csv_import_wait.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/speedup.h"

namespace {

constexpr int kEditorCodes = 500;  // 0 to 499
// Fast-form blocks: code / 1000 from 103 to 498 picks a block; code % 1000 its row.
constexpr int kFastFirst = 103;
constexpr int kFastLast = 498;

struct FastBlock {
  int size = 0;  // rows 0 .. size - 1 of the block exist
  std::array<CommandRow, 305>* rows = nullptr;
};

struct Table {
  std::array<CommandRow, kEditorCodes> editor{};
  CommandRow end{nullptr, CommandKind::kEndOfList, "EndEvent"};
  CommandRow backToRunLoop{nullptr, CommandKind::kBackToRunLoop, ""};
  CommandRow extended{nullptr, CommandKind::kNoHandler, "CommandExtended"};
  CommandRow noOperation{};
  std::array<FastBlock, kFastLast - kFastFirst + 1> fast{};
  std::array<std::array<CommandRow, 305>, 10> fastRows{};
};

struct RowSpec {
  int code;
  CommandKind kind;
  const char* name;
};

// Every command of the editor that has a handler, with its kind.
constexpr RowSpec kEditorRows[] = {
    {101, CommandKind::kReturning, "CommandMessage"},
    {102, CommandKind::kReturning, "CommandChoice"},
    {104, CommandKind::kReturning, "CommandCloseChoiceWindow"},
    {105, CommandKind::kReturning, "CommandCloseMessageWindow"},
    {106, CommandKind::kInPlace, "CommandDebugText"},
    {107, CommandKind::kInPlace, "CommandClearDebugText"},
    {111, CommandKind::kInPlace, "CommandConditionNumber"},
    {112, CommandKind::kInPlace, "CommandConditionString"},
    {121, CommandKind::kInPlace, "CommandVariable"},
    {122, CommandKind::kReturning, "CommandString"},
    {123, CommandKind::kReturning, "CommandKeyInput"},
    {124, CommandKind::kInPlace, "CommandVariablePlus"},
    {125, CommandKind::kInPlace, "CommandSimulateInput"},
    {126, CommandKind::kInPlace, "CommandInputEnable"},
    {130, CommandKind::kReturning, "CommandMoveLocation"},
    {140, CommandKind::kInPlace, "CommandSound"},
    {141, CommandKind::kInPlace, "CommandSpeech"},
    {150, CommandKind::kInPlace, "CommandPicture"},
    {151, CommandKind::kReturning, "CommandScreenColor"},
    {160, CommandKind::kReturning, "CommandTransitionSettings"},
    {161, CommandKind::kReturning, "CommandPrepareTransition"},
    {162, CommandKind::kReturning, "CommandExecuteTransition"},
    {170, CommandKind::kInPlace, "CommandLoopStart"},
    {171, CommandKind::kInPlace, "CommandLoopBreak"},
    {172, CommandKind::kReturning, "CommandStopEvent"},
    {173, CommandKind::kReturning, "CommandEraseEvent"},
    {174, CommandKind::kReturning, "CommandReturnToTitle"},
    {175, CommandKind::kReturning, "CommandEndGame"},
    {176, CommandKind::kInPlace, "CommandLoopContinue"},
    {177, CommandKind::kReturning, "CommandFreezeScreen"},
    {178, CommandKind::kReturning, "CommandUnfreezeScreen"},
    {179, CommandKind::kInPlace, "CommandLoopCount"},
    {180, CommandKind::kReturning, "CommandWait"},
    {201, CommandKind::kReturning, "CommandMoveRoute"},
    {202, CommandKind::kReturning, "CommandWaitMoveRoutes"},
    {210, CommandKind::kReturning, "CommandCallEvent"},
    {211, CommandKind::kReturning, "CommandReserveEvent"},
    {213, CommandKind::kInPlace, "CommandJumpToLabel"},
    {220, CommandKind::kReturning, "CommandSaveLoad"},
    {221, CommandKind::kReturning, "CommandReadSaveVariables"},
    {222, CommandKind::kReturning, "CommandWriteSaveVariables"},
    {230, CommandKind::kReturning, "CommandMovementDuringEventsOn"},
    {231, CommandKind::kReturning, "CommandMovementDuringEventsOff"},
    {240, CommandKind::kReturning, "CommandSetChipAttribute"},
    {241, CommandKind::kReturning, "CommandChangeTileset"},
    {242, CommandKind::kReturning, "CommandSetMapChips"},
    {250, CommandKind::kInPlace, "CommandDatabase"},
    {251, CommandKind::kInPlace, "CommandDatabaseCsv"},
    {252, CommandKind::kInPlace, "CommandDatabaseRows"},
    {255, CommandKind::kInPlace, "CommandXyArray"},
    {256, CommandKind::kInPlace, "CommandXyArrayFile"},
    {257, CommandKind::kInPlace, "CommandXyArrayRows"},
    {260, CommandKind::kReturning, "CommandDownload"},
    {270, CommandKind::kReturning, "CommandPartyGraphics"},
    {280, CommandKind::kReturning, "CommandScreenShake"},
    {281, CommandKind::kReturning, "CommandScrollScreen"},
    {290, CommandKind::kReturning, "CommandEffect"},
    {300, CommandKind::kReturning, "CommandCommonByName"},
    {401, CommandKind::kInPlace, "CommandBranchCase"},
    {420, CommandKind::kInPlace, "CommandBranchCase"},
    {402, CommandKind::kInPlace, "CommandBranchCaseOther"},
    {421, CommandKind::kInPlace, "CommandBranchCaseOther"},
    {498, CommandKind::kInPlace, "CommandLoopEnd"},
    {499, CommandKind::kInPlace, "CommandBranchEnd"},
};

// The fast forms: first code and count of each block. They run in place.
struct FastSpec {
  int first;
  int count;
  const char* name;
};
constexpr FastSpec kFastForms[] = {
    {103000, 1, "FastSkipRun"},       {111000, 7, "FastCondition"},
    {171000, 1, "FastLoopBreak"},     {176000, 1, "FastLoopContinue"},
    {179000, 1, "FastLoopSkip"},      {210000, 42, "FastVariable"},
    {250100, 2, "FastDatabaseCell"},  {255000, 305, "FastXyArrayCell"},
    {420000, 1, "FastBranchCase"},    {498000, 2, "FastLoopEnd"},
};

// Fills the table in place: the fast blocks point into its own row arrays.
void BuildTable(Table& t) {
  for (const RowSpec& r : kEditorRows) t.editor[r.code] = {nullptr, CommandKind::kNoHandler, r.name};
  int block = 0;
  for (const FastSpec& f : kFastForms) {
    FastBlock& b = t.fast[f.first / 1000 - kFastFirst];
    b.rows = &t.fastRows[block++];
    const int base = f.first % 1000;
    b.size = base + f.count;
    for (int i = 0; i < f.count; ++i) (*b.rows)[base + i] = {nullptr, CommandKind::kNoHandler, f.name};
  }
}

Table& TheTable() {
  static Table table;
  static const bool built = (BuildTable(table), true);
  (void)built;
  return table;
}

CommandRow* MutableRow(int32_t code) {
  Table& t = TheTable();
  if (code >= 0 && code < kEditorCodes) return &t.editor[code];
  if (code == 10001) return &t.extended;
  const int blockIndex = code / 1000 - kFastFirst;
  if (code >= 0 && blockIndex >= 0 && blockIndex < static_cast<int>(t.fast.size())) {
    FastBlock& b = t.fast[blockIndex];
    const int row = code % 1000;
    if (b.rows && row < b.size && (*b.rows)[row].kind != CommandKind::kNoOperation) return &(*b.rows)[row];
  }
  return nullptr;
}

bool& FamiliesRegistered() {
  static bool registered = false;
  return registered;
}

void EnsureFamilies() {
  if (FamiliesRegistered()) return;
  FamiliesRegistered() = true;
  RegisterCommandFamilies();
}

}  // namespace

const CommandRow& FindCommandRow(int32_t code) {
  EnsureFamilies();
  Table& t = TheTable();
  if (code == kEndOfListCode) return t.end;
  if (code == 1002) return t.backToRunLoop;
  const CommandRow* row = MutableRow(code);
  return row ? *row : t.noOperation;
}

bool RegisterCommandHandler(int32_t code, CommandHandler handler) {
  CommandRow* row = MutableRow(code);
  if (!row || row->kind == CommandKind::kNoOperation) return false;
  row->handler = handler;
  if (row->kind == CommandKind::kNoHandler) {
    // The kind of a row is fixed by the table: fast forms and in-place commands run in
    // place, the rest return.
    row->kind = CommandKind::kReturning;
    for (const RowSpec& r : kEditorRows)
      if (r.code == code) row->kind = r.kind;
    if (code >= 100000) row->kind = CommandKind::kInPlace;
  }
  return true;
}

// Runs commands from `line` on until one hands back to the run loop. The list is looked
// up afresh after every command, since a command may move or end it.
bool Game_EventInterpreter::ExecuteCommand() {
  EnsureFamilies();
  const CommandRow* const editorRows = TheTable().editor.data();
  line -= 1;
  if (CommandsThisFrame >= kFrameCommandLimit) return true;
  for (;;) {
    if (SceneRequests.reloadPending) return true;
    line += 1;
    ProcessingLine = line;
    const EventCommandList* list = Commands();
    if (!list || line < 0 || line >= static_cast<int>(list->size())) {
      // Past the end of a list without its end code (or a list that is gone): the event
      // ends here, as at the end code.
      EndEvent();
      return true;
    }
    currentCommand = &(*list)[line];
    const int32_t code = currentCommand->args.empty() ? 0 : currentCommand->args[0];
    if (code >= 103000 ? IsFastFormCode(code) : HasPlainForm(code)) {
      // A run of the speed-up pass's forms and decoded general forms: performed back to
      // back without the table.
      switch (RunFastForms(*this, *list)) {
        case HotRunEnd::kNotRun: break;
        case HotRunEnd::kDispatch:
          // A form that fell back to its general command may have ended this interpreter.
          if (InterpreterRetired(*this)) return false;
          if (CommandsThisFrame >= kFrameCommandLimit) return true;
          continue;
        case HotRunEnd::kStepOn: return true;
        case HotRunEnd::kStop: return false;
      }
    }
    // The editor's codes straight from the table; the rest through the lookup.
    const CommandRow& row = static_cast<uint32_t>(code) < static_cast<uint32_t>(kEditorCodes)
                                ? editorRows[code]
                                : FindCommandRow(code);
    switch (row.kind) {
      case CommandKind::kReturning:
        return row.handler(*this);
      case CommandKind::kEndOfList:
        EndEvent();
        return true;
      case CommandKind::kBackToRunLoop:
        return true;
      case CommandKind::kInPlace:
        row.handler(*this);
        if (InterpreterRetired(*this)) return false;
        if (WaitsForCsvImport(*this)) return false;  // the command runs again next frame
        break;
      case CommandKind::kNoOperation:
      case CommandKind::kNoHandler:
        break;
    }
    CommandsThisFrame += 1;
    if (CommandsThisFrame >= kFrameCommandLimit) return true;
  }
}
