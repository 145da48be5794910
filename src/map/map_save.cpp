// The map's section of a saved game, read and written by one routine
// (foundation/save_sync.h); the writer serves the measuring and the writing pass. The
// reader accepts every older layout by the save's format number and bounds every stored
// count by the bytes left before it allocates: an excess is an overrun.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "foundation/error_report.h"
#include "foundation/save_buffer.h"
#include "foundation/save_sync.h"
#include "foundation/text_encoding.h"
#include "gamedata/basic_settings.h"
#include "gamedata/tilesets.h"
#include "map/game_map.h"
#include "map/map_save.h"
#include "map/map_units.h"
#include "map/runtime_events.h"
#include "messages/message_table.h"

bool MapTilesNotSaved = false;

namespace {

constexpr int32_t kLayersNotStored = -1;
constexpr int kAutotileNamesStored = 31;
// The least bytes one stored event takes.
constexpr size_t kMinEventBytes = 4;
constexpr int32_t kMaxLayers = 127;
// The longest side of a map a save may give, in tiles.
constexpr int32_t kMaxMapSide = 100000;
// The most cells of a layer that a save without stored tiles may ask for.
constexpr size_t kMaxUnstoredCells = size_t{1000} * 1000;

// A text of the map's part: an int32 count that includes its zero, in the game-data code
// page when the save's texts are not UTF-8.
void Text(SaveSync& s, std::string& out) {
  std::string text = s.Writing() ? out : std::string();
  s.Text(text);
  if (s.Reading() && s.Ok()) out = SaveTextIsUtf8 ? std::move(text) : CodePageToUtf8(text.c_str(), DataLocaleName());
}

int AutotileNamesFor(int format) {
  if (format < 115) return 7;
  if (format < 138) return 15;
  return kAutotileNamesStored;
}

}  // namespace

// A layer cell as saved: cells the layers do not hold are empty.
int32_t Game_Map::SavedCell(int32_t layer, int32_t x, int32_t y) const {
  const auto& layers = mapData.layers;
  if (static_cast<size_t>(layer) >= layers.size() || static_cast<size_t>(x) >= layers[layer].size()) return kEmptyCell;
  const IntList& column = layers[layer][x];
  return static_cast<size_t>(y) < column.size() ? column[y] : kEmptyCell;
}

// The cells of every layer, column by column, or (the option that keeps the tiles out of
// saves) the one value that says the map file holds them.
void Game_Map::SyncCells(SaveSync& s, int32_t w, int32_t h) {
  const size_t mark = SaveBuffer.position;
  int32_t first = kLayersNotStored;
  if (s.Reading() || MapTilesNotSaved) s.Field(first);
  const size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);
  if (s.Reading() && s.Ok() && first == kLayersNotStored) {
    // Each layer sized to the map with zero cells; the map file fills them again. No bytes
    // back these sizes, so they are held to what a map can be.
    if (cells > kMaxUnstoredCells) return static_cast<void>(s.Refuse());
    mapData.layerCount = std::min(mapData.layerCount, std::max(0, MapLayerSetting()));
    mapData.layers.assign(static_cast<size_t>(mapData.layerCount),
                          IntTable(static_cast<size_t>(w), IntList(static_cast<size_t>(h), 0)));
    layersFromMapFile = true;
    return;
  }
  if (!s.Ok() || (s.Writing() && MapTilesNotSaved)) return;
  const size_t layerCount = static_cast<size_t>(mapData.layerCount);
  if (s.Reading()) {
    SaveBuffer.position = mark;
    if ((h != 0 && static_cast<size_t>(w) > SaveBuffer.Remaining() / 4 / static_cast<size_t>(h)) ||
        (cells != 0 && layerCount > SaveBuffer.Remaining() / 4 / cells))
      return static_cast<void>(s.Refuse());
    mapData.layers.assign(layerCount, IntTable(static_cast<size_t>(w), IntList(static_cast<size_t>(h))));
    layersFromMapFile = false;
  }
  for (int32_t l = 0; l < mapData.layerCount; ++l)
    for (int32_t x = 0; x < w; ++x)
      for (int32_t y = 0; y < h; ++y) {
        int32_t cell = s.Writing() ? SavedCell(l, x, y) : 0;
        s.Field(cell);
        if (s.Reading()) mapData.layers[l][x][y] = cell;
      }
}

// The map's size and its tile layers (format 105 on).
void Game_Map::SyncTiles(SaveSync& s) {
  int32_t w = std::max(0, GetWidth()), h = std::max(0, GetHeight());
  s.Fields(w, h);
  if (s.Reading() && s.Ok()) {
    // Each column is a list of its own, even of no cells: the sides are held too.
    if (w < 0 || h < 0 || w > kMaxMapSide || h > kMaxMapSide) return static_cast<void>(s.Refuse());
    mapData.header.width = mapWidth = w;
    mapData.header.height = mapHeight = h;
  }
  if (s.Since(147)) {
    // The layer setting is one signed byte: no map holds more layers. All stored layers are
    // read; those beyond the setting are dropped afterwards.
    s.Field(mapData.layerCount);
    if (s.Reading() && s.Ok() && (mapData.layerCount < 0 || mapData.layerCount > kMaxLayers)) s.Refuse();
  }
  SyncCells(s, w, h);
  if (s.Writing() || !s.Ok()) return;
  const int limit = std::max(0, MapLayerSetting());
  if (static_cast<size_t>(limit) < mapData.layers.size()) {
    mapData.layers.resize(static_cast<size_t>(limit));
    mapData.layerCount = limit;
  }
  mapData.layerCount = std::min<int32_t>(mapData.layerCount, static_cast<int32_t>(mapData.layers.size()));
}

