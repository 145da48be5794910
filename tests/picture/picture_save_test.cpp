// The pictures' part of a save: round trip, older formats, damaged data.
#include "foundation/save_buffer.h"
#include "picture_fixture.h"

namespace {

// The first pass only counts bytes. The second writes into a buffer of exactly that size, and the
// check confirms both passes agree. The last reset leaves the global buffer clean for the next
// read.
std::vector<uint8_t> Written(const Game_PictureList& list) {
  SaveBuffer.Reset();
  SaveBuffer.countOnly = true;
  list.WriteToSave();
  std::vector<uint8_t> bytes(SaveBuffer.position);
  SaveBuffer.Reset();
  SaveBuffer.Attach(bytes.data(), bytes.size());
  list.WriteToSave();
  EXPECT_EQ(SaveBuffer.position, bytes.size());
  SaveBuffer.Reset();
  return bytes;
}

// The format version and the UTF-8 text flag are globals the reader consults, so they are set
// before each read.
bool ReadInto(Game_PictureList& list, std::vector<uint8_t>& bytes, int format = kCurrentSaveFormatVersion) {
  SaveBuffer.Reset();
  SaveBuffer.Attach(bytes.data(), bytes.size());
  SaveFormatVersion = format;
  SaveTextIsUtf8 = 1;
  const bool ok = list.ReadFromSave(false);
  return ok;
}

// Every field gets its own value, so a field read into the wrong slot shows up. x, y and the zooms
// carry fractions to check how they come back.
Game_Picture Stored(int32_t id) {
  Game_Picture p;
  p.id = id;
  p.sourceName = "pictures/face.png";
  p.sourceKind = -1;
  p.x = 12.9, p.y = -7.5;
  p.anchor = 4;
  p.isSized = true;
  p.divisionsX = 3, p.divisionsY = 2;
  p.pattern = 5, p.opacity = 128, p.blendType = 2, p.framesLeft = 30, p.framesTotal = 60;
  p.zoomX = 150.7, p.zoomY = 99.9, p.angle = 450;
  p.colourR = 1, p.colourG = 2, p.colourB = 3, p.colourRFrom = 4, p.colourGFrom = 5, p.colourBFrom = 6;
  p.shiftColour = 7, p.shiftColourFrom = 8, p.shiftFramesLeft = 9, p.shiftFramesTotal = 10;
  p.slideX = 11, p.slideYFrom = 12, p.pivotZoom = 13, p.pivotXFrom = 14;
  p.scrollLinked = true, p.tileEdges = true, p.fourCorner = true;
  p.cornerX = {1, 2, 3, 4}, p.cornerY = {5, 6, 7, 8};
  p.pulseColour = 15, p.zoomPulsePause = 16, p.patternMode = -2, p.patternCurrent = 3;
  p.showLocation = {-1, 21, 22, 23}, p.moveLocation = {-1, 24, 25, 26};
  p.shapeKind = 2, p.shapeParam = 4, p.shapeFilled = 0;
  p.localOffsetX = 27, p.zoomFactorYFrom = 28, p.angleShift = 29, p.nearestSampling = 1, p.opacityShift = 30;
  p.moviePosition = 31, p.movieVolume = 32;
  p.appliedFilters = {{3, 0, 0, 0, 0}, {5, 1, 2, 3, 4, 9}};
  p.maskUse = 1, p.hasCut = 0, p.cutX = 33;
  p.drawPriority = 34, p.lineWidth = 35;
  return p;
}

TEST_F(PictureTest, EveryStoredFieldComesBack) {
  Game_PictureList list;
  list.pictures.push_back(Stored(7));
  std::vector<uint8_t> bytes = Written(list);
  Game_PictureList back;
  ASSERT_TRUE(ReadInto(back, bytes));
  EXPECT_FALSE(SaveBuffer.overrun);
  ASSERT_EQ(back.pictures.size(), 1u);
  const Game_Picture& p = back.pictures[0];
  const Game_Picture want = Stored(7);
  EXPECT_EQ(p.sourceName, want.sourceName);
  // Fractional values come back with the fraction dropped toward zero: 12.9 gives 12, -7.5 gives
  // -7, 150.7 gives 150.
  EXPECT_EQ(p.x, 12);
  EXPECT_EQ(p.y, -7);
  EXPECT_EQ(p.zoomX, 150);
  EXPECT_EQ(p.zoomY, 99);
  EXPECT_EQ(std::make_tuple(p.anchor, p.isSized, p.divisionsX, p.divisionsY, p.pattern, p.opacity, p.blendType,
                            p.framesLeft, p.framesTotal, p.angle),
            std::make_tuple(want.anchor, want.isSized, want.divisionsX, want.divisionsY, want.pattern, want.opacity,
                            want.blendType, want.framesLeft, want.framesTotal, want.angle));
  EXPECT_EQ(std::make_tuple(p.colourR, p.colourG, p.colourB, p.colourRFrom, p.colourGFrom, p.colourBFrom),
            std::make_tuple(1, 2, 3, 4, 5, 6));
  EXPECT_EQ(std::make_tuple(p.shiftColour, p.shiftColourFrom, p.shiftFramesLeft, p.shiftFramesTotal, p.slideX,
                            p.slideYFrom, p.pivotZoom, p.pivotXFrom),
            std::make_tuple(7, 8, 9, 10, 11, 12, 13, 14));
  EXPECT_TRUE(p.scrollLinked && p.tileEdges && p.fourCorner);
  EXPECT_EQ(p.cornerX, want.cornerX);
  EXPECT_EQ(p.cornerY, want.cornerY);
  EXPECT_EQ(std::make_tuple(p.pulseColour, p.zoomPulsePause, p.patternMode, p.patternCurrent),
            std::make_tuple(15, 16, -2, 3));
  EXPECT_EQ(p.showLocation, want.showLocation);
  EXPECT_EQ(p.moveLocation, want.moveLocation);
  EXPECT_EQ(std::make_tuple(p.shapeKind, p.shapeParam, p.shapeFilled), std::make_tuple(2, 4, 0));
  EXPECT_EQ(std::make_tuple(p.localOffsetX, p.zoomFactorYFrom, p.angleShift, p.nearestSampling, p.opacityShift),
            std::make_tuple(27, 28, 29, 1, 30));
  // movieApplyPending is never set in Stored(), yet it reads back as 1: reading sets it.
  EXPECT_EQ(std::make_tuple(p.moviePosition, p.movieVolume, p.movieApplyPending), std::make_tuple(31, 32, 1));
  EXPECT_EQ(p.appliedFilters, want.appliedFilters);
  EXPECT_EQ(std::make_tuple(p.maskUse, p.sourceKind, p.cutX, p.drawPriority, p.lineWidth),
            std::make_tuple(1, -1, 33, 34, 35));
}

TEST_F(PictureTest, FormatOneHundredFourLeavesLaterFields) {
  // Format 104: the locations follow the colours at once, and nothing after them is stored.
  Game_PictureList list;
  Game_Picture stored = Stored(3);
  list.pictures.push_back(stored);
  std::vector<uint8_t> full = Written(list);
  // Cut the layout down to what format 104 holds.
  const size_t header = 2 + 4 + 1 + 1 + 2 + 1 + 1 + 2 + stored.sourceName.size() + 1;
  const size_t colours = header + 4 * (2 + 2 + 5 + 2 + 1 + 6);
  // The current layout puts 167 bytes after the colours before the 24 location bytes that format
  // 104 keeps.
  const size_t locations = colours + 4 * (4 + 6 + 8) + 1 + 2 + 32 + 16 + 20 + 24;
  // The old data is the full write up to the end of the colours, followed at once by those 24
  // bytes.
  std::vector<uint8_t> old(full.begin(), full.begin() + colours);
  old.insert(old.end(), full.begin() + locations, full.begin() + locations + 24);
  Game_PictureList back;
  // The list already holds one record with lineWidth 77 and shiftColour 78. These fields have no
  // place in format 104, and they must survive the read.
  back.pictures.resize(1);
  back.pictures[0].lineWidth = 77;
  back.pictures[0].shiftColour = 78;
  ASSERT_TRUE(ReadInto(back, old, 104));
  EXPECT_FALSE(SaveBuffer.overrun);
  ASSERT_EQ(back.pictures.size(), 1u);
  EXPECT_EQ(back.pictures[0].moveLocation, stored.moveLocation);
  EXPECT_EQ(back.pictures[0].lineWidth, 77);
  EXPECT_EQ(back.pictures[0].shiftColour, 78);
  // The reader stops exactly at the end of the shorter data.
  EXPECT_EQ(SaveBuffer.position, old.size());
}

TEST_F(PictureTest, TruncationOnlySetsOverrun) {
  Game_PictureList list;
  list.pictures.push_back(Stored(1));
  list.pictures.push_back(Stored(2));
  const std::vector<uint8_t> full = Written(list);
  // Cuts every 7 bytes, starting with empty data. Each cut must set overrun without the position
  // passing the end. The read's result is not checked.
  for (size_t cut = 0; cut < full.size(); cut += 7) {
    std::vector<uint8_t> bytes(full.begin(), full.begin() + cut);
    Game_PictureList back;
    ReadInto(back, bytes);
    EXPECT_TRUE(SaveBuffer.overrun) << cut;
    EXPECT_LE(SaveBuffer.position, bytes.size());
  }
}

TEST_F(PictureTest, DamagedCountsAreBoundedByTheBytesLeft) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool readable;
  };
  // Read as a little-endian 16-bit count, 0xFF 0xFF is negative and refused. 0xFF 0x7F is 32767:
  // it still reads, but the 200 zero bytes of padding leave room for at most two records.
  const Case cases[] = {
      {"negative count", {0xFF, 0xFF}, false},
      {"count past the bytes", {0xFF, 0x7F, 0, 0}, true},
      {"text length 0", {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
      {"text length past the end", {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x70, 0x7F}, true},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = c.bytes;
    bytes.resize(bytes.size() + 200, 0);  // room for a few records, nothing sensible
    Game_PictureList back;
    EXPECT_EQ(ReadInto(back, bytes), c.readable) << c.what;
    EXPECT_LE(back.pictures.size(), 2u) << c.what;
  }
}

TEST_F(PictureTest, LongTextIsCutAtACharacterBoundary) {
  Game_PictureList list;
  Game_Picture p = Stored(1);
  p.sourceName = "a";
  // One byte plus 11000 three-byte characters.
  for (int i = 0; i < 11000; ++i) p.sourceName += "あ";  // 33001 bytes; byte 32766 inside a character
  list.pictures.push_back(p);
  std::vector<uint8_t> bytes = Written(list);
  Game_PictureList back;
  ASSERT_TRUE(ReadInto(back, bytes));
  EXPECT_FALSE(SaveBuffer.overrun);
  ASSERT_EQ(back.pictures.size(), 1u);
  // 32764 = 1 + 3 × 10921, the last whole character before byte 32766. lineWidth, stored after the
  // text, still reads right, so the reader stays in step after the cut.
  EXPECT_EQ(back.pictures[0].sourceName.size(), 32764u);
  EXPECT_EQ(back.pictures[0].lineWidth, 35);
}

}  // namespace
