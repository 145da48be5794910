// Stored database records: rows, type records, type-information records, and the
// ".project" / ".dat" files (layouts in docs/database-format.md).
#include <algorithm>
#include <cstring>

#include "foundation/text_encoding.h"
#include "gamedata/data_file.h"
#include "gamedata/database.h"
#include "gamedata/database_internal.h"
#include "foundation/save_buffer.h"

namespace {

// Rows of a type without value fields take no bytes; their count is capped instead.
constexpr int32_t kMaxEmptyRows = 65536;
// Every data file begins with these four bytes; ReadDataFileHeader fails the buffer when they
// differ.
constexpr char kDataFileMagic[4] = {'D', 'B', 'D', 'T'};
// Only this exact version is accepted on reading, so a file with any other number fails before its
// flags are read.
constexpr int32_t kDataFileVersion = 1;

// ---- Reading from the SaveBuffer or DataFileBuffer, by RowsThroughSaveBuffer --------

bool Fail() {
  // Marks whichever source is active as failed, so every later read from it fails too; returning
  // false lets callers write `return Fail();`.
  if (RowsThroughSaveBuffer) SaveBuffer.overrun = true;
  else DataFileBuffer.Fail();
  return false;
}

// Bytes still unread in the active source, used to bound stored counts before anything is sized by
// them.
size_t Left() { return RowsThroughSaveBuffer ? SaveBuffer.Remaining() : DataFileBuffer.Remaining(); }

bool ReadBytes(void* out, size_t n) {
  return RowsThroughSaveBuffer ? SaveBuffer.Read(out, n) : DataReadBytes(out, n);
}

bool ReadI32(int32_t& v) { return ReadBytes(&v, 4); }

// Save-buffer texts are turned into UTF-8 unless SaveTextIsUtf8 is set; data-file texts go through
// DataReadText, which handles their own encoding.
bool ReadText(std::string& out) {
  if (!RowsThroughSaveBuffer) return DataReadText(out);
  std::string raw;
  if (!SaveBuffer.ReadString(raw)) return false;
  out = SaveTextIsUtf8 ? std::move(raw) : CodePageToUtf8KeepingEscapes(raw, DataLocaleName());
  return true;
}

// A stored count whose items take at least minBytes each (0: capped by kMaxEmptyRows).
bool ReadCount(int32_t& count, size_t minBytes, int32_t cap) {
  int32_t c = 0;
  if (!ReadI32(c)) return false;
  if (c < 0 || c > cap) return Fail();
  // Refuses a count whose items could not fit in the bytes left, before any list is sized by it:
  // with 40 bytes left and 4 bytes per item, a count of 11 exceeds 40 / 4 = 10 and fails.
  if (minBytes > 0 && static_cast<uint64_t>(c) > Left() / minBytes) return Fail();
  count = c;
  return true;
}

// ---- Writing into the SaveBuffer or a file writer ------------------------------------

struct Sink {
  // The sink writes into the SaveBuffer when this is nullptr and into the given file writer
  // otherwise.
  DataFileWriter* file = nullptr;  // nullptr: the SaveBuffer
  void Bytes(const void* p, size_t n) {
    if (file) file->WriteBytes(p, n);
    else SaveBuffer.Write(p, n);
  }
  void I32(int32_t v) { Bytes(&v, 4); }
  void Text(const std::string& utf8) {
    if (file) file->WriteText(utf8);
    else SaveBuffer.WriteString(utf8);
  }
};

// Always writes exactly intCount ints and textCount texts, the widths ReadDatabaseRow expects:
// with intCount 3 and a row holding one int, the one value goes out as a block, followed by two
// zeros.
void WriteRow(Sink& sink, const DatabaseRow& row, int intCount, int textCount) {
  // The values the row holds go in one block; fields past them are written as 0.
  const int held = std::min(intCount, static_cast<int>(row.ints.size()));
  if (held > 0) sink.Bytes(row.ints.data(), sizeof(int32_t) * static_cast<size_t>(held));
  for (int i = held; i < intCount; ++i) sink.I32(0);
  // A single empty string stands in for each text the row does not hold.
  static const std::string kEmpty;
  for (int i = 0; i < textCount; ++i) {
    sink.Text(i < static_cast<int>(row.strings.size()) ? row.strings[i] : kEmpty);
  }
}

// Writes in the order ReadDatabaseTypeRecord reads: field count, codes, row count, rows, data-ID
// mode, name.
void WriteTypeRecord(Sink& sink, const DatabaseType& type) {
  int ni = 0, ns = 0;
  dbdetail::CountFields(type, &ni, &ns);
  sink.I32(static_cast<int32_t>(type.fieldCodes.size()));
  for (int code : type.fieldCodes) sink.I32(code);
  sink.I32(static_cast<int32_t>(type.rows.size()));
  for (const DatabaseRow& row : type.rows) WriteRow(sink, row, ni, ns);
  sink.I32(type.dataIdMode);
  sink.Text(type.name);
}

// The order of the lists written here is the order ReadDatabaseTypeInfoRecord reads them back.
void WriteTypeInfoRecord(DataFileWriter& w, const DatabaseTypeInfo& info) {
  w.WriteText(info.typeName);
  w.WriteText(info.memo);
  w.WriteInt32(static_cast<int32_t>(info.dataNames.size()));
  for (const std::string& s : info.dataNames) w.WriteText(s);
  w.WriteInt32(static_cast<int32_t>(info.fieldNames.size()));
  for (const std::string& s : info.fieldNames) w.WriteText(s);
  // The flag count is capped at kDatabaseMaxFields because the reader refuses any larger count.
  const size_t flags = std::min<size_t>(info.fieldFlags.size(), kDatabaseMaxFields);
  w.WriteInt32(static_cast<int32_t>(flags));
  if (flags) w.WriteBytes(info.fieldFlags.data(), flags);
  w.WriteInt32(static_cast<int32_t>(info.fieldTexts.size()));
  for (const std::string& s : info.fieldTexts) w.WriteText(s);
  w.WriteInt32(static_cast<int32_t>(info.fieldStringLists.size()));
  for (const StringList& list : info.fieldStringLists) {
    w.WriteInt32(static_cast<int32_t>(list.size()));
    for (const std::string& s : list) w.WriteText(s);
  }
  w.WriteInt32(static_cast<int32_t>(info.fieldIntLists.size()));
  for (const IntList& list : info.fieldIntLists) {
    w.WriteInt32(static_cast<int32_t>(list.size()));
    for (int v : list) w.WriteInt32(v);
  }
  w.WriteInt32(static_cast<int32_t>(info.fieldDefaults.size()));
  for (int v : info.fieldDefaults) w.WriteInt32(v);
  w.WriteInt32(info.extra);
}

// Data-file count of texts or ints (each at least 4 stored bytes).
bool ReadDataCount(int32_t& count) { return DataReadCount(count, 4); }

// On a failure the list may be partly filled; ReadDatabaseTypeInfoRecord reads into a scratch
// record, so the caller's record is not touched.
bool ReadDataTexts(StringList& out) {
  int32_t n = 0;
  if (!ReadDataCount(n)) return false;
  out.assign(static_cast<size_t>(n), std::string());
  for (std::string& s : out) {
    if (!DataReadText(s)) return false;
  }
  return true;
}

bool ReadDataInts(IntList& out) {
  int32_t n = 0;
  if (!ReadDataCount(n)) return false;
  out.assign(static_cast<size_t>(n), 0);
  // A zero count skips the read, so data() of an empty list is never passed on.
  return n == 0 || DataReadBytes(out.data(), 4 * static_cast<size_t>(n));
}

}  // namespace

