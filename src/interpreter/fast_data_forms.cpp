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
// A data number the fast write may grow a type to: beyond it the write is refused
// (a data number from a variable must not allocate without bound).
constexpr int32_t kGrowableDataLimit = kDatabaseMaxTotalRows;

void RunGeneralForm(Game_EventInterpreter& in, int32_t editorCode) {
  const CommandRow& row = FindCommandRow(editorCode);
  if (row.handler) row.handler(in);
}

// ---- Database cells -----------------------------------------------------------------------

// The eight operators of the database command on 32-bit integers: sums, differences and
// products wrap; division by 0 keeps the value, the remainder by 0 is 0; 8 to 15 keep it.
int32_t DatabaseOperator(int op, int32_t current, int32_t value) {
  using namespace variable_math;
  switch (op) {
    case 0: return value;
    case 1: return WrapAdd(current, value);
    case 2: return WrapSub(current, value);
    case 3: return WrapMul(current, value);
    case 4: return WrapDiv(current, value);
    case 5: return WrapMod(current, value);
    case 6: return std::max(current, value);
    case 7: return std::min(current, value);
    default: return current;
  }
}

std::string AreaName(int selector) {
  switch (selector) {
    case 0: return GetMessageText(L"可変DB");
    case 1: return GetMessageText(L"システムDB");
    case 2: return GetMessageText(L"ユーザDB");
    case 3: return GetMessageText(L"XY配列");
    default: return "";
  }
}

void ReportRange(const std::string& message, int selector, int32_t a, int32_t b, int32_t c) {
  const std::string text = message + " > " + AreaName(selector) +
                           FormatMessageText(GetMessageText(L" [ タイプ:%d　データ:%d　項目:%d ]"), a, b, c);
  ReportError(true, text, FormatProcessingLocation(false), "");
}

void ReportNegativeData(int32_t data, int selector, int32_t a, int32_t b, int32_t c) {
  ReportRange(FormatMessageText(GetMessageText(L"DB操作：データ番号がマイナスです！ => データ %d"), data), selector,
              a, b, c);
}

// The integer field's slot in a row, or -1 when the type lacks it now.
int IntFieldSlot(const Database& db, int32_t type, int32_t field) {
  if (!db.HasType(type)) return -1;
  const DatabaseType& t = db.types[static_cast<size_t>(type)];
  if (field < 0 || static_cast<size_t>(field) >= t.fieldCodes.size()) return -1;
  const int code = t.fieldCodes[static_cast<size_t>(field)];
  return IsIntFieldCode(code) ? code - kDatabaseIntFieldBase : -1;
}

int32_t FieldDefault(const Database& db, int32_t type, int32_t field) {
  if (type < 0 || static_cast<size_t>(type) >= db.typeInfos.size()) return 0;
  const IntList& defaults = db.typeInfos[static_cast<size_t>(type)].fieldDefaults;
  return static_cast<size_t>(field) < defaults.size() ? defaults[static_cast<size_t>(field)] : 0;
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

void RunFastDatabaseCell(Game_EventInterpreter& in) {
  const EventCommand& c = *in.currentCommand;
  if (c.jumpTargets.size() < 5 || c.operands.size() < 4 || c.args.size() < 6) return RunGeneralForm(in, 250);
  const int selector = c.operands[0];
  Database& db = DatabaseBySlot(selector);
  const int32_t type = c.args[1];
  const int32_t field = c.operands[3];
  int32_t data = 0;
  if (!ReadOperand(c.operands[1], data)) return RunGeneralForm(in, 250);
  if (data < 0) {
    ReportNegativeData(data, selector, in.GetVariable(c.args[1]), in.GetVariable(c.args[2]),
                       in.GetVariable(c.args[3]));
    return;
  }
  // The type may have changed since the pass: its field must still be the same integer.
  if (IntFieldSlot(db, type, field) != c.jumpTargets[1]) return RunGeneralForm(in, 250);
  const int op = c.jumpTargets[2];
  const bool inRange = data < db.DataCount(type);
  if (c.args[0] == kFastDatabaseWrite) {
    int32_t value = 0;
    if (!ReadOperand(c.operands[2], value)) return RunGeneralForm(in, 250);
    if (!inRange) {
      if (data >= kGrowableDataLimit) return;
      db.SetDataCount(type, data + 1);
    }
    int* cell = db.IntCell(type, data, field);
    if (cell) *cell = DatabaseOperator(op, *cell, value);
    return;
  }
  int32_t* target = ResolveCell(c.operands[2]);
  if (!target) return RunGeneralForm(in, 250);
  const int* cell = inRange ? db.IntCell(type, data, field) : nullptr;
  const int32_t source = cell ? *cell : FieldDefault(db, type, field);
  *target = DatabaseOperator(op, *target, source);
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
  if (target) *target = op == 0 ? value : ApplyXYOperator(*target, value, op);
}
