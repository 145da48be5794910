/*
 * Provides the bounded reader that every data-file loader shares and the writer that produces the
 * same layouts. All reads go through one global cursor, DataFileBuffer. A loader attaches its
 * bytes, and each read checks the bytes left and returns the buffer's Fail result on a shortfall.
 * DataFileStateGuard saves the cursor and puts it back on destruction, so a load nested inside
 * another leaves the outer one undisturbed. Texts are stored length-prefixed and zero-terminated
 * and converted to and from UTF-8 according to DataTextIsUtf8 and DataLocaleName.
 */
#include "gamedata/data_file.h"
#include "foundation/game_state_reset.h"

#include <cstring>

#include "foundation/text_encoding.h"

DataFileBufferState DataFileBuffer;
int DataTextIsUtf8 = 0;
int CommandFormatRevision = 0;
int TilesetFileVersion = 4;

void DataFileBufferState::Attach(const uint8_t* bytes, size_t byteCount) {
  data = bytes;
  // Files larger than an int can address are refused by the loaders before this.
  size = byteCount > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(byteCount);
  position = 0;
  lastChunk = 0;
  // A new attach also clears the damage mark left by the previous file.
  damaged = false;
}

void DataFileBufferState::Detach() {
  data = nullptr;
  size = 0;
  position = 0;
  lastChunk = 0;
}

DataFileStateGuard::DataFileStateGuard() : buffer_(DataFileBuffer) {}

DataFileStateGuard::~DataFileStateGuard() { DataFileBuffer = buffer_; }

// A count fits when that many items of bytesPerItem each could still be read. With 10 bytes left
// and 4 per item, a count of 2 passes and 3 fails; negative counts always fail.
bool DataCountFits(int64_t count, size_t bytesPerItem) {
  if (count < 0) return false;
  if (bytesPerItem == 0) bytesPerItem = 1;  // even empty items cost a step: bound them
  size_t left = DataFileBuffer.Remaining();
  return static_cast<uint64_t>(count) <= left / bytesPerItem;
}

bool DataReadBytes(void* out, size_t n) {
  DataFileBufferState& b = DataFileBuffer;
  // With no buffer attached, any nonempty read fails; a zero-byte read always succeeds.
  if (b.data == nullptr && n > 0) return b.Fail();
  if (n > b.Remaining()) return b.Fail();
  // With skipCopy set, the cursor moves and lastChunk is recorded, but nothing is copied into out.
  if (n && !b.skipCopy) std::memcpy(out, b.data + b.position, n);
  b.lastChunk = static_cast<int>(n);
  b.position += static_cast<int>(n);
  return true;
}

bool DataReadByte(uint8_t& v) { return DataReadBytes(&v, 1); }
bool DataReadInt8(int8_t& v) { return DataReadBytes(&v, 1); }
bool DataReadInt32(int32_t& v) { return DataReadBytes(&v, 4); }

bool DataReadCount(int32_t& count, size_t bytesPerItem) {
  int32_t n = 0;
  if (!DataReadInt32(n)) return false;
  if (!DataCountFits(n, bytesPerItem)) return DataFileBuffer.Fail();
  count = n;
  return true;
}

// A signed byte count: stored values above 127 read as negative and are refused.
bool DataReadCount8(int& count, size_t bytesPerItem) {
  int8_t n = 0;
  if (!DataReadInt8(n)) return false;
  if (!DataCountFits(n, bytesPerItem)) return DataFileBuffer.Fail();
  count = n;
  return true;
}

bool DataReadCountU8(int& count, size_t bytesPerItem) {
  uint8_t n = 0;
  if (!DataReadByte(n)) return false;
  if (!DataCountFits(n, bytesPerItem)) return DataFileBuffer.Fail();
  count = n;
  return true;
}

// The length counts every stored byte including the terminator, and a maxBytes of 0 means no
// limit.
bool DataReadRawText(std::string& out, size_t maxBytes) {
  int32_t length = 0;
  if (!DataReadInt32(length)) return false;
  if (!DataCountFits(length, 1)) return DataFileBuffer.Fail();
  if (maxBytes > 0 && static_cast<size_t>(length) > maxBytes) return DataFileBuffer.Fail();
  DataFileBufferState& b = DataFileBuffer;
  if (!b.skipCopy && length > 0) {
    const char* p = reinterpret_cast<const char*>(b.data + b.position);
    size_t z = 0;
    while (z < static_cast<size_t>(length) && p[z] != '\0') ++z;
    out.assign(p, z);
  } else if (!b.skipCopy) {
    out.clear();
  }
  b.lastChunk = length;
  b.position += length;
  return true;
}