// Sizes the row to exactly intCount ints and textCount texts; stored text lengths decide the rest
// of the bytes read.
bool ReadDatabaseRow(DatabaseRow& row, int intCount, int textCount) {
  if (intCount < 0 || textCount < 0) return Fail();
  // Counts 4 bytes for each int and each text and refuses before resizing: 2 ints and 1 text need
  // at least 12 bytes left.
  if (static_cast<uint64_t>(intCount) * 4 + static_cast<uint64_t>(textCount) * 4 > Left()) {
    return Fail();
  }
  row.ints.resize(static_cast<size_t>(intCount));
  row.strings.resize(static_cast<size_t>(textCount));
  if (intCount > 0 && !ReadBytes(row.ints.data(), 4 * static_cast<size_t>(intCount))) return false;
  for (std::string& s : row.strings) {
    if (!ReadText(s)) return false;
  }
  return true;
}

// Negative widths are written as 0; outside the save buffer nothing is written and false is
// returned.
bool WriteDatabaseRow(const DatabaseRow& row, int intCount, int textCount) {
  // Rows are written into data files by the file builders below, never here.
  if (!RowsThroughSaveBuffer) return false;
  Sink sink;
  WriteRow(sink, row, std::max(intCount, 0), std::max(textCount, 0));
  return true;
}

