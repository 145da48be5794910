// The tile layers on real pixels: a headless kit, chip and autotile images written into
// a scratch game folder, a small map built in memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "display/scene_requests.h"
#include "display/screen.h"
#include "display/screen_mask.h"
#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/game_files.h"
#include "gamedata/screen_size.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_slots.h"
#include "map/map_units.h"
#include "map/tilemap.h"
#include "messages/message_table.h"
#include "map_test_support.h"
#include "platform/dx.h"
#include "scene/map_scene.h"
#include "support/headless_kit.h"

namespace {

constexpr int kChip = 16;
constexpr int kScreen = 64;

// Chip k of the test chip image is one flat colour.
uint32_t ChipColour(int k) { return 0xFF000000u | uint32_t(20 + 12 * k) << 16 | uint32_t(240 - 9 * k) << 8 | 77u; }

class TilemapTest : public MapTest {
 protected:
  static void SetUpTestSuite() { testsupport::StartHeadlessKit(kScreen, kScreen); }
  static void TearDownTestSuite() { DxShutdown(); }
  void SetUp() override {
    MapTest::SetUp();
    folder_ = testsupport::MakeScratchFolder("tilemap");
    std::filesystem::create_directories(folder_ / "Data");
    GameFolder = folder_.string() + "/";
    DataFolderPath = "Data/";
    ScreenWidth = ScreenHeight = kScreen;
    ChipSize = kChip;
    WriteChipImage("chips.png", 8);
    MakeMap(4, 4, 3);
    GameMap.chipImageName = "chips.png";
  }
  void TearDown() override {
    ReportHooks = saved_;
    ScreenWidth = 640;
    ScreenHeight = 480;
    ChipSize = 32;
    ClearImageCache();
    GameFolder.clear();
    testsupport::RemoveScratchFolder(folder_);
    MapTest::TearDown();
  }
  // A chip image `columns` chips wide and two rows high.
  void WriteChipImage(const std::string& name, int columns) {
    const int soft = DxCreateSoftImage(columns * kChip, 2 * kChip);
    for (int y = 0; y < 2 * kChip; ++y)
      for (int x = 0; x < columns * kChip; ++x) {
        const uint32_t c = ChipColour((y / kChip) * columns + x / kChip);
        DxSetSoftImagePixel(soft, x, y, (c >> 16) & 255, (c >> 8) & 255, c & 255, 255);
      }
    ASSERT_EQ(DxSaveSoftImagePng((folder_ / "Data" / name).string(), soft), 0);
    DxDeleteSoftImage(soft);
  }
  // An autotile image: `frames` chips wide, five shape rows; each half-chip square flat.
  void WriteAutotile(const std::string& name, int frames, int chip = kChip) {
    const int soft = DxCreateSoftImage(frames * chip, 5 * chip);
    for (int y = 0; y < 5 * chip; ++y)
      for (int x = 0; x < frames * chip; ++x) {
        const int square = (y / (chip / 2)) * 2 * frames + x / (chip / 2);
        DxSetSoftImagePixel(soft, x, y, square * 3, 100, 200, 255);
      }
    ASSERT_EQ(DxSaveSoftImagePng((folder_ / "Data" / name).string(), soft), 0);
    DxDeleteSoftImage(soft);
  }
  Tilemap& Fresh() {
    tilemap_ = std::make_unique<Tilemap>();
    return *tilemap_;
  }
  // Clears the screen and runs the given passes (pass 1 for map row `row`).
  void Draw(std::initializer_list<int> passes, int row = -1) {
    DxClearDrawScreen();
    ResetTilemapDrawing();
    for (int p : passes) tilemap_->DrawLayers(p, p == 1 ? row : -1);
  }
  static uint32_t At(int tx, int ty) { return DxGetPixel(tx * kChip + kChip / 2, ty * kChip + kChip / 2) | 0xFF000000u; }
  // Reports are shown (not dropped) and never wait for a key.
  void SeeReports() {
    SceneNumber = 1;
    ReportHooks.waitForKey = nullptr;
    ReportHooks.presentBox = nullptr;
    LastErrorText.clear();
  }

