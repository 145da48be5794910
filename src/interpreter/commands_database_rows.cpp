// The database CSV command (251): a run of data entries of one type read from or written
// to a CSV file of the game folder. The database rows command (252): entries of a
// variable-database type inserted, removed, copied or sorted.
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/game_files.h"
#include "foundation/paths.h"
#include "gamedata/database.h"
#include "gamedata/database_csv_import.h"
#include "gamedata/table_file_read.h"
#include "gamedata/game_data_version.h"
#include "gamedata/processing_location.h"
#include "gamedata/variable_id.h"
#include "gamedata/variables.h"
#include "interpreter/commands_database.h"
#include "interpreter/csv_import_wait.h"
#include "interpreter/database_cells.h"
#include "interpreter/csv_file_name.h"
#include "interpreter/event_interpreter.h"
#include "messages/message_table.h"
#include "text/text_codes.h"
#include "text/text_expand.h"

namespace {

// These are values of the flags' bits 12–15.
constexpr int kCsvRead = 0;
constexpr int kCsvWrite = 1;
enum RowOperation { kInsert = 0, kRemove = 1, kCopy = 2, kSort = 3 };

// The reports of these two commands carry no database suffix.
std::string_view ViewOf(const std::vector<uint8_t>& bytes) {
  // The view borrows the vector's bytes, so it is valid only while that vector lives.
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void ReportHere(const std::string& message) { ReportError(true, message, FormatProcessingLocation(false), ""); }

// The negative reports; true when either was made.
bool ReportNegative(const DatabaseAddress& at) {
  // Both parts are reported when both are negative.
  if (at.type < 0) ReportHere(GetMessageText(L"DB操作：タイプ番号がマイナスです！"));
  if (at.data < 0)
    ReportHere(FormatMessageText(GetMessageText(L"DB操作：データ番号がマイナスです！ => データ %d"), at.data));
  return at.type < 0 || at.data < 0;
}

// Value-watch lines for the codes of entries first to last - 1 of a variable-database type.
void WatchEntries(int32_t type, int64_t first, int64_t last) {
  // Nothing is logged outside test play flag 1 or for an empty range; type 1 with first 2 and last
  // 4 logs base+200 to base+399.
  if (TestPlayFlag != 1 || last <= first) return;
  const int64_t base = variable_id::kVariableDatabaseFirst + int64_t{type} * 1000000;
  LiveVariables.LogValWatchAssign(static_cast<int32_t>(base + first * 100), static_cast<int32_t>(base + last * 100 - 1));
}

// ---- 251 -----------------------------------------------------------------------------------

// A large file of the game folder is read and its rows parsed on a worker while the command
// waits; they are stored in the frame the parse ends, into the database as it is then. A
// file that cannot be read whole there is read at once after all, with the read's reports.
void ReadCsv(Game_EventInterpreter& in, int selector, const std::string& name, int32_t t, int32_t d, int64_t n) {
  // Entries past 9999 are never made: the file fills only what fits.
  const int maximum = static_cast<int>(std::min<int64_t>(n, kDatabaseDataLimit - d));
  struct Parse {
    OpenedTableFile file;
    bool read = false;
    PreparedCsvRows rows;
  };
  // The worker and the storing callback share the parse state, so it lives until both have run.
  auto parse = std::make_shared<Parse>();
  Database& db = DatabaseBySlot(selector);
  // When the file is not opened for the worker, the import runs at once and grows the type as
  // needed.
  if (!OpenDatabaseCsvFile(name, kCsvWorkerBytes, parse->file)) {
    db.ImportCsvGrowing(name, t, d, maximum);
    return;
  }
  WaitForCsvImport(
      in,
      [parse, maximum, fields = CsvFieldsKept(db, t), page = CurrentCsvCodePage()](const std::atomic<bool>& stop) {
        std::vector<uint8_t> bytes;
        // The stop flag is handed to both the read and the parse so that either can be abandoned.
        parse->read = parse->file.ReadAll(&stop, bytes);
        if (parse->read) PrepareDatabaseCsvRows(ViewOf(bytes), maximum, fields, page, &stop, parse->rows);
      },
      [parse, selector, name, t, d, maximum] {
        // The database is looked up again when storing, so the rows go into it as it is then.
        Database& db = DatabaseBySlot(selector);
        if (parse->read) StoreDatabaseCsvRows(db, t, d, maximum, parse->rows);
        else db.ImportCsvGrowing(name, t, d, maximum);
      });
}

void WriteCsv(Database& db, const std::string& name, int32_t t, int32_t d, int64_t n) {
  // The count is capped to the entries from d to the end: with 20 entries, d 15 and n 10, 5 are
  // written. A d past the end makes n negative, and the clamp only keeps it within int range.
  n = std::min<int64_t>(n, int64_t{db.DataCount(t)} - d);
  if (!db.ExportCsv(name, t, d, static_cast<int>(std::max<int64_t>(n, INT32_MIN)), GameDataVersion))
    ReportError(true, GetMessageText(L"DB操作：CSVファイルを書き込めませんでした"), name,
                FormatProcessingLocation(false));
}

// ---- 252 -----------------------------------------------------------------------------------

void InsertRows(int32_t t, int32_t d, int32_t n) {
  Database& db = VariableDatabase;
  const int count = db.DataCount(t);
  // A count of -1 means the type does not exist.
  if (n <= 0 || count == -1) return;
  // The cap keeps the type within the data limit: 3 free places and n 5 insert 3.
  n = std::min(n, static_cast<int32_t>(kDatabaseDataLimit) - count);
  if (n <= 0 || !InsertVariableDatabaseData(t, d, n)) return;
  AdjustDataNameIndex(kVariableNameSlot, t, d, n);
  // Every entry from d to the new end has moved, so all of them are logged.
  WatchEntries(t, d, db.DataCount(t));
}

void RemoveRows(int32_t t, int32_t d, int32_t n) {
  Database& db = VariableDatabase;
  const int count = db.DataCount(t);
  if (n <= 0) return;
  // n is cut to the entries after d; a d past the end makes it negative, which the next line
  // refuses.
  n = static_cast<int32_t>(std::min<int64_t>(n, int64_t{count} - d));
  if (t < 0 || d < 0 || n < 0 || count <= d) return;
  DatabaseRowList& rows = db.types[static_cast<size_t>(t)].rows;
  rows.erase(rows.begin() + d, rows.begin() + d + n);
  if (static_cast<size_t>(t) < db.typeInfos.size()) {
    // The name list may be shorter than the rows, so its erase is clipped to its own size.
    StringList& names = db.typeInfos[static_cast<size_t>(t)].dataNames;
    if (names.size() > static_cast<size_t>(d))
      names.erase(names.begin() + d, names.begin() + std::min<size_t>(names.size(), static_cast<size_t>(d) + n));
  }
  AdjustDataNameIndex(kVariableNameSlot, t, d, -n);
  WatchEntries(t, d, db.DataCount(t));
}

void CopyRow(int32_t t, int32_t d, int32_t n) {
  Database& db = VariableDatabase;
  // n is the source entry, clamped to at least 0, and it must be below the current count.
  const int32_t s = std::max(n, 0);
  const int count = db.DataCount(t);
  if (t < 0 || count == -1 || d < 0 || d >= kDatabaseDataLimit || s >= count) {
    ReportHere(FormatMessageText(
        GetMessageText(L"DBのデータコピーに失敗しました[タイプ %d /コピー先データ %d /コピー元データ %d]"), t, d, s));
    return;
  }
  // A destination beyond the end grows the type to d + 1 entries.
  if (count <= d) db.SetDataCount(t, d + 1);
  DatabaseRowList& rows = db.types[static_cast<size_t>(t)].rows;
  // When the rows did not reach d, nothing is copied.
  if (static_cast<size_t>(d) >= rows.size()) return;
  // Only the three value lists are copied; copying an entry onto itself copies nothing, yet the
  // entry is still logged.
  if (d != s) {
    const DatabaseRow& from = rows[static_cast<size_t>(s)];
    DatabaseRow& to = rows[static_cast<size_t>(d)];
    to.ints = from.ints;
    to.strings = from.strings;
    to.wideStrings = from.wideStrings;
  }
  WatchEntries(t, d, int64_t{d} + 1);
}

void SortRows(int32_t flags, int32_t t, int32_t d, int32_t f, int32_t n) {
  // Flags bits 20–23 choose the order, and only 0 and 1 sort; fewer than two entries in range
  // leave the type untouched.
  const int order = (flags >> 20) & 0xF;
  const int64_t limited = std::min<int64_t>(n, int64_t{VariableDatabase.DataCount(t)} - d);
  if (limited <= 1 || d < 0 || order > 1) return;
  SortVariableDatabaseData(order, t, d, static_cast<int>(limited), f);
}

}  // namespace

void CommandDatabaseCsv(Game_EventInterpreter& in) {
  const EventCommand& c = *in.currentCommand;
  if (c.args.size() < 6) return;
  // While ContinueCsvImport returns true, this run of the command does nothing further.
  if (ContinueCsvImport(in)) return;
  const int32_t flags = c.args[4];
  const int selector = (flags >> 8) & 0xF;
  if (selector > 2) return ReportHere(GetMessageText(L"DB操作：CSV読み書き　データベース指定がおかしいです"));
  AddressRules rules;
  rules.slot = selector;
  // CSV addresses stop at the data number; no field is resolved.
  rules.resolveField = false;
  DatabaseAddress at;
  if (!ResolveDatabaseAddress(in, c, rules, at) || ReportNegative(at)) return;
  const int32_t n = in.GetVariable(c.args[5]);
  // A count of 0 or less, read from the variable named by arg 5, does nothing.
  if (n <= 0) return;
  std::string name;
  if (!CsvFileName(in, name)) return;
  // No entry beyond 9999 is read or grown to, whatever the data number's source.
  if (at.type >= kDatabaseTypeLimit || at.data >= kDatabaseDataLimit)
    return ReportBeyondBounds(selector, at.type, at.data, 0);
  Database& db = DatabaseBySlot(selector);
  switch ((flags >> 12) & 0xF) {
    case kCsvRead: return ReadCsv(in, selector, name, at.type, at.data, n);
    case kCsvWrite: return WriteCsv(db, name, at.type, at.data, n);
    default: return;
  }
}

void CommandDatabaseRows(Game_EventInterpreter& in) {
  const EventCommand& c = *in.currentCommand;
  if (c.args.size() < 6) return;
  const int32_t flags = c.args[4];
  // Only selector 0, the variable database, is accepted.
  if (((flags >> 8) & 0xF) != 0)
    return ReportHere(GetMessageText(L"DB操作：データの挿入/抜き取り　CDB以外のデータベース操作はできません"));
  const int operation = (flags >> 12) & 0xF;
  AddressRules rules;
  rules.slot = kVariableNameSlot;
  // The field is resolved only for sorting, where it is the sort key.
  rules.resolveField = operation == kSort;
  DatabaseAddress at;
  if (!ResolveDatabaseAddress(in, c, rules, at)) return;
  // Negative numbers are reported, but the operation still runs; RemoveRows, CopyRow and SortRows
  // refuse them themselves.
  ReportNegative(at);
  const int32_t n = in.GetVariable(c.args[5]);
  switch (operation) {
    case kInsert: return InsertRows(at.type, at.data, n);
    case kRemove: return RemoveRows(at.type, at.data, n);
    case kCopy: return CopyRow(at.type, at.data, n);
    case kSort: return SortRows(flags, at.type, at.data, at.field, n);
    default: return;
  }
}
