#include "gamedata/xy_files.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "foundation/path_reports.h"
#include "foundation/game_folder_walk.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/text_encoding.h"
#include "gamedata/csv_parse_job.h"
#include "gamedata/data_file.h"
#include "gamedata/processing_location.h"
#include "gamedata/table_file_read.h"
#include "messages/message_table.h"

namespace {

XYArray& ArrayFor(int32_t key) { return LiveXYArrays.byNumber[key]; }
XYArray& ArrayFor(const std::string& key) { return LiveXYArrays.byName[key]; }
bool CheckIndex(int32_t key, int d, int i) { return CheckXYIndexByNumber(key, d, i); }
bool CheckIndex(const std::string& key, int d, int i) { return CheckXYIndexByName(key, d, i); }
bool CheckStrict(int32_t key, int d, int i) { return CheckXYIndexStrictByNumber(key, d, i); }
bool CheckStrict(const std::string& key, int d, int i) { return CheckXYIndexStrictByName(key, d, i); }
void SetRaw(int32_t key, int d, int i, int32_t v) { SetXYCellRawByNumber(key, d, i, v); }
void SetRaw(const std::string& key, int d, int i, int32_t v) { SetXYCellRawByName(key, d, i, v); }
int32_t GetCell(int32_t key, int d, int i) { return GetXYCellByNumber(key, d, i); }
int32_t GetCell(const std::string& key, int d, int i) { return GetXYCellByName(key, d, i); }
int Width(int32_t key) { return GetXYArrayWidthByNumber(key); }
int Width(const std::string& key) { return GetXYArrayWidthByName(key); }

int ClampToInt(int64_t v) {
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// The C library's atoi, with values beyond the int range held at the nearest limit.
int32_t TextToInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > int64_t{INT_MAX} + 1) v = int64_t{INT_MAX} + 1;
  }
  return ClampToInt(negative ? -v : v);
}

// Bytes a cell runs over without a closer look: all but the quote, the separators, the
// line ends and the escape byte.
struct PlainBytes {
  bool plain[256];
  constexpr PlainBytes() : plain() {
    for (int c = 0; c < 256; ++c) plain[c] = c != '"' && c != ',' && c != '\t' && c != '\n' && c != '\r' && c != 1;
  }
};
constexpr PlainBytes kPlain;

