// The database command (250): one cell of the variable, system or user database written
// or read by type, data and field (numbers, variables or names), data entries
// re-initialised, counts read, and names turned into numbers and back. The speed-up
// pass's form of the command runs through RunDatabaseCellForm (database_cells.cpp).
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/game_files.h"
#include "gamedata/basic_settings.h"
#include "gamedata/database.h"
#include "gamedata/game_data_version.h"
#include "gamedata/processing_location.h"
#include "gamedata/variables.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/commands_database.h"
#include "interpreter/database_cells.h"
#include "interpreter/event_interpreter.h"
#include "messages/message_table.h"
#include "picture/picture_list.h"
#include "text/text_expand.h"

namespace {

// These are mode values of the flags' bits 12–15; the negative constants below are markers found
// in arg 2 or 3 in place of a data or field number.
constexpr int kWrite = 0;
constexpr int kRead = 1;
constexpr int32_t kInitialise = -2;
constexpr int32_t kNameRead = -3;
constexpr int32_t kCountRead = -1;
// This is an index into the basic-settings byte fields.
constexpr size_t kConvertOnReadByte = 37;

// What one run of the command knows once t, d and f are resolved.
struct DatabaseCall {
  Game_EventInterpreter& in;
  const EventCommand& c;
  // The selector picks the database (flags bits 8–11, 0 to 2 by the time a call is built), op is
  // the assignment operator (bits 4–7), and kind is the value's source form (bits 0–3).
  int selector;
  int op;
  int kind;
  DatabaseAddress at;

  // An argument past the end of the list reads as 0.
  int32_t Arg(size_t i) const { return i < c.args.size() ? c.args[i] : 0; }
  std::string Suffix() const { return DatabaseReportSuffix(selector, at.type, at.data, at.field); }
  std::string Expand(std::string text) const {
    return ExpandTextCodes(std::move(text), in.mapEventId, in.commonEventId, in.mapId, false, GetPictureFileName);
  }
  // message + suffix; detail and location as each report of the command gives them.
  void Report(const std::string& message, const std::string& detail, const std::string& location) const {
    // Every report of the command ends with the resolved address's suffix.
    ReportError(true, message + Suffix(), detail, location);
  }
  void ReportHere(const std::string& message) const { Report(message, FormatProcessingLocation(false), ""); }
};

// Basic-settings byte 37: at 1 or more a cell read converts between numbers and texts.
int ConvertOnDatabaseRead() {
  const int8_t* byte = GameBasicSettings.byteFields[kConvertOnReadByte];
  // A missing byte answers -1, so conversion stays off.
  return byte ? *byte : -1;
}

std::string Decimal(int64_t v) { return std::to_string(v); }

// ---- Storing into a variable --------------------------------------------------------------

void StoreNumber(const DatabaseCall& call, int32_t target, int32_t n) {
  // Operators above 7 store nothing, and operator 0 never reads the target, since plain assignment
  // ignores its current value.
  if (call.op > 7) return;
  const int32_t current = call.op == 0 ? 0 : call.in.GetVariable(target);
  call.in.SetVariable(target, DatabaseOperator(call.op, current, n));
}

void StoreText(const DatabaseCall& call, int32_t target, const std::string& text) {
  // Texts take only operator 0 (set) and 1 (append); any other operator leaves the target as it
  // is.
  if (call.op == 0) call.in.SetString(target, text);
  else if (call.op == 1) call.in.SetString(target, call.in.GetString(target).Take() + text);
}

// "\d[n]" in a field name becomes n + field; a marker without "]" goes alone, so the
// loop always ends.
std::string NumberFieldName(std::string name, int32_t field) {
  static const std::string kMarker = "\\d[";
  // For example, "HP\d[2]" with field 5 becomes "HP7"; digits that strtoll cannot read count as 0.
  // Both clamps keep the value within int32: n is clamped before field is added in 64 bits, and
  // the sum is clamped again.
  for (size_t at = name.find(kMarker); at != std::string::npos; at = name.find(kMarker)) {
    const size_t close = name.find(']', at + kMarker.size());
    if (close == std::string::npos) {
      name.erase(at, kMarker.size());
      continue;
    }
    const std::string inside = name.substr(at + kMarker.size(), close - at - kMarker.size());
    const int64_t n = std::strtoll(inside.c_str(), nullptr, 10);
    const int64_t sum = std::clamp<int64_t>(n, INT32_MIN, INT32_MAX) + field;
    name.replace(at, close + 1 - at, Decimal(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX)));
  }
  return name;
}

