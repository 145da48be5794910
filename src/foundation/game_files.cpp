/*
 * Turns game-file names into bytes, streams and image handles. A name is first made relative to
 * the game folder by GamePathRelative. Relative names go through the folder walk, and a name the
 * folder does not hold is passed to the archive callbacks registered through the three setters;
 * absolute names outside the game folder are read as given. Every read is bounded by its
 * ReadKind's limit, and an oversize file is reported once, where that limit is applied.
 * LoadGraphic decodes an image, cuts it into cells and keeps the handles in ImageCache under the
 * file name, and the registrar at the end restores this state on a game-data reset.
 */
#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <memory>

#include "foundation/error_report.h"
#include "foundation/folder_listing.h"
#include "foundation/image_size_check.h"
#include "foundation/game_folder_walk.h"
#include "foundation/path_reports.h"
#include "foundation/paths.h"
#include "foundation/read_limits.h"
#include "foundation/format_text.h"
#include "foundation/message_lookup.h"
#include "platform/dx.h"
#include "foundation/string_helpers.h"

// Prefixed to the names LoadGraphic and LoadDivGraphic receive, to form the path they read.
std::string DataFolderPath = "Data/";
int TestPlayFlag = 0;
// Set back to nullptr by ReadGameFileResult before every read.
void* OpenFileBuffer = nullptr;
// index maps a file name to a position in entries; entries[0] is a placeholder made on the first
// load, so a stored index is never 0.
ImageCacheStore ImageCache;

