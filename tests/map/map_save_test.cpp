/*
 * Tests the map's save section, reading back what WriteState produces. Write runs WriteState
 * twice: first in count-only mode to learn the size, then into a buffer of exactly that size. Read
 * attaches the bytes and runs ReadState, whose result must match whether the buffer overran. Bytes
 * builds sections by hand as 4-byte integers and length-prefixed text, for the older save formats.
 * Further tests cover truncated input, size claims larger than the data, and the event limit
 * shared with map files.
 */
#include <cstring>

#include "foundation/save_buffer.h"
#include "gamedata/tilesets.h"
#include "map/map_file.h"
#include "map/map_save.h"
#include "map/map_test_support.h"

namespace {

// Builds a section by hand, for the older layouts.
struct Bytes {
  std::vector<uint8_t> data;
  Bytes& Int(int32_t v) {
    uint8_t b[4];
    // Copies the integer's bytes in the machine's own byte order.
    std::memcpy(b, &v, 4);
    data.insert(data.end(), b, b + 4);
    return *this;
  }
  Bytes& Text(const std::string& s) {
    // The length counts the terminating zero: "c.png" is written as 6, then five characters, then
    // 0.
    Int(static_cast<int32_t>(s.size() + 1));
    data.insert(data.end(), s.begin(), s.end());
    data.push_back(0);
    return *this;
  }
};

class MapSaveTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    // Every test starts at the current save format with UTF-8 text; OlderLayouts lowers the format
    // itself.
    SaveFormatVersion = kCurrentSaveFormatVersion;
    SaveTextIsUtf8 = 1;
  }
  void TearDown() override {
    // These are globals, so they are restored here rather than left for the next test.
    MapTilesNotSaved = false;
    SaveBuffer.Reset();
    MapTest::TearDown();
  }
  static std::vector<uint8_t> Write(const Game_Map& map) {
    SaveBuffer.Reset();
    SaveBuffer.countOnly = true;
    map.WriteState();
    // The count-only pass leaves the total size in position.
    std::vector<uint8_t> bytes(SaveBuffer.position);
    SaveBuffer.Reset();
    SaveBuffer.Attach(bytes.data(), bytes.size());
    map.WriteState();
    // The real write must end exactly where the count said it would.
    EXPECT_EQ(SaveBuffer.position, bytes.size());
    return bytes;
  }
  static bool Read(Game_Map& map, std::vector<uint8_t>& bytes) {
    SaveBuffer.Reset();
    SaveBuffer.Attach(bytes.data(), bytes.size());
    const bool ok = map.ReadState(false);
    // Reading fails exactly when it ran past the end of the bytes.
    EXPECT_EQ(ok, !SaveBuffer.overrun);
    return ok;
  }
  // A map with every saved part filled.
  static void Fill() {
    GameMap.mapData.layers[1][2][3] = 12;
    // Column 4 is the last column of the 5-wide maps built before Fill is called.
    GameMap.mapData.layers[0][4][0] = 300017;
    GameMap.displayX = 44;
    GameMap.displayY = -8;
    GameMap.chipImageName = "chips.png";
    GameMap.autotileImageNames[0] = "water.png";
    GameMap.autotileImageNames[30] = "last.png";
    GameMap.chipAttributes = {0, 1, 0x80, 0x20F};
    for (int id : {1, 2}) {
      GameMap.events.emplace_back(1, MapEventData(id));
      GameMap.events.back().x = 10 * id;
      GameMap.events.back().graphicName = "ev" + std::to_string(id);
    }
    GameMap.SetZoomEffect(5, 6, 150, 9);
    GameMap.extraIntList = {7, -7};
  }
};