  std::filesystem::path folder_;
  std::unique_ptr<Tilemap> tilemap_;
  ErrorReportHooks saved_ = ReportHooks;
};

const uint32_t kBlack = 0xFF000000u;

TEST_F(TilemapTest, DrawsEachCellFromItsChip) {
  SetTile(1, 2, kBaseChip + 3);
  SetTile(3, 0, kBaseChip + 9);
  Fresh();
  Draw({0});
  EXPECT_EQ(At(1, 2), ChipColour(3));
  EXPECT_EQ(At(3, 0), ChipColour(9));
  EXPECT_EQ(At(0, 0), kBlack);  // an empty cell
}

TEST_F(TilemapTest, DrawGroupsWaitForTheirPass) {
  // Layer 0 chip 1 (group 0), layer 1 chip 2 marked 0x10 (group 2), layer 2 chip 3.
  SetTile(0, 0, kBaseChip + 1, 0);
  SetTile(0, 0, kBaseChip + 2, 1);
  SetTile(0, 0, kBaseChip + 3, 2);
  GameMap.chipAttributes[kBaseChip + 2] = 0x10;
  // A group-1 chip (0x100) alone on layer 0 of row 2.
  SetTile(1, 2, kBaseChip + 4, 0);
  GameMap.chipAttributes[kBaseChip + 4] = 0x100;
  Fresh();
  struct Case {
    std::initializer_list<int> passes;
    int row;
    uint32_t cell00, cell12;
  } cases[] = {
      {{0}, -1, ChipColour(1), kBlack},                     // the layers above a 0x10 chip wait too
      {{0, 1}, 1, ChipColour(1), kBlack},                   // another row's marker
      {{0, 1}, 2, ChipColour(1), ChipColour(4)},            // its own row's marker
      {{0, 2}, -1, ChipColour(3), ChipColour(4)},           // pass 2 without markers
      {{0, 1, 2}, 2, ChipColour(3), ChipColour(4)},
  };
  for (const Case& c : cases) {
    Draw(c.passes, c.row);
    EXPECT_EQ(At(0, 0), c.cell00) << "row " << c.row << " passes " << c.passes.size();
    EXPECT_EQ(At(1, 2), c.cell12) << "row " << c.row << " passes " << c.passes.size();
  }
}

TEST_F(TilemapTest, LoopingMapDrawsWrappedCells) {
  SetTile(3, 0, kBaseChip + 5);
  for (bool loop : {true, false}) {
    GameMap.loopHorizontal = loop;
    Fresh().viewX = -kChip;  // one column left of the map's edge
    Draw({0});
    EXPECT_EQ(At(0, 0), loop ? ChipColour(5) : kBlack) << loop;
  }
}

TEST_F(TilemapTest, ZoomZeroDrawsNothing) {
  SetTile(0, 0, kBaseChip + 1);
  GameMap.zoomPercent = 0;
  Fresh();
  Draw({0, 2});
  EXPECT_EQ(At(0, 0), kBlack);
}

// Zoomed about (0, 0), a cell of the map at x lands at x * Z / 100. With the smoothing
// option (system variable 122) each cell's bottom edge is lowered by half a zoomed pixel:
// the last row of a map that does not loop reaches one pixel further down.
TEST_F(TilemapTest, ZoomScalesCellsAndSmoothingLowersTheirBottomEdge) {
  MakeMap(2, 2, 1);
  for (int tx = 0; tx < 2; ++tx)
    for (int ty = 0; ty < 2; ++ty) SetTile(tx, ty, kBaseChip + 1 + tx + 2 * ty);
  GameMap.zoomPercent = 150;
  for (int smoothing : {0, 1}) {
    LiveSystemSlots.value[122] = smoothing;
    Fresh();
    Draw({0, 2});
    for (int tx = 0; tx < 2; ++tx)
      for (int ty = 0; ty < 2; ++ty)
        EXPECT_EQ(DxGetPixel(tx * 24 + 12, ty * 24 + 12) | kBlack, ChipColour(1 + tx + 2 * ty))
            << tx << "," << ty << " smoothing " << smoothing;
    EXPECT_EQ(DxGetPixel(50, 20) | kBlack, kBlack) << "right of the map";
    EXPECT_EQ(DxGetPixel(12, 48) | kBlack, smoothing ? ChipColour(3) : kBlack) << "smoothing " << smoothing;
  }
  LiveSystemSlots.value[122] = 0;
}

// The effect command's tile-layer mask setting decides, while the mask layer exists,
// whether the tiles are drawn through the mask: 1 on, 0 and -1 off, other values leave it.
TEST_F(TilemapTest, TileLayerMaskSettingSwitchesTheMask) {
  SetTile(0, 0, kBaseChip + 1);
  Fresh();
  ASSERT_GE(DxCreateMaskLayer(), 0);
  ScreenMask.MaskLayerCreated = 1;
  struct Case {
    int setting, before, after;
  } cases[] = {{1, 0, 1}, {0, 1, 0}, {-1, 1, 0}, {2, 1, 1}, {2, 0, 0}};
  for (const Case& c : cases) {
    Screen.mapEffects.MapEffectSetting = c.setting;
    DxEnableMask(c.before);
    Draw({0});
    EXPECT_EQ(DxGetMaskEnabled(), c.after) << c.setting << " from " << c.before;
  }
  // Without the mask layer the setting is not looked at.
  ScreenMask.MaskLayerCreated = 0;
  Screen.mapEffects.MapEffectSetting = 1;
  DxEnableMask(0);
  Draw({0});
  EXPECT_EQ(DxGetMaskEnabled(), 0);
  DxEnableMask(0);
  DxDeleteMaskLayer();
}

TEST_F(TilemapTest, ChipImageOfSevenChipsReportsAndDraws) {
  WriteChipImage("narrow.png", 7);
  GameMap.chipImageName = "narrow.png";
  SetTile(0, 0, kBaseChip + 2);
  SeeReports();
  Fresh();
  // The width asked for and the width found, in the current language's text.
  EXPECT_NE(LastErrorText.find("128"), std::string::npos) << LastErrorText;
  EXPECT_NE(LastErrorText.find("112"), std::string::npos) << LastErrorText;
  Draw({0});
  EXPECT_EQ(At(0, 0), ChipColour(2));
}

TEST_F(TilemapTest, ChipsBeyondTheListsAreLeftOut) {
  SetTile(0, 0, kBaseChip + 15);      // the image's last chip
  SetTile(1, 0, kBaseChip + 40);      // past the image
  GameMap.mapData.layers[0][2][0] = 3300000;  // autotile kind past 32
  GameMap.chipAttributes.resize(40);  // shorter than the image: the load grows it
  Fresh();
  Draw({0, 2});
  EXPECT_EQ(At(0, 0), ChipColour(15));  // the list grew to the image's chips
  EXPECT_EQ(At(1, 0), kBlack);
  EXPECT_EQ(At(2, 0), kBlack);
}

TEST_F(TilemapTest, NegativeCellEndsTheGameInOrder) {
  GameMap.mapData.layers[0][1][1] = -5;
  SeeReports();
  Fresh();
  Draw({0});
  EXPECT_TRUE(TilemapFatalError);
  EXPECT_EQ(SceneInEffect(), -1);
  EXPECT_NE(LastErrorText.find("-5"), std::string::npos) << LastErrorText;
}

TEST_F(TilemapTest, AutotileQuartersComeFromTheirShapeRows) {
  WriteAutotile("water_FRAME=5.png", 2);
  GameMap.autotileImageNames[0] = "water_FRAME=5.png";
  GameMap.mapData.layers[0][0][0] = 200000 + 1234;  // autotile 1, shape rows 1, 2, 3, 4
  Tilemap& tm = Fresh();
  EXPECT_EQ(tm.autotileFrameCount[2], 2);
  EXPECT_EQ(tm.autotileFrameTicks[2], 5);
  for (int clock : {0, 5}) {
    GameMap.animationClock = clock;
    const int f = clock / 5;
    Draw({0});
    const auto sq = Tilemap::AutotileSquares(1234, f, 2);
    const int h = kChip / 2;
    const int px[4][2] = {{0, 0}, {h, 0}, {0, h}, {h, h}};
    for (int k = 0; k < 4; ++k) {
      const int expect = (sq[k] - 1) * 3;  // the square's red value
      EXPECT_EQ(int((DxGetPixel(px[k][0] + 2, px[k][1] + 2) >> 16) & 255), expect) << k << " clock " << clock;
    }
  }
}

TEST(AutotileSquares, FollowTheShapeDigits) {
  struct Case {
    int shape, frame, frames;
    std::array<int, 4> squares;
  } cases[] = {
      {0, 0, 1, {1, 2, 3, 4}},
      {1234, 0, 1, {5, 10, 15, 20}},
      {1234, 1, 3, {15, 28, 45, 58}},
      {4444, 0, 2, {33, 34, 37, 38}},
  };
  for (const Case& c : cases) EXPECT_EQ(Tilemap::AutotileSquares(c.shape, c.frame, c.frames), c.squares) << c.shape;
}

TEST(AutotileNames, FrameIntervalFromTheName) {
  struct Case {
    const char* name;
    int ticks;
  } cases[] = {{"water_FRAME=0.png", 1}, {"water_FRAME=5.png", 5}, {"water.png", 20}, {"a_FRAME=-3", 1}};
  for (const Case& c : cases) EXPECT_EQ(AutotileFrameTicksFromName(c.name, 20), c.ticks) << c.name;
}

// A damaged animated tile image is reported as damaged, naming the file, when the map's
// images load: cut short after its header, cut inside its pixel data, empty, or not an image
// at all.
TEST_F(TilemapTest, DamagedAutotileImageIsReported) {
  WriteAutotile("whole.png", 2);
  std::ifstream in(folder_ / "Data" / "whole.png", std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(whole.size(), 100u);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"header only", whole.substr(0, 33)},
      {"cut in its pixels", whole.substr(0, whole.size() / 2)},
      {"empty", ""},
      {"not an image", std::string(200, 'w')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearImageCache();
    std::ofstream(folder_ / "Data" / "water.png", std::ios::binary) << c.bytes;
    GameMap.autotileImageNames[0] = "water.png";
    SeeReports();
    Fresh();
    // The file was read: it is reported damaged, not as a file that could not be accessed.
    EXPECT_EQ(LastErrorText.rfind(FormatMessageText(GetMessageText(L"■画像ファイル「%s」が壊れているか、読み込めない形式です"),
                                                    "water.png"),
                                  0),
              0u)
        << LastErrorText;
  }
}

TEST_F(TilemapTest, WideAutotileHasOneFramePerChip) {
  ChipSize = 32;
  WriteAutotile("wide.png", 3, 32);
  GameMap.autotileImageNames[4] = "wide.png";
  EXPECT_EQ(Fresh().autotileFrameCount[6], 3);
}

TEST_F(TilemapTest, AutotileQueriesWithoutAnImage) {
  GameMap.mapData.layers[0][0][0] = 300000 + 1111;  // autotile 2, not loaded
  MapSceneView().tilemap = std::make_unique<Tilemap>();
  EXPECT_EQ(GetAutotilePiece(1, 0, 0, 0, 0, false), 0);
  EXPECT_EQ(GetAutotilePiece(3, 0, 1, 1, 0, true), -1);
  EXPECT_EQ(GetAutotilePiece(0, 0, 0, 0, 0, false), 2222);
  EXPECT_EQ(GetAutotilePiece(0, 0, 1, 0, 0, true), 2);
  EXPECT_EQ(GetAutotilePiece(5, 77, 0, 0, 0, false), 77);
  EXPECT_EQ(GetAutotilePiece(1, 0, 0, 0, 9, false), 0);  // no such layer
  MapSceneView().tilemap.reset();
}

}  // namespace
