// The XY-array command (255): one cell of an XY array written with an operator or read
// into a variable, an array's row count or width read, an array or one of its rows
// emptied. The speed-up pass's forms of the command run the same cell write and read
// (xy_cells.h) and come here for whatever they no longer resolve.
#include <cstdlib>
#include <string>

#include "gamedata/variables.h"
#include "gamedata/xy_array.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/commands_xy.h"
#include "interpreter/database_cells.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/xy_cells.h"
#include "picture/picture_list.h"
#include "text/text_expand.h"

namespace {

constexpr int kWrite = 0;
constexpr int kRead = 1;
constexpr int kLastOperator = 7;
enum OperandKind { kDirect = 0, kIndirect = 1, kText = 2 };
constexpr int32_t kWholeCount = -1;

int32_t TextToNumber(const std::string& text) { return static_cast<int32_t>(std::atoi(text.c_str())); }

std::string Expand(Game_EventInterpreter& in, std::string text) {
  return ExpandTextCodes(std::move(text), in.mapEventId, in.commonEventId, in.mapId, false, GetPictureFileName);
}

// The value a write brings in by its operand kind.
int32_t ValueOf(Game_EventInterpreter& in, const EventCommand& c, int kind) {
  if (kind == kText) return TextToNumber(Expand(in, c.strings.empty() ? std::string() : c.strings[0]));
  const int32_t code = kind == kDirect ? c.args[5] : in.GetVariable(c.args[5]);
  if (IsNumericVariableId(code)) return in.GetVariable(code);
  return TextToNumber(Expand(in, in.GetString(code)));
}

void WriteMode(Game_EventInterpreter& in, const EventCommand& c, const XyArrayChoice& a, int32_t r, int32_t col,
               int kind, int op) {
  if (r != -2 && col != -2) {
    // Operators past 7 and operand kinds past 2 mean nothing: they store nothing.
    if (op > kLastOperator || kind > kText) return;
    const int32_t value = ValueOf(in, c, kind);
    return WriteXyCell(a, r, col, value, op);
  }
  WriteXyCell(a, r, col, 0, 0);
}

void Store(Game_EventInterpreter& in, int32_t target, int op, int32_t n) {
  if (IsNumericVariableId(target)) {
    if (op > kLastOperator) return;
    const int32_t current = op == 0 ? 0 : in.GetVariable(target);
    in.SetVariable(target, DatabaseOperator(op, current, n));
    return;
  }
  const std::string text = std::to_string(n);
  if (op == 0) in.SetString(target, text);
  else if (op == 1) in.SetString(target, in.GetString(target).Take() + text);
}

void ReadMode(Game_EventInterpreter& in, const EventCommand& c, const XyArrayChoice& a, int32_t r, int32_t col,
              int kind, int op, int selector) {
  const int32_t target = kind == kIndirect ? in.GetVariable(c.args[5]) : c.args[5];
  int32_t n = 0;
  if (c.args[2] == kWholeCount) {
    n = a.named ? GetXYArrayRowCountByName(a.name) : GetXYArrayRowCountByNumber(a.number);
  } else if (c.args[3] == kWholeCount) {
    n = a.named ? GetXYArrayWidthByName(a.name) : GetXYArrayWidthByNumber(a.number);
  } else if (!ReadXyCell(a, r, col, selector, n)) {
    return;
  }
  Store(in, target, op, n);
}

}  // namespace

void CommandXyArray(Game_EventInterpreter& in) {
  const EventCommand& c = *in.currentCommand;
  if (c.args.size() < 6) return;
  const int32_t flags = c.args[4];
  const int kind = flags & 0xF;
  const int op = (flags >> 4) & 0xF;
  const int selector = (flags >> 8) & 0xF;
  const int mode = (flags >> 12) & 0xF;
  if (mode != kWrite && mode != kRead) return;
  const XyArrayChoice a = ChooseXyArray(in, c);
  const int32_t r = in.GetVariable(c.args[2]);
  const int32_t col = in.GetVariable(c.args[3]);
  if (mode == kWrite) WriteMode(in, c, a, r, col, kind, op);
  else ReadMode(in, c, a, r, col, kind, op, selector);
}

void RegisterXyArrayCommands() {
  // The three run in place and always finish at once.
  RegisterCommandHandler(255, [](Game_EventInterpreter& in) { return CommandXyArray(in), true; });
  RegisterCommandHandler(256, [](Game_EventInterpreter& in) { return CommandXyArrayFile(in), true; });
  RegisterCommandHandler(257, [](Game_EventInterpreter& in) { return CommandXyArrayRows(in), true; });
}
