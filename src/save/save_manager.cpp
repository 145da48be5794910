#include "save/save_manager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "foundation/atomic_file.h"
#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"
#include "foundation/message_lookup.h"
#include "foundation/paths.h"
#include "foundation/pending_file_writes.h"
#include "foundation/save_buffer.h"
#include "foundation/stale_temporaries.h"
#include "gamedata/basic_settings.h"
#include "gamedata/replay.h"
#include "gamedata/system_slots.h"
#include "save/save_buffer_scope.h"
#include "save/save_file_format.h"

SaveManager LiveSaveManager;
int SaveEncodingSetting = 0;

namespace {

SaveFreeSpaceFn freeSpaceProbe = nullptr;

uint64_t FileSystemFreeSpace(const std::string& folder) {
  struct statvfs info {};
  if (statvfs(folder.c_str(), &info) != 0) return UINT64_MAX;  // let the write itself tell
  return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

std::string LowerCased(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string GameTitleText() { return GameBasicSettings.GameTitle ? *GameBasicSettings.GameTitle : std::string(); }

// One pass over an image: marker, header, body, marker, measured or written as the buffer
// is set.
template <typename WriteBodyFn>
void ImagePass(const std::string& title, WriteBodyFn writeBody) {
  SaveBuffer.overrun = false;
  SaveBuffer.position = 0;
  SaveBuffer.WriteUInt8(kSaveImageMarker);
  WriteSaveHeader(title);
  writeBody();
  SaveBuffer.WriteUInt8(kSaveImageMarker);
}

// The measured and written image of a body. The buffer is not cleared first: the second
// pass writes every byte of it. An empty image when the two passes differ or the image is
// too large.
template <typename WriteBodyFn>
SaveImage SerializeImage(WriteBodyFn writeBody) {
  const std::string title = GameTitleText();
  SaveBufferScope scope;
  SaveBuffer.countOnly = true;
  ImagePass(title, writeBody);
  const size_t measured = SaveBuffer.position;
  if (measured > kSaveImageLimit || SaveBuffer.overrun) return SaveImage{};
  std::shared_ptr<uint8_t[]> bytes = NewSaveImageBytes(measured);
  SaveBuffer.countOnly = false;
  SaveBuffer.Attach(bytes.get(), measured);
  ImagePass(title, writeBody);
  if (SaveBuffer.overrun || SaveBuffer.position != measured) return SaveImage{};
  return SaveImage{std::move(bytes), measured};
}

// The size the live game's image would have now: the measuring pass alone.
size_t MeasureLiveImage() {
  SaveBufferScope scope;
  SaveBuffer.countOnly = true;
  ImagePass(GameTitleText(), WriteLiveBody);
  return SaveBuffer.overrun ? 0 : SaveBuffer.position;
}

bool EndsWithSav(const char* name) {
  const size_t length = std::strlen(name);
  return length > 4 && LowerCased(name + length - 4) == ".sav";
}

// The largest image that the save files of a folder hold, as the start of each tells it; 0
// when there is none. Only regular files are read, a few bytes each, and only so many.
size_t LargestSaveImageIn(const std::string& folder) {
  constexpr int kLookedAtNames = 1000;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  size_t largest = 0;
  int looked = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (++looked > kLookedAtNames) break;
    if (!EndsWithSav(entry->d_name)) continue;
    const int fd = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    std::vector<uint8_t> start(kSaveSizeFieldsEnd);
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        ::pread(fd, start.data(), start.size(), 0) == static_cast<ssize_t>(start.size()))
      largest = std::max(largest, SaveImageSizeFromStart(std::move(start), static_cast<uint64_t>(info.st_size)));
    ::close(fd);
  }
  ::closedir(dir);
  return largest;
}

const GameStateRegistrar kSaveManagerReset{"save manager", [] {
  LiveSaveManager.Clear();
  SaveEncodingSetting = 0;
  freeSpaceProbe = nullptr;
}};

}  // namespace

bool NameSavePath(int slot, const std::string& name, SavePath& out) {
  std::string fileName = slot == 0 ? name : FormatMessageText("%s%.2i.sav", name.c_str(), slot);
  for (char& c : fileName)
    if (c == '\\') c = '/';
  if (fileName.empty() || !IsSafeRelativePath(fileName)) return false;
  out.fullPath = GameFolder + fileName;
  out.key = LowerCased(out.fullPath);
  return true;
}

void SetLastSaveSlot(int slot) { LiveSystemSlots.value[kLastSaveSlotVariable] = slot; }

