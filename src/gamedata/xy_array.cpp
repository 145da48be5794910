/*
 * Keeps two-dimensional integer arrays keyed by number or by name in the global LiveXYArrays,
 * addressed by a data number (row) and an item number (column). Each get and set first carries
 * items of 10000 and more into the data number. It then validates both through Check, which
 * reports a bad index and returns true. Sets grow rows, pad them with zeros and combine the old
 * and new values through ApplyXYOperator. Sync writes the numbered arrays, then the named ones,
 * each in ascending key order, and reads them back into the store, bounding every count by the
 * bytes left in SaveBuffer.
 */
#include "gamedata/xy_array.h"
#include "foundation/game_state_reset.h"

#include <algorithm>
#include <climits>

#include "foundation/error_report.h"
#include "foundation/text_encoding.h"
#include "gamedata/processing_location.h"
#include "messages/message_table.h"
#include "foundation/save_buffer.h"
#include "foundation/save_sync.h"

XYArrayStore LiveXYArrays;

namespace {

std::string KeyText(int32_t key) { return IntToText(key); }
const std::string& KeyText(const std::string& key) { return key; }

// operator[] creates an empty array for a missing key, so a valid read of an unknown key makes it
// exist for XYArrayExists afterwards.
XYArray& ArrayFor(int32_t key) { return LiveXYArrays.byNumber[key]; }
XYArray& ArrayFor(const std::string& key) { return LiveXYArrays.byName[key]; }

// Lookups that never create an entry; null when the key is absent.
template <typename Key>
XYArray* Find(const Key& key);
template <>
XYArray* Find<int32_t>(const int32_t& key) {
  auto it = LiveXYArrays.byNumber.find(key);
  return it == LiveXYArrays.byNumber.end() ? nullptr : &it->second;
}
template <>
XYArray* Find<std::string>(const std::string& key) {
  auto it = LiveXYArrays.byName.find(key);
  return it == LiveXYArrays.byName.end() ? nullptr : &it->second;
}

// Item numbers of 10000 and more move into the data number; negative ones stay.
void Carry(int& data, int& item) {
  // Example: data 2 and item 12345 become data 3 and item 2345; the sum saturates at INT_MAX
  // rather than wrapping.
  if (item >= 10000) {
    const int64_t d = static_cast<int64_t>(data) + item / 10000;
    data = d > INT_MAX ? INT_MAX : static_cast<int>(d);
    item %= 10000;
  }
}

// Returns true when the index is bad, after reporting it; false means go ahead. The non-strict
// form does not bound the item from above. When both numbers are bad, the item message replaces
// the data message, so only that one is shown.
template <typename Key>
bool Check(const Key& key, int data, int item, bool strict) {
  const bool dataOk = data >= 0 && data <= kXYMaxDataNumber;
  const bool itemOk = item >= 0 && (!strict || item <= kXYMaxItemNumber);
  if (dataOk && itemOk) return false;
  std::string message;
  if (data < 0) {
    message = FormatMessageText(GetMessageText(L"DB操作：データ番号がマイナスです！ => データ %d"), data);
  } else if (data > kXYMaxDataNumber) {
    message = FormatMessageText(GetMessageText(L"DB操作：XY配列のデータ番号が1万以上です！ => データ %d"), data);
  }
  if (item < 0) {
    message = FormatMessageText(GetMessageText(L"DB操作：項目番号がマイナスです！ => %d"), item);
  } else if (strict && item > kXYMaxItemNumber) {
    message = FormatMessageText(GetMessageText(L"DB操作：XY配列の項目番号が1万以上です！ => 項目 %d"), item);
  }
  std::string text = message + " > " + GetMessageText(L"XY配列") +
                     FormatMessageText(GetMessageText(L" [ %s : %d : %d ]"),
                                       std::string(KeyText(key)).c_str(), data, item);
  ReportError(true, text, FormatProcessingLocation(false), "");
  return true;
}

// Bad indices read 0 and set *error when given; the flag is never cleared here. A valid index past
// the stored rows or cells reads 0 with no error.
template <typename Key>
int32_t GetCell(const Key& key, int data, int item, bool* error) {
  Carry(data, item);
  if (Check(key, data, item, false)) {
    if (error) *error = true;
    return 0;
  }
  const XYArray& array = ArrayFor(key);
  if (static_cast<size_t>(data) < array.size() && static_cast<size_t>(item) < array[data].size())
    return array[data][item];
  return 0;
}

// A valid index always succeeds: missing rows are added empty, the row is padded with zeros up to
// item, then ApplyXYOperator combines the old cell with value.
template <typename Key>
void SetCell(const Key& key, int data, int item, int32_t value, int op) {
  Carry(data, item);
  if (Check(key, data, item, false)) return;
  XYArray& array = ArrayFor(key);
  if (static_cast<size_t>(data) >= array.size()) array.resize(static_cast<size_t>(data) + 1);
  std::vector<int32_t>& row = array[data];
  if (static_cast<size_t>(item) >= row.size()) row.resize(static_cast<size_t>(item) + 1, 0);
  row[item] = ApplyXYOperator(row[item], value, op);
}

// The widest row, since rows may differ in length; a missing array is 0 wide.
int Width(const XYArray* array) {
  if (!array) return 0;
  size_t w = 0;
  for (const auto& row : *array) w = std::max(w, row.size());
  return static_cast<int>(std::min<size_t>(w, INT_MAX));
}

// Counts the remaining data cannot hold are damage: flag them before allocating.
bool Fits(size_t count, size_t bytesEach) {
  // Dividing avoids overflowing count * bytesEach. Example: 10 bytes left at 4 per item allow 2
  // items.
  if (count > SaveBuffer.Remaining() / bytesEach) {
    SaveBuffer.overrun = true;
    return false;
  }
  return true;
}

// An array: its row count, then each row's cell count and cells, each count an uint16
// (longer rows and lists are cut to what it holds).
bool SyncArray(SaveSync& s, XYArray& array) {
  // Written counts are capped at kXYSavedCountLimit, so the save holds only the leading rows and
  // cells, while the array in memory keeps its full size.
  uint16_t rows = static_cast<uint16_t>(std::min<size_t>(array.size(), kXYSavedCountLimit));
  s.Field(rows);
  if (s.Reading()) {
    // Each row takes at least its 2-byte cell count and each cell 4 bytes, which is what the two
    // Fits checks measure.
    if (!s.Ok() || !Fits(rows, 2)) return false;
    array.resize(rows);
  }
  for (size_t r = 0; r < rows; ++r) {
    auto& row = array[r];
    uint16_t cells = static_cast<uint16_t>(std::min<size_t>(row.size(), kXYSavedCountLimit));
    s.Field(cells);
    if (s.Reading()) {
      if (!s.Ok() || !Fits(cells, 4)) return false;
      row.resize(cells);
    }
    // Cells are copied as raw int32 bytes in memory order.
    if (cells) s.Bytes(row.data(), size_t{cells} * 4);
  }
  return s.Ok();
}

// An array's name: an int32 length (with the zero) and the bytes; the name ends at the
// first zero.
void Name(SaveSync& s, std::string& name) {
  if (s.Writing()) {
    s.Text(name);
    return;
  }
  // Reading decodes the length-prefixed form by hand, and the whole length is skipped even when a
  // zero ends the name early. Example: length 6 over a, b, c and three zero bytes gives the name
  // abc and moves six bytes on.
  int32_t length = 0;
  s.Field(length);
  if (!s.Ok()) return;
  // A negative length, or one beyond the remaining bytes, refuses the whole read.
  if (length < 0 || !Fits(static_cast<size_t>(length), 1)) {
    s.Refuse();
    return;
  }
  const char* p = reinterpret_cast<const char*>(SaveBuffer.data + SaveBuffer.position);
  size_t n = 0;
  while (n < static_cast<size_t>(length) && p[n] != '\0') ++n;
  name.assign(p, n);
  SaveBuffer.position += static_cast<size_t>(length);
  SaveBuffer.lastChunk = static_cast<size_t>(length);
}

// The arrays of one kind: their count, then each key and array, in ascending key order. A
// read takes them in any order and adds them to the store; a count below 1 holds none.
template <typename Key, typename SyncKey>
bool SyncArrays(SaveSync& s, std::unordered_map<Key, XYArray>& arrays, SyncKey syncKey) {
  // Writing returns true once the count is written, whatever the SyncArray calls then return.
  int32_t count = static_cast<int32_t>(arrays.size());
  s.Field(count);
  if (!s.Ok()) return false;
  if (s.Writing()) {
    // In key order: a store saves to the same bytes whatever order its hash map holds.
    std::vector<Key> keys;
    keys.reserve(arrays.size());
    for (const auto& entry : arrays) keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    for (Key& key : keys) {
      syncKey(key);
      SyncArray(s, arrays.find(key)->second);
    }
    return true;
  }
  if (count < 1) return true;
  // Each entry needs at least six bytes: a 4-byte number or name length and a 2-byte row count.
  if (!Fits(static_cast<size_t>(count), 6)) return false;
  for (int32_t i = 0; i < count; ++i) {
    Key key{};
    syncKey(key);
    // arrays[key] merges into the store: a key already held, or repeated in the save, has its rows
    // resized to the saved count and overwritten.
    if (!s.Ok() || !SyncArray(s, arrays[key])) return false;
  }
  return true;
}

}  // namespace

