// The pieces the database, CSV, rows and XY-array commands share (see database_cells.h),
// and the speed-up form of one database cell.
#include "interpreter/database_cells.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "gamedata/database.h"
#include "gamedata/game_data_version.h"
#include "gamedata/processing_location.h"
#include "gamedata/variable_id.h"
#include "gamedata/variables.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/speedup.h"
#include "interpreter/variable_math.h"
#include "messages/message_table.h"

namespace {

// Flag bits in argument 4: 0x10000, 0x20000 and 0x40000 take the type, data and field name from
// string arguments 1, 2 and 3.
constexpr int32_t kTypeByName = 1 << 16;
constexpr int32_t kDataByName = 1 << 17;
constexpr int32_t kFieldByName = 1 << 18;

// The name goes in as the report's detail, followed by the processing location.
void ReportName(const std::string& message, const std::string& name) {
  ReportError(true, message, name, FormatProcessingLocation(false));
}

// One operand: its number, or the name its string variable holds.
void ReadAddressOperand(Game_EventInterpreter& in, int32_t code, int32_t& number, bool& named, std::string& name) {
  // A numeric variable code gives the operand's number. Any other code gives number 0, its string
  // variable's text as the name, and sets `named`, which this function never clears.
  if (IsNumericVariableId(code)) {
    number = in.GetVariable(code);
    return;
  }
  number = 0;
  named = true;
  name = in.GetString(code);
}

// The number a name index gives, or -1.
int32_t Lookup(const std::unordered_map<std::string, int>& index, const std::string& name) {
  const auto it = index.find(name);
  return it == index.end() ? -1 : it->second;
}
// A type outside the list, negative ones included, answers -1 without touching the list.
int32_t LookupInType(const std::vector<std::unordered_map<std::string, int>>& list, int32_t type,
                     const std::string& name) {
  if (type < 0 || static_cast<size_t>(type) >= list.size()) return -1;
  return Lookup(list[static_cast<size_t>(type)], name);
}

}  // namespace

// Example: type 3, data 25, field 7 gives base + 3*1000000 + 25*100 + 7, that is base + 3002507.
// Any selector other than 1 or 2 uses the variable database's base.
int32_t DatabaseCellCode(int selector, int32_t type, int32_t data, int32_t field) {
  const int64_t base = selector == 1   ? variable_id::kSystemDatabaseFirst
                       : selector == 2 ? variable_id::kUserDatabaseFirst
                                       : variable_id::kVariableDatabaseFirst;
  return static_cast<int32_t>(base + int64_t{type} * 1000000 + int64_t{data} * 100 + field);
}

// Op 0 stores the value and ops 6 and 7 keep the larger or smaller of the two, so op 6 with
// current 5 and value 9 gives 9. Any op outside 0 to 7 leaves current unchanged.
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

// Only selectors 0 to 3 have a name; every other selector gets an empty text.
std::string DatabaseAreaName(int selector) {
  switch (selector) {
    case 0: return GetMessageText(L"可変DB");
    case 1: return GetMessageText(L"システムDB");
    case 2: return GetMessageText(L"ユーザDB");
    case 3: return GetMessageText(L"XY配列");
    default: return "";
  }
}

std::string DatabaseReportSuffix(int selector, int32_t a, int32_t b, int32_t c) {
  return " > " + DatabaseAreaName(selector) +
         FormatMessageText(GetMessageText(L" [ タイプ:%d　データ:%d　項目:%d ]"), a, b, c);
}

// The message carries the suffix, the location is the detail, and the third text stays empty.
void ReportRange(const std::string& message, int selector, int32_t a, int32_t b, int32_t c) {
  ReportError(true, message + DatabaseReportSuffix(selector, a, b, c), FormatProcessingLocation(false), "");
}

void ReportNegativeData(int32_t data, int selector, int32_t a, int32_t b, int32_t c) {
  ReportRange(FormatMessageText(GetMessageText(L"DB操作：データ番号がマイナスです！ => データ %d"), data),
              selector, a, b, c);
}

// The numbers arrive as 64 bits so that sums past the 32-bit range can still be shown; each one is
// clamped for display, so 5000000000 is shown as 2147483647.
void ReportBeyondBounds(int selector, int64_t a, int64_t b, int64_t c) {
  auto shown = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  ReportRange(GetMessageText(L"DB操作：番号が範囲外です（タイプ0～99、データ0～9999、項目0～99）"), selector,
              shown(a), shown(b), shown(c));
}

// Answers -1 for a missing type, a field index outside the type's field codes, or a field whose
// code is not an integer field; otherwise the slot is the code minus kDatabaseIntFieldBase.
int IntFieldSlot(const Database& db, int32_t type, int32_t field) {
  if (!db.HasType(type)) return -1;
  const DatabaseType& t = db.types[static_cast<size_t>(type)];
  if (field < 0 || static_cast<size_t>(field) >= t.fieldCodes.size()) return -1;
  const int code = t.fieldCodes[static_cast<size_t>(field)];
  return IsIntFieldCode(code) ? code - kDatabaseIntFieldBase : -1;
}