// Reads into locals and assigns them to type only after the whole record succeeds, so a failed
// read leaves type as it was; rowsLeft is shared across a list's types and bounds the total rows.
bool ReadDatabaseTypeRecord(DatabaseType& type, int32_t& rowsLeft) {
  int32_t fields = 0;
  if (!ReadCount(fields, 4, kDatabaseMaxFields)) return false;
  IntList codes(static_cast<size_t>(fields), 0);
  if (fields > 0 && !ReadBytes(codes.data(), 4 * static_cast<size_t>(fields))) return false;
  int ni = 0, ns = 0;
  for (int code : codes) {
    if (IsIntFieldCode(code)) ++ni;
    else if (IsStringFieldCode(code)) ++ns;
  }
  // Every value field must name a value inside its row.
  for (int code : codes) {
    // code % 1000 indexes the row's list of that kind: with two int codes, an int code whose
    // remainder is 2 would name a third value and is refused.
    if (IsIntFieldCode(code) && code % 1000 >= ni) return Fail();
    if (IsStringFieldCode(code) && code % 1000 >= ns) return Fail();
  }
  const size_t rowBytes = 4 * static_cast<size_t>(ni) + 4 * static_cast<size_t>(ns);
  int32_t rowCount = 0;
  // With 2 ints and 1 text a row takes at least 12 bytes, and the count is bounded by the bytes
  // left; rows taking no bytes are bounded by kMaxEmptyRows instead.
  if (!ReadCount(rowCount, rowBytes, rowBytes ? INT32_MAX : kMaxEmptyRows)) return false;
  // Rows taken by earlier types reduce what later types may hold.
  if (rowCount > rowsLeft) return Fail();
  rowsLeft -= rowCount;
  DatabaseRowList rows(static_cast<size_t>(rowCount));
  for (DatabaseRow& row : rows) {
    if (!ReadDatabaseRow(row, ni, ns)) return false;
  }
  int32_t mode = 0;
  std::string name;
  if (!ReadI32(mode) || !ReadText(name)) return false;
  type.fieldCodes = std::move(codes);
  type.rows = std::move(rows);
  type.dataIdMode = mode;
  type.name = std::move(name);
  return true;
}

bool WriteDatabaseTypeRecord(const DatabaseType& type) {
  if (!RowsThroughSaveBuffer) return false;
  Sink sink;
  WriteTypeRecord(sink, type);
  return true;
}

// Reads into r and moves it into info only at the end, so a failure leaves info unchanged.
bool ReadDatabaseTypeInfoRecord(DatabaseTypeInfo& info) {
  DatabaseTypeInfo r;
  if (!DataReadText(r.typeName) || !DataReadText(r.memo)) return false;
  if (!ReadDataTexts(r.dataNames) || !ReadDataTexts(r.fieldNames)) return false;
  int32_t flags = 0;
  if (!DataReadCount(flags, 1)) return false;
  // The flag count is read with a minimum of 1 byte each, then capped so that it fits the
  // fixed-size flag list.
  if (flags > kDatabaseMaxFields) return DataFileBuffer.Fail();
  // The flag list always has kDatabaseMaxFields entries, and entries beyond the stored count stay
  // 0.
  r.fieldFlags.assign(kDatabaseMaxFields, 0);
  if (flags > 0 && !DataReadBytes(r.fieldFlags.data(), static_cast<size_t>(flags))) return false;
  if (!ReadDataTexts(r.fieldTexts)) return false;
  int32_t lists = 0;
  if (!ReadDataCount(lists)) return false;
  r.fieldStringLists.assign(static_cast<size_t>(lists), StringList());
  for (StringList& list : r.fieldStringLists) {
    if (!ReadDataTexts(list)) return false;
  }
  if (!ReadDataCount(lists)) return false;
  r.fieldIntLists.assign(static_cast<size_t>(lists), IntList());
  for (IntList& list : r.fieldIntLists) {
    if (!ReadDataInts(list)) return false;
  }
  if (!ReadDataInts(r.fieldDefaults)) return false;
  int32_t extra = 0;
  if (!DataReadInt32(extra)) return false;
  r.extra = extra;
  info = std::move(r);
  return true;
}

