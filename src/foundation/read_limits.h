// The size limits of outside data: one row per kind of file the player reads. Every reader
// of a file it did not write itself checks the size before reading against its kind's row,
// and reads only regular files. docs/read-limits.md lists the same table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class ReadKind {
  kBasicData,     // "Game.dat", "CommonEvent.dat", "TileSetData.dat"
  kMap,           // map files
  kDatabase,      // the database files and their project files
  kTable,         // CSV files and other text tables read by commands
  kImage,         // pictures, window skins, icons, cursors
  kSound,         // BGM, BGS, sound effects
  kMovie,         // movies
  kFont,          // font files of the game
  kArchive,       // ".fenx" archives (read entry by entry; the whole file is bounded too)
  kSave,          // save files
  kSettings,      // "Game.ini"
  kKeyScript,     // scripted keys given with --keys
  kDecodedImage,  // not a file: an image's pixels once decoded (4 bytes a pixel), checked
                  // against the file's header before decoding (foundation/image_size_check.h)
  kGameFile,      // any other game file read through the open routine (the last row)
};

struct ReadLimitRow {
  ReadKind kind;
  const char* name;  // for reports and the documentation
  uint64_t maxBytes;
};

// The row of a kind.
const ReadLimitRow& ReadLimitOf(ReadKind kind);
// All rows, in the order of ReadKind.
const std::vector<ReadLimitRow>& ReadLimitTable();

enum class BoundedReadResult {
  kRead,        // out holds the whole file
  kMissing,     // nothing there (or a dangling link)
  kNotRegular,  // a folder, FIFO, device or socket; or a symbolic link when links are refused
  kTooLarge,    // larger than the kind's limit; nothing was read
  kFailed,      // the file could not be opened or read
  kDamaged,     // an archive holds it, but its entry cannot be read whole, or an archive that
                // could hold it cannot be read (reported)
};

enum class LinkRule { kFollow, kRefuse };

// Reads the whole of a regular file of at most maxBytes. The file is opened without blocking
// and checked on the open descriptor, so a FIFO or device never blocks and a file swapped
// between check and read is still checked; a file that grows past the limit while being read
// is refused. out is untouched unless the answer is kRead.
BoundedReadResult ReadBoundedFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& out,
                                  LinkRule links = LinkRule::kFollow);
// The same for a name inside an open folder (or AT_FDCWD); shownPath names the file in the
// read log.
BoundedReadResult ReadBoundedFileAt(int folder, const std::string& name, uint64_t maxBytes,
                                    std::vector<uint8_t>& out, LinkRule links, const std::string& shownPath);
inline BoundedReadResult ReadBoundedFile(const std::string& path, ReadKind kind, std::vector<uint8_t>& out,
                                         LinkRule links = LinkRule::kFollow) {
  return ReadBoundedFile(path, ReadLimitOf(kind).maxBytes, out, links);
}

// Opens a regular file of at most maxBytes inside an open folder with the checks of
// ReadBoundedFileAt, leaving the read to the caller (a worker thread, say): kRead with `fd`
// open (the caller's to close) and `size` its size when opened.
BoundedReadResult OpenBoundedFileAt(int folder, const std::string& name, uint64_t maxBytes, LinkRule links,
                                    const std::string& shownPath, int& fd, uint64_t& size);