// One pass over the text: the cells each row stores, the encoding, where the read ended.
bool ReadRows(std::string_view input, int first, int rowLimit, const std::atomic<bool>* stop, XYCsvRows& out) {
  // The text ends at its first 0 byte.
  const std::string_view text = input.substr(0, std::min(input.size(), input.find('\0')));
  const size_t end = text.size();
  size_t pos = 0;
  if (end >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
      static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
    pos = 3;
  out.first = first;
  out.utf8 = pos == 3 || IsValidUtf8(text);
  // The header line is skipped whatever it says.
  const size_t lineEnd = text.find('\n', pos);
  if (lineEnd == std::string::npos) {
    out.answer = 1;
    return true;
  }
  pos = lineEnd + 1;

  int64_t d = first;
  int64_t j = 0;
  int rowsDone = 0;
  int state = 0;  // 0 between cells, 1 inside quotes, 2 unquoted cell, 3 after a closing quote
  std::string cell;

  // The row of entry d.
  std::vector<int32_t>* row = nullptr;
  int64_t rowOf = first - 1;
  // A cell for a row past the last one an array may have stops the read with one report.
  bool& full = out.full;
  auto store = [&]() {
    if (d > kXYMaxDataNumber) {
      if (!full) {
        out.fullData = d;
        out.fullItem = j;
      }
      full = true;
    } else if (d < 0 || j < 10000) {
      // Below data 0 every cell is kept, to be reported.
      if (rowOf != d) {
        const size_t index = static_cast<size_t>(d - first);
        if (index >= out.rows.size()) out.rows.resize(index + 1);
        row = &out.rows[index];
        rowOf = d;
      }
      if (static_cast<size_t>(j) >= row->size()) row->resize(static_cast<size_t>(j) + 1, 0);
      (*row)[static_cast<size_t>(j)] = TextToInt(cell);
    }
    cell.clear();
  };
  // An encoded text code: byte 1, a length byte L, L - 1 more bytes; never past the end.
  auto codeLength = [&](size_t at) -> size_t {
    if (at + 1 >= end) return end - at;
    const size_t n = static_cast<size_t>(static_cast<unsigned char>(text[at + 1])) + 1;
    return std::min(n, end - at);
  };
  auto answer = [&](int64_t rows) {
    out.answer = ClampToInt(rows);
    return true;
  };

  size_t nextLook = pos + kCsvParseSlice;
  while (pos < end) {
    if (full) return answer(d - first);
    if (stop && pos >= nextLook) {
      if (stop->load(std::memory_order_relaxed)) return false;
      nextLook = pos + kCsvParseSlice;
    }
    const unsigned char c = static_cast<unsigned char>(text[pos]);
    if (kPlain.plain[c]) {
      size_t next = pos + 1;
      while (next < end && kPlain.plain[static_cast<unsigned char>(text[next])]) ++next;
      if (state == 0) {
        cell.assign(text.data() + pos, next - pos);
        state = 2;
      } else if (state != 3) {
        cell.append(text.data() + pos, next - pos);
      }
      pos = next;
      continue;
    }
    if (c == '\r') {
      ++pos;
      continue;
    }
    if (c == 1) {
      const size_t n = codeLength(pos);
      if (state != 3) cell.append(text.data() + pos, n);
      if (state == 0) state = 2;
      pos += n;
      continue;
    }
    if (c == ',' || c == '\t') {
      if (state == 1) {
        cell += ',';
      } else {
        if (state == 0 || state == 2) store();
        ++j;
        state = 0;
      }
      ++pos;
      continue;
    }
    if (c == '\n') {
      if (state == 1) {
        cell += "\r\n";
        ++pos;
        continue;
      }
      if (state == 2) store();
      cell.clear();
      ++rowsDone;
      ++d;
      if (rowsDone == rowLimit) return answer(rowsDone);
      j = 0;
      state = 0;
      ++pos;
      continue;
    }
    // The quote.
    if (state == 0) {
      state = 1;
    } else if (state == 1) {
      if (pos + 1 < end && text[pos + 1] == '"') {
        cell += '"';
        ++pos;
      } else {
        store();
        state = 3;
      }
    }
    ++pos;
  }
  if (full) return answer(d - first);
  return answer(state == 0 && j == 0 ? d - first : d - first + 1);
}

// The array is found (and made) by the first row that stores a cell; a row takes the cells
// from item 0 and keeps those past them.
template <typename Key>
int StoreRows(const Key& key, XYCsvRows& rows) {
  // Later readers of data files follow the encoding this file was found in.
  DataTextIsUtf8 = rows.utf8 ? 1 : 0;
  XYArray* array = nullptr;
  for (size_t r = 0; r < rows.rows.size(); ++r) {
    std::vector<int32_t>& cells = rows.rows[r];
    if (cells.empty()) continue;
    const int64_t d = rows.first + static_cast<int64_t>(r);
    if (d < 0) {
      for (size_t j = 0; j < cells.size(); ++j) SetRaw(key, ClampToInt(d), static_cast<int>(j), cells[j]);  // reported there
      continue;
    }
    if (!array) array = &ArrayFor(key);
    if (static_cast<size_t>(d) >= array->size()) array->resize(static_cast<size_t>(d) + 1);
    std::vector<int32_t>& row = (*array)[static_cast<size_t>(d)];
    if (row.size() <= cells.size()) row = std::move(cells);
    else std::copy(cells.begin(), cells.end(), row.begin());
  }
  if (rows.full) CheckIndex(key, ClampToInt(rows.fullData), static_cast<int>(std::min<int64_t>(rows.fullItem, INT_MAX)));
  return rows.answer;
}

template <typename Key>
int Parse(std::string_view input, const Key& key, int first, int rowLimit) {
  XYCsvRows rows;
  ReadRows(input, first, rowLimit, nullptr, rows);
  return StoreRows(key, rows);
}

template <typename Key>
int Load(const std::string& path, const Key& key, int first, int rowLimit) {
  std::vector<uint8_t> bytes;
  if (!ReadTableFile(path, path, bytes)) return 0;
  return Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), key, first, rowLimit);
}

// Rows a save writes at most: data numbers run from 0 to 9999.
constexpr int kMostRowsSaved = 10000;

