// The XY-array file command (256): a run of rows read from or written to a CSV file of the
// game folder. The XY-array structure command (257): whole rows, or the cells of one row,
// inserted, removed, copied or sorted. No operation grows an array past 10000 rows or a
// row past 10000 cells, whatever counts the variables bring.
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/paths.h"
#include "gamedata/processing_location.h"
#include "gamedata/xy_array.h"
#include "gamedata/table_file_read.h"
#include "gamedata/xy_files.h"
#include "interpreter/commands_xy.h"
#include "interpreter/csv_import_wait.h"
#include "interpreter/csv_file_name.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/xy_cells.h"
#include "messages/message_table.h"
#include "text/text_codes.h"
#include "text/text_expand.h"

namespace {

constexpr int kFileRead = 0;
constexpr int kFileWrite = 1;
enum RowOperation { kInsert = 0, kRemove = 1, kCopy = 2, kSort = 3 };
// Base-folder choice passed to GetBaseFolder when the written file's folders are created.
constexpr int kExeFolder = 1;

// Each report carries the processing location of the running command.
void ReportHere(const std::string& message) { ReportError(true, message, FormatProcessingLocation(false), ""); }
void ReportNegativeRow(int32_t r) {
  ReportHere(FormatMessageText(GetMessageText(L"DB操作：データ番号がマイナスです！ => データ %d"), r));
}
void ReportNegativeColumn(int32_t c) {
  ReportHere(FormatMessageText(GetMessageText(L"DB操作：項目番号がマイナスです！ => %d"), c));
}

// ---- The store by number or by name ----------------------------------------------------------

XYArray* Find(const XyArrayChoice& a) { return a.named ? FindXYArrayByName(a.name) : FindXYArrayByNumber(a.number); }
// Unlike Find, gives a writable reference; the row removal, copy, sort and cell removal reach
// their rows through it.
XYArray& Make(const XyArrayChoice& a) {
  return a.named ? LiveXYArrays.byName[a.name] : LiveXYArrays.byNumber[a.number];
}
int RowCount(const XyArrayChoice& a) {
  return a.named ? GetXYArrayRowCountByName(a.name) : GetXYArrayRowCountByNumber(a.number);
}
// 0 for a missing array or a row outside it; a longer row is capped at INT32_MAX to fit the int
// result.
int RowLength(const XyArrayChoice& a, int32_t r) {
  const XYArray* array = Find(a);
  return array && r >= 0 && static_cast<size_t>(r) < array->size()
             ? static_cast<int>(std::min<size_t>((*array)[static_cast<size_t>(r)].size(), INT32_MAX))
             : 0;
}
// True when the store refused the position (and reported it).
bool Refused(const XyArrayChoice& a, int32_t r, int32_t c) {
  return a.named ? CheckXYIndexByName(a.name, r, c) : CheckXYIndexByNumber(a.number, r, c);
}
// The strict check guards only the cell removal.
bool RefusedStrict(const XyArrayChoice& a, int32_t r, int32_t c) {
  return a.named ? CheckXYIndexStrictByName(a.name, r, c) : CheckXYIndexStrictByNumber(a.number, r, c);
}
// Clamps the 64-bit row count given to the CSV save.
int32_t Limited(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// ---- 257, row form ----------------------------------------------------------------------------

void InsertRows(const XyArrayChoice& a, int32_t r, int32_t n) {
  if (n <= 0) return;
  // Capped so the array stays within kXYRowLimit rows; e.g. 9990 rows and n 50 insert 10 when the
  // limit is 10000.
  n = std::min(n, kXYRowLimit - RowCount(a));
  if (a.named) InsertXYRowsByName(a.name, r, n);
  else InsertXYRowsByNumber(a.number, r, n);
}

void RemoveRows(const XyArrayChoice& a, int32_t r, int32_t n) {
  if (n <= 0) return;
  // Only existing rows are removed, and the subtraction is 64-bit; e.g. 10 rows, r 8, n 5 gives 2.
  const int64_t count = std::min<int64_t>(n, int64_t{RowCount(a)} - r);
  if (Refused(a, r, 0)) return;
  XYArray& array = Make(a);
  // A nonpositive count, or a start at or past the end, leaves the array unchanged.
  if (count <= 0 || static_cast<size_t>(r) >= array.size()) return;
  array.erase(array.begin() + r, array.begin() + r + count);
}

void CopyRow(const XyArrayChoice& a, int32_t r, int32_t n) {
  // A negative source number becomes row 0.
  const int32_t s = std::max(n, 0);
  // A source beyond the last row an array may have is refused as a target would be.
  if (Refused(a, r, 0) || Refused(a, s, 0)) return;
  XYArray& array = Make(a);
  // Both rows are made to exist; e.g. r 5 and s 2 on a 3-row array grow it to 6 rows with empty
  // new rows, and row 5 then gets row 2's cells.
  const size_t need = static_cast<size_t>(std::max(r, s)) + 1;
  if (array.size() < need) array.resize(need);
  if (r != s) array[static_cast<size_t>(r)] = array[static_cast<size_t>(s)];
}

void SortRows(const XyArrayChoice& a, int order, int32_t r, int32_t col, int32_t n) {
  // A negative column is reported; a run of one row or fewer has nothing to sort.
  if (col < 0) return ReportNegativeColumn(col);
  if (n <= 1) return;
  if (Refused(a, r, 0)) return;
  XYArray& array = Make(a);
  // The sorted run ends at the last row an array may have.
  const size_t end = static_cast<size_t>(std::min<int64_t>(int64_t{r} + n, kXYRowLimit));
  // Missing rows in the run are added empty and sorted with the rest; an order other than 0 or 1
  // sorts nothing, but the growth remains.
  if (array.size() < end) array.resize(end);
  const auto first = array.begin() + r;
  const auto last = array.begin() + static_cast<std::ptrdiff_t>(end);
  if (order == 0) SortXYRowsByColumnAscending(first, last, col);
  else if (order == 1) SortXYRowsByColumnDescending(first, last, col);
}

// ---- 256 -------------------------------------------------------------------------------------

// A large file of the game folder is read and its rows parsed on a worker while the command
// waits; they are stored in the frame the parse ends. A file that cannot be read whole there
// is read at once after all, with the read's reports.
void ReadFile(Game_EventInterpreter& in, const XyArrayChoice& a, const std::string& name, int32_t r, int32_t n) {
  // Both lambdas below hold this through shared_ptr, so the opened file, read flag and parsed rows
  // outlive this call for as long as those lambdas live.
  struct Parse {
    OpenedTableFile file;
    bool read = false;
    XYCsvRows rows;
  };
  auto parse = std::make_shared<Parse>();
  // Loads through the store in this call, with its reports; used when Open fails and when the
  // worker's read fails.
  auto atOnce = [a, name, r, n] {
    if (a.named) LoadXYArrayFileByName(name, a.name, r, n);
    else LoadXYArrayFileByNumber(name, a.number, r, n);
  };
  if (!parse->file.Open(name, kCsvWorkerBytes)) return atOnce();
  WaitForCsvImport(
      in,
      [parse, r, n](const std::atomic<bool>& stop) {
        std::vector<uint8_t> bytes;
        // The read and the parse both get the stop flag, and rows are parsed only after a complete
        // read.
        parse->read = parse->file.ReadAll(&stop, bytes);
        if (parse->read)
          PrepareXYArrayCsvRows(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), r, n,
                                &stop, parse->rows);
      },
      [parse, a, atOnce] {
        // The parsed rows are stored only in this step, not on the worker.
        if (!parse->read) return atOnce();
        if (a.named) StoreXYArrayCsvRowsByName(a.name, parse->rows);
        else StoreXYArrayCsvRowsByNumber(a.number, parse->rows);
      });
}

// ---- 257, cell form ---------------------------------------------------------------------------

void InsertCells(const XyArrayChoice& a, int32_t r, int32_t col, int32_t n) {
  if (n <= 0) return;
  // Capped so the row stays within kXYRowLimit cells; e.g. a row of 9998 cells and n 5 insert 2
  // when the limit is 10000.
  n = std::min(n, kXYRowLimit - RowLength(a, r));
  if (a.named) InsertXYCellsByName(a.name, r, col, n);
  else InsertXYCellsByNumber(a.number, r, col, n);
}

void RemoveCells(const XyArrayChoice& a, int32_t r, int32_t col, int32_t n) {
  if (n <= 0) return;
  // Only existing cells are removed; e.g. a row of 6 cells, col 4, n 10 gives 2.
  const int64_t count = std::min<int64_t>(n, int64_t{RowLength(a, r)} - col);
  if (RefusedStrict(a, r, col)) return;
  XYArray& array = Make(a);
  if (count <= 0 || static_cast<size_t>(r) >= array.size()) return;
  std::vector<int32_t>& row = array[static_cast<size_t>(r)];
  // A column at or past the row's end removes nothing.
  if (row.size() <= static_cast<size_t>(col)) return;
  row.erase(row.begin() + col, row.begin() + col + count);
}

void CopyCell(const XyArrayChoice& a, int32_t r, int32_t col, int32_t n) {
  // A negative n becomes 0 before the store's copy.
  const int32_t s = std::max(n, 0);
  if (a.named) CopyXYCellByName(a.name, r, col, s);
  else CopyXYCellByNumber(a.number, r, col, s);
}

void SortCells(const XyArrayChoice& a, int order, int32_t r, int32_t col, int32_t n) {
  // A run of one cell or fewer is left as it is.
  if (n <= 1) return;
  if (a.named) SortXYRowSegmentByName(order, a.name, r, n, col);
  else SortXYRowSegmentByNumber(order, a.number, r, n, col);
}

}  // namespace