bool BuildSavePath(int slot, const std::string& name, SavePath& out) {
  return slot >= 0 && NameSavePath(slot, name, out);
}

void StartSaveManager() {
  // A save the process was killed in the middle of left its temporary file; the save itself
  // is whole (the old one or the new one).
  if (!GameFolder.empty()) {
    RemoveStaleTemporaryFiles(GameFolder + "Save/", ".sav");
    // The game's next save is likely about as large as its largest save so far: its room is
    // made ready off the frame, so that the session's first save does not fault it in.
    ReserveSaveImageRoomFor([folder = GameFolder + "Save/"] { return LargestSaveImageIn(folder); });
  }
  SaveManager prepared;
  LiveSaveManager = std::move(prepared);
  SaveEncodingSetting = kPlayerSaveEncodingSetting;
}

SaveSnapshot& SaveManager::Snapshot(const std::string& key) {
  SaveSnapshot& snapshot = SnapshotEntry(key);
  snapshot.ReadPendingImage();
  return snapshot;
}

SaveSnapshot& SaveManager::SnapshotEntry(const std::string& key) {
  std::unique_ptr<SaveSnapshot>& slot = snapshotCache[key];
  if (!slot) slot = std::make_unique<SaveSnapshot>();
  return *slot;
}

bool SaveManager::IsCurrent(const std::string& key) const {
  auto it = current.find(key);
  return it != current.end() && it->second;
}

void SaveManager::Clear() {
  writesUnderway.clear();  // each job waits for its thread
  snapshotCache.clear();
  current.clear();
  missing.clear();
  saveFilePath.clear();
  pendingSaveWrites.clear();
}

void SetSaveFreeSpaceProbe(SaveFreeSpaceFn fn) { freeSpaceProbe = fn; }

uint64_t SaveFileTime(const std::string& fullPath) {
  struct stat info {};
  if (::stat(fullPath.c_str(), &info) != 0) return 0;
  return static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000000000ull +
         static_cast<uint64_t>(info.st_mtim.tv_nsec);
}

namespace {

SaveFreeSpaceFn CurrentFreeSpaceProbe() { return freeSpaceProbe ? freeSpaceProbe : FileSystemFreeSpace; }

std::string ReportLocation(int reportMode) {
  if (reportMode == kSaveReportNone) return std::string();
  return reportMode == kSaveReportFlush
             ? std::string(LookUpMessage(L"セーブデータへの変数の書き込み(フレーム終了時処理)"))
             : ProcessingLocation(false);
}

void ReportFailedWrite(AtomicWriteResult outcome, const std::string& fullPath, int reportMode,
                       const std::string& location) {
  if (reportMode == kSaveReportNone) return;
  if (outcome == AtomicWriteResult::kDiskFull) {
    ReportError(false, LookUpMessage(L"セーブ処理エラー：ハードディスク容量が足りませんでした"),
                LookUpMessage(L"不要なデータを削除して、ファイル容量を増やしてください"), location);
  } else {
    ReportError(false,
                LookUpMessage(L"エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください"),
                fullPath, location);
  }
}

// A job for an image of the path's file; null (with the report made) when the image could
// not be made.
std::unique_ptr<SaveWriteJob> PrepareWrite(SaveManager& m, int reportMode, const std::string& fullPath,
                                           SaveImage image) {
  // The folder is made in the frame: the game may put files beside the save at once.
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(fullPath).parent_path(), ec);
  m.pendingSaveWrites[fullPath] = 0;
  if (!image) {
    ReportFailedWrite(AtomicWriteResult::kCannotWrite, fullPath, reportMode, ReportLocation(reportMode));
    return nullptr;
  }
  return std::make_unique<SaveWriteJob>(fullPath, std::move(image), SaveModeForSetting(SaveEncodingSetting),
                                        CurrentFreeSpaceProbe(), reportMode, ReportLocation(reportMode));
}

// The image of a snapshot: the one it still holds, or its parts serialised.
SaveImage ImageOf(const SaveSnapshot& snapshot) {
  if (snapshot.PendingImage()) return snapshot.PendingImage();
  return SerializeImage([&] { snapshot.Write(); });
}

