#include "foundation/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace {

bool OutOfSpace() { return errno == ENOSPC || errno == EDQUOT; }

void Tell(const WriteProgress& progress) {
  if (progress) progress();
}

bool WriteAll(int fd, const uint8_t* data, size_t size, bool& diskFull, const WriteProgress& progress) {
  size_t done = 0;
  while (done < size) {
    const size_t piece = std::min(size - done, kAtomicWritePiece);
    const ssize_t n = ::write(fd, data + done, piece);
    if (n < 0) {
      if (errno == EINTR) continue;
      diskFull = OutOfSpace();
      return false;
    }
    done += static_cast<size_t>(n);
    Tell(progress);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The write's temporary file, always made new under a name of its own, so that nothing found
// at a temporary's name (another write's file, a killed write's leftover, a named pipe) is
// ever opened, taken or removed. A name in use, whatever stands there, only moves the write
// on to the next count.
int CreateTemporary(int folder, const std::string& name, std::string& temporary) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
  constexpr int kAttempts = 16;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    temporary = AtomicTemporaryName(name);
    const int fd = ::openat(folder, temporary.c_str(), kFlags, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Whether what stands at the target's name may be replaced: nothing, or a regular file the
// process may write. A file without any write bit is write-protected for every account, the
// one permissions do not stop (root) too.
bool TargetMayBeReplaced(int folder, const std::string& name) {
  struct stat found {};
  if (::fstatat(folder, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISREG(found.st_mode) || (found.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return ::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

std::string AtomicTemporaryName(const std::string& name) {
  static std::atomic<uint64_t> count{0};
  return name + "." + std::to_string(::getpid()) + "-" + std::to_string(++count) + ".tmp";
}

bool ParseAtomicTemporaryName(const std::string& entry, std::string& target, pid_t& writer) {
  constexpr std::string_view kTail = ".tmp";
  if (entry.size() <= kTail.size() || entry.compare(entry.size() - kTail.size(), kTail.size(), kTail) != 0)
    return false;
  const std::string stem = entry.substr(0, entry.size() - kTail.size());
  // "<name>.<process>-<count>"
  const size_t dot = stem.rfind('.');
  const size_t dash = stem.rfind('-');
  if (dot != std::string::npos && dash != std::string::npos && dash > dot && dot > 0) {
    const std::string_view process(stem.data() + dot + 1, dash - dot - 1);
    const std::string_view counted(stem.data() + dash + 1, stem.size() - dash - 1);
    if (AllDigits(process) && AllDigits(counted) && process.size() < 10) {
      target = stem.substr(0, dot);
      writer = static_cast<pid_t>(std::stol(std::string(process)));
      return true;
    }
  }
  // The older form.
  target = stem;
  writer = 0;
  return true;
}

AtomicWriteResult WriteFileAtomically(const std::string& path, const void* data, size_t size,
                                      const WriteProgress& progress) {
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return AtomicWriteResult::kCannotWrite;
  const AtomicWriteResult result = WriteFileAtomicallyAt(folder, name, data, size, progress);
  ::close(folder);
  return result;
}

AtomicWriteResult WriteFileAtomicallyAt(int folder, const std::string& name, const void* data, size_t size,
                                        const WriteProgress& progress) {
  if (name.empty() || name.find('/') != std::string::npos) return AtomicWriteResult::kCannotWrite;
  if (!TargetMayBeReplaced(folder, name)) return AtomicWriteResult::kCannotWrite;
  std::string temporary;
  const int fd = CreateTemporary(folder, name, temporary);
  if (fd < 0) return OutOfSpace() ? AtomicWriteResult::kDiskFull : AtomicWriteResult::kCannotWrite;
  bool diskFull = false;
  bool ok = WriteAll(fd, static_cast<const uint8_t*>(data), size, diskFull, progress);
  if (ok && ::fsync(fd) != 0) {
    diskFull = OutOfSpace();
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    diskFull = OutOfSpace();
    ok = false;
  }
  if (ok) Tell(progress);  // flushed
  if (ok && ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlinkat(folder, temporary.c_str(), 0);
    return diskFull ? AtomicWriteResult::kDiskFull : AtomicWriteResult::kCannotWrite;
  }
  ::fsync(folder);  // the rename itself reaches the disk
  Tell(progress);
  return AtomicWriteResult::kWritten;
}