TEST_F(MapSaveTest, RoundTrip) {
  MakeMap(5, 4, 2);
  Fill();
  std::vector<uint8_t> bytes = Write(GameMap);
  Game_Map read;
  read.events.resize(2);
  ASSERT_TRUE(Read(read, bytes));
  EXPECT_EQ(SaveBuffer.position, bytes.size());
  EXPECT_EQ(read.mapId, 1);
  EXPECT_EQ(read.displayX, 44);
  EXPECT_EQ(read.displayY, -8);
  EXPECT_EQ(read.mapData.layers, GameMap.mapData.layers);
  EXPECT_EQ(read.mapData.layerCount, 2);
  EXPECT_EQ(read.chipImageName, "chips.png");
  EXPECT_EQ(read.autotileImageNames, GameMap.autotileImageNames);
  EXPECT_EQ(read.chipAttributes, GameMap.chipAttributes);
  ASSERT_EQ(read.events.size(), 2u);
  EXPECT_EQ(read.events[1].x, 20);
  EXPECT_EQ(read.events[1].graphicName, "ev2");
  EXPECT_EQ(read.zoomTargetPercent, 150);
  EXPECT_EQ(read.zoomFramesLeft, 9);
  EXPECT_EQ(read.extraIntList, GameMap.extraIntList);
}

TEST_F(MapSaveTest, LayersNotStoredAndLayerLimit) {
  MakeMap(5, 4, 3);
  Fill();
  MapTilesNotSaved = true;
  std::vector<uint8_t> without = Write(GameMap);
  MapTilesNotSaved = false;
  std::vector<uint8_t> with = Write(GameMap);
  // 3 layers of 5 × 4 cells at 4 bytes each is 240 bytes; the saves differ by 236.
  EXPECT_EQ(with.size() - without.size(), 3u * 5 * 4 * 4 - 4);  // item 7 is 4 bytes

  Game_Map read;
  ASSERT_TRUE(Read(read, without));
  // A save without tiles marks the layers as coming from the map file and gives 3 layers of zero
  // cells, not the 300017 that was written.
  EXPECT_TRUE(read.layersFromMapFile);
  ASSERT_EQ(read.mapData.layers.size(), 3u);
  EXPECT_EQ(read.mapData.layers[0][4][0], 0);

  // Three layers stored, two allowed now: all are read, the third dropped.
  *GameBasicSettings.TileLayerLimit = 2;
  Game_Map limited;
  ASSERT_TRUE(Read(limited, with));
  EXPECT_EQ(limited.mapData.layers.size(), 2u);
  EXPECT_EQ(limited.mapData.layerCount, 2);
  // The list after the layers still reads correctly, so the dropped third layer's bytes were
  // passed over.
  EXPECT_EQ(limited.extraIntList, GameMap.extraIntList);
}

TEST_F(MapSaveTest, OlderLayouts) {
  GameTilesets.sets.resize(2);
  GameTilesets.sets[1].chipAttributes = {9, 9, 9};

  // Format 104: no tiles, 7 names, no zoom; the tile set's attributes come back.
  Bytes old;
  old.Int(3).Int(16).Int(32).Text("c.png");
  for (int k = 0; k < 7; ++k) old.Text("a" + std::to_string(k));
  old.Int(2).Int(5).Int(6).Int(0).Int(4).Int(1).Int(2).Int(3).Int(4);
  Game_Map read;
  read.mapData.layers = {{{1, 2}}};
  // Format 104 stores no chip attributes, so they come from tileset 1, which the map's own header
  // names.
  read.mapData.header.tilesetNumber = 1;
  read.zoomPercent = 77;
  SaveFormatVersion = 104;
  ASSERT_TRUE(Read(read, old.data));
  // The map's layers and zoom are left as they were, because format 104 stores neither.
  EXPECT_EQ(read.mapData.layers, (IntTableList{{{1, 2}}}));
  EXPECT_EQ(read.autotileImageNames[6], "a6");
  EXPECT_EQ(read.zoomPercent, 77);
  EXPECT_EQ(read.chipAttributes, (IntList{9, 9, 9}));
  EXPECT_EQ(read.extraIntList, (IntList{1, 2, 3, 4}));

  // Format 137: 15 names; 32 attributes grow to 48 with 16 zeros after the first 16.
  Bytes b137;
  // A 1 × 1 map with three layers read without a count, so 7, 8 and 9 fill one cell per layer.
  b137.Int(3).Int(0).Int(0).Int(1).Int(1).Int(7).Int(8).Int(9).Text("c.png");  // 3 layers before 147
  for (int k = 0; k < 15; ++k) b137.Text("");
  b137.Int(32);
  for (int v = 1; v <= 32; ++v) b137.Int(v);
  b137.Int(0);
  for (int k = 0; k < 11; ++k) b137.Int(100);
  b137.Int(0);
  SaveFormatVersion = 137;
  Game_Map grown;
  ASSERT_TRUE(Read(grown, b137.data));
  // The 32 values 1 to 32 become 48 entries. Index 15 keeps 16, indexes 16 to 31 are zeros, and 17
  // moves to index 32.
  ASSERT_EQ(grown.chipAttributes.size(), 48u);
  EXPECT_EQ(grown.chipAttributes[15], 16);
  for (int i = 16; i < 32; ++i) EXPECT_EQ(grown.chipAttributes[i], 0) << i;
  EXPECT_EQ(grown.chipAttributes[32], 17);
  EXPECT_EQ(grown.mapData.layerCount, 3);
  EXPECT_EQ(grown.mapData.layers[2][0][0], 9);
}

