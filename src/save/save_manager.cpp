#include "save/save_manager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

#include "foundation/atomic_file.h"
#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"
#include "foundation/message_lookup.h"
#include "foundation/paths.h"
#include "foundation/save_buffer.h"
#include "foundation/stale_temporaries.h"
#include "gamedata/basic_settings.h"
#include "gamedata/replay.h"
#include "gamedata/screen_sound.h"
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

uint8_t RandomByte() {
  static std::mt19937 generator(static_cast<uint32_t>(
      std::chrono::steady_clock::now().time_since_epoch().count()) ^ std::random_device{}());
  return static_cast<uint8_t>(generator() >> 24);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The measured and written image of a snapshot: marker, header, body, marker.
bool SerializeImage(const SaveSnapshot& snapshot, std::vector<uint8_t>& image) {
  const std::string title = GameBasicSettings.GameTitle ? *GameBasicSettings.GameTitle : std::string();
  SaveBufferScope scope;
  auto pass = [&] {
    SaveBuffer.overrun = false;
    SaveBuffer.position = 0;
    SaveBuffer.WriteUInt8(kSaveImageMarker);
    WriteSaveHeader(title);
    snapshot.Write();
    SaveBuffer.WriteUInt8(kSaveImageMarker);
  };
  SaveBuffer.countOnly = true;
  pass();
  const size_t measured = SaveBuffer.position;
  if (measured > kSaveImageLimit) return false;
  image.assign(measured, 0);
  SaveBuffer.countOnly = false;
  SaveBuffer.Attach(image.data(), image.size());
  pass();
  return !SaveBuffer.overrun && SaveBuffer.position == measured;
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

void SetLastSaveSlot(int slot) { LiveScreenSound.systemSlots.value[kLastSaveSlotVariable] = slot; }

bool BuildSavePath(int slot, const std::string& name, SavePath& out) {
  return slot >= 0 && NameSavePath(slot, name, out);
}

void StartSaveManager() {
  // A save the process was killed in the middle of left its temporary file; the save itself
  // is whole (the old one or the new one).
  if (!GameFolder.empty()) RemoveStaleTemporaryFiles(GameFolder + "Save/", ".sav");
  SaveManager prepared;
  LiveSaveManager = std::move(prepared);
  SaveEncodingSetting = kPlayerSaveEncodingSetting;
}

SaveSnapshot& SaveManager::Snapshot(const std::string& key) {
  std::unique_ptr<SaveSnapshot>& slot = snapshotCache[key];
  if (!slot) slot = std::make_unique<SaveSnapshot>();
  return *slot;
}

bool SaveManager::IsCurrent(const std::string& key) const {
  auto it = current.find(key);
  return it != current.end() && it->second;
}

void SaveManager::Clear() {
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

bool SaveManager::WriteFile(int reportMode, const std::string& fullPath) {
  const std::string key = LowerCased(fullPath);
  SaveSnapshot& snapshot = Snapshot(key);
  const uint8_t mode = SaveModeForSetting(SaveEncodingSetting);

  AtomicWriteResult outcome = AtomicWriteResult::kCannotWrite;
  std::vector<uint8_t> file;
  {
    std::vector<uint8_t> image;
    if (SerializeImage(snapshot, image) && EncodeSaveFile(image, mode, RandomByte, file)) {
      std::error_code ec;
      std::filesystem::create_directories(FolderOf(fullPath), ec);
      const uint64_t room = (freeSpaceProbe ? freeSpaceProbe : FileSystemFreeSpace)(FolderOf(fullPath));
      outcome = room < file.size() ? AtomicWriteResult::kDiskFull : WriteFileAtomically(fullPath, file);
    }
  }
  pendingSaveWrites[fullPath] = 0;
  if (outcome == AtomicWriteResult::kWritten) {
    current[key] = true;
    missing[key] = false;
    snapshot.hasData = true;
    snapshot.fileTime = SaveFileTime(fullPath);
    return true;
  }
  if (reportMode != kSaveReportNone) {
    const std::string location = reportMode == kSaveReportFlush
        ? std::string(LookUpMessage(L"セーブデータへの変数の書き込み(フレーム終了時処理)"))
        : ProcessingLocation(false);
    if (outcome == AtomicWriteResult::kDiskFull) {
      ReportError(false, LookUpMessage(L"セーブ処理エラー：ハードディスク容量が足りませんでした"),
                  LookUpMessage(L"不要なデータを削除して、ファイル容量を増やしてください"), location);
    } else {
      ReportError(false,
                  LookUpMessage(L"エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください"),
                  fullPath, location);
    }
  }
  return false;
}

bool SaveGame(int slot, const std::string& name) {
  if (ReplayPlaying) return true;
  SavePath path;
  if (!NameSavePath(slot, name, path)) {
    if (TestPlayFlag)
      ReportError(true, LookUpMessage(L"[セーブ処理] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。"),
                  LookUpMessage(L"ゲームフォルダ外部にはファイル出力できません。"), ProcessingLocation(false));
    return false;
  }
  SaveSnapshot& snapshot = LiveSaveManager.Snapshot(path.key);
  snapshot.CopyFromLive();
  // The snapshot now holds the live game, not the file: until the write succeeds, reads of
  // the slot go to the file, so a failed save never answers the state it could not write.
  LiveSaveManager.current[path.key] = false;
  SetLastSaveSlot(slot);
  return LiveSaveManager.WriteFile(kSaveReportLocation, path.fullPath);
}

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
