// The picture image cache, image ownership and filters.
#include "picture/picture_filter_params.h"
#include "gamedata/xy_array.h"
#include "picture/picture_image_cache.h"
#include "picture/picture_owned_images.h"
#include "picture_fixture.h"

namespace {

// A cache entry as the loader makes it: a whole image and its cells.
PictureImageEntry CachedImage(const std::string& name, int r) {
  // A 4 x 2 image split into two side-by-side 2 x 2 cells. The fixture's teardown expects every
  // image made here to be released through the cache.
  PictureImageEntry e;
  e.name = name;
  e.imageHandle = PictureTest::SolidImage(4, 2, r, 0, 0);
  e.imageWidth = 4;
  e.imageHeight = 2;
  e.divisionsX = 2;
  e.cellWidth = 2;
  e.cellHeight = 2;
  e.cellHandles = {DxCreateSubImage(0, 0, 2, 2, e.imageHandle), DxCreateSubImage(2, 0, 2, 2, e.imageHandle)};
  return e;
}

// What the loader gives a picture from an entry.
void TakeEntry(Game_Picture& p, const PictureImageEntry& e) {
  // The picture takes the entry's handles themselves, so it shares them with the cache.
  p.imageHandle = e.imageHandle;
  p.cellHandles = e.cellHandles;
  p.imageWidth = e.imageWidth;
  p.imageHeight = e.imageHeight;
  p.width = e.cellWidth;
  p.height = e.cellHeight;
  p.divisionsX = e.divisionsX;
  p.divisionsY = e.divisionsY;
  p.sourceKind = -1;
  p.notReady = false;
}

void ShowFrom(int32_t id, const std::string& name) {
  PictureTest::ShowIds(id, id, name.c_str());
  // The show loads its own file first. If the cache holds the name, the picture is switched to
  // that entry's image and cells.
  if (PictureImageEntry* e = FindPictureImage(name, 2, 1)) TakeEntry(*GamePictures.Find(id), *e);
}

class PictureImagesTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    // Counted after the base setup, so the teardown checks only the images the test itself made.
    startImages_ = DxGetImageCount();
  }
  void TearDown() override {
    GamePictures.Clear(true);
    const ScreenCaptureHandles& c = Screen.captures.handles;
    // Screen captures made by shows are left out of the count; the base TearDown closes them
    // afterwards.
    const int captures = (c.ScreenCaptureImage != -1) + (c.MapCaptureImage != -1);
    EXPECT_EQ(DxGetImageCount() - captures, startImages_);
    EXPECT_EQ(OwnedImageCount(), 0);
    PictureTest::TearDown();
  }
  int startImages_ = 0;
};

TEST_F(PictureImagesTest, ReplacedNameIsReleasedAtTheNextSweepUnlessShownElsewhere) {
  // Runs twice on a cleared list: once with A.png shown only on picture 1, and once with it also
  // on picture 2.
  for (bool alsoShownElsewhere : {false, true}) {
    GamePictures.Clear(true);
    AddPictureImage(CachedImage("A.png", 255));
    ShowFrom(1, "A.png");
    if (alsoShownElsewhere) ShowFrom(2, "A.png");
    AddPictureImage(CachedImage("B.png", 9));
    ShowFrom(1, "B.png");
    // Replacing the image does not drop A.png at once. The next update sweeps it, unless picture 2
    // still shows it.
    EXPECT_NE(FindPictureImage("A.png", 2, 1), nullptr);
    GamePictures.Update();
    EXPECT_EQ(FindPictureImage("A.png", 2, 1) != nullptr, alsoShownElsewhere);
    EXPECT_NE(FindPictureImage("B.png", 2, 1), nullptr);
  }
}

TEST_F(PictureImagesTest, EraseAtOnceKeepsTheEntry) {
  AddPictureImage(CachedImage("A.png", 255));
  ShowFrom(1, "A.png");
  // An erase over 0 frames removes the picture at the next update, but the cache entry stays.
  GamePictures.Find(1)->Erase(0, 0, kColourWordKeep);
  GamePictures.Update();
  EXPECT_EQ(GamePictures.Find(1), nullptr);
  EXPECT_NE(FindPictureImage("A.png", 2, 1), nullptr);
}

