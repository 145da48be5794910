#include "save/save_write_job.h"

#include <chrono>
#include <filesystem>
#include <random>
#include <utility>

#include "foundation/game_files.h"
#include "save/save_file_format.h"

namespace {

uint8_t RandomByte() {
  // One generator per thread: writes of different files may run side by side.
  thread_local std::mt19937 generator(static_cast<uint32_t>(
      std::chrono::steady_clock::now().time_since_epoch().count()) ^ std::random_device{}());
  return static_cast<uint8_t>(generator() >> 24);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string RelativeName(const std::string& fullPath) {
  std::string relative;
  return GamePathRelative(fullPath, relative) ? relative : fullPath;
}

}  // namespace

SaveWriteJob::SaveWriteJob(std::string fullPathIn, SaveImage image, uint8_t mode, SaveFreeSpaceFn freeSpace,
                           int reportModeIn, std::string locationIn)
    : fullPath(std::move(fullPathIn)),
      relativeName(RelativeName(fullPath)),
      reportMode(reportModeIn),
      location(std::move(locationIn)),
      image_(std::move(image)),
      mode_(mode),
      freeSpace_(freeSpace) {}

SaveWriteJob::~SaveWriteJob() {
  if (thread_.joinable()) thread_.join();
}

void SaveWriteJob::Run() {
  std::vector<uint8_t> file;
  const bool encoded = EncodeSaveFile(image_.bytes.get(), image_.size, mode_, RandomByte, file);
  image_ = SaveImage{};
  // The encoding may run beside the previous write; the file is written after it.
  if (previous_) previous_->Wait();
  if (encoded) {
    const uint64_t room = freeSpace_(FolderOf(fullPath));
    outcome_ = room < file.size() ? AtomicWriteResult::kDiskFull : WriteFileAtomically(fullPath, file);
  }
  done_.store(true, std::memory_order_release);
}

void SaveWriteJob::RunHere() { Run(); }

void SaveWriteJob::StartInBackground(std::unique_ptr<SaveWriteJob> previous) {
  previous_ = std::move(previous);
  thread_ = std::thread([this] { Run(); });
}

AtomicWriteResult SaveWriteJob::Wait() {
  if (thread_.joinable()) thread_.join();
  return outcome_;
}
