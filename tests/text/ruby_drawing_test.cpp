// Rubies drawn where part of them lies off the screen: what reaches the screen is what the
// same ruby drawn further in shows there, pixel for pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/system_slots.h"
#include "text/text_renderer.h"
#include "text_fixture.h"

namespace {

class RubyDrawingTest : public TextKitTest {
 protected:
  void SetUp() override {
    TextKitTest::SetUp();
    LiveScreenSound.messageFontSize = 24;
    LiveSystemSlots.value[23] = 12;  // the reading's size
  }

  struct Shot {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; }
    // Folds the picture into `sum` (FNV-1a over the pixels' colours, a pixel at a time).
    void AddTo(uint64_t& sum) const {
      for (uint32_t p : pixels) sum = (sum ^ (p & 0xFFFFFF)) * 1099511628211ull;
    }
  };
  static constexpr uint64_t kEmptySum = 14695981039346656037ull;

  // The text laid out (in one pass, or in shares of `share` bytes) and drawn with its origin
  // at (x, y), revealed up to `shown` (< 0: all at once); the base in white with an outline,
  // the reading in red.
  static Shot DrawAt(const std::string& text, int x, int y, double shown, size_t share = 0) {
    TextRenderer r;
    r.SourceText = enc::Plain(5) + text;  // outline on
    r.Instant = shown < 0 ? 1 : 0;
    r.ColourTable.assign(14, DxPackColor(255, 255, 255));
    r.ColourTable[1] = DxPackColor(0, 255, 0);
    r.ColourTable[13] = DxPackColor(255, 0, 0);
    r.ColourTableStale = 0;
    r.OriginX = float(x);
    r.OriginY = float(y);
    if (share == 0) r.Draw(1, 1, false, 0);
    else
      while (!r.LayOut(share)) continue;
    if (shown >= 0) r.ShownCount = shown;
    DxClearDrawScreen();
    r.Draw(1, 1, true, 0);
    Shot shot;
    EXPECT_EQ(DxReadDrawScreen(&shot.pixels, &shot.width, &shot.height), 0);
    return shot;
  }

  // `moved` is `at` moved by (dx, dy): every pixel of it that `at` also covers is the same.
  // Answers the number of lit pixels compared, red ones (the reading) in *red.
  static int ExpectMoved(const Shot& at, const Shot& moved, int dx, int dy, int* red, const std::string& what) {
    int lit = 0, mismatches = 0;
    *red = 0;
    for (int y = std::max(0, dy); y < moved.height && y - dy < at.height; ++y)
      for (int x = std::max(0, dx); x < moved.width && x - dx < at.width; ++x) {
        const uint32_t want = at.At(x - dx, y - dy), got = moved.At(x, y);
        if (want != got && mismatches++ < 3)
          ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex << got << ", not " << want;
        if (want != 0) ++lit;
        if ((want >> 16) > 200 && ((want >> 8) & 255) < 60) ++*red;
      }
    EXPECT_EQ(mismatches, 0) << what;
    return lit;
  }
};

