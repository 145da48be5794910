// Saves the globals the game-data tests change and puts them back, so the other tests
// of this suite see the state they start with.
#pragma once

#include "foundation/error_report.h"
#include "foundation/text_encoding.h"
#include "gamedata/basic_settings.h"
#include "gamedata/data_file.h"
#include "gamedata/game_data_version.h"
#include "gamedata/record_readers.h"
#include "gamedata/records.h"

struct DataGlobalsGuard {
  std::string gameFolder = GameFolder;
  CommonEventList commons = GameCommonEvents;
  BasicSettings settings = GameBasicSettings;
  int version = GameDataVersion, utf8 = DataTextIsUtf8, revision = CommandFormatRevision;
  int tilesetVersion = TilesetFileVersion, encoding = DataEncodingIndex;
  SystemMessageBoxFn messageBox = ShowSystemMessageBox;
  GameFileReadFn reader = ReadGameDataFile;
  std::string (*dataFolder)() = CurrentDataFolderPath;
  ~DataGlobalsGuard() {
    GameFolder = gameFolder;
    GameCommonEvents = commons;
    GameBasicSettings = settings;
    GameDataVersion = version;
    DataTextIsUtf8 = utf8;
    CommandFormatRevision = revision;
    TilesetFileVersion = tilesetVersion;
    DataEncodingIndex = encoding;
    ShowSystemMessageBox = messageBox;
    ReadGameDataFile = reader;
    CurrentDataFolderPath = dataFolder;
    DataFileBuffer.Detach();
  }
};