template <typename Key>
std::string Format(const Key& key, int first, int rowCount) {
  std::string out = "\xEF\xBB\xBF" "Array Data,\r\n";
  const int w = Width(key);
  // No row past the last data number is written (it could only be reported cell by cell).
  const int64_t end = std::min<int64_t>(int64_t{first} + std::clamp<int64_t>(rowCount, 0, kMostRowsSaved),
                                        int64_t{kXYMaxDataNumber} + 1);
  for (int64_t d = first; d < end; ++d) {
    for (int j = 0; j < w; ++j) {
      out += IntToText(GetCell(key, ClampToInt(d), j));
      out += ',';
    }
    out += "\r\n";
  }
  return out;
}

// The file goes into the game folder: a path that leaves it, or an absolute path
// elsewhere, is refused with the path-rule report before anything is opened. A file
// that cannot be written is reported.
bool WriteFile(const std::string& path, const std::string& text) {
  std::string relative;
  if (!GamePathRelative(path, relative) || relative.empty()) {
    ReportOutsideGameFolder(path);
    return false;
  }
  // The old file stays whole until the new one is complete; no folder on the way is a link.
  const WalkOutcome outcome = WriteGameFolderFile(relative, text, FolderMaking::kExisting);
  if (outcome == WalkOutcome::kDone) return true;
  if (outcome == WalkOutcome::kLink) {
    ReportOutsideGameFolder(path);
    return false;
  }
  ReportError(true, GetMessageText(L"DB操作：CSVファイルを書き込めませんでした"), path, FormatProcessingLocation(false));
  return false;
}

template <typename Key>
bool InsertRows(const Key& key, int data, int count) {
  if (CheckIndex(key, data, 0)) return false;
  XYArray& array = ArrayFor(key);
  if (static_cast<size_t>(data) >= array.size()) {
    array.resize(static_cast<size_t>(data) + 1);
    return false;
  }
  if (count < 0) return false;
  // More than 10000 new rows would be cut away again at once.
  const size_t n = static_cast<size_t>(std::min(count, kXYRowLimit));
  array.insert(array.begin() + data, n, std::vector<int32_t>{});
  if (array.size() > static_cast<size_t>(kXYRowLimit)) array.resize(kXYRowLimit);
  return true;
}

template <typename Key>
bool InsertCells(const Key& key, int data, int item, int count) {
  if (CheckStrict(key, data, item)) return false;
  if (count < 0) return false;
  XYArray& array = ArrayFor(key);
  if (static_cast<size_t>(data) >= array.size()) array.resize(static_cast<size_t>(data) + 1);
  std::vector<int32_t>& row = array[data];
  if (row.size() < static_cast<size_t>(item)) row.resize(static_cast<size_t>(item), 0);
  const size_t n = static_cast<size_t>(std::min(count, kXYRowLimit));
  row.insert(row.begin() + item, n, 0);
  if (row.size() > static_cast<size_t>(kXYRowLimit)) row.resize(kXYRowLimit);
  return true;
}

template <typename Key>
bool CopyCell(const Key& key, int data, int destination, int source) {
  if (CheckStrict(key, data, destination)) return false;
  // The source is held to the same limits: a copy never reads outside the row nor
  // grows it past 10000 cells.
  if (CheckStrict(key, data, source)) return false;
  XYArray& array = ArrayFor(key);
  if (static_cast<size_t>(data) >= array.size()) array.resize(static_cast<size_t>(data) + 1);
  std::vector<int32_t>& row = array[data];
  const size_t m = static_cast<size_t>(std::max(destination, source));
  if (row.size() <= m) row.resize(m + 1, 0);
  row[destination] = row[source];
  return true;
}

template <typename Key>
void SortSegment(int direction, const Key& key, int data, int count, int first) {
  if (CheckStrict(key, data, first)) return;
  if (count < 0) return;
  XYArray& array = ArrayFor(key);
  if (static_cast<size_t>(data) >= array.size()) array.resize(static_cast<size_t>(data) + 1);
  std::vector<int32_t>& row = array[data];
  // The stretch ends at the last cell an item number can name.
  const size_t stop = static_cast<size_t>(std::min<int64_t>(int64_t{first} + count, kXYRowLimit));
  if (row.size() < stop) row.resize(stop, 0);
  if (stop <= static_cast<size_t>(first)) return;
  auto b = row.begin() + first;
  auto e = row.begin() + static_cast<std::ptrdiff_t>(stop);
  if (direction == 0) SortIntRangeAscending(b, e);
  else if (direction == 1) SortIntRangeDescending(b, e);
}

