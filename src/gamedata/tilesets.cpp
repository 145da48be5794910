/*
 * Reads and writes the tile-set data file and holds the game's tile-set list. ReadTilesetData
 * checks the magic, version and count, then reads each set into a local list, replacing the
 * caller's list only when every set succeeds. LoadTilesetData adds the file read and a message box
 * on failure. WriteTilesetData writes the same header in the current version, and the registrar
 * empties GameTilesets when game data is reset.
 */
#include "gamedata/tilesets.h"
#include "foundation/game_state_reset.h"

#include <cstring>

#include "gamedata/data_file.h"
#include "gamedata/record_readers.h"
#include "gamedata/record_writers.h"
#include "messages/message_table.h"

TilesetList GameTilesets;

static const char kTilesetMagic[4] = {'F', 'X', 'T', 'S'};
// Smallest stored tile set of version 0: nine texts, two bytes, two counts.
static constexpr size_t kMinStoredTilesetBytes = 9 * 4 + 1 + 4 + 1 + 4;
// Version 0 stores the attribute count without values: over the whole file the counts may
// claim at most this many (each tile set at most 1 << 20).
static constexpr int64_t kMaxUnstoredAttributes = 1 << 22;

bool ReadTilesetData(const std::vector<uint8_t>& bytes, TilesetList& list) {
  DataFileStateGuard keepOuterReads;
  DataFileBuffer.Attach(bytes);
  char magic[4];
  int32_t version = 0, count = 0;
  uint8_t utf8 = 0;
  if (!DataReadBytes(magic, 4) || std::memcmp(magic, kTilesetMagic, 4) != 0) return false;
  if (!DataReadInt32(version) || version < 0 || version > kCurrentTilesetFileVersion) return false;
  if (!DataReadByte(utf8) || !DataReadCount(count, kMinStoredTilesetBytes)) return false;
  // These globals are set before any set is read and stay set even when a later set fails.
  DataTextIsUtf8 = utf8 ? 1 : 0;
  TilesetFileVersion = version;
  TilesetList read;
  read.sets.assign(static_cast<size_t>(count), Tileset{});
  // One budget is shared across all sets: each ReadTileset call draws from the same counter.
  int64_t unstoredLeft = kMaxUnstoredAttributes;
  for (auto& t : read.sets)
    if (!ReadTileset(t, &unstoredLeft)) return false;
  // A file that declares zero sets still yields one default set.
  if (read.sets.empty()) read.sets.emplace_back();  // the map needs an entry 0
  list = std::move(read);
  return true;
}

bool LoadTilesetData(TilesetList& list, const std::string& fullPath) {
  std::vector<uint8_t> file;
  if (!ReadGameDataFile(fullPath, file, ReadKind::kBasicData) || !ReadTilesetData(file, list)) {
    ShowSystemMessageBox("", GetMessageText(L"タイルセットのロードに失敗しました、ファイル破損の可能性があります"));
    return false;
  }
  return true;
}

std::vector<uint8_t> WriteTilesetData(const TilesetList& list, bool textIsUtf8) {
  DataFileWriter w(textIsUtf8);
  w.WriteBytes(kTilesetMagic, 4);
  w.WriteInt32(kCurrentTilesetFileVersion);
  w.WriteByte(textIsUtf8 ? 1 : 0);
  w.WriteInt32(static_cast<int32_t>(list.sets.size()));
  for (const auto& t : list.sets)
    if (!WriteTileset(w, t)) return {};
  return std::move(w.Bytes());
}

namespace {
const GameStateRegistrar kTileSetsReset{"tile sets", [] {
  GameTilesets = TilesetList{};
}, game_state::Scope::kGameData};
}  // namespace
