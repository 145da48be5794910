// Real pixels of the page arrow and of the choice window's nine-slice frame, and the
// window images a game may get wrong.
#include "foundation/message_lookup.h"
#include "gamedata/screen_size.h"
#include "map/map_units.h"
#include "windows_fixture.h"

namespace {
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kBlack = 0x000000;
}

TEST_F(WindowsTest, PageArrowLandsInItsRectangleAtScaleOneAndTwo) {
  // Two arrow frames of 8 x 8: red above blue.
  WritePng("arrow.png", 8, 16, [](int, int y) { return y < 8 ? kRed : kBlue; });
  WindowImages("arrow.png", 2, "", "", 1);
  struct Case {
    int scale, sys2, sys6;
    int left, top, right, bottom;  // the arrow's rectangle, exclusive right and bottom
  };
  // x = 100 - 8 / 2; without a message position y = 480 x 14.2 / 15; at scale 2 the
  // default height reaches (8 + 14.2 x chip) x 2, a set position goes from y x 2.
  const Case cases[] = {
      {1, -1, 0, 96, 454, 104, 462},
      {2, -1, 0, 192, 454, 208, 470},
      {1, 100, 20, 96, 120, 104, 128},
      {2, 100, 20, 192, 240, 208, 256},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << k.scale << " y " << k.sys2);
    ScreenScale = k.scale;
    ChipSize = 16;
    Sys(5) = 100;
    Sys(2) = k.sys2;
    Sys(6) = k.sys6;
    LiveMessageWindow.LoadSkin();
    ASSERT_TRUE(LiveMessageWindow.Skin.Loaded);
    for (auto [counter, colour] : {std::pair{0, kRed}, std::pair{5, kBlue}}) {
      LiveMessageWindow.AllShown = 1;
      LiveMessageWindow.ArrowCounter = counter;
      DxClearDrawScreen();
      LiveMessageWindow.Draw();
      EXPECT_EQ(Rgb(k.left, k.top), colour);
      EXPECT_EQ(Rgb(k.right - 1, k.bottom - 1), colour);
      EXPECT_EQ(Rgb((k.left + k.right) / 2, (k.top + k.bottom) / 2), colour);
      EXPECT_EQ(Rgb(k.left - 1, k.top), kBlack);
      EXPECT_EQ(Rgb(k.right, k.top), kBlack);
      EXPECT_EQ(Rgb(k.left, k.bottom), kBlack);
      EXPECT_EQ(Rgb(k.left, k.top - 1), kBlack);
    }
    // No arrow until the text is shown.
    LiveMessageWindow.AllShown = 0;
    DxClearDrawScreen();
    LiveMessageWindow.Draw();
    EXPECT_EQ(Rgb(k.left, k.top), kBlack);
  }
}

TEST_F(WindowsTest, NineSliceFrameFillsItsRectangleByGameDataVersion) {
  // A 6 x 6 frame image of nine 2 x 2 pieces, each its own colour.
  static constexpr uint32_t kPiece[9] = {0x100000, 0x200000, 0x300000, 0x001000, 0x002000,
                                         0x003000, 0x000010, 0x000020, 0x000030};
  WritePng("frame.png", 6, 6, [](int x, int y) { return kPiece[(y / 2) * 3 + x / 2]; });
  WindowImages("", 1, "frame.png", "", 1);
  LiveChoiceWindow.LoadImages();
  ASSERT_EQ(LiveChoiceWindow.Images.FrameLoaded, 1);
  ASSERT_EQ(LiveChoiceWindow.Images.FramePieceWidth, 2);
  struct Case {
    int version;
    int left, top, right, bottom;
  };
  // Text area (100, 50) 60 x 40; from 230 on the frame reaches out by system values 26
  // (10) and 27 (5); before, by the 16-pixel chip's fixed margins.
  const Case cases[] = {{230, 90, 50, 170, 100}, {229, 99, 50, 152, 80}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.version);
    GameDataVersion = k.version;
    ChipSize = 16;
    Sys(26) = 10;
    Sys(27) = 5;
    ChoiceWindow& w = LiveChoiceWindow;
    w.Visible = 1;
    w.Alpha = 255;
    w.Cursor = -1;
    w.OpenDelay = 1;
    w.WindowX = 100;
    w.WindowY = 50;
    w.TextWidth = 60;
    w.TextHeight = 40;
    DxClearDrawScreen();
    w.Draw();
    const int L = k.left, T = k.top, R = k.right - 1, B = k.bottom - 1;
    const int mx = (L + R) / 2, my = (T + B) / 2;
    const struct {
      int x, y;
      uint32_t colour;
    } probes[] = {{L, T, kPiece[0]},     {mx, T, kPiece[1]},     {R, T, kPiece[2]},
                  {L, my, kPiece[3]},    {mx, my, kPiece[4]},    {R, my, kPiece[5]},
                  {L, B, kPiece[6]},     {mx, B, kPiece[7]},     {R, B, kPiece[8]},
                  {L - 1, T, kBlack},    {R + 1, T, kBlack},     {mx, B + 1, kBlack},
                  {mx, T - 1, kBlack}};
    for (const auto& p : probes) EXPECT_EQ(Rgb(p.x, p.y), p.colour) << p.x << "," << p.y;
    // A transparent frame draws nothing.
    w.Alpha = 0;
    DxClearDrawScreen();
    w.Draw();
    EXPECT_EQ(Rgb(mx, my), kBlack);
  }
}

TEST_F(WindowsTest, CursorWithMoreFramesThanRowsIsReportedAndBounded) {
  WritePng("cursor.png", 9, 9, [](int, int) { return kRed; });
  WindowImages("", 1, "", "cursor.png", 10);
  LiveChoiceWindow.LoadImages();
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find(LookUpMessage(L"選択肢カーソル指定の「縦分割数」が[画像サイズ/3]を超えています！")), std::string::npos) << reports[0];
  ChoiceWindow& w = LiveChoiceWindow;
  EXPECT_EQ(w.Images.CursorFrames, 3);
  EXPECT_EQ(w.Images.CursorPieceHeight, 1);
  EXPECT_EQ(w.Images.CursorPieces.size(), 27u);
  for (int i = 0; i < 40; ++i) {
    w.Update(GetPictureFileName);
    EXPECT_LT(w.CursorCounter, 15);
  }
  // A cursor image of fewer than three rows: pieces of no height, nothing drawn.
  WritePng("flat.png", 9, 2, [](int, int) { return kRed; });
  WindowImages("", 1, "", "flat.png", 1);
  w.LoadImages();
  EXPECT_EQ(w.Images.CursorPieceHeight, 0);
  EXPECT_TRUE(w.Images.CursorPieces.empty());
  w.Visible = 1;
  w.Cursor = 0;
  w.CursorCounter = 4;
  DxClearDrawScreen();
  w.Draw();
}
