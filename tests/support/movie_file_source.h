// Movie bytes as the player reads a movie of the game folder: from a file, through a file
// byte source. The file is written to the temporary folder and removed at once; the source
// keeps it open.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/byte_source.h"

namespace testsupport {

inline std::unique_ptr<DxByteSource> MovieFileSource(const std::vector<uint8_t>& bytes) {
  static std::atomic<int> made{0};
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("movie_source_" + std::to_string(::getpid()) + "_" + std::to_string(made++));
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::filesystem::remove(path);
  return MakeFileByteSource(fd, static_cast<int64_t>(bytes.size()));
}

// A movie file whose reads from any thread but the one that made it (a movie's decoding
// thread: its load reads on the caller's) wait until it is let go: the decoder held back.
class HeldMovieSource final : public DxByteSource {
 public:
  explicit HeldMovieSource(const std::vector<uint8_t>& bytes) : file_(MovieFileSource(bytes)) {}
  int64_t Size() const override { return file_->Size(); }
  int64_t ReadAt(int64_t at, uint8_t* out, int64_t size) override {
    if (std::this_thread::get_id() != maker_) {
      std::unique_lock<std::mutex> hold(lock_);
      changed_.wait(hold, [this] { return letGo_; });
    }
    return file_->ReadAt(at, out, size);
  }
  void LetGo() {
    std::lock_guard<std::mutex> hold(lock_);
    letGo_ = true;
    changed_.notify_all();
  }

 private:
  std::unique_ptr<DxByteSource> file_;
  std::thread::id maker_ = std::this_thread::get_id();
  std::mutex lock_;
  std::condition_variable changed_;
  bool letGo_ = false;
};

}  // namespace testsupport
