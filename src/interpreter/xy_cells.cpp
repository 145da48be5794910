// The XY-array cell write and read, and the array choice, of the XY-array commands.
#include "interpreter/xy_cells.h"

#include <type_traits>

#include "foundation/format_text.h"
#include "gamedata/variables.h"
#include "gamedata/xy_array.h"
#include "interpreter/database_cells.h"
#include "interpreter/event_interpreter.h"
#include "messages/message_table.h"
#include "picture/picture_list.h"
#include "text/text_expand.h"

namespace {

// Bit 16 of argument 4 selects the array by name, and only when the command carries at least four
// strings.
constexpr int32_t kArrayByName = 1 << 16;
constexpr size_t kNamedStringCount = 4;

// Overloads by key type, so the Write and Read templates pick the number or name lookup.
XYArray* Find(int32_t key) { return FindXYArrayByNumber(key); }
XYArray* Find(const std::string& key) { return FindXYArrayByName(key); }

// A position the store takes without a carry or a report.
bool PlainPosition(int32_t row, int32_t column) {
  // Positions outside this range skip the fast paths and go through the general getter and setter
  // below.
  return row >= 0 && row <= kXYMaxDataNumber && column >= 0 && column <= kXYMaxItemNumber;
}

template <typename Key>
void Write(const Key& key, int32_t row, int32_t column, int32_t value, int op) {
  constexpr bool kNamed = std::is_same_v<Key, std::string>;
  // A cell that is there already is changed in place: one lookup.
  if (PlainPosition(row, column)) {
    // The in-place change happens only when the array exists and already holds that row and
    // column. Row 3 of a two-row array falls through to the general path.
    if (XYArray* array = Find(key); array && static_cast<size_t>(row) < array->size()) {
      std::vector<int32_t>& cells = (*array)[static_cast<size_t>(row)];
      if (static_cast<size_t>(column) < cells.size()) {
        cells[static_cast<size_t>(column)] = DatabaseOperator(op, cells[static_cast<size_t>(column)], value);
        return;
      }
    }
  }
  // -2 means clear: row -2 empties the whole array, and column -2 with an existing row empties
  // that row. A missing array or a row out of range changes nothing.
  if (row == -2 || column == -2) {
    XYArray* array = Find(key);
    if (!array) return;
    if (row == -2) array->clear();
    else if (row >= 0 && static_cast<size_t>(row) < array->size()) (*array)[static_cast<size_t>(row)].clear();
    return;
  }
  bool error = false;
  int32_t current = 0;
  if constexpr (kNamed) current = GetXYCellByName(key, row, column, &error);
  else current = GetXYCellByNumber(key, row, column, &error);
  // On an error the cell is left as it was and nothing is written.
  if (error) return;
  const int32_t result = DatabaseOperator(op, current, value);
  if constexpr (kNamed) SetXYCellRawByName(key, row, column, result);
  else SetXYCellRawByNumber(key, row, column, result);
}

template <typename Key>
bool Read(const Key& key, int32_t row, int32_t column, int selector, int32_t reportKey, int32_t& value) {
  // Both checks report before the return, so a negative row and a negative column together give
  // two reports.
  const bool badRow = row < 0;
  const bool badColumn = column < 0;
  if (badRow) ReportNegativeData(row, selector, reportKey, row, column);
  if (badColumn)
    ReportRange(FormatMessageText(GetMessageText(L"DB操作：項目番号がマイナスです！ => %d"), column), selector,
                reportKey, row, column);
  if (badRow || badColumn) return false;
  if (PlainPosition(row, column)) {
    if (const XYArray* array = Find(key)) {
      const size_t r = static_cast<size_t>(row), c = static_cast<size_t>(column);
      // An existing array read past its rows or items gives 0 and succeeds. A missing array falls
      // through to the general getter.
      value = r < array->size() && c < (*array)[r].size() ? (*array)[r][c] : 0;
      return true;
    }
  }
  bool error = false;
  if constexpr (std::is_same_v<Key, std::string>) value = GetXYCellByName(key, row, column, &error);
  else value = GetXYCellByNumber(key, row, column, &error);
  return !error;
}

}  // namespace

XyArrayChoice ChooseXyArray(Game_EventInterpreter& in, const EventCommand& c) {
  XyArrayChoice a;
  // Absent arguments count as 0, so a short command never selects by name.
  const int32_t flags = c.args.size() > 4 ? c.args[4] : 0;
  if ((flags & kArrayByName) && c.strings.size() >= kNamedStringCount) {
    a.named = true;
    a.name = c.strings[1];
    // Codes are expanded only when the name holds a backslash.
    if (a.name.find('\\') != std::string::npos)
      a.name = ExpandTextCodes(std::move(a.name), in.mapEventId, in.commonEventId, in.mapId, false, GetPictureFileName);
    return a;
  }
  const int32_t operand = c.args.size() > 1 ? c.args[1] : 0;
  // A numeric variable's value is the array number; any other operand's string becomes the array
  // name.
  if (IsNumericVariableId(operand)) {
    a.number = in.GetVariable(operand);
  } else {
    a.named = true;
    a.name = in.GetString(operand);
  }
  return a;
}

void WriteXyCell(int32_t key, int32_t row, int32_t column, int32_t value, int op) {
  Write(key, row, column, value, op);
}
void WriteXyCell(const std::string& key, int32_t row, int32_t column, int32_t value, int op) {
  Write(key, row, column, value, op);
}
void WriteXyCell(const XyArrayChoice& a, int32_t row, int32_t column, int32_t value, int op) {
  if (a.named) Write(a.name, row, column, value, op);
  else Write(a.number, row, column, value, op);
}

bool ReadXyCell(int32_t key, int32_t row, int32_t column, int selector, int32_t reportKey, int32_t& value) {
  return Read(key, row, column, selector, reportKey, value);
}
bool ReadXyCell(const std::string& key, int32_t row, int32_t column, int selector, int32_t reportKey,
                int32_t& value) {
  return Read(key, row, column, selector, reportKey, value);
}
bool ReadXyCell(const XyArrayChoice& a, int32_t row, int32_t column, int selector, int32_t& value) {
  // Both branches take the report key from XyReportKey, so reports name the array the same way
  // whichever key is used.
  return a.named ? Read(a.name, row, column, selector, XyReportKey(a), value)
                 : Read(a.number, row, column, selector, XyReportKey(a), value);
}
