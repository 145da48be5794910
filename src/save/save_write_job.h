// One save file on its way to the disk: the image serialised in the frame (its folder made
// there too, so that the game finds it at once), then encoded, checked against the free
// space and written with the atomic writer, either at once or on a thread of its own so
// that a large save does not hold the frame. The job touches only its own fields and its
// file's lane while it runs; the save manager settles the outcome (flags, reports) on the
// main thread once the job has ended.
//
// The background saves of one file share a lane: their writes run one at a time, in the
// order the saves were made, and the frame never waits for one. A save made while another
// save of its file was underway waits for its turn; when a newer save of the file comes
// before that turn, the newer one takes its place and the waiting one ends unwritten, so a
// game saving faster than the disk takes the files writes only the newest of them.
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

struct SaveWriteLane;

class SaveWriteJob {
 public:
  SaveWriteJob(std::string fullPath, SaveImage image, uint8_t mode, SaveFreeSpaceFn freeSpace, int reportMode,
               std::string location);
  ~SaveWriteJob();  // waits for the thread
  SaveWriteJob(const SaveWriteJob&) = delete;
  SaveWriteJob& operator=(const SaveWriteJob&) = delete;

  void RunHere();  // encodes and writes on the calling thread
  // Starts the thread. With the job still underway for the same file, this job joins its
  // lane: it writes after that job's write has ended, and replaces that job when it is
  // waiting for its own turn yet. This job holds the previous one until it is settled.
  void StartInBackground(std::unique_ptr<SaveWriteJob> previous = nullptr);
  // The job this one followed, handed over once this one has ended (null when none).
  std::unique_ptr<SaveWriteJob> TakePrevious() { return std::move(previous_); }
  // Lets go of the jobs this one holds that ended replaced: there is nothing to settle of
  // them. Main thread only.
  void DropReplacedBefore();
  bool Done() const { return done_.load(std::memory_order_acquire); }
  // The job ended without writing: a newer save of its file was made before its turn.
  bool Replaced() const { return replaced_.load(std::memory_order_acquire); }
  // Waits until the job has ended; answers its write's outcome (meaningless when replaced).
  AtomicWriteResult Wait();

  const std::string fullPath;
  const std::string relativeName;  // fullPath relative to the game folder, normalised
  const int reportMode;       // as SaveManager::WriteFile's
  const std::string location; // where a failure is reported from, taken when the save began

 private:
  void Run();
  // Waits until every earlier save of the lane has ended; false (and the job replaced) when
  // a newer save of the file came first and this one may be replaced.
  bool TakeTurn();
  void EndTurn();
  bool NewerSaveCame();

  SaveImage image_;  // dropped once encoded
  const uint8_t mode_;
  const SaveFreeSpaceFn freeSpace_;
  AtomicWriteResult outcome_ = AtomicWriteResult::kCannotWrite;
  std::unique_ptr<SaveWriteJob> previous_;  // settled before this one; never touched by the thread
  std::shared_ptr<SaveWriteLane> lane_;     // null for a job run here
  uint64_t turn_ = 0;                       // this save's place in its lane
  bool mayBeReplaced_ = false;              // made while a save of its file was underway
  std::atomic<bool> replaced_{false};
  std::atomic<bool> done_{false};
  std::thread thread_;
};
