// The save manager: one cached snapshot per save file touched, the flags that say when a
// snapshot may stand in for its file, and the queue of files to rewrite at the frame's
// end. Saving (SaveGame, SaveManager::WriteFile) and loading (LoadGame) live here.
//
// Names: slot 1 and up take the name as a prefix ("Save/SaveData" -> Save/SaveData07.sav);
// slot 0 takes it as the file name. Either way the name is relative to the game folder
// and must pass the path rule (no absolute name, no drive, no "..", no ":"), and is taken in
// its plain form ("Save//SaveData02.sav" is "Save/SaveData02.sav"), so that a file has one
// path and one lane whatever spelling names it. The lower-cased full path is only the cache's
// key; files are opened, written and renamed by the path as built.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "save/save_snapshot.h"
#include "save/save_write_job.h"

// How long a look at a save file, a write made in the frame, or the way out, waits for a
// save's write that makes no progress before it takes the write for one that does not end.
constexpr std::chrono::seconds kSaveWriteWaitBound{5};

struct SavePath {
  std::string fullPath;  // GameFolder + the file name, as built
  std::string key;       // fullPath lower-cased: the cache identity
};
// Slot 0: the name is the file name; every other slot, negative ones too, names the file
// "<name><slot, at least two digits>.sav" (slot -3: "<name>-03.sav"). False when the
// resulting name leaves the game folder.
bool NameSavePath(int slot, const std::string& name, SavePath& out);
// The readers' form: as NameSavePath, and false for a negative slot.
bool BuildSavePath(int slot, const std::string& name, SavePath& out);

struct SaveWritesMark;

// Report modes of WriteFile: none, the processing location, the end-of-frame flush.
enum SaveReportMode { kSaveReportNone = 0, kSaveReportLocation = 1, kSaveReportFlush = 2 };

class SaveManager {
 public:
  std::unordered_map<std::string, std::unique_ptr<SaveSnapshot>> snapshotCache;
  std::unordered_map<std::string, bool> current;  // the snapshot holds what the file holds
  std::unordered_map<std::string, bool> missing;  // the last open found no file
  std::string saveFilePath;                       // key of the file being read
  std::map<std::string, int> pendingSaveWrites;   // full path as built -> 1: rewrite
  // The lanes of the files whose writes are still underway on their own threads, by key (see
  // SaveWriteJob). Until a write is settled the key's flags say what they said before it;
  // everything that looks at the key's file or flags (a load, a write of a single value)
  // settles the lane first, waiting for it a bounded time.
  std::unordered_map<std::string, std::unique_ptr<SaveWriteLane>> writesUnderway;
  // The turns of the writes issued so far, of every file: each write takes the next.
  uint64_t savesIssued = 0;
  // The turn of the newest whole save of each key (StartWriteImage, WriteImage).
  std::unordered_map<std::string, uint64_t> wholeSaveIssued;
  // How long a wait for a save's write gives it without progress: past this the write counts
  // as one that does not end (a folder that stopped answering), is reported, and is no
  // longer waited for.
  std::chrono::steady_clock::duration writeWaitBound = kSaveWriteWaitBound;
  // The mark of the command whose look at a file runs now, if any (SaveLookAfterMark).
  const SaveWritesMark* lookMark = nullptr;

