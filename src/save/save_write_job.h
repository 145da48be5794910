// One save file on its way to the disk: the image serialised in the frame (its folder made
// there too, so that the game finds it at once), then encoded, checked against the free
// space and written with the atomic writer, either at once or on
// a thread of its own so that a large save does not hold the frame. The job touches only
// its own fields while it runs; the save manager settles the outcome (flags, reports) on
// the main thread once the job has ended. A save of a file whose previous write is still
// underway follows that write on its own thread: the frame does not wait, and the newer
// file lands last.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/atomic_file.h"
#include "save/save_image.h"

using SaveFreeSpaceFn = uint64_t (*)(const std::string& folder);

class SaveWriteJob {
 public:
  SaveWriteJob(std::string fullPath, SaveImage image, uint8_t mode, SaveFreeSpaceFn freeSpace, int reportMode,
               std::string location);
  ~SaveWriteJob();  // waits for the thread
  SaveWriteJob(const SaveWriteJob&) = delete;
  SaveWriteJob& operator=(const SaveWriteJob&) = delete;

  void RunHere();        // encodes and writes on the calling thread
  // Starts the thread; with a previous job of the same file, the thread waits for that
  // job's write to end before writing, and this job holds it until it is settled.
  void StartInBackground(std::unique_ptr<SaveWriteJob> previous = nullptr);
  // True while the job's thread waits for (or has still to wait for) the previous write.
  bool WaitingForPrevious() const { return previous_ && !previous_->Done(); }
  // The job this one followed, handed over once this one has ended (null when none).
  std::unique_ptr<SaveWriteJob> TakePrevious() { return std::move(previous_); }
  bool Done() const { return done_.load(std::memory_order_acquire); }
  // Waits until the write has ended; answers its outcome.
  AtomicWriteResult Wait();

  const std::string fullPath;
  const std::string relativeName;  // fullPath relative to the game folder, normalised
  const int reportMode;       // as SaveManager::WriteFile's
  const std::string location; // where a failure is reported from, taken when the save began

 private:
  void Run();

  SaveImage image_;  // dropped once encoded
  const uint8_t mode_;
  const SaveFreeSpaceFn freeSpace_;
  AtomicWriteResult outcome_ = AtomicWriteResult::kCannotWrite;
  std::unique_ptr<SaveWriteJob> previous_;  // waited for by this job's thread
  std::atomic<bool> done_{false};
  std::thread thread_;
};