// Answers 0 when either the type or the field lies outside the definition's lists.
int32_t FieldDefault(const Database& db, int32_t type, int32_t field) {
  if (type < 0 || static_cast<size_t>(type) >= db.typeInfos.size()) return 0;
  const IntList& defaults = db.typeInfos[static_cast<size_t>(type)].fieldDefaults;
  return field >= 0 && static_cast<size_t>(field) < defaults.size() ? defaults[static_cast<size_t>(field)] : 0;
}

bool ResolveDatabaseAddress(Game_EventInterpreter& in, const EventCommand& c, const AddressRules& rules,
                            DatabaseAddress& out) {
  // The result is reset first, so with fewer than five arguments the answer is false with every
  // number 0 and no report.
  out = DatabaseAddress{};
  if (c.args.size() < 5) return false;
  const int32_t flags = c.args[4];
  std::string typeName, dataName, fieldName;
  ReadAddressOperand(in, c.args[1], out.type, out.typeNamed, typeName);
  ReadAddressOperand(in, c.args[2], out.data, out.dataNamed, dataName);
  if (rules.resolveField && c.args.size() > 3) ReadAddressOperand(in, c.args[3], out.field, out.fieldNamed, fieldName);
  // With fewer than four string arguments, no name is looked up: a name read from a string
  // variable leaves its number at 0 while still marked named.
  if (c.strings.size() < 4) return true;
  // The slot is clamped so that the name indexes are read in range; a slot of 5, for example,
  // reads index 2.
  const int slot = std::clamp(rules.slot, 0, 2);

  // A name flag overrides the operand, so the type's name comes from the command's text even when
  // the operand was numeric.
  if (flags & kTypeByName) {
    out.typeNamed = true;
    typeName = c.strings[1];
  }
  if (out.typeNamed) {
    out.type = Lookup(TypeNameIndex[slot], typeName);
    if (out.type < 0) {
      // With typeMissAnswers set, the answer is true with type -1, and the data and field lookups
      // are skipped.
      if (rules.typeMissAnswers) return true;
      ReportName(GetMessageText(L"【DB操作】 以下のタイプ名は存在しません"), typeName);
      return false;
    }
  }

  if (flags & kDataByName) {
    out.dataNamed = true;
    dataName = c.strings[2];
  }
  if (out.dataNamed) {
    // Before the lookup, the type's data-name index is rebuilt, but only for data version 356 or
    // later, the variable slot, a known type, and a name-source entry of 1 for that type.
    if (rules.renewDataNames && GameDataVersion >= 356 && slot == kVariableNameSlot && out.type >= 0) {
      const auto source = NameSourceByType[slot].find(out.type);
      if (source != NameSourceByType[slot].end() && source->second == 1) RebuildDataNameIndex(out.type);
    }
    // LookupInType answers -1 for a type outside the index, so a data name under such a type
    // counts as not found.
    out.data = LookupInType(DataNameIndex[slot], out.type, dataName);
    if (out.data < 0) {
      if (rules.dataMissAnswers) return true;
      ReportName(FormatMessageText(GetMessageText(L"【DB操作】 タイプ%d  には以下のデータ名は存在しません"),
                                   out.type),
                 dataName);
      return false;
    }
  }

  // Without field resolution, field stays as reset (0, not named), whatever argument 4's field
  // flag says.
  if (!rules.resolveField) return true;
  if (flags & kFieldByName) {
    out.fieldNamed = true;
    fieldName = c.strings[3];
  }
  if (out.fieldNamed) {
    out.field = LookupInType(FieldNameIndex[slot], out.type, fieldName);
    if (out.field < 0) {
      if (rules.fieldMissAnswers) return true;
      std::string message = FormatMessageText(
          GetMessageText(L"【DB操作】 タイプ%d データ%d には以下の項目名は存在しません"), out.type, out.data);
      // The suffix's area name uses rules.slot as given rather than the clamped slot.
      if (rules.fieldReportSuffix)
        message += " > " + DatabaseAreaName(rules.slot) +
                   FormatMessageText(GetMessageText(L" [ タイプ:%d　データ:%d ]"), out.type, out.data);
      ReportName(message, fieldName);
      return false;
    }
  }
  return true;
}