TEST_F(PictureImagesTest, EvictionByNameIgnoresCase) {
  AddPictureImage(CachedImage("<SCREENSHOT>", 255));
  AddPictureImage(CachedImage("other.png", 1));
  ShowFrom(1, "<SCREENSHOT>");
  // Loading the lower-case name evicts the upper-case entry, while other entries stay.
  LoadPictureImage("<screenshot>");
  EXPECT_EQ(FindPictureImage("<SCREENSHOT>", 2, 1), nullptr);
  EXPECT_NE(FindPictureImage("other.png", 2, 1), nullptr);
}

TEST_F(PictureImagesTest, PictureFileNames) {
  ShowIds(4, 4, "pics/x.png");
  PictureShowRequest text;
  text.source = "hello";
  GamePictures.ShowText(9, 9, text);
  EXPECT_EQ(GetPictureFileName(4), "pics/x.png");
  EXPECT_EQ(GetPictureFileName(9), "hello");
  // ID 5 was never shown and 100 lies past the list; both give the not-found text.
  EXPECT_EQ(GetPictureFileName(5), "<<NotFound>>");
  EXPECT_EQ(GetPictureFileName(100), "<<NotFound>>");
}

TEST_F(PictureImagesTest, FiltersChangeOnlyTheirPictureAndCopiesOwnTheirs) {
  AddPictureImage(CachedImage("A.png", 200));
  ShowFrom(1, "A.png");
  ShowFrom(2, "A.png");
  Game_Picture& one = *GamePictures.Find(1);
  one.appliedFilters.push_back({3, 0, 0, 0, 0});
  // Each filter is recorded in appliedFilters, then applied to the picture's own copy. Three
  // inversions leave red inverted: 255 - 200 = 55.
  one.ApplyFilter(one.appliedFilters.back());
  one.appliedFilters.push_back({3, 0, 0, 0, 0});
  one.ApplyFilter(one.appliedFilters.back());
  one.appliedFilters.push_back({3, 0, 0, 0, 0});
  one.ApplyFilter(one.appliedFilters.back());
  ASSERT_NE(one.filteredImage, -1);
  const PictureImageEntry& shared = *FindPictureImage("A.png", 2, 1);
  // Picture 2 and originalImage still hold the shared cache image.
  EXPECT_EQ(GamePictures.Find(2)->imageHandle, shared.imageHandle);
  EXPECT_EQ(one.originalImage, shared.imageHandle);
  ASSERT_EQ(one.cellHandles.size(), 2u);
  // Three inversions: the copy is inverted, the shared image is not.
  DxSetRenderTarget(one.filteredImage);
  EXPECT_EQ((DxGetPixel(0, 0) >> 16) & 255, 55u);
  DxSetRenderTarget(0);
  // Copies take their own working copy; the source keeps its own.
  const int32_t sourceCopy = one.filteredImage;
  // Pictures 5 and 6 each get a filtered image of their own, distinct from the source's and from
  // each other's.
  GamePictures.CopyRange(5, 6, 1, false);
  const int32_t copyImage = GamePictures.Find(5)->filteredImage;
  EXPECT_NE(copyImage, -1);
  EXPECT_NE(copyImage, sourceCopy);
  EXPECT_EQ(GamePictures.Find(1)->filteredImage, sourceCopy);
  EXPECT_NE(GamePictures.Find(6)->filteredImage, copyImage);
  // Removing the filters gives back the shared image and cells.
  Game_Picture& again = *GamePictures.Find(1);
  // Dropping the filters puts back the shared image and cells and empties the list.
  again.RestoreUnfilteredImage();
  EXPECT_EQ(again.imageHandle, shared.imageHandle);
  EXPECT_EQ(again.cellHandles, shared.cellHandles);
  EXPECT_TRUE(again.appliedFilters.empty());
}

