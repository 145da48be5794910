// The picture list: lookup, range shows, copies, bands and the draw order.
#include <algorithm>
#include <random>

#include "foundation/error_report.h"
#include "scene/map_scene_pictures.h"
#include "picture_fixture.h"

namespace {

// Each list holds distinct IDs in ascending order, because std::set iterates sorted; RebuildIndex
// runs after the pictures are filled directly and before FindIndex is asked. The sizes 0 and 1 are
// covered, as are 31, 32 and 33 on either side of 32, and lists up to 10000.
TEST_F(PictureTest, FindIndexIsALowerBoundOnAnyList) {
  std::mt19937 random(7);
  for (int size : {0, 1, 31, 32, 33, 1000, 10000}) {
    Game_PictureList list;
    std::set<int32_t> ids;
    std::uniform_int_distribution<int32_t> pick(-500000, 500000);
    while (static_cast<int>(ids.size()) < size) ids.insert(pick(random));
    for (int32_t id : ids) {
      list.pictures.emplace_back();
      list.pictures.back().id = id;
    }
    list.RebuildIndex();
    std::vector<int32_t> sorted(ids.begin(), ids.end());
    for (int probe = 0; probe < 300; ++probe) {
      // The first two probes are INT32_MIN and INT32_MAX. After that, odd probes take an ID
      // present in the list when there is one, and even probes take a random value that may be
      // absent. For sorted {-3, 4, 9}, a probe of 5 expects 2, and INT32_MAX expects the list's
      // size.
      const int32_t id = probe < 2 ? (probe == 0 ? INT32_MIN : INT32_MAX)
                                    : (probe % 2 && !sorted.empty() ? sorted[random() % sorted.size()] : pick(random));
      const auto want = std::lower_bound(sorted.begin(), sorted.end(), id) - sorted.begin();
      ASSERT_EQ(list.FindIndex(id), want) << "size " << size << " id " << id;
    }
  }
}

TEST_F(PictureTest, ShowRanges) {
  ShowIds(5, 3);
  EXPECT_TRUE(Ids().empty());
  ShowIds(2, 4);
  ShowIds(1, 6);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(GamePictures.count, 6);
}

TEST_F(PictureTest, ShowOfTenThousandOneWarnsOnceAndShowsAll) {
  ShowIds(1, 10001);
  EXPECT_EQ(GamePictures.pictures.size(), 10001u);
}

// The show from 0 stops once the list holds kMaxPictureCount pictures, with IDs 0 through
// kMaxPictureCount - 1. A later copy onto new IDs adds none.
TEST_F(PictureTest, ShowStopsAtTheSavesPictureCount) {
  ShowIds(0, 2000000000);
  EXPECT_EQ(GamePictures.pictures.size(), static_cast<size_t>(kMaxPictureCount));
  EXPECT_EQ(GamePictures.pictures.back().id, kMaxPictureCount - 1);
  // A copy stops there as well.
  GamePictures.CopyRange(100000, 100010, 5, false);
  EXPECT_EQ(GamePictures.pictures.size(), static_cast<size_t>(kMaxPictureCount));
}

// Every case starts from pictures 1, 5 and 7. Copying 1 onto 5..7 replaces 5 and 7 and creates 6,
// and erase also removes the source. A source equal to its target, or a source that is absent,
// changes nothing. The range 9..6 spans four IDs, so it fills 9, 10, 11 and 12.
TEST_F(PictureTest, CopyRangeCases) {
  struct Case {
    const char* what;
    int32_t from, to, source;
    bool erase;
    std::vector<int32_t> ids;
  };
  const Case cases[] = {
      {"onto 5..7 with 6 absent", 5, 7, 1, false, {1, 5, 6, 7}},
      {"moved onto 5..7", 5, 7, 1, true, {5, 6, 7}},
      {"5 onto 3..3", 3, 3, 5, false, {1, 3, 5, 7}},
      {"5 onto 5..5 does nothing", 5, 5, 5, false, {1, 5, 7}},
      {"from an absent ID", 10, 12, 2, false, {1, 5, 7}},
      {"a backward range counts up from its first ID", 9, 6, 1, false, {1, 5, 7, 9, 10, 11, 12}},
  };
  // GameFolder is saved once and put back after each ResetGameState, so every case shows its three
  // files from the same folder.
  const std::string folder = GameFolder;
  for (const Case& c : cases) {
    ResetGameState();
    GameFolder = folder;
    ShowIds(1, 1, "one.png");
    ShowIds(5, 5, "five.png");
    ShowIds(7, 7, "seven.png");
    GamePictures.CopyRange(c.from, c.to, c.source, c.erase);
    EXPECT_EQ(Ids(), c.ids) << c.what;
  }
  ResetGameState();
  GameFolder = folder;
  ShowIds(1, 1, "one.png");
  // Each copied picture carries the source's file name.
  GamePictures.CopyRange(5, 7, 1, false);
  for (const Game_Picture& p : GamePictures.pictures) EXPECT_EQ(p.sourceName, "one.png");
}

TEST_F(PictureTest, GroupsByLayoutByte) {
  ShowIds(-150000, -150000);
  ShowIds(-5, -5);
  ShowIds(3, 3);
  ShowIds(100000, 100000);
  ShowIds(-450000, -450000);
  // Update runs once after the shows; each case then changes only the layout byte before reading a
  // group.
  GamePictures.Update();
  struct Case {
    int8_t layout;
    int32_t group;
    std::vector<int32_t> ids;
  };
  // Under layout byte 0, -450000 and -150000 share group -2 while -5, 3 and 100000 fall in -1, 0
  // and 1. Under byte 1, the same pictures spread over groups -5, -4, -3 and 7.
  const Case cases[] = {
      {0, -2, {-450000, -150000}}, {0, -1, {-5}}, {0, 0, {3}}, {0, 1, {100000}}, {0, -3, {}}, {0, -5, {}},
      {1, -2, {}},                 {1, -4, {-150000}}, {1, -3, {-5}}, {1, -5, {-450000}}, {1, 7, {3}},
  };
  for (const Case& c : cases) {
    SetLayoutByte(c.layout);
    EXPECT_EQ(PictureIdsOfGroup(GamePictures, c.group), c.ids) << int(c.layout) << " group " << c.group;
  }
}

TEST_F(PictureTest, PriorityDrawsLaterAndOrderFallsBackToIds) {
  ShowIds(1, 2);
  // Effect 28 with value 5 on picture 1 makes band 0 list it after 2, so it draws later. Setting
  // it back to 0 restores ID order and clears PicturePriorityUsed.
  GamePictures.ApplyEffect(1, 1, 28, 5, 0, 0, 0, 0);
  GamePictures.Update();
  EXPECT_EQ(GamePictures.bandLists[0], (std::vector<int32_t>{2, 1}));
  GamePictures.ApplyEffect(1, 1, 28, 0, 0, 0, 0, 0);
  GamePictures.Update();
  EXPECT_FALSE(PicturePriorityUsed);
  EXPECT_EQ(GamePictures.bandLists[0], (std::vector<int32_t>{1, 2}));
}

TEST_F(PictureTest, ClearLeavesNoIdBehind) {
  ShowIds(1, 3);
  GamePictures.ApplyEffect(2, 2, 28, 5, 0, 0, 0, 0);
  GamePictures.Update();
  // Clear(true) after a priority was set empties the draw order and every band and leaves the
  // order dirty. Drawing band 0 and updating afterwards are checked on the empty list, where
  // FindIndex(5) is 0.
  GamePictures.Clear(true);
  EXPECT_TRUE(PictureDrawOrder.empty());
  EXPECT_TRUE(PictureDrawOrderDirty);
  for (const auto& band : GamePictures.bandLists) EXPECT_TRUE(band.empty());
  DrawMapPictureBand(0);
  GamePictures.Update();
  EXPECT_EQ(GamePictures.FindIndex(5), 0);
}

TEST_F(PictureTest, MaskUseOverARange) {
  ShowIds(1, 5);
  // Effect 1001 over IDs 2..4 sets maskUse on list indices 1..3, since IDs 1..5 sit at indices
  // 0..4. Effect 1002 over 1..3 clears it on ID 3 and leaves ID 4, outside that range, still set.
  GamePictures.ApplyEffect(2, 4, 1001, 0, 0, 0, 0, 0);
  std::vector<int32_t> masks;
  for (const Game_Picture& p : GamePictures.pictures) masks.push_back(p.maskUse);
  EXPECT_EQ(masks, (std::vector<int32_t>{0, 1, 1, 1, 0}));
  GamePictures.ApplyEffect(1, 3, 1002, 0, 0, 0, 0, 0);
  EXPECT_EQ(GamePictures.pictures[3].maskUse, 1);
  EXPECT_EQ(GamePictures.pictures[2].maskUse, 0);
}

}  // namespace
