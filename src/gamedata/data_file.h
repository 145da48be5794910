// The whole-file read buffer of the game-data files, the flags the record readers
// follow, and the bounded primitives every reader is built on.
//
// Every read is checked against the bytes left. A read that would pass the end, a
// negative count, or a count larger than the bytes left could hold marks the buffer
// damaged (`DataFileBuffer.damaged`), copies nothing and answers false; the reader
// stops and its loader reports the file as damaged. Nothing allocates more than the
// bytes left in the buffer can justify.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/read_limits.h"

struct DataFileBufferState {
  const uint8_t* data = nullptr;  // owned by the code that filled it
  int size = 0;
  int position = 0;
  int lastChunk = 0;  // size of the most recent read
  int skipCopy = 0;   // non-zero: reads only advance the position
  bool damaged = false;  // a read or a count passed the end (sticky until Attach)

  // Points the buffer at a whole file (position 0, damage flag cleared).
  void Attach(const uint8_t* bytes, size_t byteCount);
  void Attach(const std::vector<uint8_t>& bytes) { Attach(bytes.data(), bytes.size()); }
  void Detach();
  size_t Remaining() const {
    return (position >= 0 && position <= size) ? static_cast<size_t>(size - position) : 0;
  }
  // Marks the data damaged and answers false (for checks a reader makes itself).
  bool Fail() {
    damaged = true;
    return false;
  }
};

extern DataFileBufferState DataFileBuffer;

// 0: stored texts are in the game-data code page (DataEncodingIndex); 1: UTF-8.
extern int DataTextIsUtf8;
// 1 or more: every stored event command ends with a byte count and extra bytes.
extern int CommandFormatRevision;
// Format version of "TileSetData.dat"; 4 until a loader sets it.
extern int TilesetFileVersion;

// Saves the buffer and puts it back at scope end, so a loader leaves no pointer
// into its released bytes and a nested read leaves the outer position as it was.
// The flags stay as the loader set them.
class DataFileStateGuard {
 public:
  DataFileStateGuard();
  ~DataFileStateGuard();
  DataFileStateGuard(const DataFileStateGuard&) = delete;
  DataFileStateGuard& operator=(const DataFileStateGuard&) = delete;

 private:
  DataFileBufferState buffer_;
};

// Primitive reads from DataFileBuffer. Each answers false (and marks the buffer
// damaged) when the bytes are not there; the destination is then left unchanged.
bool DataReadBytes(void* out, size_t n);
bool DataReadByte(uint8_t& v);
bool DataReadInt8(int8_t& v);
bool DataReadInt32(int32_t& v);

// An int32 count of items that take at least bytesPerItem stored bytes each: a
// negative count or one the bytes left cannot hold marks the data damaged.
bool DataReadCount(int32_t& count, size_t bytesPerItem);
// The same for a signed 8-bit count (negative counts are damage too).
bool DataReadCount8(int& count, size_t bytesPerItem);
// An unsigned 8-bit count.
bool DataReadCountU8(int& count, size_t bytesPerItem);
// Checks that count items of bytesPerItem bytes fit in the bytes left.
bool DataCountFits(int64_t count, size_t bytesPerItem);

// A stored text: int32 L (bytes that follow, terminating zero included), then L
// bytes. The text is the bytes up to the first zero (or all L bytes when none is
// there), converted from the data code page unless DataTextIsUtf8 is set.
// maxBytes > 0 limits the stored length and the converted length (names): a longer
// name is damage. A stored L of 0 reads as the empty text.
bool DataReadText(std::string& out, size_t maxBytes = 0);
// The same, without any conversion.
bool DataReadRawText(std::string& out, size_t maxBytes = 0);

// Converts a stored text to UTF-8 as DataReadText does (DataTextIsUtf8 decides).
std::string DataTextToUtf8(const std::string& stored);

// Growing little-endian writer for the data files (the writers of every record and
// file use it). Texts are written as stored texts; with textIsUtf8 false they are
// converted from UTF-8 to the data code page first.
class DataFileWriter {
 public:
  explicit DataFileWriter(bool textIsUtf8 = true) : textIsUtf8_(textIsUtf8) {}
  void WriteBytes(const void* p, size_t n);
  void WriteByte(uint8_t v) { WriteBytes(&v, 1); }
  void WriteInt8(int8_t v) { WriteBytes(&v, 1); }
  void WriteInt16(int16_t v) { WriteBytes(&v, 2); }
  void WriteInt32(int32_t v) { WriteBytes(&v, 4); }
  void WriteText(const std::string& utf8);
  void WriteRawText(const std::string& bytes);
  std::vector<uint8_t>& Bytes() { return bytes_; }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  size_t Size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
  bool textIsUtf8_;
};

// ---- Whole-file reads for the loaders ---------------------------------------------
// The loaders read files through this hook: given a full path, fill out with the
// file's bytes. Start-up points it at the game's open routine; by default it reads
// the file from disk and, when missing, from the ".fenx" archives under GameFolder.
// The kind picks the size limit (read_limits.h).
using GameFileReadFn = bool (*)(const std::string& fullPath, std::vector<uint8_t>& out, ReadKind kind);
extern GameFileReadFn ReadGameDataFile;
bool ReadFileFromDiskOrArchive(const std::string& fullPath, std::vector<uint8_t>& out,
                               ReadKind kind = ReadKind::kGameFile);
// The prefix put in front of names from the game data (the data folder, with a
// trailing "/"). Start-up points it at DataFolderPath; by default GameFolder + "Data/".
extern std::string (*CurrentDataFolderPath)();

