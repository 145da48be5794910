/*
 * Walks names relative to the game folder segment by segment through open folder descriptors, so
 * each step is taken inside the folder opened before it and links are never followed. SplitName
 * normalises a name into segments and first waits for pending writes to it; OpenFolders opens the
 * root and steps into each folder through StepInto, where Entry matches a segment exactly and then
 * without regard to case. The public functions then read, open, write, make, list or find the last
 * segment inside the folder reached, answering WalkOutcome values: kLink for links, kOutside for
 * names that leave the game folder. Writes refuse game-data files and go through an atomic write.
 */
#include "foundation/game_folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "foundation/atomic_file.h"
#include "foundation/error_report.h"
#include "foundation/folder_listing.h"
#include "foundation/game_files.h"
#include "foundation/pending_file_writes.h"
#include "foundation/read_limits.h"
#include "foundation/string_helpers.h"

namespace {

// A folder reached by the walk: its descriptor and its path on disk (ending in "/"), the
// path only for listings and the read log.
class Folder {
 public:
  Folder() = default;
  // Copying is deleted so two objects never close one descriptor; fd_ of -1 means none is held.
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() { Close(); }
  // Closes the descriptor held before taking the new one, so stepping deeper keeps only one open.
  void Replace(int fd, std::string path) {
    Close();
    fd_ = fd;
    path_ = std::move(path);
  }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

