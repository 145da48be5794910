#include "foundation/read_limits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/heap_warmup.h"
#include "platform/jpeg_memory_cap.h"
#include "platform/read_log.h"

namespace {

constexpr uint64_t kKiB = 1024;
constexpr uint64_t kMiB = 1024 * kKiB;
constexpr uint64_t kGiB = 1024 * kMiB;

const std::vector<ReadLimitRow> kRows = {
    {ReadKind::kBasicData, "basic data", 256 * kMiB},
    {ReadKind::kMap, "map", 256 * kMiB},
    {ReadKind::kDatabase, "database", 512 * kMiB},
    {ReadKind::kTable, "table", 64 * kMiB},
    {ReadKind::kImage, "image", 256 * kMiB},
    {ReadKind::kSound, "sound", 512 * kMiB},
    {ReadKind::kMovie, "movie", 1 * kGiB},
    {ReadKind::kFont, "font", 256 * kMiB},
    {ReadKind::kArchive, "archive", 1 * kGiB},
    {ReadKind::kSave, "save", 512 * kMiB},
    {ReadKind::kSettings, "settings", 1 * kMiB},
    {ReadKind::kKeyScript, "key script", 16 * kMiB},
    // The JPEG decoder's own buffers are held to the same budget.
    {ReadKind::kDecodedImage, "decoded image", kMostJpegDecoderBytes},
    {ReadKind::kGameFile, "game file", 1 * kGiB},
};

// Files from this size on are read into a buffer whose pages are put in place first.
constexpr uint64_t kFaultedInReadBytes = 4 * kMiB;

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

const std::vector<ReadLimitRow>& ReadLimitTable() { return kRows; }

const ReadLimitRow& ReadLimitOf(ReadKind kind) {
  for (const ReadLimitRow& row : kRows)
    if (row.kind == kind) return row;
  return kRows.back();
}

BoundedReadResult ReadBoundedFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& out,
                                  LinkRule links) {
  return ReadBoundedFileAt(AT_FDCWD, path, maxBytes, out, links, path);
}

BoundedReadResult ReadBoundedFileAt(int folder, const std::string& name, uint64_t maxBytes,
                                    std::vector<uint8_t>& out, LinkRule links, const std::string& shownPath) {
  Descriptor file;
  uint64_t size = 0;
  const BoundedReadResult opened = OpenBoundedFileAt(folder, name, maxBytes, links, shownPath, file.fd, size);
  if (opened != BoundedReadResult::kRead) return opened;

  std::vector<uint8_t> bytes;
  if (size >= kFaultedInReadBytes) {
    // A large file's buffer is put in place in one go before it is filled: page by page, on
    // first touch, its faults would cost far more than the read.
    bytes.reserve(static_cast<size_t>(size));
    FaultInPages(bytes.data(), static_cast<size_t>(size));
  }
  bytes.resize(static_cast<size_t>(size));
  size_t done = 0;
  for (;;) {
    if (done == bytes.size()) {
      // As many bytes as the check saw: one more read tells whether the file grew since. Most
      // did not, and keep a buffer of their size (growing it here would copy the file and
      // hold twice its size).
      uint8_t more[4096];
      ssize_t n;
      do n = ::read(file.fd, more, sizeof more);
      while (n < 0 && errno == EINTR);
      if (n < 0) return BoundedReadResult::kFailed;
      if (n == 0) break;
      if (done + static_cast<uint64_t>(n) > maxBytes) return BoundedReadResult::kTooLarge;
      // It grew: read on, within the limit.
      bytes.resize(static_cast<size_t>(std::min<uint64_t>(maxBytes, done + static_cast<uint64_t>(n) + 64 * 1024)));
      std::copy(more, more + n, bytes.begin() + static_cast<std::ptrdiff_t>(done));
      done += static_cast<size_t>(n);
      continue;
    }
    const ssize_t n = ::read(file.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return BoundedReadResult::kFailed;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  out.swap(bytes);
  return BoundedReadResult::kRead;
}

BoundedReadResult OpenBoundedFileAt(int folder, const std::string& name, uint64_t maxBytes, LinkRule links,
                                    const std::string& shownPath, int& fd, uint64_t& size) {
  // Checked before the open too: opening a device can have effects of its own.
  struct stat st {};
  const int seen = ::fstatat(folder, name.c_str(), &st, links == LinkRule::kRefuse ? AT_SYMLINK_NOFOLLOW : 0);
  if (seen != 0) return errno == ENOENT || errno == ENOTDIR ? BoundedReadResult::kMissing : BoundedReadResult::kFailed;
  if (!S_ISREG(st.st_mode)) return BoundedReadResult::kNotRegular;
  if (static_cast<uint64_t>(st.st_size) > maxBytes) return BoundedReadResult::kTooLarge;
  Descriptor file;
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
  if (links == LinkRule::kRefuse) flags |= O_NOFOLLOW;
  file.fd = ::openat(folder, name.c_str(), flags);
  if (file.fd < 0) return errno == ELOOP ? BoundedReadResult::kNotRegular : BoundedReadResult::kFailed;
  NoteRead(shownPath);
  if (::fstat(file.fd, &st) != 0) return BoundedReadResult::kFailed;
  if (!S_ISREG(st.st_mode)) return BoundedReadResult::kNotRegular;
  if (static_cast<uint64_t>(st.st_size) > maxBytes) return BoundedReadResult::kTooLarge;
  fd = file.fd;
  file.fd = -1;
  size = static_cast<uint64_t>(st.st_size);
  return BoundedReadResult::kRead;
}
