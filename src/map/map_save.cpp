// The map's section of a saved game. One writer serves the measuring and the writing
// pass. The reader accepts every older layout by the save's format number and bounds
// every stored count by the bytes left before it allocates: an excess is an overrun.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "foundation/error_report.h"
#include "foundation/save_buffer.h"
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

bool Overrun() {
  SaveBuffer.overrun = true;
  return false;
}

// A stored count of elements of elementBytes each: refused (overrun) when negative or
// when the bytes left cannot hold it.
bool ReadCount(int32_t& count, size_t elementBytes, size_t limit = SIZE_MAX) {
  if (!SaveBuffer.ReadInt32(count)) return false;
  if (count < 0 || static_cast<size_t>(count) > limit ||
      static_cast<size_t>(count) > SaveBuffer.Remaining() / elementBytes)
    return Overrun();
  return true;
}

bool ReadText(std::string& out) {
  std::string text;
  if (!SaveBuffer.ReadString(text)) return false;
  text.resize(std::strlen(text.c_str()));
  out = SaveTextIsUtf8 ? std::move(text) : CodePageToUtf8(text.c_str(), DataLocaleName());
  return true;
}


int AutotileNamesFor(int format) {
  if (format < 115) return 7;
  if (format < 138) return 15;
  return kAutotileNamesStored;
}

}  // namespace

bool Game_Map::WriteState() const {
  SaveBuffer.WriteInt32(mapId);
  SaveBuffer.WriteInt32(displayX);
  SaveBuffer.WriteInt32(displayY);
  const int32_t w = std::max(0, GetWidth()), h = std::max(0, GetHeight());
  SaveBuffer.WriteInt32(w);
  SaveBuffer.WriteInt32(h);
  SaveBuffer.WriteInt32(mapData.layerCount);
  if (MapTilesNotSaved) {
    SaveBuffer.WriteInt32(kLayersNotStored);
  } else {
    for (int32_t l = 0; l < mapData.layerCount; ++l) {
      const IntTable* layer = static_cast<size_t>(l) < mapData.layers.size() ? &mapData.layers[l] : nullptr;
      for (int32_t x = 0; x < w; ++x) {
        const IntList* column = layer && static_cast<size_t>(x) < layer->size() ? &(*layer)[x] : nullptr;
        for (int32_t y = 0; y < h; ++y)
          SaveBuffer.WriteInt32(column && static_cast<size_t>(y) < column->size() ? (*column)[y] : kEmptyCell);
      }
    }
  }
  SaveBuffer.WriteString(chipImageName);
  for (int k = 0; k < kAutotileNamesStored; ++k) SaveBuffer.WriteString(autotileImageNames[k]);
  SaveBuffer.WriteInt32(static_cast<int32_t>(chipAttributes.size()));
  for (int32_t v : chipAttributes) SaveBuffer.WriteInt32(v);
  SaveBuffer.WriteInt32(static_cast<int32_t>(events.size()));
  for (const Game_Event& e : events) e.WriteState();
  for (int32_t v : {zoomTargetX, zoomStartX, zoomTargetY, zoomStartY, zoomTargetPercent,
                    zoomStartPercent, zoomFrames, zoomFramesLeft, zoomCenterX, zoomCenterY, zoomPercent})
    SaveBuffer.WriteInt32(v);
  SaveBuffer.WriteInt32(static_cast<int32_t>(extraIntList.size()));
  for (int32_t v : extraIntList) SaveBuffer.WriteInt32(v);
  return true;
}