 private:
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
  std::string path_;
};

// With no GameFolder the walk starts at the working directory, and logged paths then read
// "./Data/...".
std::string Root() { return GameFolder.empty() ? std::string("./") : GameFolder; }

// The parts of a name (normalised, relative to the game folder); false when it leaves it.
bool SplitName(const std::string& name, std::vector<std::string>& parts) {
  // parts is appended to, not cleared; repeated or trailing "/" produce no empty segment.
  std::string relative;
  if (!GamePathRelative(name, relative)) return false;
  std::string part;
  for (char c : relative) {
    if (c != '/') {
      part += c;
    } else if (!part.empty()) {
      parts.push_back(std::move(part));
      part.clear();
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  // A file of the name being written on a thread of its own is waited for first.
  std::string joined;
  // Rejoins the segments, e.g. {"Data", "Save", "a.sav"} gives "Data/Save/a.sav", so any read or
  // write of the name waits for a pending write to it.
  for (const std::string& p : parts) joined += (joined.empty() ? "" : "/") + p;
  SettleWritesTouching(joined);
  return true;
}

// What a part is inside the folder, not following a link: the exact name first, then the
// one that differs only in case. kMissing when neither is there.
WalkOutcome Entry(const Folder& at, const std::string& part, std::string& onDisk, struct stat& st) {
  // AT_SYMLINK_NOFOLLOW makes a link show up as itself instead of as its target.
  if (::fstatat(at.fd(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    onDisk = part;
  } else {
    // Case matching is tried only for ENOENT; ENOTDIR, a segment on the way that is not a folder,
    // counts as missing, and any other error fails.
    if (errno != ENOENT) return errno == ENOTDIR ? WalkOutcome::kMissing : WalkOutcome::kFailed;
    // The case match lists the folder by its path; the spelling found is then checked again
    // through the descriptor.
    onDisk = MatchNameNoCase(at.path(), part);
    if (onDisk.empty() || ::fstatat(at.fd(), onDisk.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return WalkOutcome::kMissing;
  }
  // A link under either spelling gives kLink; for kDone the caller checks the entry's type in st.
  return S_ISLNK(st.st_mode) ? WalkOutcome::kLink : WalkOutcome::kDone;
}

// Steps from a folder into one of its folders (made first when missing and asked for).
WalkOutcome StepInto(Folder& at, const std::string& part, FolderMaking folders) {
  std::string onDisk;
  struct stat st {};
  WalkOutcome found = Entry(at, part, onDisk, st);
  // A missing folder is made under the spelling asked for; EEXIST counts as made, and the entry is
  // looked up again either way.
  if (found == WalkOutcome::kMissing && folders == FolderMaking::kMakeMissing) {
    if (::mkdirat(at.fd(), part.c_str(), 0777) != 0 && errno != EEXIST)
      return errno == ENOSPC || errno == EDQUOT ? WalkOutcome::kDiskFull : WalkOutcome::kFailed;
    found = Entry(at, part, onDisk, st);
  }
  if (found != WalkOutcome::kDone) return found;
  // A file standing where a folder is needed is answered as missing.
  if (!S_ISDIR(st.st_mode)) return WalkOutcome::kMissing;
  // O_NOFOLLOW makes a link put in place since the fstatat fail with ELOOP instead of being
  // entered.
  const int fd = ::openat(at.fd(), onDisk.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) return WalkOutcome::kLink;  // swapped for a link since the look
    return errno == ENOENT || errno == ENOTDIR ? WalkOutcome::kMissing : WalkOutcome::kFailed;
  }
  // The path grows by the spelling on disk: "./" and "Data" give "./Data/".
  at.Replace(fd, at.path() + onDisk + "/");
  return WalkOutcome::kDone;
}

// Opens the folder that holds the first `count` parts of the name.
WalkOutcome OpenFolders(const std::vector<std::string>& parts, size_t count, FolderMaking folders, Folder& at) {
  // Each walk reopens the root from its path and stops at the first step that is not kDone,
  // leaving at on the deepest folder reached.
  const std::string root = Root();
  const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return WalkOutcome::kFailed;
  at.Replace(fd, root);
  for (size_t i = 0; i < count; ++i) {
    const WalkOutcome step = StepInto(at, parts[i], folders);
    if (step != WalkOutcome::kDone) return step;
  }
  return WalkOutcome::kDone;
}

WalkOutcome FromRead(BoundedReadResult result) {
  switch (result) {
    case BoundedReadResult::kRead: return WalkOutcome::kDone;
    case BoundedReadResult::kMissing: return WalkOutcome::kMissing;
    case BoundedReadResult::kNotRegular: return WalkOutcome::kNotRegular;
    case BoundedReadResult::kTooLarge: return WalkOutcome::kTooLarge;
    case BoundedReadResult::kFailed:
    case BoundedReadResult::kDamaged: break;
  }
  return WalkOutcome::kFailed;
}

bool EndsInSeparator(const std::string& name) { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool IsGameDataFile(const std::string& name) {
  std::string upper = ToUpperAscii(name);
  for (char& c : upper)
    if (c == '\\') c = '/';
  // The first two tests run on the raw upper-cased name, before normalising; ".DAT" and ".PROJECT"
  // match anywhere after a "BASICDATA/" in it, not only as extensions.
  if (EndsWith(upper, ".MPS") || EndsWith(upper, ".FENX")) return true;
  if (upper.find("BASICDATA/") != std::string::npos &&
      (upper.find(".DAT") != std::string::npos || upper.find(".PROJECT") != std::string::npos))
    return true;
  std::vector<std::string> parts;
  if (!SplitName(name, parts)) return false;
  // The last segment is excluded, so a file itself named BasicData is not matched here.
  for (size_t i = 0; i + 1 < parts.size(); ++i)
    if (ToUpperAscii(parts[i]) == "BASICDATA") return true;
  return false;
}

namespace {

// The folder that holds a file to read, opened, and the file's name on disk in it.
WalkOutcome FindFileToRead(const std::string& name, Folder& at, std::string& onDisk) {
  std::vector<std::string> parts;
  if (!SplitName(name, parts)) return WalkOutcome::kOutside;
  // No segments (the game folder itself) or a trailing separator names a folder, answered as not
  // regular.
  if (parts.empty() || EndsInSeparator(name)) return WalkOutcome::kNotRegular;
  const WalkOutcome folders = OpenFolders(parts, parts.size() - 1, FolderMaking::kExisting, at);
  if (folders != WalkOutcome::kDone) return folders;
  struct stat st {};
  return Entry(at, parts.back(), onDisk, st);
}

}  // namespace

WalkOutcome ReadGameFolderFile(const std::string& name, uint64_t maxBytes, std::vector<uint8_t>& out) {
  Folder at;
  std::string onDisk;
  const WalkOutcome found = FindFileToRead(name, at, onDisk);
  if (found != WalkOutcome::kDone) return found;
  // The read is relative to the folder's descriptor and refuses links; the full path goes along
  // only for the read log.
  return FromRead(ReadBoundedFileAt(at.fd(), onDisk, maxBytes, out, LinkRule::kRefuse, at.path() + onDisk));
}

WalkOutcome OpenGameFolderFile(const std::string& name, uint64_t maxBytes, int& fd, uint64_t& size) {
  Folder at;
  std::string onDisk;
  const WalkOutcome found = FindFileToRead(name, at, onDisk);
  if (found != WalkOutcome::kDone) return found;
  return FromRead(OpenBoundedFileAt(at.fd(), onDisk, maxBytes, LinkRule::kRefuse, at.path() + onDisk, fd, size));
}

WalkOutcome WriteGameFolderFile(const std::string& name, const void* data, size_t size, FolderMaking folders,
                                const WriteProgress& progress) {
  std::vector<std::string> parts;
  if (!SplitName(name, parts)) return WalkOutcome::kOutside;
  if (parts.empty() || EndsInSeparator(name)) return WalkOutcome::kFailed;
  // Game-data files are refused before any folder is opened or made.
  if (IsGameDataFile(name)) return WalkOutcome::kProtected;
  Folder at;
  const WalkOutcome opened = OpenFolders(parts, parts.size() - 1, folders, at);
  // A missing folder on the way is answered to writers as a failure, not as kMissing.
  if (opened == WalkOutcome::kMissing) return WalkOutcome::kFailed;
  if (opened != WalkOutcome::kDone) return opened;
  std::string onDisk;
  struct stat st {};
  const WalkOutcome found = Entry(at, parts.back(), onDisk, st);
  // A new file takes the spelling asked for, while an existing one keeps its spelling on disk, so
  // a name differing only in case overwrites it; a folder at the name fails and a link gives
  // kLink.
  if (found == WalkOutcome::kMissing) {
    onDisk = parts.back();
  } else if (found != WalkOutcome::kDone) {
    return found;
  } else if (S_ISDIR(st.st_mode)) {
    return WalkOutcome::kFailed;
  }
  switch (WriteFileAtomicallyAt(at.fd(), onDisk, data, size, progress)) {
    case AtomicWriteResult::kWritten: return WalkOutcome::kDone;
    case AtomicWriteResult::kDiskFull: return WalkOutcome::kDiskFull;
    case AtomicWriteResult::kCannotWrite: break;
  }
  return WalkOutcome::kFailed;
}

WalkOutcome MakeGameFolderEntry(const std::string& name) {
  std::vector<std::string> parts;
  if (!SplitName(name, parts)) return WalkOutcome::kOutside;
  // The game folder itself always exists, so an empty name succeeds at once; only the last segment
  // is made, its parents must exist.
  if (parts.empty()) return WalkOutcome::kDone;
  Folder at;
  const WalkOutcome opened = OpenFolders(parts, parts.size() - 1, FolderMaking::kExisting, at);
  if (opened != WalkOutcome::kDone) return opened;
  std::string onDisk;
  struct stat st {};
  const WalkOutcome found = Entry(at, parts.back(), onDisk, st);
  // Any entry already there, a regular file included, is answered by its own outcome, so a file of
  // the name also gives kDone.
  if (found != WalkOutcome::kMissing) return found;
  if (::mkdirat(at.fd(), parts.back().c_str(), 0777) == 0 || errno == EEXIST) return WalkOutcome::kDone;
  return errno == ENOSPC || errno == EDQUOT ? WalkOutcome::kDiskFull : WalkOutcome::kFailed;
}

WalkOutcome MakeGameFolders(const std::string& folderName) {
  std::vector<std::string> parts;
  if (!SplitName(folderName, parts)) return WalkOutcome::kOutside;
  Folder at;
  // Every segment is made where missing; an empty name only opens the root.
  return OpenFolders(parts, parts.size(), FolderMaking::kMakeMissing, at);
}

WalkOutcome ListGameFolderEntries(const std::string& folderName, std::vector<std::string>& names) {
  std::vector<std::string> parts;
  if (!SplitName(folderName, parts)) return WalkOutcome::kOutside;
  Folder at;
  const WalkOutcome opened = OpenFolders(parts, parts.size(), FolderMaking::kExisting, at);
  if (opened != WalkOutcome::kDone) return opened;
  // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is
  // passed while Folder keeps and closes its own.
  const int fd = ::dup(at.fd());
  if (fd < 0) return WalkOutcome::kFailed;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return WalkOutcome::kFailed;
  }
  std::vector<std::string> found;
  while (const dirent* e = ::readdir(d)) {
    const std::string entry = e->d_name;
    // Names come in readdir order, unsorted, and include links and folders as well as files.
    if (entry != "." && entry != "..") found.push_back(entry);
  }
  ::closedir(d);
  // names is replaced only on success; on failure it is left as it was.
  names.swap(found);
  return WalkOutcome::kDone;
}

// onDisk is set only on kDone, with the spellings found on disk: the root path for an empty name,
// else the folder's path plus the last segment's spelling. A link as the last segment gives kLink
// and leaves onDisk unchanged.
WalkOutcome FindGameFolderEntry(const std::string& name, std::string& onDisk) {
  std::vector<std::string> parts;
  if (!SplitName(name, parts)) return WalkOutcome::kOutside;
  Folder at;
  if (parts.empty()) {
    const WalkOutcome opened = OpenFolders(parts, 0, FolderMaking::kExisting, at);
    if (opened == WalkOutcome::kDone) onDisk = at.path();
    return opened;
  }
  const WalkOutcome opened = OpenFolders(parts, parts.size() - 1, FolderMaking::kExisting, at);
  if (opened != WalkOutcome::kDone) return opened;
  std::string last;
  struct stat st {};
  const WalkOutcome found = Entry(at, parts.back(), last, st);
  if (found == WalkOutcome::kDone) onDisk = at.path() + last;
  return found;
}