void CommandXyArrayFile(Game_EventInterpreter& in) {
  const EventCommand& c = *in.currentCommand;
  if (c.args.size() < 6) return;
  // When ContinueCsvImport returns true, this run goes to a pending import and the command does
  // not start again.
  if (ContinueCsvImport(in)) return;
  const int32_t flags = c.args[4];
  const int32_t r = in.GetVariable(c.args[2]);
  const XyArrayChoice a = ChooseXyArray(in, c);
  // A negative start row is reported and ends the command; a count of 0 or less does nothing.
  if (r < 0) return ReportNegativeRow(r);
  const int32_t n = in.GetVariable(c.args[5]);
  if (n <= 0) return;
  std::string name;
  // CsvFileName fills in the file name; false ends the command.
  if (!CsvFileName(in, name)) return;
  switch ((flags >> 12) & 0xF) {
    case kFileRead: return ReadFile(in, a, name, r, n);
    case kFileWrite: {
      // At most the rows that exist from r on are written; e.g. 12 rows, r 10, n 5 write 2.
      const int32_t rows = Limited(std::min<int64_t>(n, int64_t{RowCount(a)} - r));
      // Folders on the file's path are created under the base folder before saving.
      MakeFoldersForPath(name, GetBaseFolder("", kExeFolder));
      if (a.named) SaveXYArrayCsvByName(name, a.name, r, rows);
      else SaveXYArrayCsvByNumber(name, a.number, r, rows);
      return;
    }
    default: return;
  }
}

