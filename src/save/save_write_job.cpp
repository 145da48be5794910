#include "save/save_write_job.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <utility>

#include "foundation/game_files.h"
#include "save/save_file_format.h"

// The saves of one file started in the background, by their turns: the turns of those not
// ended yet, and the newest turn given.
struct SaveWriteLane {
  std::mutex lock;
  std::condition_variable changed;
  std::set<uint64_t> underway;
  uint64_t newest = 0;
};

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

bool SaveWriteJob::NewerSaveCame() {
  std::lock_guard<std::mutex> hold(lane_->lock);
  return mayBeReplaced_ && lane_->newest != turn_;
}

bool SaveWriteJob::TakeTurn() {
  std::unique_lock<std::mutex> hold(lane_->lock);
  // The writes of the lane run one at a time, oldest first: this one's turn comes when no
  // earlier save is left underway.
  lane_->changed.wait(hold, [this] {
    return *lane_->underway.begin() == turn_ || (mayBeReplaced_ && lane_->newest != turn_);
  });
  return *lane_->underway.begin() == turn_ && !(mayBeReplaced_ && lane_->newest != turn_);
}

void SaveWriteJob::EndTurn() {
  {
    std::lock_guard<std::mutex> hold(lane_->lock);
    lane_->underway.erase(turn_);
  }
  lane_->changed.notify_all();
}

void SaveWriteJob::Run() {
  std::vector<uint8_t> file;
  bool replaced = lane_ && NewerSaveCame();
  const bool encoded = !replaced && EncodeSaveFile(image_.bytes.get(), image_.size, mode_, RandomByte, file);
  image_ = SaveImage{};
  // The encoding may run beside an earlier write of the file; the file is written after it.
  if (lane_ && !replaced) replaced = !TakeTurn();
  if (replaced) {
    replaced_.store(true, std::memory_order_release);
  } else if (encoded) {
    const uint64_t room = freeSpace_(FolderOf(fullPath));
    outcome_ = room < file.size() ? AtomicWriteResult::kDiskFull : WriteFileAtomically(fullPath, file);
  }
  file = std::vector<uint8_t>{};
  if (lane_) EndTurn();
  done_.store(true, std::memory_order_release);
}

void SaveWriteJob::RunHere() { Run(); }

void SaveWriteJob::StartInBackground(std::unique_ptr<SaveWriteJob> previous) {
  lane_ = previous && previous->lane_ ? previous->lane_ : std::make_shared<SaveWriteLane>();
  mayBeReplaced_ = previous != nullptr;
  previous_ = std::move(previous);
  {
    std::lock_guard<std::mutex> hold(lane_->lock);
    turn_ = ++lane_->newest;
    lane_->underway.insert(turn_);
  }
  // A save of the file waiting for its turn may now give it up to this one.
  lane_->changed.notify_all();
  thread_ = std::thread([this] { Run(); });
}

void SaveWriteJob::DropReplacedBefore() {
  for (SaveWriteJob* job = this; job->previous_;) {
    if (job->previous_->Done() && job->previous_->Replaced()) {
      std::unique_ptr<SaveWriteJob> dropped = std::move(job->previous_);
      job->previous_ = std::move(dropped->previous_);
    } else {
      job = job->previous_.get();
    }
  }
}

AtomicWriteResult SaveWriteJob::Wait() {
  if (thread_.joinable()) thread_.join();
  return outcome_;
}
