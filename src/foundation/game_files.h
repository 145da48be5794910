// Game files: the one open routine (game folder or ".fenx" archives) and the image loader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/read_limits.h"
#include "platform/byte_source.h"

extern std::string DataFolderPath;  // prefix of game-data file names, relative to the game folder ("Data/")
extern int TestPlayFlag;
extern void* OpenFileBuffer;        // never left set by this open routine; callers free it when set

// kind 0: a file handle (0 on failure); 10: an image handle (-1); 20: a mask image (-1).
// The path is relative to the game folder, or absolute; "\\" separates folders as "/" does.
// Inside the game folder a name that is not there with its exact case is matched segment by
// segment without regard to case, and a file that is not in the folder is asked of the
// archive lookup. A relative name that leaves the game folder is refused. Absolute paths
// elsewhere are engine-built and read as given: names from game data pass the path rules
// (paths.h) before they get here, and those refuse absolute names.
int OpenGameFile(int kind, int option, std::string fullPath);
// The bytes a file handle of kind 0 would hold, read once: false when the file is missing,
// refused or too large (reported as the open routine reports it).
bool ReadGameFileAsOpened(const std::string& fullPath, std::vector<uint8_t>& out);
// An image handle (kind 10) made of the bytes of a game file already read, so that a file
// found by reading it is not read again; the image kind's size limit holds (reported). -1
// when no image can be made.
// reported: set to whether a failure was reported here (bytes over the image limit, or a
// header refused by a bound: a declared size past the decoded-image bounds, or another bound
// of image_size_check.h); an undecodable image is left to the caller.
int ImageOfGameFileBytes(const std::string& fullPath, const std::vector<uint8_t>& bytes, bool* reported = nullptr);

// The whole of a game file (folder, case rules, archives) within its kind's size limit
// (read_limits.h); only regular files are read. False when missing, refused or too large;
// a file over the limit is reported as too large without being read.
bool ReadGameFile(const std::string& fullPath, std::vector<uint8_t>& out, ReadKind kind = ReadKind::kGameFile);
// The same read, answering why it failed: missing, not a regular file (a folder, FIFO or
// device, never opened so that nothing blocks), too large (reported), held damaged by an
// archive or behind an archive that cannot be read (reported) or unreadable.
BoundedReadResult ReadGameFileResult(const std::string& fullPath, std::vector<uint8_t>& out,
                                     ReadKind kind = ReadKind::kGameFile);
// A game file of the folder opened to be read as it is needed instead of whole: on kRead, fd
// (the caller's to close) and its size, within the kind's limit; a file over it is reported
// as ReadGameFileResult reports it. kMissing when the folder does not hold it: an archive may,
// and ReadGameFileResult reads it from there.
BoundedReadResult OpenGameFolderFileToStream(const std::string& fullPath, ReadKind kind, int& fd, uint64_t& size);
// A game file opened to be read as it is needed instead of whole, from the folder (as above)
// or else from the archives, through the archive stream lookup: kRead with `out` set; a file
// over the kind's limit is reported as ReadGameFileResult reports it, and so is an archive or
// an entry that cannot be read (kDamaged).
BoundedReadResult OpenGameFileToStream(const std::string& fullPath, ReadKind kind, std::unique_ptr<DxByteSource>& out);
// Whether ReadGameFileResult has reported this failure itself, so that its caller adds no
// missing-file report of its own: the file is there, but over its limit or damaged.
inline bool ReportedByRead(BoundedReadResult read) {
  return read == BoundedReadResult::kTooLarge || read == BoundedReadResult::kDamaged;
}
// The whole of a regular file of at most maxBytes (a folder, FIFO or device is refused
// before it is opened, so that nothing blocks). False, out untouched, otherwise.
bool ReadRegularFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& out);

// The archive seam: serves a file out of the ".fenx" archives by its path relative to the
// game folder ("Data/Picture/a.png", always "/"): kRead, kMissing, kTooLarge when it holds
// more than maxBytes (nothing read or reported), or kDamaged once it has reported the damage
// (of the entry, or of an archive that could hold it). Registered by the archive reader.
using ArchiveLookupFn = BoundedReadResult (*)(const std::string& pathRelativeToGameFolder, uint64_t maxBytes,
                                              std::vector<uint8_t>& out);
void SetArchiveLookup(ArchiveLookupFn fn);
// The same lookup opening the entry to be read as it is needed (archive_stream.h): kRead with
// `out` set, else as above. Registered beside it.
using ArchiveStreamFn = BoundedReadResult (*)(const std::string& pathRelativeToGameFolder, uint64_t maxBytes,
                                              std::unique_ptr<DxByteSource>& out);
void SetArchiveStreamLookup(ArchiveStreamFn fn);
// The archives' side of a folder listing: the names of the archived files directly inside a
// folder given relative to the game folder. Registered beside the lookup.
using ArchiveListingFn = std::vector<std::string> (*)(const std::string& folderRelativeToGameFolder);
void SetArchiveListing(ArchiveListingFn fn);
// The file names directly inside a game folder ("Data/Font/"): the folder's regular files and
// the archived ones, sorted, each once (a name differing only in case counts once, the
// folder's spelling kept).
std::vector<std::string> ListGameFolderFiles(const std::string& folder);

// The file on disk that a game path names (exact name first, then each segment without
// regard to case), as an absolute path; empty when there is none or the name is refused.
// An absolute path outside the game folder is answered as given when it exists.
std::string ResolveGameFilePath(const std::string& path);
// The normalised path relative to the game folder; false when the name leaves it (or is
// absolute outside it).
bool GamePathRelative(const std::string& path, std::string& relative);
// Forgets the cached folder listings (after files were added or removed by hand).
void ClearFolderListingCache();

struct ImageCacheEntry {
  int columns = 1;
  int rows = 1;
  std::vector<int> handles;  // 0: whole image; 1 + row * columns + column: a cell
};
struct ImageCacheStore {
  std::unordered_map<std::string, int> index;
  std::vector<ImageCacheEntry> entries;
};
extern ImageCacheStore ImageCache;

bool LoadGraphic(int columns, int rows, std::string fileName, int cellMode);
int LoadDivGraphic(int columns, int rows, std::vector<int>* cells, bool quiet, std::string fileName);
bool ClearImageCache();
