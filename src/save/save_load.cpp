// LoadGame: the whole file is read, decoded and parsed into a scratch snapshot first;
// only a file that is accepted in full reaches the cache or the game in play.
#include <memory>

#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/frame_counters.h"
#include "foundation/game_files.h"
#include "foundation/message_lookup.h"
#include "foundation/paths.h"
#include "foundation/save_buffer.h"
#include "gamedata/basic_settings.h"
#include "gamedata/database.h"
#include "gamedata/random.h"
#include "gamedata/replay.h"
#include "save/save_apply.h"
#include "save/save_buffer_scope.h"
#include "save/save_file_access.h"
#include "save/save_file_format.h"
#include "save/save_manager.h"

namespace {

void ReportForeign(const std::string& renamed, const std::string& detail) {
  ReportError(true, LookUpMessage(L"【セーブエラー】"), detail,
              FormatMessageText(LookUpMessage(L"ファイル 「%s」 を削除して下さい"), renamed.c_str()));
}

// Markers, header, body and check value of a decoded file, into the scratch snapshot.
SaveParseResult ParseDecoded(DecodedSave& decoded, SaveSnapshot& scratch, std::string& titleRead) {
  SaveBuffer.Attach(decoded.bytes.data(), decoded.bytes.size());
  SaveBuffer.position = decoded.imageStart;
  SaveTextIsUtf8 = decoded.textIsUtf8 ? 1 : 0;

  uint8_t marker = 0;
  if (!SaveBuffer.ReadUInt8(marker)) return SaveParseResult::kShort;
  if (marker != kSaveImageMarker) return SaveParseResult::kDamaged;
  std::string title;
  int16_t version = 0;
  if (!ReadSaveHeader(title, version)) return SaveParseResult::kShort;
  const std::string ownTitle = GameBasicSettings.GameTitle ? *GameBasicSettings.GameTitle : std::string();
  if (title != ownTitle || version > kCurrentSaveFormatVersion) {
    titleRead = title;
    return version > kCurrentSaveFormatVersion && title == ownTitle ? SaveParseResult::kNewer
                                                                      : SaveParseResult::kAnotherGame;
  }

  scratch.Read();
  // The game data the save is fitted to is missing, not the save damaged.
  if (DatabaseFatalShutdownRequested) return SaveParseResult::kGameDataUnreadable;
  if (SaveBuffer.overrun || SaveBuffer.Remaining() == 0) return SaveParseResult::kDamaged;
  if (!SaveBuffer.ReadUInt8(marker) || marker != kSaveImageMarker) return SaveParseResult::kDamaged;
  if (decoded.hasCheckValue &&
      SaveCheckValue(decoded.bytes.data(), kSaveHeadSize, SaveBuffer.position, decoded.checkParameter) !=
          decoded.storedCheckValue)
    return SaveParseResult::kDamaged;
  return SaveParseResult::kAccepted;
}

// Cache rules of a cache-only load: true when the snapshot answers; `answer` holds the
// result then.
bool AnswerFromCache(const SavePath& path, bool& answer) {
  SaveManager& m = LiveSaveManager;
  SaveSnapshot& snapshot = m.SnapshotEntry(path.key);
  if (m.IsCurrent(path.key)) {
    if (snapshot.checkStamp == SecondStartMs || SaveFileTime(path.fullPath) == snapshot.fileTime) {
      snapshot.checkStamp = SecondStartMs;
      answer = true;
      return true;
    }
    return false;
  }
  if (snapshot.checkStamp != SecondStartMs && SaveFileTime(path.fullPath) == 0 &&
      LookAtSaveFile(path.fullPath) == SaveFileFound::kMissing) {
    snapshot.hasData = false;
    answer = false;
    return true;
  }
  auto missing = m.missing.find(path.key);
  if (missing != m.missing.end() && missing->second) {
    answer = false;
    return true;
  }
  return false;
}

}  // namespace

SaveParseResult CheckSaveFile(std::vector<uint8_t>& file, DecodedSave& decoded, SaveSnapshot& scratch,
                              std::string& titleRead) {
  SaveBufferScope scope;
  switch (DecodeSaveFile(file, decoded)) {
    case SaveDecodeResult::kTooShort:
      return SaveParseResult::kShort;
    case SaveDecodeResult::kUnreadableMode:
      return SaveParseResult::kUnreadableMode;
    case SaveDecodeResult::kDamaged:
      return SaveParseResult::kDamaged;
    case SaveDecodeResult::kOk:
      break;
  }
  return ParseDecoded(decoded, scratch, titleRead);
}