// ---- The initialise operation ----------------------------------------------------------------

void Initialise(const DatabaseCall& call) {
  // Only the variable database is initialised.
  Database& db = VariableDatabase;
  const int32_t t = call.at.type;
  const auto watch = [](int64_t first, int64_t last) {
    if (TestPlayFlag == 1 && last >= first) LiveVariables.LogValWatchAssign(static_cast<int32_t>(first), static_cast<int32_t>(last));
  };
  // Value-watch codes give each type 1000000 codes and each entry 100, so type 2, entry 3 covers
  // 1102000300 to 1102000399.
  const int64_t typeBase = int64_t{1100000000} + int64_t{t} * 1000000;
  const bool loaded = t >= 0 && t < kDatabaseTypeLimit && static_cast<size_t>(t) < InitialVariableDataCounts.size() &&
                      db.HasType(t);
  if (!loaded) {
    call.Report(GetMessageText(L"DB読込 ERROR：読み込もうとしたタイプ番号が存在しません "),
                FormatMessageText(GetMessageText(L"可変DB タイプ%d"), t), FormatProcessingLocation(false));
    return;
  }
  // Only arg 2 holding the marker resets the whole type; when just arg 3 holds it, the single
  // entry d is initialised below.
  if (call.Arg(2) == kInitialise) {
    // The type's data count is set to its initial count, clamped to 0 through the data limit, and
    // every entry is reset; for a count of 0 the watch range is empty and nothing is logged.
    const int count = std::clamp(InitialVariableDataCounts[static_cast<size_t>(t)], 0,
                                 static_cast<int>(kDatabaseDataLimit));
    db.SetDataCount(t, count);
    for (int d = 0; d < count; ++d) db.InitializeData(t, d);
    watch(typeBase, typeBase + int64_t{count} * 100 - 1);
    return;
  }
  const int32_t d = call.at.data;
  // An entry outside the type's current count is reported, as a negative number or as beyond the
  // bounds, and nothing is initialised.
  if (d < 0 || d >= db.DataCount(t)) {
    if (d < 0) ReportNegativeData(d, 0, t, d, call.at.field);
    else ReportBeyondBounds(0, t, d, call.at.field);
    return;
  }
  db.InitializeData(t, d);
  watch(typeBase + int64_t{d} * 100, typeBase + int64_t{d} * 100 + 99);
}

// ---- Range checks -------------------------------------------------------------------------

// The negative reports of the write (detailWithNumbers) or the read; then the upper bounds.
bool AddressUsable(const DatabaseCall& call, bool write) {
  const DatabaseAddress& at = call.at;
  // Each negative part below gets its own report, with the write's and the read's reports
  // differing only in their detail.
  if (DatabaseAddressInBounds(at.type, at.data, at.field)) return true;
  bool refused = false;
  if (at.type < 0) {
    if (write)
      call.Report(GetMessageText(L"DB操作：タイプ番号がマイナスです！"), Decimal(at.type), FormatProcessingLocation(false));
    else call.ReportHere(GetMessageText(L"DB操作：タイプ番号がマイナスです！"));
    refused = true;
  }
  if (at.data < 0) {
    call.ReportHere(FormatMessageText(GetMessageText(L"DB操作：データ番号がマイナスです！ => データ %d"), at.data));
    refused = true;
  }
  if (at.field < 0) {
    const std::string message = FormatMessageText(GetMessageText(L"DB操作：項目番号がマイナスです！ => %d"), at.field);
    if (write) call.Report(message, Decimal(at.data), FormatProcessingLocation(false));
    else call.ReportHere(message);
    // A negative field ends the checks at once, without a bounds report.
    return false;
  }
  // The bounds report is made only when no negative type or data was already reported.
  if (!refused) ReportBeyondBounds(call.selector, at.type, at.data, at.field);
  return false;
}

