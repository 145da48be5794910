// Database and XY-array cells in the speed-up pass's forms.
//
// A database form names its cell by type (argument 1), data handle and field (argument 3)
// and checks at every run that the type still has that integer field, so that a type
// whose rows or fields changed, or a replaced database, is reached as it is now. An XY
// form names its array by a number handle or by its literal name. Operands that no longer
// resolve fall back to the general command.
#include "interpreter/fast_data_forms.h"

#include <algorithm>
#include <string>

#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "gamedata/database.h"
#include "gamedata/processing_location.h"
#include "gamedata/variable_id.h"
#include "gamedata/variables.h"
#include "gamedata/xy_array.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/database_cells.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/speedup.h"
#include "interpreter/xy_cells.h"
#include "interpreter/variable_math.h"
#include "messages/message_table.h"

namespace {

using variable_id::kLiteralBound;
constexpr int32_t kTypeByName = 1 << 16;
constexpr int32_t kDataByName = 1 << 17;
constexpr int32_t kFieldByName = 1 << 18;
constexpr int32_t kArrayByName = 1 << 16;

void RunGeneralForm(Game_EventInterpreter& in, int32_t editorCode) {
  const CommandRow& row = FindCommandRow(editorCode);
  if (row.handler) row.handler(in);
}

}  // namespace

bool MakeDatabaseCellForm(const EventCommand& c, int commonEventIndex, DatabaseCellForm& out) {
  if (c.args.size() < 6) return false;
  const int32_t flags = c.args[4];
  const int selector = (flags >> 8) & 0xF;
  const int op = (flags >> 4) & 0xF;
  const int direction = (flags >> 12) & 0xF;
  if (selector > 2 || direction > 1 || (flags & 0xF) != 0 || (flags & kDataByName)) return false;
  // A name still to be looked up at run time (the general form reads names only with
  // four string arguments) keeps the general form.
  if ((flags & (kTypeByName | kFieldByName)) && c.strings.size() >= 4) return false;
  const int32_t type = c.args[1];
  const int32_t data = c.args[2];
  const int32_t field = c.args[3];
  const int32_t variable = c.args[5];
  if (type < 0 || type > 999999 || field < 0 || field > 999999 || data < 0) return false;
  if (!IsNumericVariableId(variable) || variable >= variable_id::kUserDatabaseFirst) return false;
  const Database& db = DatabaseBySlot(selector);
  const int slot = IntFieldSlot(db, type, field);
  if (slot < 0) return false;
  int32_t dataHandle = 0;
  int32_t variableHandle = 0;
  if (!MakeOperandHandle(data, commonEventIndex, dataHandle)) return false;
  // A read stores into a cell: a literal target would be the command's own argument.
  const bool resolved = direction == 0 ? MakeOperandHandle(variable, commonEventIndex, variableHandle)
                                       : MakeCellHandle(variable, commonEventIndex, variableHandle);
  if (!resolved) return false;
  out.selector = selector;
  out.type = type;
  out.field = field;
  out.slot = slot;
  out.op = op;
  out.direction = direction;
  out.data = dataHandle;
  out.variable = variableHandle;
  return true;
}

void PrecomputeDatabaseCell(EventCommand& c, int commonEventIndex) {
  c.jumpTargets.clear();
  c.operands.clear();
  DatabaseCellForm form;
  if (!MakeDatabaseCellForm(c, commonEventIndex, form)) return;
  const Database& db = DatabaseBySlot(form.selector);
  const int32_t data = c.args[2];
  const int inRange = (form.selector != 0 && data < db.DataCount(form.type)) ? 1 : 0;
  c.jumpTargets = {1, form.slot, form.op, form.direction, inRange};
  c.operands = {form.selector, form.data, form.variable, form.field};
  c.args[0] = kFastDatabaseWrite + form.direction;
}

bool MakeXyCellOperands(const EventCommand& c, int commonEventIndex, int32_t& fastCode, int32_t (&operands)[4]) {
  if (c.args.size() < 6) return false;
  const int32_t flags = c.args[4];
  const int kind = flags & 0xF;
  const int op = (flags >> 4) & 0xF;
  const int mode = (flags >> 12) & 0xF;
  if (mode > 1 || op > 4 || kind == 1) return false;
  // The write takes its value from argument 5 only with kind 0 (2 reads a text).
  if (mode == 0 && kind != 0) return false;
  if (c.args[2] < 0 || c.args[3] < 0) return false;
  // The general command names an array by text only with flag 0x10000 and four string
  // arguments; any other naming flag keeps it general.
  const bool named = (flags & kArrayByName) && c.strings.size() >= 4;
  if (!named && (flags & 0xF0000)) return false;
  int32_t array = 0;
  if (named) {
    if (c.strings[1].find('\\') != std::string::npos) return false;
  } else if (!MakeOperandHandle(c.args[1], commonEventIndex, array)) {
    return false;
  }
  int32_t row = 0;
  int32_t column = 0;
  int32_t value = 0;
  if (!MakeOperandHandle(c.args[2], commonEventIndex, row) || !MakeOperandHandle(c.args[3], commonEventIndex, column))
    return false;
  const bool resolved = mode == 0 ? MakeOperandHandle(c.args[5], commonEventIndex, value)
                                  : MakeCellHandle(c.args[5], commonEventIndex, value);
  if (!resolved) return false;
  operands[0] = array;
  operands[1] = row;
  operands[2] = column;
  operands[3] = value;
  fastCode = kFastXyFirst + (mode == 1 ? 200 : 0) + (named ? 100 : 0) + op;
  return true;
}

