// One save file on its way to the disk: the image serialised in the frame (its folder made
// there too, so that the game finds it at once), then encoded, checked against the free
// space and written with the atomic writer on the worker of its file's lane, so that no write
// holds the frame: a frame that needs the write waits for it a bounded time at most. The job touches only its own fields
// while it runs; the save manager settles the outcome (flags, reports) on the main thread
// once the job has ended.
//
// The saves of one file (whole saves and the rewrites of single values alike) share a lane, and at most one save of a lane is being
// encoded or written at a time. A save issued while the lane is busy waits without starting;
// a newer save issued before its turn takes its place, and the waiting one ends unwritten
// (its image dropped). A save that has started is never given up for a newer one. So however
// fast a game saves a file, the file is at most the save being written and one more behind
// the newest, and a lane holds at most two images: the one being encoded and the newest.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/atomic_file.h"
#include "save/save_image.h"

using SaveFreeSpaceFn = uint64_t (*)(const std::string& folder);
// Told on the writing thread at each step of a save's write that got somewhere (tests slow
// writes with it); nullptr: nothing.
using SaveWriteProgressFn = void (*)();

class SaveWriteJob {
 public:
  using Clock = std::chrono::steady_clock;

  SaveWriteJob(std::string fullPath, SaveImage image, uint8_t mode, SaveFreeSpaceFn freeSpace,
               SaveWriteProgressFn progressProbe, int reportMode, std::string location);
  SaveWriteJob(const SaveWriteJob&) = delete;
  SaveWriteJob& operator=(const SaveWriteJob&) = delete;

  bool Done() const { return done_.load(std::memory_order_acquire); }
  // The job ended without writing: a newer save of its file was issued before its turn.
  bool Replaced() const { return replaced_.load(std::memory_order_acquire); }
  // The write's outcome once the job is done (meaningless when replaced).
  AtomicWriteResult Outcome() const { return outcome_; }
  // When the job last got somewhere: its start, the save encoded, each piece of the file
  // written, the file flushed and renamed into place.
  Clock::time_point LastProgress() const { return Clock::time_point(Clock::duration(lastProgress_.load())); }

  const std::string fullPath;
  const std::string relativeName;  // fullPath relative to the game folder, normalised
  const int reportMode;            // as SaveManager::WriteFile's
  const std::string location;      // where a failure is reported from, taken when the save began
  uint64_t turn = 0;               // this save's place among the saves issued (its lane's order)

 private:
  friend class SaveWriteLane;
  void Run();           // encodes and writes; the image is dropped once encoded
  void EndReplaced();   // ends unwritten, dropping the image
  void Progressed();    // marks the job's progress now

  SaveImage image_;
  const uint8_t mode_;
  const SaveFreeSpaceFn freeSpace_;
  const SaveWriteProgressFn progressProbe_;
  std::atomic<Clock::rep> lastProgress_{0};
  AtomicWriteResult outcome_ = AtomicWriteResult::kCannotWrite;
  std::atomic<bool> replaced_{false};
  std::atomic<bool> done_{false};
};

// The background saves of one file, in the order they were issued, and the worker thread
// that encodes and writes them one at a time. Issue, TakeEnded and the waits are called from
// the main thread only.
class SaveWriteLane {
 public:
  using Clock = std::chrono::steady_clock;

  // landedBefore: every save issued up to this turn has already ended (a lane made afresh
  // follows the saves of its file that were settled before it).
  SaveWriteLane(std::string fullPath, uint64_t landedBefore);
  ~SaveWriteLane();  // waits for the worker
  SaveWriteLane(const SaveWriteLane&) = delete;
  SaveWriteLane& operator=(const SaveWriteLane&) = delete;

  // Issues a save of the file, its turn already set (newer than any issued to the lane): it
  // starts at once when nothing of the lane is underway; otherwise it waits for its turn,
  // taking the place of a save already waiting, which ends unwritten.
  void Issue(std::unique_ptr<SaveWriteJob> job);
  // Every save issued to the lane has ended (written, failed or replaced).
  bool Done() const;
  // The newest turn issued to the lane.
  uint64_t NewestTurn() const;
  // The newest turn that has ended by writing, successfully or not (or landedBefore).
  uint64_t LandedTurn() const;
  // Waits until every save issued has ended (answers 0). Gives up on the save being encoded
  // or written once it has made no progress for `bound`, counted from its last progress or
  // from `waitBegan`, whichever is later, and answers its turn: a write that keeps getting
  // somewhere is waited for as long as it does. A save already told of as not ending
  // (reportedStuckTurn) gets no fresh wait: only its own progress counts.
  uint64_t WaitEnded(Clock::duration bound, Clock::time_point waitBegan);
  // The saves that have ended, oldest first, as far as the first one that has not; the
  // lane lets go of them.
  std::vector<std::unique_ptr<SaveWriteJob>> TakeEnded();

  // A lane whose write does not end, given up by a process on its way out: it is kept, with
  // its worker, for as long as the process lives, and never waited for again.
  static void LetGo(std::unique_ptr<SaveWriteLane> lane);

  const std::string fullPath;
  const std::string relativeName;  // as its saves'
  // Main thread only: the save told of as not ending; whether a look that gave up waiting
  // put the file's older save in the snapshot since the newest save was issued (the newest
  // save's write, landing later, then leaves the snapshot to be read again).
  uint64_t reportedStuckTurn = 0;
  bool snapshotReadFromFile = false;

 private:
  void Work();

  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<SaveWriteJob>> jobs_;  // issued, not yet taken, oldest first
  SaveWriteJob* active_ = nullptr;   // being encoded or written: the worker runs while it is set
  SaveWriteJob* waiting_ = nullptr;  // issued while one was active, not started
  uint64_t newest_ = 0;
  uint64_t landed_ = 0;
  std::thread worker_;
};