// Arithmetic runs on unsigned copies, so overflow wraps instead of being undefined: INT_MAX plus 1
// gives INT_MIN. Op 0 assigns, ops 1 to 3 add, subtract and multiply, and op 4 divides, truncating
// toward zero; any other op leaves the cell.
int32_t ApplyXYOperator(int32_t cell, int32_t value, int op) {
  const uint32_t a = static_cast<uint32_t>(cell);
  const uint32_t b = static_cast<uint32_t>(value);
  switch (op) {
    case 0: return value;
    case 1: return static_cast<int32_t>(a + b);
    case 2: return static_cast<int32_t>(a - b);
    case 3: return static_cast<int32_t>(a * b);
    case 4:
      // Dividing by zero leaves the cell unchanged; -1 is handled apart because INT_MIN / -1
      // overflows.
      if (value == 0) return cell;
      if (value == -1) return static_cast<int32_t>(0u - a);  // wraps for INT_MIN
      return cell / value;
    default: return cell;
  }
}

void XYArrayStore::Clear() {
  byNumber.clear();
  byName.clear();
}

// When s.Before(147) holds, nothing is read or written and the call succeeds. Numbered arrays come
// before named ones, and a failure in the first skips the second.
bool XYArrayStore::Sync(SaveSync& s) {
  if (s.Before(147)) return true;
  return SyncArrays(s, byNumber, [&](int32_t& number) { s.Field(number); }) &&
         SyncArrays(s, byName, [&](std::string& name) { Name(s, name); });
}