void PrecomputeXyArrayCell(EventCommand& c, int commonEventIndex) {
  c.jumpTargets.clear();
  c.operands.clear();
  int32_t code = 0;
  int32_t operands[4] = {};
  if (!MakeXyCellOperands(c, commonEventIndex, code, operands)) return;
  c.operands = {operands[0], operands[1], operands[2], operands[3]};
  c.args[0] = code;
}

void RunFastDatabaseCell(Game_EventInterpreter& in) { RunDatabaseCellForm(in); }

namespace {

// A literal into `literal`, or a cell; false when the handle names no cell.
bool HotPlace(int32_t handle, int32_t& literal, const int32_t*& place) {
  if (handle < kLiteralBound) {
    literal = handle;
    place = &literal;
    return true;
  }
  place = ResolveCell(handle);
  return place != nullptr;
}

}  // namespace

namespace {

// The places of a form with code `form` (less kFastXyFirst) and its four operand handles.
bool DecodeHotXyPlaces(const EventCommand& c, int32_t form, const int32_t* operands, HotXyCell& h) {
  h.read = form >= 200;
  h.op = form % 100;
  h.selector = (c.args[4] >> 8) & 0xF;
  h.array = nullptr;
  h.number = nullptr;
  h.name = nullptr;
  if (form % 200 >= 100) {
    if (c.strings.size() < 2) return false;
    h.name = &c.strings[1];
  } else if (!HotPlace(operands[0], h.numberLiteral, h.number)) {
    return false;
  }
  if (!HotPlace(operands[1], h.rowLiteral, h.row) || !HotPlace(operands[2], h.columnLiteral, h.column))
    return false;
  if (!h.read) return HotPlace(operands[3], h.valueLiteral, h.value);
  h.target = ResolveCell(operands[3]);
  return h.target != nullptr;
}

}  // namespace

bool DecodeHotXyCell(const EventCommand& c, HotXyCell& h) {
  if (c.args.size() < 6 || c.operands.size() < 4 || !IsFastXyCode(c.args[0])) return false;
  return DecodeHotXyPlaces(c, c.args[0] - kFastXyFirst, c.operands.data(), h);
}

bool DecodePlainXyCell(const EventCommand& c, HotXyCell& h) {
  int32_t code = 0;
  int32_t operands[4] = {};
  if (!MakeXyCellOperands(c, -1, code, operands)) return false;
  return DecodeHotXyPlaces(c, code - kFastXyFirst, operands, h);
}

bool PerformHotXyCell(HotXyCell& h) {
  const int32_t row = *h.row;
  const int32_t column = *h.column;
  if (static_cast<uint32_t>(row) > static_cast<uint32_t>(kXYMaxDataNumber) ||
      static_cast<uint32_t>(column) > static_cast<uint32_t>(kXYMaxItemNumber))
    return false;
  if (h.number) {
    if (!h.array || *h.number != h.arrayNumber) {
      h.arrayNumber = *h.number;
      h.array = FindXYArrayByNumber(h.arrayNumber);
    }
  } else if (!h.array) {
    h.array = FindXYArrayByName(*h.name);
  }
  XYArray* const array = h.array;
  const size_t r = static_cast<size_t>(row);
  const size_t k = static_cast<size_t>(column);
  if (!h.read) {
    if (array && r < array->size() && k < (*array)[r].size()) {
      int32_t& cell = (*array)[r][k];
      cell = DatabaseOperator(h.op, cell, *h.value);
    } else if (h.number) {
      WriteXyCell(h.arrayNumber, row, column, *h.value, h.op);  // grows or creates the array
    } else {
      WriteXyCell(*h.name, row, column, *h.value, h.op);
    }
    return true;
  }
  int32_t value = 0;
  if (array) {
    value = r < array->size() && k < (*array)[r].size() ? (*array)[r][k] : 0;
  } else {
    // The read creates a missing array, empty (the cell reads 0).
    const bool found = h.number ? ReadXyCell(h.arrayNumber, row, column, h.selector, h.arrayNumber, value)
                                : ReadXyCell(*h.name, row, column, h.selector, 0, value);
    if (!found) return true;
  }
  *h.target = h.op == 0 ? value : DatabaseOperator(h.op, *h.target, value);
  return true;
}

void RunFastXyArrayCell(Game_EventInterpreter& in) {
  const EventCommand& c = *in.currentCommand;
  if (c.operands.size() < 4 || c.args.size() < 6) return RunGeneralForm(in, 255);
  const int32_t form = c.args[0] - kFastXyFirst;
  const bool read = form >= 200;
  const bool named = form % 200 >= 100;
  const int op = form % 100;
  int32_t number = 0;
  int32_t row = 0;
  int32_t column = 0;
  if ((!named && !ReadOperand(c.operands[0], number)) || !ReadOperand(c.operands[1], row) ||
      !ReadOperand(c.operands[2], column))
    return RunGeneralForm(in, 255);
  if (named && c.strings.size() < 2) return RunGeneralForm(in, 255);
  const std::string* name = named ? &c.strings[1] : nullptr;
  if (!read) {
    int32_t value = 0;
    if (!ReadOperand(c.operands[3], value)) return RunGeneralForm(in, 255);
    if (named) WriteXyCell(*name, row, column, value, op);
    else WriteXyCell(number, row, column, value, op);
    return;
  }
  int32_t* target = ResolveCell(c.operands[3]);
  if (!target) return RunGeneralForm(in, 255);
  const int selector = (c.args[4] >> 8) & 0xF;
  int32_t value = 0;
  const bool found = named ? ReadXyCell(*name, row, column, selector, 0, value)
                           : ReadXyCell(number, row, column, selector, number, value);
  if (!found) return;
  // The cell may have moved if the read created the array: resolve the target again.
  target = ResolveCell(c.operands[3]);
  if (target) *target = op == 0 ? value : DatabaseOperator(op, *target, value);
}