bool LoadGame(int slot, bool apply, bool replayOnly, const std::string& name) {
  SavePath path;
  if (!BuildSavePath(slot, name, path)) return false;
  SaveManager& m = LiveSaveManager;
  // A command whose mark has landed reads the file as it is; saves issued after its mark
  // are not its to wait for.
  const SaveWritesMark* mark = m.lookMark;
  if (mark && mark->key == path.key && SaveWritesLanded(*mark)) m.SettleWriteNotToFollow(path.key);
  else m.SettleWrite(path.key);
  const bool cacheOnly = !apply && !replayOnly;
  if (cacheOnly) {
    bool answer = false;
    if (AnswerFromCache(path, answer)) return answer;
  }

  m.saveFilePath = path.key;
  CheckPathLength(path.fullPath.c_str());

  std::vector<uint8_t> file;
  // Only a regular file reached without a link is a save. One that stands at the name but
  // cannot be read is no missing save: it is reported and left as it is, and the snapshot
  // keeps what it held, no longer taken for the file's.
  switch (ReadSaveFile(path.fullPath, file)) {
    case SaveFileFound::kSave:
      break;
    case SaveFileFound::kMissing: {
      m.missing[path.key] = true;
      SaveSnapshot& snapshot = m.SnapshotEntry(path.key);
      snapshot.ResetParts();
      snapshot.hasData = false;
      snapshot.fileTime = SaveFileTime(path.fullPath);
      return false;
    }
    case SaveFileFound::kUnusable:
      m.missing[path.key] = false;
      m.current[path.key] = false;
      ReportUnusableSaveFile(path.fullPath);
      return false;
  }
  m.missing[path.key] = false;
  const uint64_t fileTime = SaveFileTime(path.fullPath);

  auto scratch = std::make_unique<SaveSnapshot>();
  DecodedSave decoded;
  std::string titleRead;
  const SaveParseResult result = CheckSaveFile(file, decoded, *scratch, titleRead);
  switch (result) {
    case SaveParseResult::kShort:
      return false;
    case SaveParseResult::kUnreadableMode:
      ReportError(true,
                  LookUpMessage(L"エラー:Ostik.exeが古いためこのセーブデータは読み込めませんでした。新しいOstik.exeにしてみてください。"),
                  ProcessingLocation(false), "");
      AskScene(-1);
      return false;
    case SaveParseResult::kAnotherGame:
    case SaveParseResult::kNewer: {
      const bool newer = result == SaveParseResult::kNewer;
      m.SnapshotEntry(path.key).ResetParts();
      m.SnapshotEntry(path.key).hasData = false;
      const std::string renamed = RenameSaveAside(path.fullPath, ".anotherGame");
      ReportForeign(renamed.empty() ? path.fullPath : renamed,
                    newer ? std::string(LookUpMessage(
                                L"新しい実行ファイルで生成されたセーブデータをロードしようとしました。\n読み込めないためセーブファイル名を変更します。"))
                          : FormatMessageText(
                                LookUpMessage(L"異なるゲーム「%s」のセーブデータをロードしようとしました。セーブファイル名を変更します"),
                                titleRead.c_str()));
      return false;
    }
    case SaveParseResult::kDamaged:
      m.snapshotCache[path.key] = std::make_unique<SaveSnapshot>();
      RenameBrokenSave(path.fullPath);
      return false;
    case SaveParseResult::kGameDataUnreadable:
      // The game is ending (the reader has shown why); the file and its cached copy stay.
      return false;
    case SaveParseResult::kAccepted:
      break;
  }
  if (apply && !replayOnly) {
    if (scratch->variableDatabase.TypeCount() == 0) {
      // Shown even outside the map scene.
      ReportErrorInAnyScene(true,
                            LookUpMessage(L"マップならびに可変DB情報が保存されていないセーブデータをロードしました、ゲームを終了します"),
                            ProcessingLocation(false), "");
      AskScene(-1);
      return false;
    }
    ApplySaveToLiveGame(decoded);
    SetLastSaveSlot(slot);
    m.ForgetSnapshots();
    return true;
  }

  scratch->hasData = true;
  scratch->fileTime = fileTime;
  scratch->checkStamp = SecondStartMs;
  m.SnapshotEntry(path.key) = *scratch;
  m.current[path.key] = true;
  // A write of the file that did not end in the wait lands later, with a newer save than
  // the one just read.
  if (const auto underway = m.writesUnderway.find(path.key); underway != m.writesUnderway.end())
    underway->second->snapshotReadFromFile = true;
  if (replayOnly) {
    ResetLiveGameForReplay();
    AskScene(0);
    ReplayPlaying = true;
    ReplayEnded = false;
    const SaveSnapshot& loaded = m.SnapshotEntry(path.key);
    LiveReplay = loaded.ReadReplay();
    // The playback draws its random numbers from the save's seed (the title keeps it).
    Random(2, loaded.variables.savedSeed);
  }
  return true;
}
