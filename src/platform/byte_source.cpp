/*
 * Wraps an open file descriptor as a DxByteSource that reads at given positions with pread, so it
 * keeps no file position of its own. MakeFileByteSource builds it. The source owns the descriptor
 * and closes it when destroyed, and copying is deleted so that only one object can close it.
 */
#include "platform/byte_source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

class FileByteSource final : public DxByteSource {
 public:
  FileByteSource(int fd, int64_t size) : fd_(fd), size_(size) {}
  ~FileByteSource() override { ::close(fd_); }
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;

  int64_t Size() const override { return size_; }
  // The read is cut to the bytes left before the size recorded at creation. For example, size 100
  // with at 90 and size 20 reads 10, and at 100 answers 0 without a call. Reads cut by a signal
  // are retried.
  int64_t ReadAt(int64_t at, uint8_t* out, int64_t size) override {
    if (at < 0 || size < 0) return -1;
    const int64_t n = std::min(size, size_ - at);
    if (n <= 0) return 0;
    ssize_t got;
    do got = ::pread(fd_, out, static_cast<size_t>(n), at);
    while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : got;  // 0: the file was cut short since it was opened
  }

 private:
  int fd_;
  int64_t size_;
};

}  // namespace

std::unique_ptr<DxByteSource> MakeFileByteSource(int fd, int64_t size) {
  if (fd < 0) return nullptr;
  // A negative size is stored as 0, and every read of such a source answers 0.
  return std::make_unique<FileByteSource>(fd, std::max<int64_t>(size, 0));
}