// ---- Write mode ------------------------------------------------------------------------------

void WriteCell(const DatabaseCall& call) {
  Game_EventInterpreter& in = call.in;
  const int32_t cell = DatabaseCellCode(call.selector, call.at.type, call.at.data, call.at.field);
  // The cell's kind follows from its code, so the value must be fitted to it.
  const bool numberCell = IsNumericVariableId(cell);
  const int32_t argument = call.Arg(5);

  // From version 340 the value is converted to the cell's kind: text going into a number cell
  // passes through atoi ("12abc" gives 12), and a number going into a text cell becomes decimal.
  // Kind 2 uses the command's first text, kind 0 uses arg 5 as the source code, and kind 1 uses
  // the code held in variable arg 5.
  if (GameDataVersion >= 340) {
    bool isText = false;
    int32_t number = 0;
    std::string text;
    if (call.kind == 2) {
      isText = true;
      text = call.Expand(call.c.strings.empty() ? std::string() : call.c.strings[0]);
    } else if (call.kind == 0 || call.kind == 1) {
      const int32_t source = call.kind == 0 ? argument : in.GetVariable(argument);
      if (IsNumericVariableId(source)) {
        number = in.GetVariable(source);
      } else {
        isText = true;
        text = call.Expand(in.GetString(source));
      }
    } else {
      return;
    }
    if (numberCell) {
      StoreNumber(call, cell, isText ? static_cast<int32_t>(std::atoi(text.c_str())) : number);
    } else {
      StoreText(call, cell, isText ? text : Decimal(number));
    }
    return;
  }

  // Before version 340 a value of the wrong kind is refused.
  switch (call.kind) {
    case 0:
      if (numberCell && IsNumericVariableId(argument)) StoreNumber(call, cell, in.GetVariable(argument));
      else if (numberCell) call.ReportHere(GetMessageText(L"DB書込 ERROR1：変数を格納すべき場所に文字列を代入しようとしました"));
      else if (!IsNumericVariableId(argument)) StoreText(call, cell, in.GetString(argument));
      else
        call.Report(GetMessageText(L"DB書込 ERROR2：文字列を格納すべき場所に変数を代入しようとしました"),
                    FormatProcessingLocation(false), Decimal(cell));
      return;
    case 1: {
      const int32_t code = in.GetVariable(argument);
      if (numberCell && IsNumericVariableId(code)) StoreNumber(call, cell, in.GetVariable(code));
      else if (numberCell)
        call.Report(GetMessageText(L"DB書込 ERROR3.5：変数を格納すべき場所に文字列を代入しようとしました"),
                    FormatMessageText(GetMessageText(L"代入先 %d"), cell), FormatProcessingLocation(false));
      else if (!IsNumericVariableId(code)) StoreText(call, cell, in.GetString(code));
      else call.ReportHere(GetMessageText(L"DB書込 ERROR4：文字列を格納すべき場所に変数を代入しようとしました"));
      return;
    }
    case 2:
      if (!numberCell) StoreText(call, cell, call.Expand(call.c.strings.empty() ? std::string() : call.c.strings[0]));
      else call.ReportHere(GetMessageText(L"DB書込 ERROR5：変数を格納すべき場所に文字列を代入しようとしました"));
      return;
    default:
      return;
  }
}

// ---- Read mode -------------------------------------------------------------------------------

void ReportNameIntoNumber(const DatabaseCall& call, const wchar_t* message, int32_t target) {
  call.ReportHere(FormatMessageText(GetMessageText(message), target));
}
void ReportNumberIntoText(const DatabaseCall& call) {
  call.ReportHere(GetMessageText(L"DB書込 ERROR3.5：変数を格納すべき場所に文字列を代入しようとしました"));
}