std::string DataTextToUtf8(const std::string& stored) {
  // UTF-8 data and empty texts pass through unchanged; any other text is converted from the data
  // encoding's locale.
  if (DataTextIsUtf8 || stored.empty()) return stored;
  return CodePageToUtf8(stored.c_str(), DataLocaleName());
}

bool DataReadText(std::string& out, size_t maxBytes) {
  std::string raw;
  if (!DataReadRawText(raw, maxBytes)) return false;
  // A skipping read leaves out as it was.
  if (DataFileBuffer.skipCopy) return true;
  // The raw text already passed its limit, but conversion can lengthen it. With maxBytes 16, seven
  // 2-byte characters stored in 14 bytes that become 3 UTF-8 bytes each give 21 + 1 and fail.
  std::string text = DataTextToUtf8(raw);
  // A name must fit its fixed size after conversion too (terminating zero included).
  if (maxBytes > 0 && text.size() + 1 > maxBytes) return DataFileBuffer.Fail();
  out = std::move(text);
  return true;
}

void DataFileWriter::WriteBytes(const void* p, size_t n) {
  if (n == 0) return;
  const uint8_t* b = static_cast<const uint8_t*>(p);
  bytes_.insert(bytes_.end(), b, b + n);
}

void DataFileWriter::WriteRawText(const std::string& bytes) {
  // Stored texts end at their first zero byte: write only what a reader gets back.
  size_t z = bytes.find('\0');
  // For example, "abc" is written as length 4, then the three bytes and a zero.
  std::string text = z == std::string::npos ? bytes : bytes.substr(0, z);
  WriteInt32(static_cast<int32_t>(text.size() + 1));
  WriteBytes(text.data(), text.size());
  WriteByte(0);
}

void DataFileWriter::WriteText(const std::string& utf8) {
  if (textIsUtf8_) {
    WriteRawText(utf8);
    return;
  }
  // Anything after a zero byte is dropped before conversion, matching what the raw writer keeps. A
  // text the code page cannot hold converts to empty and is stored with length 1.
  size_t z = utf8.find('\0');
  std::string text = z == std::string::npos ? utf8 : utf8.substr(0, z);
  WriteRawText(Utf8ToCodePage(text.c_str(), DataLocaleName()));
}

// ---- Whole-file reads ----------------------------------------------------------------

#include "foundation/error_report.h"
#include "foundation/archive.h"
#include "foundation/game_files.h"

static std::string DefaultDataFolderPath() { return GameFolder + DataFolderName; }
// Both readers are pointers so they can be replaced; the reset below restores these defaults.
std::string (*CurrentDataFolderPath)() = &DefaultDataFolderPath;
GameFileReadFn ReadGameDataFile = &ReadFileFromDiskOrArchive;

bool ReadFileFromDiskOrArchive(const std::string& fullPath, std::vector<uint8_t>& out, ReadKind kind) {
  std::string path = fullPath;
  if (path.empty()) return false;
  // A path that does not start with '/' is taken as relative to the game folder.
  if (path[0] != '/') path = GameFolder + path;
  const BoundedReadResult result = ReadBoundedFile(path, kind, out);
  if (result == BoundedReadResult::kRead) return true;
  out.clear();
  // A file found too large is not looked for in the archives.
  if (result == BoundedReadResult::kTooLarge) return false;
  // Not in the folder: the archives serve it by the path relative to the game folder.
  if (!GameFolder.empty() && path.compare(0, GameFolder.size(), GameFolder) == 0)
    return ReadArchivedFile(path.substr(GameFolder.size()), out);
  // A path outside the game folder has no archive name and fails.
  return false;
}

namespace {
// A game-data reset detaches the cursor and puts every global here back to its start value.
const GameStateRegistrar kDataFileReset{"data file", [] {
  DataFileBuffer.Detach();
  DataTextIsUtf8 = 0;
  CommandFormatRevision = 0;
  TilesetFileVersion = 4;
  CurrentDataFolderPath = &DefaultDataFolderPath;
  ReadGameDataFile = &ReadFileFromDiskOrArchive;
}, game_state::Scope::kGameData};
}  // namespace