bool Game_Map::ReadState(bool apply) {
  const int format = SaveFormatVersion;
  mapData.layerCount = 3;
  if (!SaveBuffer.ReadInt32(mapId)) return false;
  // A game saved before any map was loaded (-1) has no map file to read.
  if (apply && mapId >= 0) Load(mapId);
  ++loadCount;
  if (!SaveBuffer.ReadInt32(displayX) || !SaveBuffer.ReadInt32(displayY)) return false;

  // The tile layers.
  if (format >= 105) {
    int32_t w = 0, h = 0;
    if (!SaveBuffer.ReadInt32(w) || !SaveBuffer.ReadInt32(h)) return false;
    // Each column is a list of its own, even of no cells: the sides are held too.
    if (w < 0 || h < 0 || w > kMaxMapSide || h > kMaxMapSide) return Overrun();
    mapData.header.width = mapWidth = w;
    mapData.header.height = mapHeight = h;
    if (format >= 147) {
      int32_t count = 0;
      if (!SaveBuffer.ReadInt32(count)) return false;
      // The layer setting is one signed byte: no map holds more layers.
      if (count < 0 || count > kMaxLayers) return Overrun();
      // All stored layers are read; those beyond the setting are dropped afterwards.
      mapData.layerCount = count;
    }
    int32_t first = 0;
    const size_t mark = SaveBuffer.position;
    if (!SaveBuffer.ReadInt32(first)) return false;
    const size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (first == kLayersNotStored) {
      // Each layer sized to the map with zero cells; the map file fills them again. No
      // bytes back these sizes, so they are held to what a map can be.
      if (cells > kMaxUnstoredCells) return Overrun();
      mapData.layerCount = std::min(mapData.layerCount, std::max(0, MapLayerSetting()));
      mapData.layers.assign(static_cast<size_t>(mapData.layerCount),
                            IntTable(static_cast<size_t>(w), IntList(static_cast<size_t>(h), 0)));
      layersFromMapFile = true;
    } else {
      SaveBuffer.position = mark;
      const size_t layerCount = static_cast<size_t>(mapData.layerCount);
      if (h != 0 && static_cast<size_t>(w) > SaveBuffer.Remaining() / 4 / static_cast<size_t>(h))
        return Overrun();
      if (cells != 0 && layerCount > SaveBuffer.Remaining() / 4 / cells) return Overrun();
      mapData.layers.assign(layerCount, IntTable(static_cast<size_t>(w), IntList(static_cast<size_t>(h))));
      for (IntTable& layer : mapData.layers)
        for (IntList& column : layer)
          for (int32_t& cell : column)
            if (!SaveBuffer.ReadInt32(cell)) return false;
      layersFromMapFile = false;
    }
    const int limit = std::max(0, MapLayerSetting());
    if (static_cast<size_t>(limit) < mapData.layers.size()) {
      mapData.layers.resize(static_cast<size_t>(limit));
      mapData.layerCount = limit;
    }
    mapData.layerCount = std::min<int32_t>(mapData.layerCount, static_cast<int32_t>(mapData.layers.size()));
  }

  // Image names.
  if (!ReadText(chipImageName)) return false;
  const int names = AutotileNamesFor(format);
  for (int k = 0; k < names; ++k)
    if (!ReadText(autotileImageNames[static_cast<size_t>(k)])) return false;

  // Chip attributes: one byte each in the oldest saves; 16 autotile slots before 138.
  const size_t attributeBytes = format < 100 ? 1 : 4;
  int32_t attributeCount = 0;
  if (!ReadCount(attributeCount, attributeBytes)) return false;
  IntList attributes(static_cast<size_t>(attributeCount), 0);
  for (int32_t& v : attributes) {
    if (attributeBytes == 1) {
      uint8_t b = 0;
      if (!SaveBuffer.ReadUInt8(b)) return false;
      v = b;
    } else if (!SaveBuffer.ReadInt32(v)) {
      return false;
    }
  }
  if (format < 138 && attributes.size() > 16) attributes.insert(attributes.begin() + 16, 16, 0);
  chipAttributes = std::move(attributes);

  // Events.
  int32_t eventCount = 0;
  if (!ReadCount(eventCount, kMinEventBytes, kMaxMapEvents)) return false;
  const size_t fileEvents = events.size();
  if (fileEvents < static_cast<size_t>(eventCount)) events.resize(static_cast<size_t>(eventCount));
  for (int32_t i = 0; i < eventCount; ++i) {
    Game_Event& e = events[static_cast<size_t>(i)];
    if (!e.ReadState()) return false;
    e.mapId = mapId;
    e.data.id = e.id;
  }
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

  if (format >= 114) {
    for (int32_t* v : {&zoomTargetX, &zoomStartX, &zoomTargetY, &zoomStartY, &zoomTargetPercent,
                       &zoomStartPercent, &zoomFrames, &zoomFramesLeft, &zoomCenterX, &zoomCenterY,
                       &zoomPercent})
      if (!SaveBuffer.ReadInt32(*v)) return false;
  }

  int32_t extraCount = 0;
  if (!ReadCount(extraCount, 4)) return false;
  IntList extra(static_cast<size_t>(extraCount));
  for (int32_t& v : extra)
    if (!SaveBuffer.ReadInt32(v)) return false;
  extraIntList = std::move(extra);

  if (format < 115) {
    const int number = mapData.header.tilesetNumber;
    const size_t index = number >= 0 && static_cast<size_t>(number) < GameTilesets.Size() ? static_cast<size_t>(number) : 0;
    tileset = GameTilesets[index];
    chipAttributes = tileset.chipAttributes;
  }
  if (apply) {
    RebuildEventIndexes();
    // The events made at run time are not in the map file: each is made again from what
    // its save holds (the loaded state is its starting point).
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
  return true;
}