bool Settle(SaveManager& m, SaveWriteJob& job) {
  const AtomicWriteResult outcome = job.Wait();
  const std::string key = LowerCased(job.fullPath);
  // The writes of the file this one followed, oldest first: a failure is reported from
  // where its save began; a success puts the file there, though the snapshot holds the
  // newer save.
  std::vector<std::unique_ptr<SaveWriteJob>> earlier;
  for (std::unique_ptr<SaveWriteJob> previous = job.TakePrevious(); previous;) {
    std::unique_ptr<SaveWriteJob> before = previous->TakePrevious();
    earlier.push_back(std::move(previous));
    previous = std::move(before);
  }
  for (auto it = earlier.rbegin(); it != earlier.rend(); ++it) {
    SaveWriteJob& done = **it;
    const AtomicWriteResult earlierOutcome = done.Wait();
    if (done.Replaced()) continue;  // never written: nothing to tell
    if (earlierOutcome == AtomicWriteResult::kWritten) {
      ClearFolderListingCache();
      m.missing[key] = false;
    } else {
      ReportFailedWrite(earlierOutcome, done.fullPath, done.reportMode, done.location);
    }
  }
  if (outcome == AtomicWriteResult::kWritten) {
    ClearFolderListingCache();  // a listing kept while the file was on its way lacks it
    m.current[key] = true;
    m.missing[key] = false;
    SaveSnapshot& snapshot = m.SnapshotEntry(key);
    snapshot.hasData = true;
    snapshot.fileTime = SaveFileTime(job.fullPath);
    return true;
  }
  ReportFailedWrite(outcome, job.fullPath, job.reportMode, job.location);
  return false;
}

}  // namespace

bool SaveManager::WriteFile(int reportMode, const std::string& fullPath) {
  const std::string key = LowerCased(fullPath);
  SettleWrite(key);
  return WriteImage(reportMode, fullPath, ImageOf(SnapshotEntry(key)));
}

bool SaveManager::WriteImage(int reportMode, const std::string& fullPath, SaveImage image) {
  std::unique_ptr<SaveWriteJob> job = PrepareWrite(*this, reportMode, fullPath, std::move(image));
  if (!job) return false;
  job->RunHere();
  return Settle(*this, *job);
}

bool SaveManager::StartWriteFile(int reportMode, const std::string& fullPath) {
  return StartWriteImage(reportMode, fullPath, ImageOf(SnapshotEntry(LowerCased(fullPath))));
}

void SaveManager::SettleWriteNotToFollow(const std::string& key) {
  // A write of the file still underway is followed, never waited for: the new save takes
  // the place of one still waiting for its turn, so a game saving faster than the disk
  // takes the files holds no more than two of them, the one being written and the newest.
  auto underway = writesUnderway.find(key);
  if (underway != writesUnderway.end() && underway->second->Done()) SettleWrite(key);
}

bool SaveManager::StartWriteImage(int reportMode, const std::string& fullPath, SaveImage image) {
  const std::string key = LowerCased(fullPath);
  SettleWriteNotToFollow(key);
  std::unique_ptr<SaveWriteJob> job = PrepareWrite(*this, reportMode, fullPath, std::move(image));
  if (!job) return false;
  std::unique_ptr<SaveWriteJob> previous;
  auto underway = writesUnderway.find(key);
  if (underway != writesUnderway.end()) {
    previous = std::move(underway->second);
    writesUnderway.erase(underway);
  }
  if (previous) previous->DropReplacedBefore();
  job->StartInBackground(std::move(previous));
  writesUnderway[key] = std::move(job);
  return true;
}

bool SaveManager::SettleWrite(const std::string& key) {
  auto it = writesUnderway.find(key);
  if (it == writesUnderway.end()) return true;
  // Out of the table before settling: a report made while settling may look at saves.
  std::unique_ptr<SaveWriteJob> job = std::move(it->second);
  writesUnderway.erase(it);
  return Settle(*this, *job);
}

void SaveManager::SettleEndedWrites() {
  std::vector<std::string> ended;
  for (const auto& [key, job] : writesUnderway) {
    if (job->Done()) ended.push_back(key);
    else job->DropReplacedBefore();
  }
  for (const std::string& key : ended) SettleWrite(key);
}

void SaveManager::SettleWritesTouching(const std::string& relativeName) {
  if (writesUnderway.empty()) return;
  std::vector<std::string> touched;
  for (const auto& [key, job] : writesUnderway)
    if (WriteTouchedBy(job->relativeName, relativeName)) touched.push_back(key);
  for (const std::string& key : touched) SettleWrite(key);
}

void SaveManager::ForgetSnapshots() {
  std::erase_if(snapshotCache, [this](const auto& entry) { return !writesUnderway.contains(entry.first); });
  std::erase_if(current, [this](const auto& entry) { return !writesUnderway.contains(entry.first); });
  std::erase_if(missing, [this](const auto& entry) { return !writesUnderway.contains(entry.first); });
}