std::string Repeat(const std::string& s, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

TEST_F(RubyDrawingTest, PartlyOffTheScreenShowsWhatItShowsOnTheScreen) {
  const std::string ruby = enc::Ruby();
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  struct Case {
    const char* what;
    std::string text;
    int x, y;  // where all of it (or as much as fits) is on the screen
    std::vector<std::pair<int, int>> moves;
    uint64_t pictures;  // the checksum of its pictures, as the ruby was drawn whole
    std::string same = {};  // a text drawn the same
  } cases[] = {
      {"base wider than the reading", "前" + ruby + "漢字漢字,かんじ]後", 100, 100, {{-170, 0}, {470, 0}, {0, 385}}, 0xbedbf4d5c346ee79ull},
      {"reading wider than the base", ruby + "字,あいうえおかきくけこ]x", 100, 100, {{-100, 0}, {520, 0}, {0, 385}}, 0x83818a570428a2c1ull},
      {"codes inside the base", ruby + "ab" + enc::Size(40) + "cd" + enc::Colour(1) + "e,よみ]f", 100, 100, {{-130, 0}, {500, 0}, {0, 370}}, 0xfcccbcf7bf64f855ull},
      {"a reading with escaped backslashes", ruby + "漢字,a" + enc::Plain(1) + "b" + enc::Plain(1) + "c" + enc::Plain(1) + "]z",
       100, 100, {{-120, 0}, {0, 385}}, 0xf6ba512aa6cf24fcull, ruby + "漢字,a\\b\\c\\]z"},
      {"a reading wider than the screen", ruby + "字," + Repeat(letters, 8) + "]x", 300, 100, {{-37, 0}, {400, 0}, {0, 385}}, 0xd33e03f72c7dfe0full},
      {"a base wider than the screen", "あ" + ruby + Repeat(letters, 4) + "," + Repeat("よみ", 30) + "]x", 20, 100,
       {{-37, 0}, {0, 385}}, 0x60066f6594166dcfull},
      {"a base and a reading wider than the screen", ruby + Repeat(letters, 5) + "," + Repeat(letters, 5) + "]x", 0, 100,
       {{-611, 0}}, 0xa44f3073e50fed76ull},
  };
  for (const Case& c : cases) {
    const Shot whole = DrawAt(c.text, c.x, c.y, -1);
    uint64_t sum = kEmptySum;
    whole.AddTo(sum);
    if (!c.same.empty()) {
      EXPECT_TRUE(DrawAt(c.same, c.x, c.y, -1).pixels == whole.pixels) << c.what;
    }
    for (const auto& [dx, dy] : c.moves) {
      const std::string what = std::string(c.what) + ", moved " + std::to_string(dx) + "," + std::to_string(dy);
      const Shot moved = DrawAt(c.text, c.x + dx, c.y + dy, -1);
      moved.AddTo(sum);
      int red = 0;
      const int lit = ExpectMoved(whole, moved, dx, dy, &red, what);
      EXPECT_GT(lit, 20) << what;
      EXPECT_GT(red, 0) << what;
    }
    EXPECT_EQ(sum, c.pictures) << c.what;
  }
}

// Readings of thousands of characters are drawn from marks along them: the part on the screen
// is the same whichever mark the drawing starts from. A reading repeating one stretch of
// letters moved by whole stretches shows the same picture; a reading in shares of a long base
// moved across a mark shows the same characters where the two pictures meet.
TEST_F(RubyDrawingTest, LongReadingsShowTheSameWhicheverMarkTheyStartFrom) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  // The widths as laid out: outlined, at the reading's size and at the base's.
  auto laidWidth = [](const std::string& text) {
    TextRenderer r;
    r.SourceText = enc::Plain(5) + text;
    r.Draw(1, 1, false, 0);
    return r.PenX;
  };
  const int stretch = laidWidth(enc::Size(12) + letters);
  ASSERT_GT(stretch, 26);
  int red = 0;
  uint64_t sum = kEmptySum;  // both pictures drawn whole
  {
    const std::string text = enc::Ruby() + " ," + Repeat(letters, 500) + "]";  // a base that shows nothing
    const Shot whole = DrawAt(text, 300, 100, -1);
    whole.AddTo(sum);
    EXPECT_TRUE(DrawAt(text, 300, 100, -1, 997).pixels == whole.pixels) << "wide reading laid out in shares";
    for (int stretches : {-200, 100}) {
      const std::string what = "wide reading moved by " + std::to_string(stretches) + " stretches";
      EXPECT_GT(ExpectMoved(whole, DrawAt(text, 300 + stretches * stretch, 100, -1), 0, 0, &red, what), 1000);
      EXPECT_GT(red, 500) << what;
    }
  }
  {
    const std::string base = Repeat(letters, 500), reading = Repeat(letters, 200);
    const int share = laidWidth(base) / int(reading.size());
    ASSERT_GT(share, 12);
    const std::string text = enc::Ruby() + base + "," + reading + "]";
    const int x = 320 - 4096 * share;  // the 4096th character of the reading in the middle
    const Shot whole = DrawAt(text, x, 100, -1);
    whole.AddTo(sum);
    const std::string what = "reading in shares moved across a mark";
    EXPECT_GT(ExpectMoved(whole, DrawAt(text, x - 450, 100, -1), -450, 0, &red, what), 100);
    EXPECT_GT(red, 20) << what;
  }
  EXPECT_EQ(sum, 0x41f9166121ca83eeull);
}

// Revealed a character at a time, in old and new data (the reading's bytes count as shown
// characters in one, not in the other), the part on the screen is the same.
TEST_F(RubyDrawingTest, RevealedCharacterByCharacterPartlyOffTheScreen) {
  const std::string text = "前" + enc::Ruby() + "漢字漢字,かんじ]後" + enc::Ruby() + "ab," + Repeat("yomi", 10) + "]c";
  for (const auto& [version, pictures] : {std::pair{220, 0x4ac96dabcb26dbd8ull}, std::pair{350, 0xc8d688dd38d31080ull}}) {
    GameDataVersion = version;
    uint64_t sum = kEmptySum;
    for (int shown : {5, 12, 40}) {
      const std::string what = "version " + std::to_string(version) + ", shown " + std::to_string(shown);
      const Shot whole = DrawAt(text, 200, 100, shown);
      whole.AddTo(sum);
      for (const auto& [dx, dy] : {std::pair{-230, 0}, std::pair{0, 365}}) {
        const Shot moved = DrawAt(text, 200 + dx, 100 + dy, shown);
        moved.AddTo(sum);
        int red = 0;
        ExpectMoved(whole, moved, dx, dy, &red, what);
      }
    }
    EXPECT_EQ(sum, pictures) << "version " << version;
  }
}

}  // namespace
