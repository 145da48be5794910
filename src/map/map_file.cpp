/*
 * Reads and writes the map file format. That is a four-byte magic, a version and a text-encoding
 * byte with a command-format revision, then the header, the layer cells column by column, and the
 * events. Reading attaches the bytes to the shared data-file buffer. It sets the global text
 * encoding and revision from the file, builds the map into a local copy, and moves that copy into
 * the caller's data only at the end. LoadMapFile resolves a name against the data folder and can
 * report a failure.
 */
#include "map/map_file.h"

#include <cstring>

#include "foundation/error_report.h"
#include "foundation/paths.h"
#include "gamedata/data_file.h"
#include "gamedata/record_readers.h"
#include "gamedata/record_writers.h"
#include "map/game_map.h"
#include "messages/message_table.h"

static const char kMapMagic[4] = {'F', 'X', 'M', 'P'};
static constexpr int32_t kMapFileVersion = 1;
static constexpr int32_t kMaxLayers = 64;
static constexpr int32_t kMaxMapSide = 10000;  // cells per side
// Smallest stored map event: marker bytes, header fields, one empty name.
static constexpr size_t kMinStoredMapEventBytes = 1 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 1;

// Negative sizes count as 0. Missing layers are added as full empty tables. In each of the first
// layerCount layers, the first h cells of every column are reset to kEmptyCell, so existing
// content is cleared, not only extended.
bool MapFileData::ResizeLayers() {
  int32_t w = std::max(header.width, 0), h = std::max(header.height, 0);
  int32_t count = std::max(layerCount, 0);
  if (layers.size() < static_cast<size_t>(count)) {
    size_t old = layers.size();
    layers.resize(static_cast<size_t>(count));
    for (size_t l = old; l < layers.size(); ++l)
      layers[l].assign(static_cast<size_t>(w), IntList(static_cast<size_t>(h), kEmptyCell));
  }
  for (int32_t l = 0; l < count; ++l) {
    IntTable& layer = layers[static_cast<size_t>(l)];
    if (layer.size() < static_cast<size_t>(w)) layer.resize(static_cast<size_t>(w));
    for (int32_t x = 0; x < w; ++x) {
      IntList& column = layer[static_cast<size_t>(x)];
      if (column.size() < static_cast<size_t>(h)) column.resize(static_cast<size_t>(h));
      std::fill(column.begin(), column.begin() + h, kEmptyCell);
    }
  }
  return true;
}

bool ReadMapFileData(const std::vector<uint8_t>& bytes, MapFileData& data) {
  // The guard keeps the buffer state of any outer read, so this read can run in the middle of
  // another.
  DataFileStateGuard keepOuterReads;
  DataFileBuffer.Attach(bytes);
  char magic[4];
  int32_t version = 0, revision = 0;
  uint8_t utf8 = 0;
  if (!DataReadBytes(magic, 4) || std::memcmp(magic, kMapMagic, 4) != 0) return false;
  if (!DataReadInt32(version) || version < 1 || version > kMapFileVersion) return false;
  if (!DataReadByte(utf8) || !DataReadInt32(revision) || revision < 0) return false;
  // These globals change before the rest is checked, so they keep the file's values even when a
  // later step fails.
  DataTextIsUtf8 = utf8 ? 1 : 0;
  CommandFormatRevision = revision;
  MapFileData read;
  if (!ReadMapHeader(read.header)) return false;
  int32_t w = read.header.width, h = read.header.height, stored = 0;
  if (w < 0 || h < 0 || w > kMaxMapSide || h > kMaxMapSide) return false;
  if (!DataReadInt32(read.layerCount) || read.layerCount < 0) return false;
  // The stored layer count is checked apart from layerCount, which may differ from it; only the
  // stored layers hold cells.
  if (!DataReadInt32(stored) || stored < 0 || stored > kMaxLayers) return false;
  int64_t cells = static_cast<int64_t>(w) * h;
  // The total size is checked before allocating: 100 x 100 cells in 3 layers need 120000 bytes.
  if (!DataCountFits(cells * stored, 4)) return false;
  read.layers.assign(static_cast<size_t>(stored),
                     IntTable(static_cast<size_t>(w), IntList(static_cast<size_t>(h))));
  for (auto& layer : read.layers)
    for (auto& column : layer)
      if (h && !DataReadBytes(column.data(), 4u * static_cast<size_t>(h))) return false;
  int32_t events = 0;
  if (!DataReadCount(events, kMinStoredMapEventBytes)) return false;
  // A map holds at most kMaxMapEvents events: more could be played but never loaded from
  // a save again (see docs/departures.md).
  if (events > kMaxMapEvents) return DataFileBuffer.Fail();
  read.events.reserve(static_cast<size_t>(events));
  for (int32_t i = 0; i < events; ++i) {
    MapEventData stored(0);
    if (!ReadMapEvent(stored)) return false;
    MapEventData event(stored.id);
    event.AssignHeader(stored);
    event.pages = std::move(stored.pages);
    read.events.push_back(std::move(event));
  }
  // Every failure above returns before this point, so the caller's data changes only after a full
  // read.
  data = std::move(read);
  return true;
}

bool LoadMapFile(MapFileData& data, const std::string& fileName, int report) {
  std::string name;
  std::vector<uint8_t> file;
  // An empty normalised name fails before any file is read.
  bool ok = NormalizeRelativePath(fileName, 1, name) && !name.empty() &&
            ReadGameDataFile(CurrentDataFolderPath() + name, file, ReadKind::kMap) && ReadMapFileData(file, data);
  // The error names the file as given, not the normalised path.
  if (!ok && report) {
    ReportError(true,
                MessageF(L"エラー：マップデータ %s が読み込めませんでした。以下の可能性が考えられます。\r\n- ファイルが破損している。\r\n- マップファイル形式ではない。\r\n- このEditor.exeが古くて読み込めない(最新のEditor.exeで読み込んでみてください)",
                         fileName.c_str()),
                "", "");
  }
  return ok;
}

std::vector<uint8_t> WriteMapFileData(const MapFileData& data, bool textIsUtf8, int revision) {
  DataFileWriter w(textIsUtf8);
  w.WriteBytes(kMapMagic, 4);
  w.WriteInt32(kMapFileVersion);
  w.WriteByte(textIsUtf8 ? 1 : 0);
  w.WriteInt32(revision);
  // An empty result means the write failed.
  if (!WriteMapHeader(w, data.header)) return {};
  int32_t width = std::max(data.header.width, 0), height = std::max(data.header.height, 0);
  // layerCount is written as given, while the count after it is the number of tables actually
  // written.
  w.WriteInt32(data.layerCount);
  if (data.layers.size() > static_cast<size_t>(kMaxLayers)) return {};
  w.WriteInt32(static_cast<int32_t>(data.layers.size()));
  for (const auto& layer : data.layers)
    for (int32_t x = 0; x < width; ++x)
      for (int32_t y = 0; y < height; ++y) {
        // Cells a layer lacks are written as kEmptyCell, so every layer writes exactly width x
        // height values, as the reader expects.
        int32_t v = kEmptyCell;
        if (static_cast<size_t>(x) < layer.size() && static_cast<size_t>(y) < layer[x].size())
          v = layer[x][y];
        w.WriteInt32(v);
      }
  w.WriteInt32(static_cast<int32_t>(data.events.size()));
  for (const auto& e : data.events)
    if (!WriteMapEvent(w, e, revision)) return {};
  return std::move(w.Bytes());
}