void SaveManager::KeepRoomForTheLiveGame() {
  // Measuring costs a walk of the game's values without copying them (well under a
  // millisecond for tens of megabytes of arrays), so once a second is enough to follow a
  // game that grows: the room is made off the frame, and only when none of the kept ones fits.
  const auto now = std::chrono::steady_clock::now();
  if (roomMeasuredAt && now - *roomMeasuredAt < kRoomMeasurePeriod) return;
  roomMeasuredAt = now;
  ReserveSaveImageRoom(MeasureLiveImage());
}

bool SaveManager::SettleAllWrites() {
  bool allWritten = true;
  while (!writesUnderway.empty()) allWritten = SettleWrite(writesUnderway.begin()->first) && allWritten;
  return allWritten;
}

namespace {

bool Save(int slot, const std::string& name, bool inBackground) {
  if (ReplayPlaying) return true;
  SavePath path;
  if (!NameSavePath(slot, name, path)) {
    if (TestPlayFlag)
      ReportError(true, LookUpMessage(L"[セーブ処理] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。"),
                  LookUpMessage(L"ゲームフォルダ外部にはファイル出力できません。"), ProcessingLocation(false));
    return false;
  }
  SaveManager& m = LiveSaveManager;
  // The write underway holds its own image: the snapshot may take the newer game at once.
  // A write that is settled here is settled before the snapshot and its flags take the newer
  // save, so that its success never marks the newer save as written.
  if (inBackground) m.SettleWriteNotToFollow(path.key);
  else m.SettleWrite(path.key);
  // One image of the live game serves both the file and the snapshot, which reads its parts
  // from it only when they are asked for; no second copy of the game is made in the frame.
  SaveImage image = SerializeImage(WriteLiveBody);
  SaveSnapshot& snapshot = m.SnapshotEntry(path.key);
  if (image) {
    snapshot.TakeImage(image);

  } else {
    snapshot.CopyFromLive();  // the snapshot keeps the state it was to write
  }
  // The snapshot now holds the live game, not the file: until the write succeeds, reads of
  // the slot go to the file, so a failed save never answers the state it could not write
  // (see docs/departures.md).
  m.current[path.key] = false;
  SetLastSaveSlot(slot);
  return inBackground ? m.StartWriteImage(kSaveReportLocation, path.fullPath, std::move(image))
                      : m.WriteImage(kSaveReportLocation, path.fullPath, std::move(image));
}

}  // namespace

bool SaveFileBeingWritten(int slot, const std::string& name) {
  SavePath path;
  if (!NameSavePath(slot, name, path)) return false;
  const auto underway = LiveSaveManager.writesUnderway.find(path.key);
  return underway != LiveSaveManager.writesUnderway.end() && !underway->second->Done();
}

SaveWritesMark MarkSaveWrites(int slot, const std::string& name) {
  SaveWritesMark mark;
  if (SaveFileBeingWritten(slot, name)) {
    SavePath path;
    NameSavePath(slot, name, path);
    mark.key = path.key;
    mark.turn = 1;
  }
  return mark;
}

bool SaveWritesLanded(const SaveWritesMark& mark) {
  if (mark.key.empty()) return true;
  const auto underway = LiveSaveManager.writesUnderway.find(mark.key);
  return underway == LiveSaveManager.writesUnderway.end() || underway->second->Done();
}

bool SaveGame(int slot, const std::string& name) { return Save(slot, name, false); }
bool StartSaveGame(int slot, const std::string& name) { return Save(slot, name, true); }

namespace {

// Renames without ever replacing a file.
bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: link the new name, drop the old one.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  return false;
}

constexpr int kRenameAttempts = 32;

}  // namespace

std::string RenameSaveAside(const std::string& fullPath, const std::string& ending) {
  std::string target = fullPath + ending;
  for (int attempt = 0; attempt < kRenameAttempts; ++attempt, target += "x") {
    if (RenameWithoutReplacing(fullPath, target)) return target;
    if (errno != EEXIST) break;  // not a name clash: another name will not help
  }
  return std::string();
}

std::string RenameBrokenSave(const std::string& fullPath) {
  const std::string renamed = RenameSaveAside(fullPath, ".broken");
  ReportError(true, LookUpMessage(L"セーブデータが破損しています、.brokenファイルに置き換えました"),
              renamed.empty() ? fullPath : renamed, "");
  return renamed;
}