TEST_F(MapSaveTest, TruncationAndHugeClaims) {
  MakeMap(5, 4, 2);
  Fill();
  const std::vector<uint8_t> bytes = Write(GameMap);
  // Every proper prefix of a good save, the empty one included, must fail with an overrun.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
    Game_Map read;
    EXPECT_FALSE(Read(read, cut)) << n;
    EXPECT_TRUE(SaveBuffer.overrun) << n;
  }

  struct Claim {
    const char* what;
    Bytes bytes;
  } claims[] = {
      {"2^30 cells", Bytes().Int(1).Int(0).Int(0).Int(1 << 15).Int(1 << 15).Int(1).Int(0)},
      {"2^30 layers", Bytes().Int(1).Int(0).Int(0).Int(1).Int(1).Int(1 << 30).Int(0)},
      {"2^30 unstored cells", Bytes().Int(1).Int(0).Int(0).Int(1 << 15).Int(1 << 15).Int(1).Int(-1)},
      {"negative width", Bytes().Int(1).Int(0).Int(0).Int(-1).Int(1).Int(1).Int(0)},
      {"2^30 layers of no cells", Bytes().Int(1).Int(0).Int(0).Int(0).Int(0).Int(1 << 30).Int(0)},
      {"2^30 empty columns", Bytes().Int(1).Int(0).Int(0).Int(1 << 30).Int(0).Int(1).Int(0)},
  };
  for (Claim& c : claims) {
    Game_Map read;
    // Each claim is read into a fresh map.
    EXPECT_FALSE(Read(read, c.bytes.data)) << c.what;
  }

  Bytes events;
  events.Int(1).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0).Text("");
  for (int k = 0; k < 31; ++k) events.Text("");
  // 2^30 events are claimed, with only 64 zero integers after the claim.
  events.Int(0).Int(1 << 30);
  for (int k = 0; k < 64; ++k) events.Int(0);
  Game_Map read;
  EXPECT_FALSE(Read(read, events.data));
  // The failed read leaves no partial events behind.
  EXPECT_TRUE(read.events.empty());
}

// The map file and the save agree on the most events a map holds: a map file of that many
// is played and its save reads back; one more is refused as the map file is read, rather
// than played into a save that could never be loaded.
TEST_F(MapSaveTest, MapFilesHoldNoMoreEventsThanASaveReadsBack) {
  MapFileData file;
  file.header.width = file.header.height = 1;
  file.layerCount = 1;
  file.ResizeLayers();
  // Exactly kMaxMapEvents events, with ids from 0 to kMaxMapEvents - 1.
  for (int id = 0; id < kMaxMapEvents; ++id) file.events.emplace_back(id);
  MapFileData read;
  ASSERT_TRUE(ReadMapFileData(WriteMapFileData(file, true), read));
  ASSERT_EQ(read.events.size(), static_cast<size_t>(kMaxMapEvents));

  MakeMap(1, 1);
  for (const MapEventData& e : read.events) GameMap.events.emplace_back(1, e);
  std::vector<uint8_t> bytes = Write(GameMap);
  Game_Map loaded;
  ASSERT_TRUE(Read(loaded, bytes));
  // A save of that many events reads back whole.
  EXPECT_EQ(loaded.events.size(), static_cast<size_t>(kMaxMapEvents));

  file.events.emplace_back(kMaxMapEvents);
  read.events.clear();
  // One event more is refused while the map file itself is read, and the read leaves no events.
  EXPECT_FALSE(ReadMapFileData(WriteMapFileData(file, true), read));
  EXPECT_TRUE(read.events.empty());
}

}  // namespace