void CommandXyArrayRows(Game_EventInterpreter& in) {
  const EventCommand& c = *in.currentCommand;
  if (c.args.size() < 6) return;
  const int32_t flags = c.args[4];
  const int32_t r = in.GetVariable(c.args[2]);
  const XyArrayChoice a = ChooseXyArray(in, c);
  if (r < 0) return ReportNegativeRow(r);
  const int32_t n = in.GetVariable(c.args[5]);
  // Bits 24 to 27 pick the cell form, 20 to 23 the sort order and 12 to 15 the operation; r and n
  // come from the variables that args 2 and 5 name.
  const bool cellForm = ((flags >> 24) & 0xF) != 0;
  const int order = (flags >> 20) & 0xF;
  const int operation = (flags >> 12) & 0xF;
  if (cellForm) {
    const int32_t col = in.GetVariable(c.args[3]);
    // In the cell form a negative column is reported before any operation; the row form reads a
    // column only to sort.
    if (col < 0) return ReportNegativeColumn(col);
    switch (operation) {
      case kInsert: return InsertCells(a, r, col, n);
      case kRemove: return RemoveCells(a, r, col, n);
      case kCopy: return CopyCell(a, r, col, n);
      case kSort: return SortCells(a, order, r, col, n);
      default: return;
    }
  }
  switch (operation) {
    case kInsert: return InsertRows(a, r, n);
    case kRemove: return RemoveRows(a, r, n);
    case kCopy: return CopyRow(a, r, n);
    case kSort: return SortRows(a, order, r, in.GetVariable(c.args[3]), n);
    default: return;
  }
}
