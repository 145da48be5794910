/*
 * Reads a game table file whole and reports why a read failed. ReadTableFile does one bounded read
 * and turns each outcome into a report or into silence. OpenedTableFile splits that same read into
 * two steps: Open, on the calling thread, and ReadAll, which may run elsewhere and can be stopped.
 * Between the two it holds either a descriptor for a file in the game folder or an archive entry.
 * ReadAll needs a successful Open first, and it leaves the object closed whatever it answers.
 */
#include "gamedata/table_file_read.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/game_folder_walk.h"
#include "foundation/paths.h"
#include "foundation/read_limits.h"
#include "gamedata/processing_location.h"
#include "messages/message_table.h"

namespace {

void ReportReadError(const wchar_t* detail, const std::string& shownName) {
  ReportError(true, GetMessageText(L"読み込みエラー"), MessageF(detail, shownName.c_str()), FormatProcessingLocation(false));
}

}  // namespace

void ReportMissingTableFile(const std::string& shownName) {
  ReportReadError(L"データファイル %s がありません", shownName);
}

bool ReadTableFile(const std::string& shownName, const std::string& path, std::vector<uint8_t>& bytes) {
  switch (ReadGameFileResult(path, bytes, ReadKind::kTable)) {
    case BoundedReadResult::kRead: return true;
    case BoundedReadResult::kTooLarge:
    case BoundedReadResult::kDamaged: return false;  // reported by the read
    case BoundedReadResult::kNotRegular:
      ReportReadError(L"データファイル %s は通常のファイルではありません", shownName);
      return false;
    case BoundedReadResult::kMissing:
    // Missing and failed reads fall through to the missing-file report, so any failure other than
    // size, damage or file type is reported as an absent file.
    case BoundedReadResult::kFailed: break;
  }
  ReportMissingTableFile(shownName);
  return false;
}

OpenedTableFile::~OpenedTableFile() { Close(); }

void OpenedTableFile::Close() {
  // Setting fd_ to -1 turns a second Close (the destructor after ReadAll) into a no-op; clearing
  // archived_ also clears the index that ReadAll tests to choose the archive path.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  archived_ = {};
}

bool OpenedTableFile::Open(const std::string& path, uint64_t minBytes) {
  Close();
  std::string relative;
  // A refused or empty relative name answers false without a report, leaving the report to
  // ReadTableFile.
  if (!GamePathRelative(path, relative) || relative.empty()) return false;
  const uint64_t maxBytes = ReadLimitOf(ReadKind::kTable).maxBytes;
  int fd = -1;
  uint64_t size = 0;
  switch (OpenGameFolderFile(relative, maxBytes, fd, size)) {
    case WalkOutcome::kDone:
      fd_ = fd;
      size_ = size;
      break;
    case WalkOutcome::kMissing:
      // Not in the folder: an archive may hold it. An entry over the limit is left to the
      // read at once, which reports it.
      if (!FindArchivedFile(relative, archived_) || archived_.Size() > maxBytes) {
        archived_ = {};
        return false;
      }
      size_ = archived_.Size();
      break;
    default: return false;
  }
  // Too small for the caller: for example, with minBytes at 1 MiB, a 4 KiB file is closed again
  // and answers false, so the caller reads it through ReadTableFile instead.
  if (size_ < minBytes) {
    Close();
    return false;
  }
  // The read would have checked the name's length first (reported, the read going on).
  CheckPathLength(path.c_str());
  return true;
}

bool OpenedTableFile::ReadArchived(const std::atomic<bool>* stop, std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> read;
  // For an archive entry, stop is looked at only once, before the entry is read in a single call.
  const bool whole = !(stop && stop->load(std::memory_order_relaxed)) && ReadArchivedFileAt(archived_, read);
  Close();
  if (!whole) return false;
  bytes.swap(read);
  return true;
}

bool OpenedTableFile::ReadAll(const std::atomic<bool>* stop, std::vector<uint8_t>& bytes) {
  if (archived_.index) return ReadArchived(stop, bytes);
  constexpr size_t kSlice = size_t{1} << 20;
  const uint64_t maxBytes = ReadLimitOf(ReadKind::kTable).maxBytes;
  // The buffer starts at the size seen at Open; a file that has since shrunk ends early at end of
  // file, and the resize below trims it.
  std::vector<uint8_t> read(static_cast<size_t>(size_));
  size_t done = 0;
  bool whole = false;
  while (fd_ >= 0) {
    if (stop && stop->load(std::memory_order_relaxed)) break;
    // The buffer grows in 64 KiB steps up to maxBytes. For example, opened at 100000 bytes and now
    // 120000: the buffer grows to 165536, the next read takes 20000 bytes, then end of file gives
    // whole.
    if (done == read.size()) {
      // The file may have grown since it was opened: read on, within the limit.
      if (done >= maxBytes) {
        uint8_t probe;
        ssize_t n;
        do n = ::read(fd_, &probe, 1);
        while (n < 0 && errno == EINTR);
        whole = n == 0;
        break;
      }
      read.resize(static_cast<size_t>(std::min<uint64_t>(maxBytes, done + 64 * 1024)));
    }
    // Each read takes at most 1 MiB, so stop is checked between slices.
    const ssize_t n = ::read(fd_, read.data() + done, std::min(kSlice, read.size() - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) {
      whole = true;
      break;
    }
    done += static_cast<size_t>(n);
  }
  Close();
  if (!whole) return false;
  read.resize(done);
  bytes.swap(read);
  return true;
}
