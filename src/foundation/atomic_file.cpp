#include "foundation/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool OutOfSpace() { return errno == ENOSPC || errno == EDQUOT; }

bool WriteAll(int fd, const uint8_t* data, size_t size, bool& diskFull) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      diskFull = OutOfSpace();
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The temporary file, always made new, so that nothing found at its name is ever opened (an
// open of a named pipe waits for a reader that may never come). A regular file there is a
// killed write's leftover: it goes first. Anything else there (a link, a pipe, a socket, a
// folder) fails the write and stays.
int CreateTemporary(int folder, const std::string& temporary) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
  int fd = ::openat(folder, temporary.c_str(), kFlags, 0644);
  if (fd >= 0 || errno != EEXIST) return fd;
  struct stat found {};
  if (::fstatat(folder, temporary.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(found.st_mode)) {
    errno = EEXIST;
    return -1;
  }
  if (::unlinkat(folder, temporary.c_str(), 0) != 0) return -1;
  fd = ::openat(folder, temporary.c_str(), kFlags, 0644);
  return fd;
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

std::string AtomicTemporaryPath(const std::string& path) { return path + ".tmp"; }

AtomicWriteResult WriteFileAtomically(const std::string& path, const void* data, size_t size) {
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return AtomicWriteResult::kCannotWrite;
  const AtomicWriteResult result = WriteFileAtomicallyAt(folder, name, data, size);
  ::close(folder);
  return result;
}

AtomicWriteResult WriteFileAtomicallyAt(int folder, const std::string& name, const void* data, size_t size) {
  if (name.empty() || name.find('/') != std::string::npos) return AtomicWriteResult::kCannotWrite;
  if (!TargetMayBeReplaced(folder, name)) return AtomicWriteResult::kCannotWrite;
  const std::string temporary = AtomicTemporaryPath(name);
  const int fd = CreateTemporary(folder, temporary);
  if (fd < 0) return OutOfSpace() ? AtomicWriteResult::kDiskFull : AtomicWriteResult::kCannotWrite;
  bool diskFull = false;
  bool ok = WriteAll(fd, static_cast<const uint8_t*>(data), size, diskFull);
  if (ok && ::fsync(fd) != 0) {
    diskFull = OutOfSpace();
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    diskFull = OutOfSpace();
    ok = false;
  }
  if (ok && ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlinkat(folder, temporary.c_str(), 0);
    return diskFull ? AtomicWriteResult::kDiskFull : AtomicWriteResult::kCannotWrite;
  }
  ::fsync(folder);  // the rename itself reaches the disk
  return AtomicWriteResult::kWritten;
}
