/*
 * Answers what stands at a save's path, reads it, or makes its folders. Every lookup goes through
 * the game folder walk, using the path made relative to the game folder. Each of these functions
 * first converts the full path and gives up when it lies outside the folder or comes out empty. It
 * then holds a SaveFolderLook while the walk runs; the thread-local count it raises is what
 * SaveFolderLookUnderway reports. Walk outcomes other than done and missing are reported as
 * kUnusable.
 */
#include "save/save_file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/game_folder_walk.h"
#include "foundation/message_lookup.h"
#include "foundation/read_limits.h"

namespace {

// Looks of the save code's own under way on this thread.
thread_local int ownLooks = 0;

bool RelativeName(const std::string& fullPath, std::string& relative) {
  // An empty relative name names no file inside the game folder, so it is refused like a path
  // outside it.
  return GamePathRelative(fullPath, relative) && !relative.empty();
}

}  // namespace

SaveFolderLook::SaveFolderLook() { ++ownLooks; }
SaveFolderLook::~SaveFolderLook() { --ownLooks; }
bool SaveFolderLookUnderway() { return ownLooks > 0; }

bool FindSaveFileOnDisk(const std::string& fullPath, std::string& onDisk) {
  std::string relative;
  if (!RelativeName(fullPath, relative)) return false;
  SaveFolderLook look;
  return FindGameFolderEntry(relative, onDisk) == WalkOutcome::kDone;
}

SaveFileFound LookAtSaveFile(const std::string& fullPath) {
  std::string relative;
  if (!RelativeName(fullPath, relative)) return SaveFileFound::kUnusable;
  std::string onDisk;
  {
    SaveFolderLook look;
    switch (FindGameFolderEntry(relative, onDisk)) {
      case WalkOutcome::kDone:
        break;
      case WalkOutcome::kMissing:
        return SaveFileFound::kMissing;
      default:
        return SaveFileFound::kUnusable;
    }
  }
  // lstat does not follow a final link, so a link at the name fails S_ISREG and counts as
  // unusable, as does a file over the save read limit.
  struct stat st {};
  // A file removed between the walk and lstat counts as missing; any other lstat failure counts as
  // unusable.
  if (::lstat(onDisk.c_str(), &st) != 0) return errno == ENOENT ? SaveFileFound::kMissing : SaveFileFound::kUnusable;
  if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > ReadLimitOf(ReadKind::kSave).maxBytes)
    return SaveFileFound::kUnusable;
  // AT_EACCESS tests read access with the effective user and group, the ones an open by this
  // process would use.
  return ::faccessat(AT_FDCWD, onDisk.c_str(), R_OK, AT_EACCESS) == 0 ? SaveFileFound::kSave
                                                                      : SaveFileFound::kUnusable;
}

SaveFileFound ReadSaveFile(const std::string& fullPath, std::vector<uint8_t>& out) {
  std::string relative;
  if (!RelativeName(fullPath, relative)) return SaveFileFound::kUnusable;
  SaveFolderLook look;
  switch (ReadGameFolderFile(relative, ReadLimitOf(ReadKind::kSave).maxBytes, out)) {
    case WalkOutcome::kDone:
      return SaveFileFound::kSave;
    case WalkOutcome::kMissing:
      return SaveFileFound::kMissing;
    default:
      return SaveFileFound::kUnusable;
  }
}

bool MakeSaveFolders(const std::string& fullPath) {
  std::string relative;
  if (!RelativeName(fullPath, relative)) return false;
  const size_t slash = relative.rfind('/');
  // A name with no slash has no folder part, so there is nothing to make.
  if (slash == std::string::npos) return true;
  SaveFolderLook look;
  const WalkOutcome made = MakeGameFolders(relative.substr(0, slash));
  // Only a link on the way or a way outside the game folder count as failure; every other outcome
  // of the walk answers true.
  return made != WalkOutcome::kLink && made != WalkOutcome::kOutside;
}

void ReportUnusableSaveFile(const std::string& fullPath) { ReportUnusableSaveFile(fullPath, ProcessingLocation(false)); }

void ReportUnusableSaveFile(const std::string& fullPath, const std::string& location) {
  ReportError(false, LookUpMessage(L"エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください"),
              fullPath, location);
}