void ReadNameOrNumber(const DatabaseCall& call, Database& db, int32_t target, bool numberTarget) {
  const DatabaseAddress& at = call.at;
  const int32_t a2 = call.Arg(2);
  const int32_t a3 = call.Arg(3);
  // The marker in both args reads the type, the marker only in arg 3 reads the data, and the
  // marker only in arg 2 reads the field. A part given by name yields its resolved number into a
  // number target; otherwise its name goes into a text target, and a mismatch is reported.
  if (a2 == kNameRead && a3 == kNameRead) {
    if (at.typeNamed) {
      if (numberTarget) StoreNumber(call, target, at.type);
      else ReportNumberIntoText(call);
    } else if (numberTarget) {
      ReportNameIntoNumber(call, L"DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (タイプ名を%dに)", target);
    } else {
      // The type name is looked up by the number held in the variable named by arg 1.
      StoreText(call, target, call.Expand(db.TypeName(call.in.GetVariable(call.Arg(1)))));
    }
    return;
  }
  if (a3 == kNameRead) {
    if (at.dataNamed) {
      if (numberTarget) StoreNumber(call, target, at.data);
      else ReportNumberIntoText(call);
    } else if (numberTarget) {
      ReportNameIntoNumber(call, L"DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (データ名を%dに)", target);
    } else {
      StoreText(call, target, call.Expand(db.DataName(at.type, at.data)));
    }
    return;
  }
  if (at.fieldNamed) {
    if (numberTarget) StoreNumber(call, target, at.field);
    else ReportNumberIntoText(call);
  } else if (numberTarget) {
    ReportNameIntoNumber(call, L"DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (項目名を%dに)", target);
  } else {
    // The "\d[n]" markers in a field name are offset by the value of the variable named by arg 3.
    const std::string name = NumberFieldName(db.FieldName(at.type, at.field), call.in.GetVariable(call.Arg(3)));
    StoreText(call, target, call.Expand(name));
  }
}

void ReadCount(const DatabaseCall& call, Database& db, int32_t target, bool numberTarget) {
  const int32_t t = call.at.type;
  int32_t n = 0;
  // A count marker in arg 3 counts fields; otherwise the marker is in arg 2 and entries are
  // counted.
  if (call.Arg(3) == kCountRead) {
    n = db.FieldCount(t);
  } else {
    n = db.DataCount(t);
    // System database types 1 to 3 report 10 fewer entries, so a count of 25 reads as 15.
    if (call.selector == 1 && t >= 1 && t <= 3 && n >= 0) n -= 10;
  }
  // A count of -1 is taken as a missing type; kDetails is indexed by the selector, which
  // RunDatabaseCommandGeneral has limited to 0..2.
  if (n == -1) {
    static const wchar_t* const kDetails[] = {L"可変DB タイプ%d", L"ｼｽﾃﾑDB タイプ%d", L"ユーザDB タイプ%d"};
    call.Report(GetMessageText(L"DB読込 ERROR：読み込もうとしたタイプ番号が存在しません "),
                FormatMessageText(GetMessageText(kDetails[call.selector]), t), FormatProcessingLocation(false));
    return;
  }
  // A count goes into a text target as decimal only when read conversion is on.
  if (!numberTarget && ConvertOnDatabaseRead() >= 1) StoreText(call, target, Decimal(n));
  else StoreNumber(call, target, n);
}

void ReadCell(const DatabaseCall& call, int32_t target, bool numberTarget) {
  if (!AddressUsable(call, false)) return;
  Game_EventInterpreter& in = call.in;
  const int32_t cell = DatabaseCellCode(call.selector, call.at.type, call.at.data, call.at.field);
  const bool numberCell = IsNumericVariableId(cell);
  // With conversion on, any cell goes into any target, converted by atoi or as decimal; with it
  // off, the kinds must match or the read is reported.
  if (ConvertOnDatabaseRead() >= 1) {
    if (numberTarget)
      StoreNumber(call, target, numberCell ? in.GetVariable(cell) : static_cast<int32_t>(std::atoi(in.GetString(cell).c_str())));
    else
      StoreText(call, target, numberCell ? Decimal(in.GetVariable(cell)) : call.Expand(in.GetString(cell)));
    return;
  }
  if (numberCell && numberTarget) {
    StoreNumber(call, target, in.GetVariable(cell));
  } else if (!numberCell && !numberTarget) {
    StoreText(call, target, call.Expand(in.GetString(cell)));
  } else if (numberCell) {
    call.Report(GetMessageText(L"DB読込 ERROR6：文字列を格納すべき場所に変数を代入しようとしました"),
                FormatMessageText(GetMessageText(L"代入先 %d 代入元 %d"), target, cell), FormatProcessingLocation(false));
  } else {
    call.ReportHere(FormatMessageText(
        GetMessageText(L"DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (%dを%dに)"), cell, target));
  }
}