namespace {

// Each stays nullptr until registered; then bytes come only from the folder, listings name only
// folder files, and a stream is opened only from the folder.
ArchiveLookupFn archiveLookup = nullptr;
ArchiveStreamFn archiveStream = nullptr;
ArchiveListingFn archiveListing = nullptr;

// Uses stat, which follows links, so a link to an existing target counts; only used for absolute
// paths outside the game folder.
bool Exists(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

// A regular file that is not a link: the only kind of entry a folder listing names.
bool IsRegularFile(const std::string& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Paths the engine builds are absolute with "/"; a leading "\\" is a name from game data.
bool IsAbsolutePath(const std::string& p) { return !p.empty() && p[0] == '/'; }

// An absolute path outside the game folder, built by the engine itself: read as given.
std::string OutsidePath(const std::string& path) {
  // Only separators change ("\\" becomes "/"); no case matching or normalising is applied to such
  // a path.
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

// What a look for a game file in the folder found; kMissing leaves the archives to look in.
BoundedReadResult FromFolderLook(WalkOutcome outcome, const std::string& fullPath) {
  // Only kMissing lets the caller go on to the archives; a link or a name leaving the folder is
  // reported here and answered as not regular, so no archive is asked for it.
  switch (outcome) {
    case WalkOutcome::kDone: return BoundedReadResult::kRead;
    case WalkOutcome::kMissing: return BoundedReadResult::kMissing;
    case WalkOutcome::kOutside:
    case WalkOutcome::kLink:
      ReportOutsideGameFolder(fullPath);
      return BoundedReadResult::kNotRegular;
    case WalkOutcome::kNotRegular: return BoundedReadResult::kNotRegular;
    case WalkOutcome::kTooLarge: return BoundedReadResult::kTooLarge;
    case WalkOutcome::kProtected:
    case WalkOutcome::kDiskFull:
    case WalkOutcome::kFailed: return BoundedReadResult::kFailed;
  }
  // Reached only for a value outside the enumerators.
  return BoundedReadResult::kFailed;
}

// The bytes of a game file from the folder, else from the archives, within maxBytes.
BoundedReadResult LoadGameFileBytes(const std::string& fullPath, uint64_t maxBytes, std::vector<uint8_t>& out) {
  std::string relative;
  // A name GamePathRelative refuses is either an absolute path outside the game folder, read
  // directly within maxBytes, or a relative name that climbs out, answered as missing.
  if (!GamePathRelative(fullPath, relative)) {
    if (!IsAbsolutePath(fullPath)) return BoundedReadResult::kMissing;
    return ReadBoundedFile(OutsidePath(fullPath), maxBytes, out);
  }
  // An empty relative path names the game folder itself, not a file.
  if (relative.empty()) return BoundedReadResult::kMissing;
  const BoundedReadResult inFolder = FromFolderLook(ReadGameFolderFile(relative, maxBytes, out), fullPath);
  // A file that is in the folder but too large, refused or unreadable is final and is not looked
  // for in the archives.
  if (inFolder != BoundedReadResult::kMissing) return inFolder;
  if (!archiveLookup) return BoundedReadResult::kMissing;
  // An archive entry is bounded by the archive's own limit; the kind's limit holds as well,
  // checked on the entry's size before anything of it is read.
  std::vector<uint8_t> archived;
  // The entry goes into a vector of its own and is swapped into out only on kRead, so a failed
  // lookup leaves out as it was.
  const BoundedReadResult found = archiveLookup(relative, maxBytes, archived);
  if (found == BoundedReadResult::kRead) out.swap(archived);
  return found;
}

// The limit goes into the message as decimal text of bytes.
void ReportTooLarge(const std::string& path, uint64_t maxBytes) {
  ReportError(true,
              FormatMessageText(LookUpMessage(L"■ファイルが大きすぎるため読み込めません（上限 %s バイト）"),
                                std::to_string(maxBytes).c_str()),
              path, "");
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void ReportMissingGraphic(const std::string& name) {
  std::string message = std::string(LookUpMessage(L"■LoadGraphic error:以下のファイルが見つかりません")) + "\n" +
                        LookUpMessage(L"　※このままプレイを続行すると強制終了の恐れがあります");
  std::string detail = FormatMessageText(LookUpMessage(L"■エラー:「%s」が見つかりません\n"), name.c_str());
  ReportError(true, message, detail, ProcessingLocation(true));
}

// A cell of no width or height: the image is smaller than one cell, or cut into more cells
// than it has pixels.
void ReportCellsTooSmall(const std::string& name, int w, int h, int columns, int rows) {
  std::string message =
      FormatMessageText(LookUpMessage(L"【ERROR】 ファイル[ %s ]が正常に読み込めませんでした。"), name.c_str());
  std::string detail = FormatMessageText("%dx%d / %dx%d", w, h, columns, rows);
  ReportError(true, message, detail, ProcessingLocation(false));
}

// Cells have the integer size w / columns by h / rows, so leftover pixels at the right and bottom
// are dropped: a 100x50 image in 3 columns and 2 rows gives 33x25 cells. Cells are appended row by
// row, so cell (r, c) lands at index base + r * columns + c; callers rule out zero counts and
// zero-sized cells first.
void AppendCells(std::vector<int>& handles, int image, int w, int h, int columns, int rows) {
  const int cw = w / columns, ch = h / rows;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) handles.push_back(DxCreateSubImage(c * cw, r * ch, cw, ch, image));
}

}  // namespace

// Each setter only stores the pointer; passing nullptr unregisters.
void SetArchiveLookup(ArchiveLookupFn fn) { archiveLookup = fn; }
void SetArchiveStreamLookup(ArchiveStreamFn fn) { archiveStream = fn; }
void SetArchiveListing(ArchiveListingFn fn) { archiveListing = fn; }

std::vector<std::string> ListGameFolderFiles(const std::string& folder) {
  std::vector<std::string> names;
  // Folder names come from the cached listing of the resolved folder and are kept only when they
  // are regular files, not links; a folder that does not resolve adds none.
  const std::string disk = ResolveGameFilePath(folder);
  if (!disk.empty()) {
    if (const std::shared_ptr<const FolderListing> listing = ListFolderOnce(disk)) {
      for (const std::string& name : listing->names)
        if (IsRegularFile(disk + "/" + name)) names.push_back(name);
    }
  }
  std::string relative;
  // The archives are asked only for a name inside the game folder; an empty relative path asks
  // nothing.
  if (archiveListing && GamePathRelative(folder, relative) && !relative.empty()) {
    for (std::string& name : archiveListing(relative)) names.push_back(std::move(name));
  }
  std::vector<std::string> unique;
  std::vector<std::string> seen;
  // Names are deduplicated by their ASCII lower-case form, first spelling kept; folder names are
  // added before archive names, so the folder's spelling wins. Each name is compared with every
  // one kept so far.
  for (const std::string& name : names) {
    const std::string folded = ToLowerAscii(name);
    if (std::find(seen.begin(), seen.end(), folded) != seen.end()) continue;
    seen.push_back(folded);
    unique.push_back(name);
  }
  // Byte order, so upper-case ASCII sorts first: "Z.png" comes before "a.png".
  std::sort(unique.begin(), unique.end());
  return unique;
}

void ClearFolderListingCache() { ForgetFolderListings(); }

// Backslashes become "/"; an absolute path must begin with GameFolder exactly, case included, and
// the rest is normalised. With GameFolder "/games/x/", "/games/x/Data\\a.png" leaves "Data/a.png"
// to normalise. An empty GameFolder accepts no absolute path.
bool GamePathRelative(const std::string& path, std::string& relative) {
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  if (!p.empty() && p[0] == '/') {
    // An absolute path is accepted only inside the game folder.
    std::string root = GameFolder;
    if (root.empty() || p.size() < root.size() || p.compare(0, root.size(), root) != 0) return false;
    p = p.substr(root.size());
  }
  std::string normal;
  if (!NormalizeRelativePath(p, 0, normal)) return false;
  relative = normal;
  return true;
}

// Inside the game folder the walk's exact-then-case-insensitive match gives the path on disk; any
// outcome but kDone, a link included, gives "".
std::string ResolveGameFilePath(const std::string& path) {
  std::string relative;
  if (!GamePathRelative(path, relative)) {
    if (!IsAbsolutePath(path)) return "";
    const std::string outside = OutsidePath(path);
    return Exists(outside) ? outside : "";
  }
  std::string onDisk;
  return FindGameFolderEntry(relative, onDisk) == WalkOutcome::kDone ? onDisk : std::string();
}

namespace {

// The file's bytes within the limit of its kind (from the game folder or an archive); a file
// over the limit is reported. `out` is left alone unless the read succeeds.
BoundedReadResult ReadWithinLimit(const std::string& fullPath, ReadKind kind, std::vector<uint8_t>& out) {
  // The kind's limit is applied by LoadGameFileBytes to folder, archive and outside files alike;
  // kTooLarge is reported only here, so each route reports it once.
  const uint64_t maxBytes = ReadLimitOf(kind).maxBytes;
  std::vector<uint8_t> bytes;
  const BoundedReadResult result = LoadGameFileBytes(fullPath, maxBytes, bytes);
  if (result == BoundedReadResult::kTooLarge) ReportTooLarge(fullPath, maxBytes);
  if (result == BoundedReadResult::kRead) out.swap(bytes);
  return result;
}

// An image handle of a game file's bytes, decoded only when its header gives a size within
// the bounds; *refused tells a refusal by a bound, which has been reported. -1 when no image
// is made.
int DecodeGameImage(const std::string& name, const std::vector<uint8_t>& bytes, bool* refused = nullptr) {
  // Only kAllowed leads to decoding; a check result other than kTooLarge or kRefused also yields
  // -1 but leaves *refused false, so the caller treats it as undecodable.
  if (refused) *refused = false;
  if (bytes.empty()) return -1;
  const ImageSizeCheck check = CheckImageBeforeDecode(name, bytes.data(), bytes.size());
  if ((check == ImageSizeCheck::kTooLarge || check == ImageSizeCheck::kRefused) && refused) *refused = true;
  if (check != ImageSizeCheck::kAllowed) return -1;
  return DxLoadImage(bytes.data(), bytes.size());
}

}  // namespace

// Kind 0 reads the whole file once and wraps the bytes in a file handle, turning a read failure or
// a handle of 0 or less into 0; kinds 10 and 20 both decode an image and answer -1 on failure; any
// other kind answers -1 without reading.
int OpenGameFile(int kind, int option, std::string fullPath) {
  if (kind == 0) {
    std::vector<uint8_t> bytes;
    if (!ReadGameFileAsOpened(fullPath, bytes)) return 0;
    int handle = DxOpenFileFromBuffer(std::move(bytes));
    return handle > 0 ? handle : 0;
  }
  if (kind == 10 || kind == 20) {
    // Mask images are kept as ordinary images until the mask layer has a kind of its own.
    std::vector<uint8_t> bytes;
    if (ReadWithinLimit(fullPath, ReadKind::kImage, bytes) != BoundedReadResult::kRead) return -1;
    return DecodeGameImage(fullPath, bytes);
  }
  return -1;
}

bool ReadGameFileAsOpened(const std::string& fullPath, std::vector<uint8_t>& out) {
  return ReadWithinLimit(fullPath, ReadKind::kGameFile, out) == BoundedReadResult::kRead;
}

// The image limit is checked again on bytes already in memory, whatever limit they were read
// under.
int ImageOfGameFileBytes(const std::string& fullPath, const std::vector<uint8_t>& bytes, bool* reported) {
  if (reported) *reported = false;
  const uint64_t maxBytes = ReadLimitOf(ReadKind::kImage).maxBytes;
  if (bytes.size() > maxBytes) {
    ReportTooLarge(fullPath, maxBytes);
    if (reported) *reported = true;
    return -1;
  }
  // From here *reported tells only a refusal by a bound; an undecodable image gives -1 with it
  // false.
  return DecodeGameImage(fullPath, bytes, reported);
}

bool ReadRegularFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& out) {
  return ReadBoundedFile(path, maxBytes, out) == BoundedReadResult::kRead;
}

BoundedReadResult OpenGameFolderFileToStream(const std::string& fullPath, ReadKind kind, int& fd, uint64_t& size) {
  std::string relative;
  // Only names inside the game folder are streamed from the folder; an absolute path outside it,
  // or the game folder itself, answers kMissing.
  if (!GamePathRelative(fullPath, relative) || relative.empty()) return BoundedReadResult::kMissing;
  CheckPathLength(fullPath.c_str());
  const uint64_t maxBytes = ReadLimitOf(kind).maxBytes;
  const BoundedReadResult opened = FromFolderLook(OpenGameFolderFile(relative, maxBytes, fd, size), fullPath);
  if (opened == BoundedReadResult::kTooLarge) ReportTooLarge(fullPath, maxBytes);
  return opened;
}

BoundedReadResult OpenGameFileToStream(const std::string& fullPath, ReadKind kind, std::unique_ptr<DxByteSource>& out) {
  int fd = -1;
  uint64_t size = 0;
  const BoundedReadResult inFolder = OpenGameFolderFileToStream(fullPath, kind, fd, size);
  if (inFolder == BoundedReadResult::kRead) {
    // On kRead fd is open; a byte source that cannot be made turns the result into kFailed.
    out = MakeFileByteSource(fd, static_cast<int64_t>(size));
    return out != nullptr ? BoundedReadResult::kRead : BoundedReadResult::kFailed;
  }
  std::string relative;
  // The archive stream is tried only when the folder answered kMissing and a stream lookup is
  // registered; unlike whole reads, no absolute path outside the game folder is opened.
  if (inFolder != BoundedReadResult::kMissing || archiveStream == nullptr || !GamePathRelative(fullPath, relative) ||
      relative.empty()) {
    return inFolder;
  }
  const uint64_t maxBytes = ReadLimitOf(kind).maxBytes;
  const BoundedReadResult archived = archiveStream(relative, maxBytes, out);
  // Only kTooLarge is reported here; the archive side reports kDamaged itself.
  if (archived == BoundedReadResult::kTooLarge) ReportTooLarge(fullPath, maxBytes);
  return archived;
}

bool ReadGameFile(const std::string& fullPath, std::vector<uint8_t>& out, ReadKind kind) {
  return ReadGameFileResult(fullPath, out, kind) == BoundedReadResult::kRead;
}

BoundedReadResult ReadGameFileResult(const std::string& fullPath, std::vector<uint8_t>& out, ReadKind kind) {
  CheckPathLength(fullPath.c_str());
  OpenFileBuffer = nullptr;
  return ReadWithinLimit(fullPath, kind, out);
}

bool LoadGraphic(int columns, int rows, std::string fileName, int cellMode) {
  // A cached name answers true without reading, whatever columns, rows and cellMode are now asked:
  // the first load's cells stay. The key is the name as given, so spellings differing in case or
  // separator are cached apart.
  if (ImageCache.index.count(fileName)) return true;
  if (fileName.empty()) return false;
  const std::string fullPath = DataFolderPath + fileName;
  // Checked on fileName alone, before DataFolderPath is prefixed.
  if (!IsPathInsideGameFolder(fileName)) {
    ReportError(true, LookUpMessage(L"上位フォルダ(../)のファイルにはアクセスできません。"), fileName,
                ProcessingLocation(true));
    return false;
  }
  std::vector<uint8_t> bytes;
  if (const BoundedReadResult read = ReadGameFileResult(fullPath, bytes, ReadKind::kImage);
      read != BoundedReadResult::kRead) {
    // A file over its limit or damaged has been reported as such: it is there, not missing.
    if (!ReportedByRead(read)) ReportMissingGraphic(fileName);
    return false;
  }
  bool refused = false;
  int image = DecodeGameImage(fileName, bytes, &refused);
  // Swapping with an empty vector frees the bytes' storage before the cells are made, which clear
  // would not.
  std::vector<uint8_t>().swap(bytes);
  // A refusal by a bound has already been reported, so no second message is added.
  if (refused) return false;
  if (image == -1) {
    const std::string upper = ToUpperAscii(fileName);
    // The extension test ignores ASCII case; a video name gets its own message, any other name the
    // undecodable-image message.
    if (EndsWith(upper, ".MP4") || EndsWith(upper, ".OGV") || EndsWith(upper, ".MPG") || EndsWith(upper, ".AVI")) {
      ReportError(true, LookUpMessage(L"■LoadGraphic error:動画ファイルは読み込めません"), fileName,
                  ProcessingLocation(false));
    } else {
      // The file was read whole: what failed is its decoding, not the access to it.
      ReportError(true, FormatMessageText(LookUpMessage(L"■画像ファイル「%s」が壊れているか、読み込めない形式です"), fileName.c_str()),
                  "", ProcessingLocation(false));
    }
    return false;
  }
  int w = 0, h = 0;
  DxGetImageSize(image, &w, &h);
  // With cellMode 1, columns and rows arrive as cell width and height in pixels and become counts:
  // a 256x128 image with 32 and 32 gives 8 columns and 4 rows. A size of 0 or less, or larger than
  // the image, gives 0 and is rejected below.
  if (cellMode == 1) {
    columns = columns > 0 ? w / columns : 0;
    rows = rows > 0 ? h / rows : 0;
  }
  // The count tests come first, so the divisions never see zero; a 10-pixel-wide image in 20
  // columns fails because 10 / 20 is 0.
  if (columns < 1 || rows < 1 || w / columns < 1 || h / rows < 1) {
    ReportCellsTooSmall(fileName, w, h, columns, rows);
    // The decoded image is closed, so a rejected load leaves no handle behind.
    DxCloseHandle(image);
    return false;
  }
  if (ImageCache.entries.empty()) {
    ImageCacheEntry placeholder;
    placeholder.handles.push_back(0);
    ImageCache.entries.push_back(std::move(placeholder));
  }
  ImageCacheEntry entry;
  entry.columns = columns;
  entry.rows = rows;
  // Room for the whole image plus each cell; the product is taken in size_t so two large ints do
  // not overflow.
  entry.handles.reserve(1 + static_cast<size_t>(columns) * static_cast<size_t>(rows));
  entry.handles.push_back(image);
  AppendCells(entry.handles, image, w, h, columns, rows);
  // The index is taken before push_back, so it names the entry pushed next.
  ImageCache.index[fileName] = static_cast<int>(ImageCache.entries.size());
  ImageCache.entries.push_back(std::move(entry));
  return true;
}

// Uncached, unlike LoadGraphic: answers the whole image's handle each time. quiet silences only
// the missing-file report; other failures are still reported.
int LoadDivGraphic(int columns, int rows, std::vector<int>* cells, bool quiet, std::string fileName) {
  if (fileName.empty()) return -1;
  const std::string fullPath = DataFolderPath + fileName;
  if (!IsPathInsideGameFolder(fileName)) {
    ReportError(true, LookUpMessage(L"上位フォルダ(../)のファイルにはアクセスできません。"), fileName,
                ProcessingLocation(false));
    return -1;
  }
  std::vector<uint8_t> bytes;
  if (const BoundedReadResult read = ReadGameFileResult(fullPath, bytes, ReadKind::kImage);
      read != BoundedReadResult::kRead) {
    if (!quiet && !ReportedByRead(read)) {
      ReportError(true,
                  FormatMessageText(LookUpMessage(L"■ファイル %s (分割 %d,%d)が見つかりません\n"), fullPath.c_str(),
                                    columns, rows),
                  LookUpMessage(L"ファイル読み込みエラー"), "");
    }
    return -1;
  }
  bool refused = false;
  int image = DecodeGameImage(fileName, bytes, &refused);
  std::vector<uint8_t>().swap(bytes);
  if (refused) return -1;
  if (image == -1) {
    ReportError(true, FormatMessageText(LookUpMessage(L"【ERROR】 ファイル[ %s ]が正常に読み込めませんでした。"),
                                        fileName.c_str()),
                "", ProcessingLocation(false));
    return -1;
  }
  // With no cells vector or a 1x1 split, no cells are made and the size check is skipped; cells is
  // cleared and refilled, whole image first, only when cells follow.
  if (cells && (columns > 1 || rows > 1)) {
    int w = 0, h = 0;
    DxGetImageSize(image, &w, &h);
    if (columns < 1 || rows < 1 || w / columns < 1 || h / rows < 1) {
      ReportCellsTooSmall(fileName, w, h, columns, rows);
      DxCloseHandle(image);
      return -1;
    }
    cells->clear();
    cells->push_back(image);
    AppendCells(*cells, image, w, h, columns, rows);
  }
  return image;
}

// Every handle of every entry, the placeholder's 0 included, is passed to DxCloseHandle; the
// answer is always true.
bool ClearImageCache() {
  for (ImageCacheEntry& e : ImageCache.entries)
    for (int h : e.handles) DxCloseHandle(h);
  ImageCache.entries.clear();
  ImageCache.index.clear();
  return true;
}

namespace {
// On a game-data reset the data prefix, the test-play flag and the image cache go back to their
// start values, and the archive lookup and listing are unregistered.
const GameStateRegistrar kGameFilesReset{"game files", [] {
  DataFolderPath = "Data/";
  TestPlayFlag = 0;
  ClearImageCache();
  // The folders' own listings are kept (each is checked against its folder's time before it
  // is used), so that a start-up reads the game folder once.
  SetArchiveLookup(nullptr);
  SetArchiveListing(nullptr);
}, game_state::Scope::kGameData};
}  // namespace