CellFormOutcome PerformDatabaseCellForm(const EventCommand& c) {
  // Too few jump targets, operands or arguments leave the form unreadable, so the command goes to
  // the general form. The type is argument 1 itself, not a handle.
  if (c.jumpTargets.size() < 5 || c.operands.size() < 4 || c.args.size() < 6) return CellFormOutcome::kGeneral;
  DatabaseCellForm form;
  form.selector = c.operands[0];
  form.type = c.args[1];
  form.field = c.operands[3];
  form.slot = c.jumpTargets[1];
  form.op = c.jumpTargets[2];
  form.direction = c.jumpTargets[3];
  form.data = c.operands[1];
  form.variable = c.operands[2];
  return PerformDatabaseCellForm(form);
}

// Every check runs before anything is written. On any outcome other than kDone, the database and
// the variables are exactly as they were, so the caller can report, grow the type or run the
// general form.
CellFormOutcome PerformDatabaseCellForm(const DatabaseCellForm& form) {
  Database& db = DatabaseBySlot(form.selector);
  const int32_t type = form.type;
  const int32_t field = form.field;
  int32_t data = 0;
  if (!ReadOperand(form.data, data)) return CellFormOutcome::kGeneral;
  // A data handle that yields a negative number, such as -1, is reported rather than passed to the
  // general form.
  if (data < 0) return CellFormOutcome::kNegativeData;
  // The general form refuses the same address: no data number grows a type past 9999.
  if (!DatabaseAddressInBounds(type, data, field)) return CellFormOutcome::kBeyondBounds;
  // The type may have changed since the form was made: its field must still be the same
  // integer (what IntFieldSlot answers, read here once with the row).
  if (!db.HasType(type)) return CellFormOutcome::kGeneral;
  DatabaseType& t = db.types[static_cast<size_t>(type)];
  if (static_cast<size_t>(field) >= t.fieldCodes.size()) return CellFormOutcome::kGeneral;
  const int code = t.fieldCodes[static_cast<size_t>(field)];
  if (!IsIntFieldCode(code) || code - kDatabaseIntFieldBase != form.slot) return CellFormOutcome::kGeneral;
  const size_t slot = static_cast<size_t>(code - kDatabaseIntFieldBase);
  // The row is missing when data lies past the type's rows. The cell is also missing when the
  // row's integer list is shorter than the slot.
  DatabaseRow* row = static_cast<size_t>(data) < t.rows.size() ? &t.rows[static_cast<size_t>(data)] : nullptr;
  int* cell = row && slot < row->ints.size() ? &row->ints[slot] : nullptr;
  const int op = form.op;
  // Direction 0 writes into the cell. The operand is read before the row check, so an unresolved
  // handle goes to the general form even when rows are missing.
  if (form.direction == 0) {
    int32_t value = 0;
    if (!ReadOperand(form.variable, value)) return CellFormOutcome::kGeneral;
    if (!row) return CellFormOutcome::kNeedsRows;
    if (cell) *cell = DatabaseOperator(op, *cell, value);
    return CellFormOutcome::kDone;
  }
  // Direction 1 reads the cell into a variable. A missing row or cell reads the field's default
  // and grows nothing. For example, data 50 in a type of 10 rows with default 3 and op 1 adds 3 to
  // the target.
  int32_t* target = ResolveCell(form.variable);
  if (!target) return CellFormOutcome::kGeneral;
  *target = DatabaseOperator(op, *target, cell ? *cell : FieldDefault(db, type, field));
  return CellFormOutcome::kDone;
}

void RunDatabaseCellForm(Game_EventInterpreter& in) {
  const EventCommand& c = *in.currentCommand;
  switch (PerformDatabaseCellForm(c)) {
    case CellFormOutcome::kDone: return;
    case CellFormOutcome::kGeneral: return RunDatabaseCommandGeneral(in);
    case CellFormOutcome::kNegativeData:
      // The data handle is read again for the report's data number; the three bracketed numbers
      // are the variables named by arguments 1 to 3.
      ReportNegativeData(ReadOperand(c.operands[1]), c.operands[0], in.GetVariable(c.args[1]),
                         in.GetVariable(c.args[2]), in.GetVariable(c.args[3]));
      return;
    case CellFormOutcome::kBeyondBounds:
      // The field is shown from operand 3 as stored, and the data from its handle.
      return ReportBeyondBounds(c.operands[0], c.args[1], ReadOperand(c.operands[1]), c.operands[3]);
    case CellFormOutcome::kNeedsRows: {
      // The write reaches past the last entry: the type grows to hold it, then the write runs.
      Database& db = DatabaseBySlot(c.operands[0]);
      // The type grows to data + 1 entries, so data 12 leaves 13 entries (0 to 12). The form then
      // runs once more; only a kGeneral answer from that second run goes on to the general form.
      db.SetDataCount(c.args[1], ReadOperand(c.operands[1]) + 1);
      if (PerformDatabaseCellForm(c) == CellFormOutcome::kGeneral) RunDatabaseCommandGeneral(in);
      return;
    }
  }
}