TEST_F(PictureImagesTest, OwnedImagesHaveOneOwnerAcrossCopies) {
  // Array 1 supplies the pixels. The picture owns the image it makes, which is source kind 3.
  LiveXYArrays.byNumber[1] = {{255, 255}, {255, 255}};
  ShowIds(1, 1, "<XY_IMAGE/A=1>");
  Game_Picture& p = *GamePictures.Find(1);
  ASSERT_EQ(p.sourceKind, 3);
  ASSERT_TRUE(IsOwnedImage(p.imageHandle));
  const int32_t image = p.imageHandle;
  GamePictures.CopyRange(2, 3, 1, false);
  {
    Game_Picture snapshot = *GamePictures.Find(2);  // a snapshot's copy comes and goes
  }
  // Pictures 2 and 3 still hold the image, so erasing picture 1 must not release it.
  // DxGetImageSize returns 0 while the image exists and -1 once it is gone.
  GamePictures.Find(1)->Erase(0, 0, kColourWordKeep);
  GamePictures.Update();
  int w = 0, h = 0;
  EXPECT_EQ(DxGetImageSize(image, &w, &h), 0) << "the copies still draw it";
  GamePictures.Find(2)->Erase(0, 0, kColourWordKeep);
  GamePictures.Find(3)->Erase(0, 0, kColourWordKeep);
  GamePictures.Update();
  EXPECT_EQ(DxGetImageSize(image, &w, &h), -1) << "released once the last holder let go";
}

TEST_F(PictureImagesTest, FilterEntriesBecomeKitCalls) {
  struct Case {
    std::vector<int32_t> entry;
    int filter;
    std::array<int, 5> params;
  };
  // Hue 270 comes out as -90 and 180 as -180, while -200 passes through unchanged. A blur amount
  // becomes two kit parameters, the level entry's out-of-range values come out within 0..255, and
  // kind 4 gives no kit filter.
  const Case cases[] = {
      {{0, 270, 5, 6, 0}, DX_FILTER_HSB, {0, -90, 5, 6, 0}},
      {{0, 180, 0, 0, 0}, DX_FILTER_HSB, {0, -180, 0, 0, 0}},
      {{0, -200, 0, 0, 0}, DX_FILTER_HSB, {0, -200, 0, 0, 0}},
      {{1, 400, 1, 2, 0}, DX_FILTER_HSB, {1, 400, 1, 2, 0}},
      {{2, 9, 0, 0, 0}, DX_FILTER_GAUSS, {16, 900, 0, 0, 0}},
      {{2, 12, 0, 0, 0}, DX_FILTER_GAUSS, {32, 1560, 0, 0, 0}},
      {{2, 0, 0, 0, 0}, DX_FILTER_GAUSS, {8, 0, 0, 0, 0}},
      {{2, 20, 0, 0, 0}, DX_FILTER_GAUSS, {32, 3360, 0, 0, 0}},
      {{3}, DX_FILTER_INVERT, {0, 0, 0, 0, 0}},
      {{5, 300, -5, 10, 400}, DX_FILTER_LEVEL, {255, 0, 100, 10, 255}},
      {{4, 1, 1, 1, 1}, 0, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const KitFilterCall call = KitFilterOfEntry(c.entry);
    EXPECT_EQ(call.filter, c.filter) << c.entry[0];
    EXPECT_EQ(call.params, c.params) << c.entry[0];
  }
}

TEST_F(PictureImagesTest, NoFilterOnTextOrShapes) {
  ShowIds(1, 1, "<SQUARE>");
  Game_Picture& p = *GamePictures.Find(1);
  // A shape, and then a text picture, take no filter, so no filtered image is made.
  p.shapeKind = 0;
  p.ApplyFilter({3, 0, 0, 0, 0});
  EXPECT_EQ(p.filteredImage, -1);
  p.shapeKind = -1;
  p.isText = true;
  p.ApplyFilter({3, 0, 0, 0, 0});
  EXPECT_EQ(p.filteredImage, -1);
}

}  // namespace