  // The snapshot of a key, made fresh when absent, its parts read from a save's image
  // first when they still are to be.
  SaveSnapshot& Snapshot(const std::string& key);
  // The same without reading the parts: for the flags, times and stamps of the entry.
  SaveSnapshot& SnapshotEntry(const std::string& key);
  bool IsCurrent(const std::string& key) const;
  // Writes the snapshot of the path's key to the file. The old file stays whole
  // until the new one is complete: the bytes go to a temporary file beside it, which is
  // flushed to the disk and then renamed over it. The write runs on the file's lane, after
  // the writes of the file already issued (under SaveLookAfterMark, after those the mark
  // covers); the frame waits for it as SettleWrite does, a bounded time at most. False when it
  // failed or did not end within the bound (it then goes on, and is settled later).
  bool WriteFile(int reportMode, const std::string& fullPath);
  // A whole save of an image already made (empty: it could not be made, reported as a write
  // that failed): written as WriteFile writes.
  bool WriteImage(int reportMode, const std::string& fullPath, SaveImage image);
  // The same without waiting: only the image is made in the frame. False, with the report,
  // when the image cannot be made; the write's own failure is reported when it is settled.
  bool StartWriteImage(int reportMode, const std::string& fullPath, SaveImage image);
  // Waits for the key's writes underway, if any, and settles them, oldest first: on success
  // of the newest the flags and the snapshot as WriteFile sets them, on any failure the
  // report WriteFile makes, from the location that save began at. Answers the newest
  // write's success (true when there was none). A write that makes no progress for
  // writeWaitBound is reported (once per write; a write told of is not waited for again)
  // and left underway; the answer is false then, and the file is as that write found it.
  bool SettleWrite(const std::string& key);
  // Waits for and settles the writes of files a look at the game folder name touches (the
  // file itself, or a folder it lies in); the game folder walk asks before every look.
  void SettleWritesTouching(const std::string& relativeName);
  // Settles the key's writes that have ended, waiting for none: a new save of the file
  // follows those still underway.
  void SettleWriteNotToFollow(const std::string& key);
  // Settles the writes that have ended, waiting for none.
  void SettleEndedWrites();
  // Waits until every write underway has ended, each at most writeWaitBound, settling none:
  // an unwatched run ends each pass so, and the frame a look at a file finds its write ended
  // in does not hang on the machine's speed.
  void WaitForWritesUnderway();
  // An applying load's forgetting: every snapshot and flag goes, but those of files still
  // being written, whose snapshots hold what those files will hold once written.
  void ForgetSnapshots();
  // Waits for every write underway and settles it (before quitting); true when all
  // were written. Each write is waited for as long as it makes progress; one that makes none
  // for writeWaitBound (counted from the wait's start at the least) is given up: the files
  // left unfinished are reported in one report, in the log and on stderr, and their writes
  // are never waited for again.
  bool SettleAllWrites();
  // Forgets everything; writes still underway are waited for (a bounded time) but not settled.
  void Clear();

 private:
  // Issues a write of the image to the file's lane; false (reported) when there is no image.
  bool IssueWrite(int reportMode, const std::string& fullPath, SaveImage image);
};

extern SaveManager LiveSaveManager;
// The slot of the last save or applying load is system variable 25 of the live slots (-1
// before any; not saved).
constexpr int kLastSaveSlotVariable = 25;
void SetLastSaveSlot(int slot);

extern int SaveEncodingSetting;  // 100 to 299: files are written in mode 255, else mode 3

// What this player fixes SaveEncodingSetting to: files are written in mode 3, with the
// check value.
constexpr int kPlayerSaveEncodingSetting = 0;
// Start-up: a prepared, empty save manager takes the live one's place, and the encoding
// setting is fixed. Temporary files that a killed write left in the save folder are removed;
// nothing is read from the save files, and nothing is reserved for the coming saves.
void StartSaveManager();

// Free bytes the program may use in a folder. Tests put their own probe in.
void SetSaveFreeSpaceProbe(SaveFreeSpaceFn fn);  // nullptr: the file system's answer
// Called at each step of progress of a save's write, on its thread; tests slow writes with it.
void SetSaveWriteProgressProbe(SaveWriteProgressFn fn);  // nullptr: none

