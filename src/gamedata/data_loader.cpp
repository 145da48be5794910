#include "gamedata/data_loader.h"

#include <vector>

#include "foundation/archive.h"
#include "foundation/archive_stream.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/text_encoding.h"
#include "gamedata/common_events.h"
#include "gamedata/data_file.h"
#include "gamedata/tilesets.h"
#include "messages/message_table.h"
#include "gamedata/record_readers.h"

std::string BasicDataPath(const std::string& fileName) {
  return CurrentDataFolderPath() + BasicDataFolderName + fileName;
}

bool LoadGameDatFile(const std::string& fullPath) {
  std::vector<uint8_t> file;
  if (!ReadGameDataFile(fullPath, file, ReadKind::kBasicData)) {
    // No "Game.dat", or one that cannot be read: the defaults hold, and the player says so.
    ReportError(true, GetMessageText(L"基本情報データ Game.dat を読み込めませんでした。既定の設定で起動します。"),
                fullPath, "");
    return true;
  }
  if (!ReadBasicSettings(file, GameBasicSettings)) {
    ReportError(true,
                GetMessageText(L"基本情報データ Game.dat が破損しているか、この実行ファイルが古くて読み込めませんでした。"),
                "", "");
    return false;
  }
  return true;
}

static std::string GameDataFolderPath() { return DataFolderPath; }

void RegisterGameDataArchives() {
  // The open routine serves files missing from the folder out of the archives, and the
  // game-data loaders read through the open routine (folder, case rules, archives).
  ClearArchiveCache();
  SetArchiveLookup(&ReadArchivedFileResult);
  SetArchiveStreamLookup(&OpenArchivedFileStreamResult);
  SetArchiveListing(&ListArchivedFiles);
  ReadGameDataFile = &ReadGameFile;
  CurrentDataFolderPath = &GameDataFolderPath;
}

void UseSystemMessageBoxes() { ShowSystemMessageBox = &ShowSystemMessage; }

bool LoadStartupGameData(TilesetList& tilesets) {
  UseSystemMessageBoxes();
  RegisterGameDataArchives();
  bool ok = LoadGameDatFile(BasicDataPath("Game.dat"));
  if (GameCommonEvents.events.empty()) GameCommonEvents.SetCount(1);
  ok = LoadCommonEventData(GameCommonEvents, BasicDataPath("CommonEvent.dat")) && ok;
  ok = LoadTilesetData(tilesets, BasicDataPath("TileSetData.dat")) && ok;
  return ok;
}