void XYArrayStore::WriteToSave() const {
  SaveSync s = SaveSync::Writer();
  // Writing leaves every array as it is.
  const_cast<XYArrayStore*>(this)->Sync(s);
}

// Reading adds to the arrays already held; nothing is cleared first.
bool XYArrayStore::ReadFromSave() {
  SaveSync s = SaveSync::Reader();
  return Sync(s);
}

int32_t GetXYCellByNumber(int32_t key, int data, int item, bool* error) {
  return GetCell(key, data, item, error);
}
int32_t GetXYCellByName(const std::string& key, int data, int item, bool* error) {
  return GetCell(key, data, item, error);
}
void SetXYCellByNumber(int32_t key, int data, int item, int32_t value, int op) {
  SetCell(key, data, item, value, op);
}
void SetXYCellByName(const std::string& key, int data, int item, int32_t value, int op) {
  SetCell(key, data, item, value, op);
}
// The raw setters always assign, using op 0.
void SetXYCellRawByNumber(int32_t key, int data, int item, int32_t value) {
  SetCell(key, data, item, value, 0);
}
void SetXYCellRawByName(const std::string& key, int data, int item, int32_t value) {
  SetCell(key, data, item, value, 0);
}

XYArray* FindXYArrayByNumber(int32_t key) { return Find<int32_t>(key); }
XYArray* FindXYArrayByName(const std::string& key) { return Find<std::string>(key); }
bool XYArrayExistsByNumber(int32_t key) { return FindXYArrayByNumber(key) != nullptr; }
bool XYArrayExistsByName(const std::string& key) { return FindXYArrayByName(key) != nullptr; }
int GetXYArrayRowCountByNumber(int32_t key) {
  const XYArray* a = FindXYArrayByNumber(key);
  return a ? static_cast<int>(a->size()) : 0;
}
int GetXYArrayRowCountByName(const std::string& key) {
  const XYArray* a = FindXYArrayByName(key);
  return a ? static_cast<int>(a->size()) : 0;
}
int GetXYArrayWidthByNumber(int32_t key) { return Width(FindXYArrayByNumber(key)); }
int GetXYArrayWidthByName(const std::string& key) { return Width(FindXYArrayByName(key)); }

// Same convention as Check: true means the index was bad and has been reported.
bool CheckXYIndexByNumber(int32_t key, int data, int item) { return Check(key, data, item, false); }
bool CheckXYIndexByName(const std::string& key, int data, int item) {
  return Check(key, data, item, false);
}
bool CheckXYIndexStrictByNumber(int32_t key, int data, int item) {
  return Check(key, data, item, true);
}
bool CheckXYIndexStrictByName(const std::string& key, int data, int item) {
  return Check(key, data, item, true);
}

namespace {
// A game-state reset drops every array of both kinds.
const GameStateRegistrar kXyArraysReset{"xy arrays", [] {
  LiveXYArrays.Clear();
}};
}  // namespace
