// Database CSV export and import, and sorting entries of the variable database.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <numeric>
#include <string_view>
#include <vector>

#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/game_folder_walk.h"
#include "foundation/path_reports.h"
#include "foundation/paths.h"
#include "foundation/text_encoding.h"
#include "gamedata/data_file.h"
#include "gamedata/csv_parse_job.h"
#include "gamedata/database.h"
#include "gamedata/database_csv_import.h"
#include "gamedata/database_internal.h"
#include "gamedata/processing_location.h"
#include "gamedata/table_file_read.h"
#include "messages/message_table.h"

namespace {

const std::string kDataNameToken = "<<!--DATANAME--!>>";
constexpr int kQuoteDoublingVersion = 339;

void AppendQuoted(std::string& out, const std::string& text, bool doubleQuotes) {
  out += '"';
  if (doubleQuotes) {
    for (char c : text) {
      out += c;
      if (c == '"') out += '"';
    }
  } else {
    out += text;
  }
  out += '"';
}

// Leading spaces, an optional sign, digits up to the first other character; values
// past the int range saturate.
int ParseCellInt(const std::string& cell) {
  size_t i = 0;
  while (i < cell.size() && (cell[i] == ' ' || cell[i] == '\t' || cell[i] == '\v' || cell[i] == '\f' ||
                             cell[i] == '\r' || cell[i] == '\n')) {
    ++i;
  }
  bool negative = false;
  if (i < cell.size() && (cell[i] == '+' || cell[i] == '-')) negative = cell[i++] == '-';
  int64_t value = 0;
  for (; i < cell.size() && cell[i] >= '0' && cell[i] <= '9'; ++i) {
    value = value * 10 + (cell[i] - '0');
    if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// The file is replaced whole or not at all (a failed write keeps the old file), its missing
// folders made first, never through a link; a link on the way is reported.
bool WriteCsvFile(const std::string& name, const std::string& relative, const std::string& text) {
  const WalkOutcome outcome = WriteGameFolderFile(relative, text, FolderMaking::kMakeMissing);
  if (outcome == WalkOutcome::kLink) ReportOutsideGameFolder(name);
  return outcome == WalkOutcome::kDone;
}

}  // namespace

bool ParseDataNameCell(const std::string& cell, std::string& name) {
  if (cell.compare(0, kDataNameToken.size(), kDataNameToken) != 0) return false;
  name = cell.substr(kDataNameToken.size());
  return true;
}

void Database::BuildCsvText(std::string& text, int type, int first, int count, int gameDataVersion) {
  const bool doubleQuotes = gameDataVersion >= kQuoteDoublingVersion;
  text = "\xEF\xBB\xBF";
  if (!HasType(type)) {
    text += "\r\n";
    return;
  }
  const DatabaseType& t = types[type];
  const int fields = static_cast<int>(t.fieldCodes.size());
  const StringList* names = type < static_cast<int>(typeInfos.size()) ? &typeInfos[type].fieldNames : nullptr;
  static const std::string kNoName;
  for (int f = 0; f < fields; ++f) {
    // A field without a name in the type information gets an empty name.
    const std::string& name = (names && f < static_cast<int>(names->size())) ? (*names)[f] : kNoName;
    AppendQuoted(text, name, doubleQuotes);
    text += ',';
  }
  text += "\r\n";
  if (first < 0 || count <= 0) return;
  const int64_t end = std::min<int64_t>(static_cast<int64_t>(first) + count, INT_MAX);
  for (int64_t d64 = first; d64 < end; ++d64) {
    const int d = static_cast<int>(d64);
    for (int f = 0; f < fields; ++f) {
      const int code = types[type].fieldCodes[f];
      if (IsIntFieldCode(code)) {
        text += std::to_string(ReadInt(type, d, f));
        text += ',';
      } else if (IsStringFieldCode(code)) {
        AppendQuoted(text, ReadString(type, d, f), doubleQuotes);
        text += ',';
      }
    }
    if (types[type].dataIdMode == 0) {
      text += kDataNameToken;
      text += DataName(type, d, 0);
      text += ',';
    }
    text += "\r\n";
  }
}

bool Database::ExportCsv(const std::string& path, int type, int first, int count, int gameDataVersion) {
  // The path comes from game data: it must stay inside the game folder before any
  // folder or file is made.
  std::string normal;
  if (!IsSafeRelativePath(path) || !NormalizeRelativePath(path, 0, normal) || normal.empty()) return false;
  std::string text;
  BuildCsvText(text, type, first, count, gameDataVersion);
  return WriteCsvFile(path, normal, text);
}

namespace {

// The cells of the rows a CSV text supplies, in field order, and how many rows it supplies.
struct CsvRows {
  int supplied = 0;
  std::vector<std::vector<std::string>> cells;  // per row from the first; only when collecting
  bool stopped = false;                         // the read was asked to stop before its end
};

// Bytes a cell's text runs over without a closer look: all but the quote, the separators,
// the line ends and the escape byte.
struct PlainBytes {
  bool plain[256];
  constexpr PlainBytes() : plain() {
    for (int c = 0; c < 256; ++c) plain[c] = c != '"' && c != ',' && c != '\t' && c != '\n' && c != '\r' && c != 0x01;
  }
};
constexpr PlainBytes kPlain;

bool IsDataNameCell(const std::string& cell) { return cell.compare(0, kDataNameToken.size(), kDataNameToken) == 0; }

// One pass over the text (its header line skipped). Quoted cells may hold separators and
// line feeds (a line feed becomes CR LF, a tab a comma) and doubled quotes; an encoded text
// code is one unit wherever it stands. A cell is kept when its closing quote, its separator
// or its line feed is reached, so every row keeps its cells from field 0 on (past `fields`,
// only data names); the row that reaches `maximum` ends the read. collect = false only
// counts. A set `stop` ends the read early (looked at every slice of the text).
CsvRows ReadCsvRows(std::string_view text, int64_t maximum, bool collect, int fields = INT_MAX,
                    const std::atomic<bool>* stop = nullptr) {
  CsvRows out;
  const size_t textEnd = text.size();
  int64_t row = 0;
  int field = 0;
  int state = -1;  // 0 between cells, 1 inside quotes, 2 unquoted cell, 3 after a closing quote
  std::string cell;
  size_t i = textEnd;
  const size_t lf = text.find('\n');
  if (lf != std::string_view::npos) {
    i = lf + 1;
    state = 0;
  }
  size_t nextLook = i + kCsvParseSlice;
  auto keep = [&]() {
    if (collect && (field < fields || IsDataNameCell(cell))) {
      if (out.cells.size() <= static_cast<size_t>(row)) out.cells.resize(static_cast<size_t>(row) + 1);
      out.cells[static_cast<size_t>(row)].push_back(std::move(cell));
    }
    cell.clear();
  };
  while (i < textEnd) {
    if (stop && i >= nextLook) {
      if (stop->load(std::memory_order_relaxed)) {
        out.stopped = true;
        return out;
      }
      nextLook = i + kCsvParseSlice;
    }
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (kPlain.plain[c] || (c == 0x01 && (i + 1 >= textEnd || static_cast<unsigned char>(text[i + 1]) >= 128))) {
      // A run of cell text (a stray escape byte is text too).
      size_t j = i + 1;
      while (j < textEnd && kPlain.plain[static_cast<unsigned char>(text[j])]) ++j;
      if (state == 0) state = 2;
      if (collect && (state == 1 || state == 2)) cell.append(text.data() + i, j - i);
      i = j;
      continue;
    }
    if (c == 0x01) {
      // An encoded text code: L + 1 bytes kept as one unit, never past the end.
      const size_t unit = std::min<size_t>(static_cast<unsigned char>(text[i + 1]) + 1u, textEnd - i);
      if (state == 0 || state == 1 || state == 2) {
        if (collect) cell.append(text.data() + i, unit);
        state = state == 0 ? 2 : state;
      }
      i += unit;
      continue;
    }
    switch (c) {
      case '"':
        if (state == 0) {
          state = 1;
        } else if (state == 1) {
          if (i + 1 < textEnd && text[i + 1] == '"') {
            if (collect) cell += '"';
            ++i;
          } else {
            keep();
            state = 3;
          }
        }
        break;
      case ',':
      case '\t':
        if (state == 1) {
          if (collect) cell += ',';
        } else {
          if (state == 0 || state == 2) keep();
          ++field;
          state = 0;
        }
        break;
      case '\n':
        if (state == 1) {
          if (collect) cell += "\r\n";
          break;
        }
        if (state == 2) keep();
        cell.clear();
        ++row;
        if (row >= maximum) {
          out.supplied = static_cast<int>(std::min<int64_t>(row, INT_MAX));
          return out;
        }
        field = 0;
        state = 0;
        break;
      default:  // '\r'
        break;
    }
    ++i;
  }
  // An unfinished last row counts unless nothing of it was seen.
  const bool emptyLastRow = state == 0 && field == 0;
  out.supplied = static_cast<int>(std::min<int64_t>(row + 1 - (emptyLastRow ? 1 : 0), INT_MAX));
  return out;
}

// The text of a CSV file: from a byte-order mark on, or when it is valid UTF-8, as it is;
// otherwise in the game-data code page. Later readers of data files follow the encoding
// (DataTextIsUtf8, set by whoever stores the rows).
struct CsvText {
  std::string_view body;  // after the mark, up to the first zero byte
  bool utf8 = false;
};
CsvText OpenCsvText(std::string_view input) {
  CsvText t;
  const size_t textEnd = std::min(input.size(), input.find('\0'));
  t.body = input.substr(0, textEnd);
  if (t.body.substr(0, 3) == "\xEF\xBB\xBF") {
    t.utf8 = true;
    t.body.remove_prefix(3);
  } else {
    t.utf8 = IsValidUtf8(t.body);
  }
  return t;
}

bool IsAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Each cell's number and UTF-8 text; a data-name cell names its row's entry and leaves its
// field empty. Nothing of the game is touched.
bool PrepareCells(CsvRows& raw, bool utf8, const CsvCodePage& page, const std::atomic<bool>* stop,
                  PreparedCsvRows& out) {
  auto toUtf8 = [&](std::string& cell) {
    if (!utf8 && !(page.asciiKept && IsAscii(cell))) cell = CodePageToUtf8(cell.c_str(), page.locale);
  };
  out.rows.resize(raw.cells.size());
  size_t bytesSinceLook = 0;
  for (size_t r = 0; r < raw.cells.size(); ++r) {
    PreparedCsvRow& row = out.rows[r];
    row.cells.reserve(raw.cells[r].size());
    for (std::string& cell : raw.cells[r]) {
      bytesSinceLook += cell.size();
      if (stop && bytesSinceLook >= kCsvParseSlice) {
        if (stop->load(std::memory_order_relaxed)) return false;
        bytesSinceLook = 0;
      }
      if (IsDataNameCell(cell)) {
        // The name is the cell's own bytes past the token, taken over rather than copied,
        // and the cell left without the room they took.
        cell.erase(0, kDataNameToken.size());
        row.named = true;
        row.name = std::move(cell);
        cell = std::string();
        toUtf8(row.name);
      }
      PreparedCsvCell prepared;
      prepared.number = ParseCellInt(cell);
      toUtf8(cell);
      prepared.text = std::move(cell);
      row.cells.push_back(std::move(prepared));
    }
    std::vector<std::string>().swap(raw.cells[r]);
  }
  return true;
}

// Names an entry with a prepared name, which is moved in: a name of many megabytes costs no
// copy in the frame that stores it. Entries past the type's names are left unnamed.
void MoveDataName(Database& db, int type, int data, std::string& name) {
  if (type < 0 || type >= static_cast<int>(db.typeInfos.size())) return;
  StringList& names = db.typeInfos[static_cast<size_t>(type)].dataNames;
  if (data < 0 || data >= static_cast<int>(names.size())) return;
  names[static_cast<size_t>(data)] = std::move(name);
}

// Moves the prepared cells into entries first onward: each entry's row is found once and its
// cells go straight into the field values of their kind; a named row names its entry. Cells
// past the fields, and entries the type does not hold, are left out.
void StorePreparedRows(Database& db, int type, int first, PreparedCsvRows& rows) {
  struct FieldSlot {
    int kind = 0;  // 1 integer, 2 string, 0 none
    size_t index = 0;
  };
  std::vector<FieldSlot> slots;
  if (db.HasType(type)) {
    for (int code : db.types[type].fieldCodes) slots.push_back({code / 1000, static_cast<size_t>(code % 1000)});
  }
  for (size_t r = 0; r < rows.rows.size(); ++r) {
    PreparedCsvRow& row = rows.rows[r];
    if (row.cells.empty()) continue;
    const int d = static_cast<int>(std::clamp<int64_t>(int64_t{first} + static_cast<int64_t>(r), INT_MIN, INT_MAX));
    if (row.named) MoveDataName(db, type, d, row.name);
    if (slots.empty() || d < 0 || d >= db.DataCount(type)) continue;
    DatabaseRow& entry = db.types[type].rows[static_cast<size_t>(d)];
    const size_t cells = std::min(row.cells.size(), slots.size());
    for (size_t f = 0; f < cells; ++f) {
      const FieldSlot& slot = slots[f];
      if (slot.kind == 1 && slot.index < entry.ints.size()) {
        entry.ints[slot.index] = row.cells[f].number;
      } else if (slot.kind == 2 && slot.index < entry.strings.size()) {
        entry.strings[slot.index] = std::move(row.cells[f].text);
      }
    }
  }
}

std::string_view ViewOf(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

CsvCodePage CurrentCsvCodePage() {
  CsvCodePage page;
  page.locale = DataLocaleName();
  page.asciiKept = CodePageToUtf8("A", page.locale) == "A";
  return page;
}

int CsvFieldsKept(const Database& db, int type) {
  return std::max(kDatabaseMaxFields, db.HasType(type) ? static_cast<int>(db.types[type].fieldCodes.size()) : 0);
}

bool ReadDatabaseCsvFile(const std::string& path, std::vector<uint8_t>& bytes) {
  // The path comes from game data: an absolute name or one that leaves the game folder
  // is refused like a missing file (the open routine would read an absolute name as
  // given). The open routine then serves the file from the folder or an archive.
  std::string normal;
  if (!NormalizeRelativePath(path, 0, normal) || normal.empty()) {
    ReportMissingTableFile(path);
    return false;
  }
  return ReadTableFile(path, normal, bytes);
}

bool OpenDatabaseCsvFile(const std::string& path, uint64_t minBytes, OpenedTableFile& file) {
  std::string normal;
  if (!NormalizeRelativePath(path, 0, normal) || normal.empty()) return false;
  return file.Open(normal, minBytes);
}

bool PrepareDatabaseCsvRows(std::string_view input, int maximum, int fields, const CsvCodePage& page,
                            const std::atomic<bool>* stop, PreparedCsvRows& out) {
  const CsvText text = OpenCsvText(input);
  out.utf8 = text.utf8;
  CsvRows raw = ReadCsvRows(text.body, maximum, true, fields, stop);
  if (raw.stopped) return false;
  out.supplied = raw.supplied;
  return PrepareCells(raw, text.utf8, page, stop, out);
}

void GrowForDatabaseCsv(Database& db, int type, int first, int maximum, int supplied) {
  const int64_t count = db.DataCount(type);
  if (int64_t{first} + maximum >= count && int64_t{first} + supplied >= count)
    db.SetDataCount(type, static_cast<int>(std::min<int64_t>(int64_t{first} + supplied, INT_MAX)));
}

int StoreDatabaseCsvRows(Database& db, int type, int first, int maximum, PreparedCsvRows& rows) {
  DataTextIsUtf8 = rows.utf8 ? 1 : 0;
  GrowForDatabaseCsv(db, type, first, maximum, rows.supplied);
  StorePreparedRows(db, type, first, rows);
  return rows.supplied;
}

int Database::ImportCsv(const std::string& path, int type, int first, int maximum, bool store) {
  std::vector<uint8_t> bytes;
  if (!ReadDatabaseCsvFile(path, bytes)) return 0;
  return ParseCsv(ViewOf(bytes), type, first, maximum, store);
}

int Database::ImportCsvGrowing(const std::string& path, int type, int first, int maximum) {
  std::vector<uint8_t> bytes;
  if (!ReadDatabaseCsvFile(path, bytes)) {
    GrowForDatabaseCsv(*this, type, first, maximum, 0);
    return 0;
  }
  PreparedCsvRows rows;
  PrepareDatabaseCsvRows(ViewOf(bytes), maximum, CsvFieldsKept(*this, type), CurrentCsvCodePage(), nullptr, rows);
  return StoreDatabaseCsvRows(*this, type, first, maximum, rows);
}

int Database::ParseCsv(std::string_view input, int type, int first, int maximum, bool store) {
  if (!store) {
    const CsvText text = OpenCsvText(input);
    DataTextIsUtf8 = text.utf8 ? 1 : 0;
    return ReadCsvRows(text.body, maximum, false).supplied;
  }
  PreparedCsvRows rows;
  PrepareDatabaseCsvRows(input, maximum, CsvFieldsKept(*this, type), CurrentCsvCodePage(), nullptr, rows);
  DataTextIsUtf8 = rows.utf8 ? 1 : 0;
  StorePreparedRows(*this, type, first, rows);
  return rows.supplied;
}

void SortVariableDatabaseData(int order, int type, int first, int count, int field) {
  Database& db = VariableDatabase;
  if (!db.HasType(type)) {
    dbdetail::Report(MessageF(L"【%s】エラー：存在しないタイプ番号 %d を読みに行っています",
                              db.KindName().c_str(), type));
    return;
  }
  if (field < 0 || field >= db.FieldCount(type)) {
    ReportError(true, GetMessageText(L"エラー：存在しない項目番号を読みに行っています"),
                MessageF(L"【%s】タイプ %d データ番号%d 項目%d(Max%d種)", db.KindName().c_str(), type, count,
                         field, db.FieldCount(type)),
                FormatProcessingLocation(false));
    return;
  }
  if (first < 0 || count <= 0) return;
  const int64_t end64 = static_cast<int64_t>(first) + count;
  if (end64 > INT_MAX) return;
  const int end = static_cast<int>(end64);
  if (db.DataCount(type) < end) db.SetDataCount(type, end);
  if (order != 0 && order != 1) return;
  DatabaseType& t = db.types[type];
  const int code = t.fieldCodes[field];
  const size_t k = static_cast<size_t>(code % 1000);
  auto begin = t.rows.begin() + first;
  auto stop = t.rows.begin() + end;
  if (IsIntFieldCode(code)) {
    auto key = [k](const DatabaseRow& r) { return k < r.ints.size() ? r.ints[k] : 0; };
    if (order == 0) std::sort(begin, stop, [&](const DatabaseRow& a, const DatabaseRow& b) { return key(a) < key(b); });
    else std::sort(begin, stop, [&](const DatabaseRow& a, const DatabaseRow& b) { return key(b) < key(a); });
  } else if (IsStringFieldCode(code)) {
    static const std::string kEmpty;
    auto key = [k](const DatabaseRow& r) -> const std::string& { return k < r.strings.size() ? r.strings[k] : kEmpty; };
    if (order == 0) std::sort(begin, stop, [&](const DatabaseRow& a, const DatabaseRow& b) { return key(a) < key(b); });
    else std::sort(begin, stop, [&](const DatabaseRow& a, const DatabaseRow& b) { return key(b) < key(a); });
  }
}