// XORs each byte with one byte of a keystream the seed determines, so a second call with the same
// seed restores the original bytes.
void ScrambleProjectBytes(uint8_t* bytes, size_t size, uint32_t seed) {
  uint32_t state = seed;
  for (size_t i = 0; i < size; ++i) {
    state = state * 214013u + 2531011u;
    bytes[i] ^= static_cast<uint8_t>((state >> 16) & 0x7FFFu);
  }
}


using dbdetail::ProjectIsScrambled;

// The project file is the info count followed by each type-information record, with the whole
// result scrambled when ProjectIsScrambled says so.
std::vector<uint8_t> BuildDatabaseProjectFile(const Database& db, const DatabaseFileOptions& options) {
  DataFileWriter w(options.textIsUtf8);
  w.WriteInt32(static_cast<int32_t>(db.typeInfos.size()));
  for (const DatabaseTypeInfo& info : db.typeInfos) WriteTypeInfoRecord(w, info);
  std::vector<uint8_t> bytes = std::move(w.Bytes());
  if (ProjectIsScrambled(options.scrambleMode, options.scrambleSeed)) {
    ScrambleProjectBytes(bytes.data(), bytes.size(), options.scrambleSeed);
  }
  return bytes;
}

// Header: magic, version, four flag bytes (UTF-8 flag, mode clamped to 0..255, seed, 0), then the
// type count and every type record.
std::vector<uint8_t> BuildDatabaseDataFile(const Database& db, const DatabaseFileOptions& options) {
  DataFileWriter w(options.textIsUtf8);
  w.WriteBytes(kDataFileMagic, 4);
  w.WriteInt32(kDataFileVersion);
  w.WriteByte(options.textIsUtf8 ? 1 : 0);
  w.WriteByte(static_cast<uint8_t>(std::clamp(options.scrambleMode, 0, 255)));
  w.WriteByte(options.scrambleSeed);
  w.WriteByte(0);
  w.WriteInt32(static_cast<int32_t>(db.types.size()));
  Sink sink;
  sink.file = &w;
  for (const DatabaseType& type : db.types) WriteTypeRecord(sink, type);
  return std::move(w.Bytes());
}

namespace dbdetail {

// Mode 0 never scrambles and mode 1 scrambles only with a nonzero seed: mode 1 with seed 0 gives
// false, mode 2 with seed 0 gives true.
bool ProjectIsScrambled(int mode, uint8_t seed) { return mode >= 1 && (mode != 1 || seed != 0); }

bool ReadDataFileHeader(DataFileHeader& header) {
  char magic[4] = {};
  int32_t version = 0;
  uint8_t flags[4] = {};
  if (!DataReadBytes(magic, 4) || std::memcmp(magic, kDataFileMagic, 4) != 0) return DataFileBuffer.Fail();
  if (!DataReadInt32(version) || version != kDataFileVersion) return DataFileBuffer.Fail();
  // The fourth flag byte is read but ignored.
  if (!DataReadBytes(flags, 4)) return false;
  header.textIsUtf8 = flags[0] != 0;
  header.scrambleMode = flags[1];
  header.scrambleSeed = flags[2];
  return true;
}

bool ReadTypeRecords(DatabaseTypeList& types) {
  int32_t count = 0;
  // A type record takes at least 16 bytes (field count, row count, mode, name count).
  if (!DataReadCount(count, 16)) return false;
  // The list is moved into types only after every record has been read.
  DatabaseTypeList list(static_cast<size_t>(count));
  // One row budget is shared by all types in the file.
  int32_t rowsLeft = kDatabaseMaxTotalRows;
  for (DatabaseType& t : list) {
    if (!ReadDatabaseTypeRecord(t, rowsLeft)) return false;
  }
  types = std::move(list);
  return true;
}

bool ReadTypeInfoRecords(DatabaseTypeInfoList& infos) {
  int32_t count = 0;
  // A type-information record takes at least 40 bytes.
  if (!DataReadCount(count, 40)) return false;
  DatabaseTypeInfoList list(static_cast<size_t>(count));
  for (DatabaseTypeInfo& info : list) {
    if (!ReadDatabaseTypeInfoRecord(info)) return false;
  }
  infos = std::move(list);
  return true;
}

}  // namespace dbdetail