// Copies the live game into the slot's snapshot and writes it. True on success, and
// while a replay plays (nothing is written then).
bool SaveGame(int slot, const std::string& name);
// As SaveGame, but the file is encoded and written on a thread of its own, so that a large
// save does not hold the frame. A previous save of the same file still being encoded or
// written is not waited for: the new save is written after it, and it takes the place of a
// save of the file that is still waiting for its turn, which is then never written.
// True when the write was started, and while a replay plays; a write that then fails is
// reported, as SaveGame reports it, when it is settled: at the frame's end, at the next
// look at the file, or before quitting.
bool StartSaveGame(int slot, const std::string& name);

// The saves of one file issued up to a moment: a command that looks at the file (a load, a
// single-value read or write) takes the mark when it is issued and waits, a frame at a time,
// only for the saves the mark covers, never for saves issued after it.
struct SaveWritesMark {
  std::string key;      // the file's key; empty for a name that leaves the game folder
  uint64_t turn = 0;    // the newest write of the file underway; 0 when none was
  uint64_t issued = 0;  // the newest write of any file issued so far
};
SaveWritesMark MarkSaveWrites(int slot, const std::string& name);
// True once a save of the mark's turn, or of a newer one, has ended by writing, successfully
// or not. A save replaced before its turn does not land the mark; the newer save that took
// its place does. However fast the game saves the file, this comes within one save after
// the one being written when the mark was taken.
bool SaveWritesLanded(const SaveWritesMark& mark);
// True when a whole save of the mark's file was issued after the mark: that save replaces the
// whole file, so a single-value write issued before it has nothing left to change.
bool SaveIssuedAfter(const SaveWritesMark& mark);

// A command's look at a save file once its mark has landed: while the scope lives, a load of
// the mark's file (LoadGame, and the single-value reads through it) does not wait for the
// saves of that file issued after the mark; it reads the file as it is, which holds the
// mark's save or a newer one. A single-value write (WriteFile) does not wait for them either:
// its write takes its turn in the file's lane behind them.
class SaveLookAfterMark {
 public:
  explicit SaveLookAfterMark(const SaveWritesMark& mark);
  ~SaveLookAfterMark();
  SaveLookAfterMark(const SaveLookAfterMark&) = delete;
  SaveLookAfterMark& operator=(const SaveLookAfterMark&) = delete;

 private:
  const SaveWritesMark* outer_;
};

// Loads a save. apply 0: the snapshot only (the cache rules may answer without reading);
// apply 1: the save replaces the game in play; with replayOnly as well, the save's
// replay starts from the title and the game in play starts afresh. The whole file is
// decoded and checked before the game in play is touched; a damaged file is renamed to
// ".broken", another game's or a newer program's to ".anotherGame", each with a report.
bool LoadGame(int slot, bool apply, bool replayOnly, const std::string& name);

// What a whole save file turned out to be, before anything is changed because of it.
enum class SaveParseResult {
  kAccepted,        // the scratch snapshot holds the file
  kShort,           // it ends before its size fields, its first marker or inside the header
  kUnreadableMode,  // written by a newer program (modes 4 to 254)
  kAnotherGame,     // another game's title
  kNewer,           // a format newer than this program's
  kDamaged,         // anything else that does not fit
  kGameDataUnreadable,  // the variable database's definition file could not be read to
                        // fit the save to: the game ends, and the save is not judged
};
struct DecodedSave;
// Decodes and parses a whole file (changed in place) into a scratch snapshot; touches
// no file and no live object. titleRead is set for kAnotherGame and kNewer.
SaveParseResult CheckSaveFile(std::vector<uint8_t>& file, DecodedSave& decoded, SaveSnapshot& scratch,
                              std::string& titleRead);

// Renames a damaged save beside itself (".broken", then ".brokenx" ...) without
// replacing any file, and reports it. Answers the new name, empty when none was free.
std::string RenameBrokenSave(const std::string& fullPath);
// The same for ".anotherGame".
std::string RenameSaveAside(const std::string& fullPath, const std::string& ending);

// The file's last-write time in nanoseconds; 0 when there is no file.
uint64_t SaveFileTime(const std::string& fullPath);
