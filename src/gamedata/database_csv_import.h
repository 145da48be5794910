// The database CSV command's import in two halves: the file's rows made ready (split into
// cells, each cell's number and UTF-8 text worked out), which touches nothing of the game
// and may run on a worker, and the rows stored into a type on the main thread, which only
// moves the prepared cells in. Database::ImportCsvGrowing runs both at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Database;
class OpenedTableFile;

// How cells in the game-data code page become UTF-8, taken on the main thread.
struct CsvCodePage {
  std::string locale;
  bool asciiKept = false;  // ASCII reads the same in the code page: such cells are kept as they are
};
CsvCodePage CurrentCsvCodePage();

struct PreparedCsvCell {
  std::string text;  // in UTF-8; empty for a data-name cell
  int number = 0;    // the cell's leading number, for a number field
};

struct PreparedCsvRow {
  std::vector<PreparedCsvCell> cells;  // from field 0; none past the fields a type may have
  bool named = false;                  // a data-name cell was in the row: `name` names the entry
  std::string name;                    // in UTF-8
};

struct PreparedCsvRows {
  int supplied = 0;  // the rows the file supplies (the command's answer)
  bool utf8 = false;
  std::vector<PreparedCsvRow> rows;  // per row from the first
};

// The file's bytes, or false after the import's read report.
bool ReadDatabaseCsvFile(const std::string& path, std::vector<uint8_t>& bytes);
// The file opened for a read on a worker when it lies in the game folder and holds at least
// minBytes; false, nothing reported, otherwise (ReadDatabaseCsvFile then reads it).
bool OpenDatabaseCsvFile(const std::string& path, uint64_t minBytes, OpenedTableFile& file);
// At most `maximum` rows of the file's text made ready. False, with `out` incomplete, when
// `stop` was set before the end (looked at every kCsvParseSlice bytes).
// Cells from field `fields` on are left out (they are stored nowhere), but for data names.
bool PrepareDatabaseCsvRows(std::string_view input, int maximum, int fields, const CsvCodePage& page,
                            const std::atomic<bool>* stop, PreparedCsvRows& out);
// The fields whose cells a preparation for the type keeps.
int CsvFieldsKept(const Database& db, int type);
// The type grows as the import grows it: when first + maximum reaches the data count, to
// first + supplied (when that reaches the count).
void GrowForDatabaseCsv(Database& db, int type, int first, int maximum, int supplied);
// The later readers' encoding, the growth, then the cells moved into entries first onward;
// answers the rows supplied.
int StoreDatabaseCsvRows(Database& db, int type, int first, int maximum, PreparedCsvRows& rows);