void Read(const DatabaseCall& call) {
  Database& db = DatabaseBySlot(call.selector);
  // Kind 1 makes arg 5 name the variable holding the target code.
  const int32_t target = call.kind == 1 ? call.in.GetVariable(call.Arg(5)) : call.Arg(5);
  const bool numberTarget = IsNumericVariableId(target);
  const int32_t a2 = call.Arg(2);
  const int32_t a3 = call.Arg(3);
  // Name markers are checked before count markers, so an arg pair mixing both reads a name.
  if (a2 == kNameRead || a3 == kNameRead) return ReadNameOrNumber(call, db, target, numberTarget);
  if (a2 == kCountRead || a3 == kCountRead) return ReadCount(call, db, target, numberTarget);
  ReadCell(call, target, numberTarget);
}

void CommandDatabase(Game_EventInterpreter& in) {
  const EventCommand& c = *in.currentCommand;
  // A command carrying both jump targets and operands has been prepared by the speed-up pass.
  if (!c.jumpTargets.empty() && !c.operands.empty()) return RunDatabaseCellForm(in);
  RunDatabaseCommandGeneral(in);
}

}  // namespace

void RunDatabaseCommandGeneral(Game_EventInterpreter& in) {
  const EventCommand& c = *in.currentCommand;
  // Args 1 to 3 address type, data and field, arg 4 holds the flags and arg 5 holds the value or
  // target, so shorter commands do nothing.
  if (c.args.size() < 6) return;
  const int32_t flags = c.args[4];
  const int selector = (flags >> 8) & 0xF;
  const int mode = (flags >> 12) & 0xF;
  if (selector > 2) {
    // No database answers the other selectors (the report names none): nothing is
    // resolved, read or written.
    ReportRange(GetMessageText(L"DB操作：データベース指定がおかしいです"), kNoDatabase, c.args[1], c.args[2], c.args[3]);
    return;
  }
  const bool from340 = GameDataVersion >= 340 && mode == kRead;
  AddressRules rules;
  rules.slot = selector;
  rules.fieldReportSuffix = true;
  rules.renewDataNames = true;
  // Each rule is on only for a read from version 340 whose markers ask for that part's name: the
  // same tests ReadNameOrNumber branches on.
  rules.typeMissAnswers = from340 && c.args[2] == kNameRead && c.args[3] == kNameRead;
  rules.dataMissAnswers = from340 && c.args[3] == kNameRead;
  rules.fieldMissAnswers = from340 && c.args[2] == kNameRead;
  DatabaseCall call{in, c, selector, (flags >> 4) & 0xF, flags & 0xF, {}};
  if (!ResolveDatabaseAddress(in, c, rules, call.at)) return;
  if (mode == kWrite) {
    // Initialising skips AddressUsable because Initialise makes its own checks against the type's
    // current count.
    if (c.args[2] == kInitialise || c.args[3] == kInitialise) return Initialise(call);
    // Writes are bounds-checked here, but reads are checked inside ReadCell, because name and
    // count reads need no cell.
    if (AddressUsable(call, true)) WriteCell(call);
  } else if (mode == kRead) {
    Read(call);
  }
}

void RegisterDatabaseCommands() {
  // The three run in place and always finish at once.
  RegisterCommandHandler(250, [](Game_EventInterpreter& in) { return CommandDatabase(in), true; });
  RegisterCommandHandler(251, [](Game_EventInterpreter& in) { return CommandDatabaseCsv(in), true; });
  RegisterCommandHandler(252, [](Game_EventInterpreter& in) { return CommandDatabaseRows(in), true; });
}