template <typename Key>
void Resize(const Key& key, int count) {
  ArrayFor(key).resize(static_cast<size_t>(std::clamp(count, 0, kXYSavedCountLimit)));
}

int32_t ColumnKey(const std::vector<int32_t>& row, int item) {
  const size_t k = static_cast<uint32_t>(item);
  return row.size() > k ? row[k] : 0;
}

}  // namespace

bool PrepareXYArrayCsvRows(std::string_view text, int first, int rowLimit, const std::atomic<bool>* stop,
                           XYCsvRows& out) {
  return ReadRows(text, first, rowLimit, stop, out);
}
int StoreXYArrayCsvRowsByNumber(int32_t key, XYCsvRows& rows) { return StoreRows(key, rows); }
int StoreXYArrayCsvRowsByName(const std::string& key, XYCsvRows& rows) { return StoreRows(key, rows); }
int ParseXYArrayCsvByNumber(const std::string& text, int32_t key, int first, int rowLimit) {
  return Parse(text, key, first, rowLimit);
}
int LoadXYArrayFileByNumber(const std::string& path, int32_t key, int first, int rowLimit) {
  return Load(path, key, first, rowLimit);
}
int LoadXYArrayFileByName(const std::string& path, const std::string& key, int first,
                          int rowLimit) {
  return Load(path, key, first, rowLimit);
}
std::string FormatXYArrayCsvByNumber(int32_t key, int first, int rowCount) {
  return Format(key, first, rowCount);
}
std::string FormatXYArrayCsvByName(const std::string& key, int first, int rowCount) {
  return Format(key, first, rowCount);
}
bool SaveXYArrayCsvByNumber(const std::string& path, int32_t key, int first, int rowCount) {
  return WriteFile(path, Format(key, first, rowCount));
}
bool SaveXYArrayCsvByName(const std::string& path, const std::string& key, int first,
                          int rowCount) {
  return WriteFile(path, Format(key, first, rowCount));
}

bool InsertXYRowsByNumber(int32_t key, int data, int count) { return InsertRows(key, data, count); }
bool InsertXYRowsByName(const std::string& key, int data, int count) {
  return InsertRows(key, data, count);
}
bool InsertXYCellsByNumber(int32_t key, int data, int item, int count) {
  return InsertCells(key, data, item, count);
}
bool InsertXYCellsByName(const std::string& key, int data, int item, int count) {
  return InsertCells(key, data, item, count);
}
bool CopyXYCellByNumber(int32_t key, int data, int destination, int source) {
  return CopyCell(key, data, destination, source);
}
bool CopyXYCellByName(const std::string& key, int data, int destination, int source) {
  return CopyCell(key, data, destination, source);
}
int GetXYRowLengthByNumber(int32_t key, int data) {
  const XYArray* array = FindXYArrayByNumber(key);
  if (!array || data < 0 || static_cast<size_t>(data) >= array->size()) return 0;
  return static_cast<int>((*array)[data].size());
}
void SortXYRowSegmentByName(int direction, const std::string& key, int data, int count,
                            int first) {
  SortSegment(direction, key, data, count, first);
}
void SortXYRowSegmentByNumber(int direction, int32_t key, int data, int count, int first) {
  SortSegment(direction, key, data, count, first);
}
void ResizeXYRowsByNumber(int32_t key, int count) { Resize(key, count); }
void ResizeXYRowsByName(const std::string& key, int count) { Resize(key, count); }

// Stable sorts: short ranges keep equal keys in their order, as the game expects.
void SortXYRowsByColumnAscending(XYRowIterator first, XYRowIterator last, int item) {
  std::stable_sort(first, last, [item](const auto& a, const auto& b) {
    return ColumnKey(a, item) < ColumnKey(b, item);
  });
}
void SortXYRowsByColumnDescending(XYRowIterator first, XYRowIterator last, int item) {
  std::stable_sort(first, last, [item](const auto& a, const auto& b) {
    return ColumnKey(a, item) > ColumnKey(b, item);
  });
}
void SortIntRangeAscending(std::vector<int32_t>::iterator first,
                           std::vector<int32_t>::iterator last) {
  std::stable_sort(first, last);
}
void SortIntRangeDescending(std::vector<int32_t>::iterator first,
                            std::vector<int32_t>::iterator last) {
  std::stable_sort(first, last, [](int32_t a, int32_t b) { return a > b; });
}
void SortIntList(std::vector<int32_t>& list) { std::stable_sort(list.begin(), list.end()); }
