// Text pictures: the show hands the text to the picture's own renderer, which measures it,
// reveals it update by update and draws what the reveal has reached.
#include <gtest/gtest.h>

#include <string>

#include "picture/picture_text_draw.h"
#include "display/screen.h"
#include "display/scene_requests.h"
#include "gamedata/system_slots.h"
#include "map/game_map.h"
#include "picture_draw_fixture.h"
#include "text/font_settings.h"
#include "text/text_renderer.h"

namespace {

// Packs 100 into each of the three colour bytes: 100·65536 + 100·256 + 100 = 6579300.
constexpr int32_t kNeutralColour = 100 * 65536 + 100 * 256 + 100;

class PictureTextTest : public PictureDrawTest {
 protected:
  void SetUp() override {
    PictureDrawTest::SetUp();
    SceneNumber = 1;
    SetupFontsForLanguage();
    // 3000 units per 30 updates is 100 units an update, so a short text is fully revealed after
    // one update unless a test slows it.
    SetRevealSpeed(3000);
  }
  // Reveal units per 30 updates, as the screen state gives them to every text show.
  static void SetRevealSpeed(int32_t speed) { LiveSystemSlots.value[11] = speed; }
  // An opaque text at once, top-left at (x, y).
  static Game_Picture& ShowText(const std::string& text, int32_t x = 2, int32_t y = 2) {
    // The show always uses picture 1, so a second call shows over the first. The returned
    // reference is looked up after the show.
    PictureShowRequest r;
    r.source = text;
    r.show = {.x = x, .y = y, .pattern = 1, .opacity = 255, .zoomX = 100, .zoomY = 100, .colour = kNeutralColour};
    GamePictures.ShowText(1, 1, r);
    return *GamePictures.Find(1);
  }
  static void Measure(const std::string& text, int* w, int* h) {
    // A separate renderer gives the expected size, so the show is compared against the same
    // measuring code.
    TextRenderer r;
    r.SourceText = text;
    r.MeasureLines(*w, *h);
  }
  // Dark pixels (the text is black without a colour table) in columns [x0, x1).
  static int DarkPixels(int x0, int x1) {
    int n = 0;
    // Only rows 0 to 39 are counted, and only in the given columns.
    for (int y = 0; y < 40; ++y)
      for (int x = x0; x < x1; ++x) n += Pixel(x, y).r < 128 ? 1 : 0;
    return n;
  }
};

TEST_F(PictureTextTest, ShowMeasuresTheTextWithItsRenderer) {
  struct Case {
    const char* text;
  };
  int oneLineHeight = 0;
  // The empty text must measure 0 x 0; every other case must be wider and taller than zero.
  for (const Case c : {Case{"ABC"}, Case{"ABC\nDE"}, Case{"■■■"}, Case{""}}) {
    SCOPED_TRACE(c.text);
    int w = 0, h = 0;
    Measure(c.text, &w, &h);
    const Game_Picture& p = ShowText(c.text);
    EXPECT_EQ(p.width, w);
    EXPECT_EQ(p.height, h);
    EXPECT_EQ(p.widthFrom, w);
    EXPECT_EQ(p.heightFrom, h);
    if (std::string(c.text) == "ABC") oneLineHeight = h;
    if (*c.text == 0) {
      EXPECT_EQ(p.width, 0);
      EXPECT_EQ(p.height, 0);
    } else {
      EXPECT_GT(p.width, 0);
      EXPECT_GT(p.height, 0);
    }
  }
  int w = 0, h = 0;
  Measure("ABC\nDE", &w, &h);
  EXPECT_GT(h, oneLineHeight) << "a second line adds to the height";
}

TEST_F(PictureTextTest, ShowSetsTheRendererUp) {
  // Each input differs from its default, so the show is seen to copy it. The speed arrives as the
  // raw slot value, with no conversion.
  LiveSystemSlots.value[123] = 1;  // nearest-pixel sampling
  SetRevealSpeed(90);
  GameMap.mapId = 7;
  const Game_Picture& p = ShowText("hello", 12, 20);
  EXPECT_EQ(p.text.SourceText, "hello");
  EXPECT_EQ(p.text.LaidOutSource, "hello") << "laid out by the show";
  EXPECT_EQ(p.text.Instant, 0);
  EXPECT_EQ(p.text.Speed, 90.0);
  EXPECT_EQ(p.text.NearestSampling, 1);
  EXPECT_EQ(p.text.OriginX, 12.0f);
  EXPECT_EQ(p.text.OriginY, 20.0f);
  EXPECT_EQ(p.text.OwnerMapEvent, -1) << "outside event processing";
  EXPECT_EQ(p.text.OwnerLine, -1);
  EXPECT_EQ(p.text.ShownCount, 0.0);
  EXPECT_EQ(p.showLocation[0], 7) << "the show's map is the current map";
}

TEST_F(PictureTextTest, RevealRunsOnThePicturesRendererAndRestartsOnAShow) {
  SetRevealSpeed(30);  // one unit an update
  ShowText("ABCDEF");
  Game_Picture& p = *GamePictures.Find(1);
  // Property 10 reads 0 until all six units of the text are shown.
  EXPECT_EQ(p.GetProperty(10), 0);
  // Each Update adds Speed / 30 units, here 30 / 30 = 1. PreviousShown keeps the count from before
  // the last update.
  for (int i = 0; i < 3; ++i) p.Update();
  EXPECT_EQ(p.text.ShownCount, 3.0);
  EXPECT_EQ(p.text.PreviousShown, 2.0);
  EXPECT_EQ(p.GetProperty(10), 0);
  for (int i = 0; i < 3; ++i) p.Update();
  EXPECT_EQ(p.GetProperty(10), 1) << "six units shown, one update to spare";
  // The same text shown again starts its reveal over.
  ShowText("ABCDEF");
  EXPECT_EQ(GamePictures.Find(1)->text.ShownCount, 0.0);
  EXPECT_EQ(GamePictures.Find(1)->GetProperty(10), 0);
}

TEST_F(PictureTextTest, DrawingShowsWhatTheRevealHasReached) {
  Background(255, 255, 255);
  SetRevealSpeed(60);  // "■" is two units: one character an update
  Game_Picture& p = ShowText("■■■");
  // The three characters are equal, so each takes a third of the measured width. Probes start a
  // quarter of the way into each cell and span half of it.
  const int cell = p.width / 3;
  ASSERT_GT(cell, 8);
  const int first = 2 + cell / 4, second = 2 + cell + cell / 4, third = 2 + 2 * cell + cell / 4;
  const int span = cell / 2;
  // Before any update ShownCount is 0, so no pixel turns dark.
  p.Draw(true);
  EXPECT_EQ(DarkPixels(0, 64), 0) << "nothing revealed yet";

  // One update adds 60 / 30 = 2 units, which is exactly the first square.
  p.Update();
  p.Draw(true);
  EXPECT_GT(DarkPixels(first, first + span), 20);
  EXPECT_EQ(DarkPixels(second, second + span), 0);

  // Two more updates reach 6 units, all three squares. The background is refilled so that ink from
  // the earlier draw cannot be counted.
  p.Update();
  p.Update();
  Background(255, 255, 255);
  p.Draw(true);
  for (int x : {first, second, third}) EXPECT_GT(DarkPixels(x, std::min(64, x + span)), 20) << x;
  EXPECT_EQ(DarkPixels(0, 2), 0) << "nothing left of the origin";
}

TEST_F(PictureTextTest, ATextSetWithoutALayoutIsLaidOutBeforeItIsDrawn) {
  Background(255, 255, 255);
  // Built by hand without a show, so LaidOutSource starts empty and the draw must lay the text out
  // itself. Instant makes the whole text visible without any update.
  Game_Picture p;
  p.id = 1;
  p.isText = true;
  p.notReady = false;
  p.opacity = p.opacityFrom = 255;
  p.text.SourceText = "■";
  p.text.Instant = 1;
  p.width = p.widthFrom = 24;
  p.height = p.heightFrom = 24;
  // Origin (2, 2), scale 1 on both axes, angle 0.
  DrawPictureText(p, 2, 2, 1.0, 1.0, 0.0);
  EXPECT_EQ(p.text.LaidOutSource, "■");
  EXPECT_FALSE(p.text.LinePenWidths.empty());
  EXPECT_GT(DarkPixels(0, 30), 20);
}

}  // namespace
