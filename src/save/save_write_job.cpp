#include "save/save_write_job.h"

#include <algorithm>
#include <random>
#include <system_error>
#include <utility>

#include "foundation/game_files.h"
#include "foundation/game_folder_walk.h"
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

// The file written through the game folder walk (no link followed on the way); its folders
// were made in the frame.
AtomicWriteResult WriteInGameFolder(const std::string& relativeName, const std::vector<uint8_t>& file,
                                    const WriteProgress& progress) {
  switch (WriteGameFolderFile(relativeName, file.data(), file.size(), FolderMaking::kExisting, progress)) {
    case WalkOutcome::kDone: return AtomicWriteResult::kWritten;
    case WalkOutcome::kDiskFull: return AtomicWriteResult::kDiskFull;
    default: return AtomicWriteResult::kCannotWrite;
  }
}

}  // namespace

SaveWriteJob::SaveWriteJob(std::string fullPathIn, SaveImage image, uint8_t mode, SaveFreeSpaceFn freeSpace,
                           SaveWriteProgressFn progressProbe, int reportModeIn, std::string locationIn)
    : fullPath(std::move(fullPathIn)),
      relativeName(RelativeName(fullPath)),
      reportMode(reportModeIn),
      location(std::move(locationIn)),
      image_(std::move(image)),
      mode_(mode),
      freeSpace_(freeSpace),
      progressProbe_(progressProbe) {}

void SaveWriteJob::Progressed() { lastProgress_.store(Clock::now().time_since_epoch().count()); }

void SaveWriteJob::Run() {
  std::vector<uint8_t> file;
  const bool encoded = EncodeSaveFile(image_.bytes.get(), image_.size, mode_, RandomByte, file);
  image_ = SaveImage{};
  const WriteProgress progress = [this] {
    if (progressProbe_) progressProbe_();
    Progressed();
  };
  if (encoded) {
    progress();
    const uint64_t room = freeSpace_(FolderOf(fullPath));
    outcome_ = room < file.size() ? AtomicWriteResult::kDiskFull : WriteInGameFolder(relativeName, file, progress);
  }
}

void SaveWriteJob::EndReplaced() {
  image_ = SaveImage{};
  replaced_.store(true, std::memory_order_release);
  done_.store(true, std::memory_order_release);
}

SaveWriteLane::SaveWriteLane(std::string fullPathIn, uint64_t landedBefore)
    : fullPath(std::move(fullPathIn)), relativeName(RelativeName(fullPath)), newest_(landedBefore), landed_(landedBefore) {}

SaveWriteLane::~SaveWriteLane() {
  if (worker_.joinable()) worker_.join();
}

void SaveWriteLane::Issue(std::unique_ptr<SaveWriteJob> job) {
  bool start = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    newest_ = std::max(newest_, job->turn);
    SaveWriteJob* issued = job.get();
    jobs_.push_back(std::move(job));
    if (!active_) {
      // Nothing of the lane underway: the save starts now.
      active_ = issued;
      issued->Progressed();
      start = true;
    } else {
      // A save that has not started gives its place to the newer one: only the newest
      // save of a file needs to reach it.
      if (waiting_) waiting_->EndReplaced();
      waiting_ = issued;
    }
  }
  changed_.notify_all();
  if (!start) return;
  // The previous worker left its loop when it found nothing more to do: it is ending, if
  // not ended already.
  if (worker_.joinable()) worker_.join();
  try {
    worker_ = std::thread([this] { Work(); });
  } catch (const std::system_error&) {
    Work();  // no thread to be had: the save is written here
  }
}

void SaveWriteLane::Work() {
  std::unique_lock<std::mutex> hold(lock_);
  while (active_) {
    SaveWriteJob* job = active_;
    hold.unlock();
    job->Run();
    hold.lock();
    job->done_.store(true, std::memory_order_release);
    landed_ = std::max(landed_, job->turn);
    // The save waiting behind it, if any, starts now.
    active_ = waiting_;
    waiting_ = nullptr;
    if (active_) active_->Progressed();
    changed_.notify_all();
  }
}

bool SaveWriteLane::Done() const {
  std::lock_guard<std::mutex> hold(lock_);
  return !active_;
}

uint64_t SaveWriteLane::NewestTurn() const {
  std::lock_guard<std::mutex> hold(lock_);
  return newest_;
}

uint64_t SaveWriteLane::LandedTurn() const {
  std::lock_guard<std::mutex> hold(lock_);
  return landed_;
}

uint64_t SaveWriteLane::WaitEnded(Clock::duration bound, Clock::time_point waitBegan) {
  std::unique_lock<std::mutex> hold(lock_);
  while (active_) {
    const SaveWriteJob* underway = active_;
    const Clock::time_point from =
        underway->turn == reportedStuckTurn ? underway->LastProgress() : std::max(underway->LastProgress(), waitBegan);
    if (Clock::now() >= from + bound) return underway->turn;
    // Woken when the save ends, or at the bound, when its progress is looked at again.
    changed_.wait_until(hold, from + bound, [&] { return active_ != underway; });
  }
  return 0;
}

std::vector<std::unique_ptr<SaveWriteJob>> SaveWriteLane::TakeEnded() {
  std::vector<std::unique_ptr<SaveWriteJob>> ended;
  std::lock_guard<std::mutex> hold(lock_);
  while (!jobs_.empty() && jobs_.front()->Done()) {
    ended.push_back(std::move(jobs_.front()));
    jobs_.pop_front();
  }
  return ended;
}

void SaveWriteLane::LetGo(std::unique_ptr<SaveWriteLane> lane) {
  // Never destroyed: its worker may still be inside a write that the system never ends.
  static auto* keptForever = new std::vector<std::unique_ptr<SaveWriteLane>>;
  static std::mutex keptLock;
  std::lock_guard<std::mutex> hold(keptLock);
  keptForever->push_back(std::move(lane));
}
