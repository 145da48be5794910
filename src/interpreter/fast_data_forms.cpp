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
#include <type_traits>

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

// ---- XY-array cells -----------------------------------------------------------------------

template <typename Key>
void WriteXyCell(const Key& key, int32_t row, int32_t column, int32_t value, int op) {
  XYArray* array = nullptr;
  if constexpr (std::is_same_v<Key, std::string>) array = FindXYArrayByName(key);
  else array = FindXYArrayByNumber(key);
  if (row == -2) {
    if (array) array->clear();
    return;
  }
  if (column == -2) {
    if (array && row >= 0 && static_cast<size_t>(row) < array->size()) (*array)[static_cast<size_t>(row)].clear();
    return;
  }
  bool error = false;
  int32_t current = 0;
  if constexpr (std::is_same_v<Key, std::string>) current = GetXYCellByName(key, row, column, &error);
  else current = GetXYCellByNumber(key, row, column, &error);
  if (error) return;
  const int32_t result = ApplyXYOperator(current, value, op);
  if constexpr (std::is_same_v<Key, std::string>) SetXYCellRawByName(key, row, column, result);
  else SetXYCellRawByNumber(key, row, column, result);
}

template <typename Key>
bool ReadXyCell(const Key& key, int32_t row, int32_t column, int selector, int32_t reportKey, int32_t& value) {
  const bool badRow = row < 0;
  const bool badColumn = column < 0;
  if (badRow) ReportNegativeData(row, selector, reportKey, row, column);
  if (badColumn)
    ReportRange(FormatMessageText(GetMessageText(L"DB操作：項目番号がマイナスです！ => %d"), column), selector,
                reportKey, row, column);
  if (badRow || badColumn) return false;
  bool error = false;
  if constexpr (std::is_same_v<Key, std::string>) value = GetXYCellByName(key, row, column, &error);
  else value = GetXYCellByNumber(key, row, column, &error);
  return !error;
}

}  // namespace

void PrecomputeDatabaseCell(EventCommand& c, int commonEventIndex) {
  c.jumpTargets.clear();
  c.operands.clear();
  if (c.args.size() < 6) return;
  const int32_t flags = c.args[4];
  const int selector = (flags >> 8) & 0xF;
  const int op = (flags >> 4) & 0xF;
  const int direction = (flags >> 12) & 0xF;
  if (selector > 2 || direction > 1 || (flags & 0xF) != 0 || (flags & kDataByName)) return;
  // A name still to be looked up at run time (the general form reads names only with
  // four string arguments) keeps the general form.
  if ((flags & (kTypeByName | kFieldByName)) && c.strings.size() >= 4) return;
  const int32_t type = c.args[1];
  const int32_t data = c.args[2];
  const int32_t field = c.args[3];
  const int32_t variable = c.args[5];
  if (type < 0 || type > 999999 || field < 0 || field > 999999 || data < 0) return;
  if (!IsNumericVariableId(variable) || variable >= variable_id::kUserDatabaseFirst) return;
  const Database& db = DatabaseBySlot(selector);
  const int slot = IntFieldSlot(db, type, field);
  if (slot < 0) return;
  int32_t dataHandle = 0;
  int32_t variableHandle = 0;
  if (!MakeOperandHandle(data, commonEventIndex, dataHandle)) return;
  // A read stores into a cell: a literal target would be the command's own argument.
  const bool resolved = direction == 0 ? MakeOperandHandle(variable, commonEventIndex, variableHandle)
                                       : MakeCellHandle(variable, commonEventIndex, variableHandle);
  if (!resolved) return;
  const int inRange = (selector != 0 && data < db.DataCount(type)) ? 1 : 0;
  c.jumpTargets = {1, slot, op, direction, inRange};
  c.operands = {selector, dataHandle, variableHandle, field};
  c.args[0] = kFastDatabaseWrite + direction;
}

void PrecomputeXyArrayCell(EventCommand& c, int commonEventIndex) {
  c.jumpTargets.clear();
  c.operands.clear();
  if (c.args.size() < 6) return;
  const int32_t flags = c.args[4];
  const int kind = flags & 0xF;
  const int op = (flags >> 4) & 0xF;
  const int mode = (flags >> 12) & 0xF;
  if (mode > 1 || op > 4 || kind == 1) return;
  // The write takes its value from argument 5 only with kind 0 (2 reads a text).
  if (mode == 0 && kind != 0) return;
  if (c.args[2] < 0 || c.args[3] < 0) return;
  // The general command names an array by text only with flag 0x10000 and four string
  // arguments; any other naming flag keeps it general.
  const bool named = (flags & kArrayByName) && c.strings.size() >= 4;
  if (!named && (flags & 0xF0000)) return;
  int32_t array = 0;
  if (named) {
    if (c.strings[1].find('\\') != std::string::npos) return;
  } else if (!MakeOperandHandle(c.args[1], commonEventIndex, array)) {
    return;
  }
  int32_t row = 0;
  int32_t column = 0;
  int32_t value = 0;
  if (!MakeOperandHandle(c.args[2], commonEventIndex, row) || !MakeOperandHandle(c.args[3], commonEventIndex, column))
    return;
  const bool resolved = mode == 0 ? MakeOperandHandle(c.args[5], commonEventIndex, value)
                                  : MakeCellHandle(c.args[5], commonEventIndex, value);
  if (!resolved) return;
  c.operands = {array, row, column, value};
  c.args[0] = kFastXyFirst + (mode == 1 ? 200 : 0) + (named ? 100 : 0) + op;
}

void RunFastDatabaseCell(Game_EventInterpreter& in) { RunDatabaseCellForm(in); }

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
  if (target) *target = op == 0 ? value : ApplyXYOperator(*target, value, op);
}