// The image names and the chip attributes: one byte each in the oldest saves; 16 autotile
// slots before 138.
void Game_Map::SyncChips(SaveSync& s) {
  Text(s, chipImageName);
  const int names = AutotileNamesFor(s.Version());
  for (int k = 0; k < names; ++k) Text(s, autotileImageNames[static_cast<size_t>(k)]);
  const bool bytes = s.Before(100);
  int32_t count = static_cast<int32_t>(chipAttributes.size());
  if (!s.Count(count, bytes ? 1 : 4)) return;
  IntList attributes = s.Writing() ? chipAttributes : IntList(static_cast<size_t>(count), 0);
  for (int32_t& v : attributes) bytes ? s.AsByte(v) : s.Field(v);
  if (s.Writing() || !s.Ok()) return;
  if (s.Before(138) && attributes.size() > 16) attributes.insert(attributes.begin() + 16, 16, 0);
  chipAttributes = std::move(attributes);
}

void Game_Map::SyncEvents(SaveSync& s, bool apply) {
  int32_t eventCount = static_cast<int32_t>(events.size());
  if (!s.Count(eventCount, kMinEventBytes)) return;
  if (s.Reading() && eventCount > kMaxMapEvents) return static_cast<void>(s.Refuse());
  const size_t fileEvents = events.size();
  if (s.Reading() && fileEvents < static_cast<size_t>(eventCount)) events.resize(static_cast<size_t>(eventCount));
  for (int32_t i = 0; i < eventCount && s.Ok(); ++i) {
    Game_Event& e = events[static_cast<size_t>(i)];
    e.SyncState(s);
    if (s.Writing() || !s.Ok()) continue;
    e.mapId = mapId;
    e.data.id = e.id;
  }
  if (s.Writing() || !s.Ok()) return;
  // Events made at run time are never in the map file: only a saved event of the file
  // beyond those the file holds now means the map was edited since the save.
  bool fileLostEvents = false;
  for (size_t i = fileEvents; i < static_cast<size_t>(eventCount); ++i) fileLostEvents |= events[i].eventSaveMode != 1;
  if (apply && fileLostEvents) {
    ReportError(true,
                GetMessageText(L"【警告】エディットにより、これから表示しようとしているマップのイベント数が、セーブ時より少なくなっています！"),
                GetMessageText(L"安全のため、この後、マップを再移動するなどして、マップの再読み込みを行ってください。"),
                GetMessageText(L"このままイベントを起動させると、IDズレや強制終了エラーが発生する可能性があります"));
  }
}

// The events made at run time are not in the map file: each is made again from what its
// save holds (the loaded state is its starting point).
void Game_Map::RemakeRuntimeEvents() {
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].eventSaveMode != 1) continue;
    // A copy takes its source's graphics: the saved layers are put back afterwards.
    const std::map<int, std::string> layers = events[i].layerGraphics;
    const int32_t id = events[i].id;
    CreateMapEventAtRunTime(SavedRuntimeEventSpec(events[i]));
    const int index = EventIndexById(id);
    if (index < 0) continue;
    Game_Event& made = events[static_cast<size_t>(index)];
    made.graphicName.clear();
    made.layerGraphics.clear();
    for (const auto& [layer, file] : layers) {
      made.layerGraphics[layer] = file;
      if (layer == 0) made.graphicName = file;
    }
  }
}

void Game_Map::SyncState(SaveSync& s, bool apply) {
  if (s.Reading()) mapData.layerCount = 3;
  s.Field(mapId);
  if (!s.Ok()) return;
  if (s.Reading()) {
    // A game saved before any map was loaded (-1) has no map file to read.
    if (apply && mapId >= 0) Load(mapId);
    ++loadCount;
  }
  s.Fields(displayX, displayY);
  if (s.Since(105)) SyncTiles(s);
  SyncChips(s);
  SyncEvents(s, apply);
  if (s.Since(114))
    s.Fields(zoomTargetX, zoomStartX, zoomTargetY, zoomStartY, zoomTargetPercent, zoomStartPercent, zoomFrames,
             zoomFramesLeft, zoomCenterX, zoomCenterY, zoomPercent);
  int32_t extraCount = static_cast<int32_t>(extraIntList.size());
  if (!s.Count(extraCount, 4)) return;
  IntList extra = s.Writing() ? extraIntList : IntList(static_cast<size_t>(extraCount));
  for (int32_t& v : extra) s.Field(v);
  if (s.Writing() || !s.Ok()) return;
  extraIntList = std::move(extra);
  if (s.Before(115)) {
    const int number = mapData.header.tilesetNumber;
    const size_t index = number >= 0 && static_cast<size_t>(number) < GameTilesets.Size() ? static_cast<size_t>(number) : 0;
    tileset = GameTilesets[index];
    chipAttributes = tileset.chipAttributes;
  }
  if (apply) {
    RebuildEventIndexes();
    RemakeRuntimeEvents();
  }
}

bool Game_Map::WriteState() const {
  SaveSync s = SaveSync::Writer();
  // Writing leaves every field as it is.
  const_cast<Game_Map*>(this)->SyncState(s, false);
  return true;
}

bool Game_Map::ReadState(bool apply) {
  SaveSync s = SaveSync::Reader();
  SyncState(s, apply);
  return s.Ok();
}
