// The renderer's layout, reveal and codes, with the installed IPA fonts.
#include "text/text_renderer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "display/screen.h"
#include "foundation/error_report.h"
#include "gamedata/frame_state.h"
#include "gamedata/screen_size.h"
#include "gamedata/system_links.h"
#include "gamedata/system_slots.h"
#include "messages/message_table.h"
#include "text_fixture.h"

namespace {

class TextRendererTest : public TextKitTest {
 protected:
  void SetUp() override {
    TextKitTest::SetUp();
    LiveScreenSound.messageFontSize = 24;
  }
  // Width of a text in the current slot-0 font at `size`.
  static int Width(const std::string& text, int size = 24) {
    return DxMeasureTextWithFont(text, GlyphCache.GetFont(0, size, GetFontThickness(), 0, -1));
  }
  static TextRenderer Laid(const std::string& text) {
    TextRenderer r;
    r.SourceText = text;
    r.Draw(1, 1, false, 0);
    return r;
  }
};

TEST_F(TextRendererTest, BlankFirstLineAndLineSpacing) {
  struct Case {
    const char* what;
    int version, layoutByScreen, tileSize, spacing;
    std::string text;
    int secondTop;
  } cases[] = {
      {"blank first line", 350, 0, 16, 0, "\nあ", 24},
      {"blank first line, old data", 202, 0, 16, 0, "\nあ", 0},
      {"spacing follows the tile size", 350, 0, 16, 8, "あ\nあ", 24 + 4},
      {"spacing by screen size", 350, 1, 16, 8, "あ\nあ", 24 + 8},
      {"no spacing", 350, -1, 16, 8, "あ\nあ", 24},
  };
  for (const Case& c : cases) {
    GameDataVersion = c.version;
    SetBasicByte(35, c.layoutByScreen);
    SetBasicByte(0, c.tileSize);
    SetBasicByte(11, c.spacing);
    TextRenderer r = Laid(c.text);
    ASSERT_EQ(r.LineTops.size(), 2u) << c.what;
    EXPECT_EQ(r.LineTops[1], c.secondTop) << c.what;
  }
}

TEST_F(TextRendererTest, WidthUnitsAndPixelBreaks) {
  struct Case {
    std::string text;
    int unitLimit;
    std::vector<int32_t> breaks;
  } cases[] = {
      {"ｱｱｱあ", 3, {9}},   // "ｱ" is one unit, "あ" two
      {"あｱｱ", 3, {6}},
      {"abcd", 2, {2}},
  };
  for (const Case& c : cases) {
    TextRenderer r;
    r.SourceText = c.text;
    r.BreakUnitLimit = c.unitLimit;
    r.Draw(1, 1, false, 0);
    EXPECT_EQ(r.BreakPositions, c.breaks) << c.text;
  }
  TextRenderer px;
  px.SourceText = "ああああ";
  px.BreakPixelLimit = 2 * Width("あ");
  px.Draw(1, 1, false, 0);
  EXPECT_EQ(px.BreakPositions, (std::vector<int32_t>{6}));
}

TEST_F(TextRendererTest, MeasureLines) {
  struct Case {
    std::string text;
    int width, height;
  } cases[] = {
      {"", 0, 0},
      {enc::Colour(1), 0, 0},
      {"ああ", 2 * Width("あ"), 24},
      {"あ\nああ", 2 * Width("あ"), 48},
  };
  SetBasicByte(11, 0);  // no line spacing
  for (const Case& c : cases) {
    TextRenderer r;
    r.SourceText = c.text;
    int w = -1, h = -1;
    r.MeasureLines(w, h);
    EXPECT_EQ(w, c.width) << c.text;
    EXPECT_EQ(h, c.height) << c.text;
  }
  // A text emptied after a measure answers 0 and 0, not the lines of the earlier text.
  TextRenderer r;
  r.SourceText = "ああ";
  int w = 0, h = 0;
  r.MeasureLines(w, h);
  r.SourceText.clear();
  r.MeasureLines(w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

TEST_F(TextRendererTest, FirstSpeedCodeLimitsTheFirstFrame) {
  const std::string text = std::string(40, 'a') + enc::Speed(10) + "b";
  // Skipped frames reveal FrameStep frames' worth at once, so the limit shrinks with it.
  struct Case {
    int frameStep;
    double speed, want;
  } cases[] = {{1, 5000.0, 1230.0}, {1, 240.0, 240.0}, {2, 5000.0, 615.0}, {3, 5000.0, 410.0}, {2, 240.0, 240.0}};
  for (const Case& c : cases) {
    FrameStep = c.frameStep;
    TextRenderer r;
    r.SourceText = text;
    r.Speed = c.speed;
    r.Reset();
    EXPECT_DOUBLE_EQ(r.Speed, c.want) << "frame step " << c.frameStep;
  }
  FrameStep = 1;
}

TEST_F(TextRendererTest, RevealUnitsPerCharacter) {
  const int a = Width("a"), j = Width("あ"), b = Width("b");
  struct Case {
    double shown;
    int penX;
  } cases[] = {{0, 0}, {1, a}, {2, a}, {3, a + j}, {4, a + j + b}};
  for (const Case& c : cases) {
    TextRenderer r;
    r.SourceText = "aあb";
    r.Draw(1, 1, false, 0);
    r.ShownCount = c.shown;
    r.Draw(1, 1, true, 0);
    EXPECT_EQ(r.PenX, c.penX) << c.shown;
  }
  // A colour code costs nothing.
  TextRenderer coloured;
  coloured.SourceText = "a" + enc::Colour(0) + "b";
  coloured.Draw(1, 1, false, 0);
  coloured.ShownCount = 2;
  coloured.Draw(1, 1, true, 0);
  EXPECT_EQ(coloured.PenX, a + b);
}

TEST_F(TextRendererTest, InstantAndShowAtOnce) {
  const int all = Width("abcd");
  TextRenderer instant;
  instant.SourceText = "abcd";
  instant.Instant = 1;
  instant.Draw(1, 1, true, 0);
  EXPECT_EQ(instant.PenX, all);
  // The code's first byte is one unit: the reveal reaches it at 2.
  TextRenderer rest = Laid("a" + enc::Plain(32) + "bcd");
  rest.ShownCount = 2;
  rest.Draw(1, 1, true, 0);
  EXPECT_EQ(rest.PenX, all);
  EXPECT_GE(rest.ShownCount, 4.0);
}

TEST_F(TextRendererTest, PauseAndKeyWaitOnlyOnce) {
  const int a = Width("a"), ab = Width("ab");
  TextRenderer pause = Laid("a" + enc::Plain(14) + "b");
  pause.ShownCount = 100;
  pause.Draw(1, 1, true, 0);
  EXPECT_EQ(pause.PauseFrames, 16);
  EXPECT_EQ(pause.PenX, a);
  pause.PauseFrames = 0;  // the owner counted it down
  pause.Draw(1, 1, true, 0);
  EXPECT_EQ(pause.PauseFrames, 0);
  EXPECT_EQ(pause.PenX, ab);

  TextRenderer wait = Laid("a" + enc::Plain(15) + "b");
  wait.ShownCount = 100;
  wait.Draw(1, 1, true, 0);
  EXPECT_EQ(wait.KeyWaitPending, 1);
  EXPECT_EQ(wait.PenX, a);
  wait.KeyWaitPending = 0;  // the key came
  wait.Draw(1, 1, true, 0);
  EXPECT_EQ(wait.KeyWaitPending, 0);
  EXPECT_EQ(wait.PenX, ab);
}

TEST_F(TextRendererTest, StateCodes) {
  TextRenderer speed = Laid("a" + enc::Speed(0) + "bcd");
  speed.ShownCount = 2;
  speed.Draw(1, 1, true, 0);
  EXPECT_DOUBLE_EQ(speed.Speed, 1000000.0);

  struct Slot {
    int written, slot;
  } slots[] = {{7, 3}, {2, 2}, {-20, 0}, {200, 0}};
  for (const Slot& s : slots) {
    TextRenderer r = Laid(std::string("a").append(enc::Font(s.written)).append("b"));
    EXPECT_EQ(r.FontSlot, s.slot) << s.written;
  }
}

TEST_F(TextRendererTest, CutCodesEndThePass) {
  // A code cut inside its length, code or argument bytes, or ending the text with a length
  // byte shorter than the arguments it reads (a colour, a speed, a pen move, a font slot),
  // reads no further than the text. The long ones live apart from the renderer, where the
  // address checker sees a read past their end.
  const std::string longer(40, 'a');
  for (const std::string& text : {std::string("a\x01"), std::string("a\x01\x06"), std::string("a\x01\x06\x02\x0e"),
                                  std::string("a") + enc::Image() + "x.png", std::string("\xe3\x81"),
                                  longer + "\x01\x02\x02", longer + "\x01\x02\x0c", longer + "\x01\x02\x18",
                                  longer + "\x01\x02\x11", longer + "\x01\x03\x02\x40"}) {
    TextRenderer r = Laid(text);
    EXPECT_LE(r.ReadPos, int(text.size()));
    r.ShownCount = 100;
    r.Draw(1, 1, true, 0);
    EXPECT_LE(r.ReadPos, int(text.size()));
  }
}

TEST_F(TextRendererTest, Ruby) {
  // Base and reading widths at the ruby size.
  LiveSystemSlots.value[23] = 12;
  struct Case {
    const char* what;
    std::string base, reading;
    int readPosAfter;  // where the pass is after the ruby
  } cases[] = {
      {"reading wider than the base", "ab", "あいうえ", 0},
      {"reading narrower than the base", "ああああ", "ab", 0},
      {"two commas: the reading keeps the second", "ああ", "b,c", 0},
  };
  for (const Case& c : cases) {
    TextRenderer r = Laid(enc::Ruby() + c.base + "," + c.reading + "]" + "x");
    EXPECT_EQ(r.PenX, Width(c.base) + Width("x")) << c.what;
    r.Instant = 1;
    r.LaidOutSource.clear();
    r.ColourTable.assign(14, DxPackColor(255, 255, 255));
    r.ColourTable[13] = DxPackColor(255, 0, 0);
    r.ColourTableStale = 0;
    r.OriginX = 100;
    r.OriginY = 100;
    DxClearDrawScreen();
    r.Draw(1, 1, false, 0);
    r.Draw(1, 1, true, 0);
    // The reading lies above the base, centred over it.
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_EQ(DxReadDrawScreen(&px, &w, &h), 0);
    int minX = 1 << 30, maxX = -1, maxY = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t p = px[size_t(y) * w + x];
        if (((p >> 16) & 255) > 200 && ((p >> 8) & 255) < 60) {
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
          maxY = std::max(maxY, y);
        }
      }
    ASSERT_GE(maxX, 0) << c.what;
    EXPECT_LT(maxY, 100) << c.what;
    EXPECT_NEAR((minX + maxX) / 2.0, 100 + Width(c.base) / 2.0, 4) << c.what;
  }
}

struct Played {
  int volume, tempo;
  std::string name;
};
std::vector<Played> g_registered;
int g_plays = 0;
int RecordPlayByName(int, int, int, int volume, int tempo, int, int, int, const std::string& name) {
  g_registered.push_back({volume, tempo, name});
  return name == "missing.ogg" ? -1 : 5;
}
void RecordPlay(int, int number, int, int, int, int) { g_plays += number == 5 ? 1 : 100; }

TEST_F(TextRendererTest, SoundPlaysOnceWhenTheRevealReachesIt) {
  const TextSoundCalls kept = TextSound;
  TextSound = {RecordPlayByName, RecordPlay};
  struct Case {
    std::string argument;
    int volume, tempo;
    std::string name;
    int plays;
    std::string after = "]cd";
  } cases[] = {
      {"<VOL=50>SE/a.ogg", 50, 100, "SE/a.ogg", 1},
      {"SE/a.ogg<VOL=50>", 100, 100, "SE/a.ogg<VOL=50>", 1},
      {"SE" + enc::Colour(1) + ".ogg", 100, 100, "SE\\c[1].ogg", 1},  // a code in the name: as written
      {"missing.ogg", 100, 100, "missing.ogg", 0},
      {"../../outside.ogg", 0, 0, "", 0},
      // Without "]" the text's last byte ends the argument and is left out of it; a last
      // character of more bytes is taken; an argument of one byte is then empty.
      {"SE/a.ogg", 100, 100, "SE/a.og", 1, ""},
      {"missing.oggX", 100, 100, "missing.ogg", 0, ""},
      {"SE/音", 100, 100, "SE/音", 1, ""},
      {"a", 0, 0, "", 0, ""},
  };
  for (const Case& c : cases) {
    g_registered.clear();
    g_plays = 0;
    TextRenderer r;
    r.SourceText = "ab" + enc::SoundCode() + c.argument + c.after;
    r.Draw(1, 1, false, 0);
    for (double shown : {0.0, 1.0, 2.0, 3.0, 4.0, 4.0}) {
      r.ShownCount = shown;
      r.Draw(1, 1, false, 0);
      r.Draw(1, 1, true, 0);
    }
    EXPECT_EQ(g_plays, c.plays) << c.argument;
    if (c.name.empty()) {
      EXPECT_TRUE(g_registered.empty()) << c.argument;
      continue;
    }
    ASSERT_FALSE(g_registered.empty()) << c.argument;
    EXPECT_EQ(g_registered[0].volume, c.volume) << c.argument;
    EXPECT_EQ(g_registered[0].tempo, c.tempo) << c.argument;
    EXPECT_EQ(g_registered[0].name, c.name) << c.argument;
  }
  TextSound = kept;
}

TEST_F(TextRendererTest, FaultsAreReportedOncePerText) {
  LastErrorText.clear();
  TextRenderer r;
  r.SourceText = "a" + enc::Image() + "Picture/none.png]b";
  int reports = 0;
  for (int frame = 0; frame < 5; ++frame) {
    LastErrorText.clear();
    r.ShownCount = 100;
    r.Draw(1, 1, false, 0);
    r.Draw(1, 1, true, 0);
    reports += LastErrorText.empty() ? 0 : 1;
  }
  EXPECT_EQ(reports, 1);
}

std::vector<std::string> g_reports;  // message, detail and location of each report

// The codes' reports come in the game's language: in English no Japanese is left.
TEST_F(TextRendererTest, CodeReportsComeInEnglishInAnEnglishGame) {
  SystemLanguage = 1;
  ReportHooks.presentBox = [](const std::string& m, const std::string& d, const std::string& l) {
    g_reports.push_back(m + "\n" + d + "\n" + l);
  };
  const TextSoundCalls kept = TextSound;
  TextSound = {RecordPlayByName, RecordPlay};
  struct Case {
    std::string text;
    const char* message;
    const char* detail;
  } cases[] = {
      {"a" + enc::SoundCode() + "missing.ogg]b", "[Error] The file given with \\se was not found!", "missing.ogg"},
      {"a" + enc::SoundCode() + "../../outside.ogg]b", "Files in a parent folder (../) cannot be accessed.", "../../outside.ogg"},
      {"a" + enc::Image() + "Picture/none.png]b", "[Error] The file given with \\i,\\iS,\\img,\\imgS was not found!",
       "Picture/none.png"},
      {"a" + enc::Image() + "../../none.png]b", "Files in a parent folder (../) cannot be accessed.", "../../none.png"},
      {"a" + enc::Image() + "Picture/none.png", "[Error] The closing \"]\" of \\i,\\iS,\\img,\\imgS[ was not found",
       "Picture/none.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    g_reports.clear();
    TextRenderer r;
    r.SourceText = c.text;
    r.ShownCount = 100;
    r.Draw(1, 1, false, 0);
    r.Draw(1, 1, true, 0);
    const std::string wanted = std::string(c.message) + "\n" + c.detail + "\n";
    bool found = false;
    for (const std::string& report : g_reports) {
      found = found || report.rfind(wanted, 0) == 0;
      for (unsigned char byte : report) ASSERT_LT(byte, 0x80) << report;
    }
    EXPECT_TRUE(found) << (g_reports.empty() ? std::string("no report") : g_reports.back());
  }
  TextSound = kept;
  ReportHooks.presentBox = nullptr;
}

// A name longer than any file's (an argument longer than any name with its options, or a
// name so long once its escapes are read) is missing at once: reported once, with its
// beginning only, never looked for, and the text after it laid out as after a short one.
TEST_F(TextRendererTest, NamesLongerThanAnyFileAreMissingAtOnce) {
  ReportHooks.presentBox = [](const std::string& m, const std::string& d, const std::string& l) {
    g_reports.push_back(m + "\n" + d + "\n" + l);
  };
  const TextSoundCalls kept = TextSound;
  TextSound = {RecordPlayByName, RecordPlay};
  const std::string huge(300000, 'a'), long70k(70000, 'b');
  struct Case {
    const char* what;
    std::string code, name, end;
  } cases[] = {
      {"image, a huge argument", enc::Image(), huge, "]"},
      {"image, a huge argument without its end", enc::Image(), huge, ""},
      {"image, a name longer than any file's", enc::Image(), long70k, "]"},
      {"sound, a huge argument", enc::SoundCode(), huge, "]"},
      {"sound, a name longer than any file's", enc::SoundCode(), long70k, "]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_reports.clear();
    g_registered.clear();
    g_plays = 0;
    const std::string text = "a" + c.code + c.name + c.end + (c.end.empty() ? "" : "b");
    TextRenderer r;
    r.SourceText = text;
    for (int frame = 0; frame < 3; ++frame) {
      r.ShownCount = 1000000;
      r.Draw(1, 1, false, 0);
      r.Draw(1, 1, true, 0);
    }
    EXPECT_EQ(r.ReadPos, int(text.size()));
    EXPECT_EQ(r.PenX, Width(c.end.empty() ? "a" : "ab"));
    EXPECT_TRUE(g_registered.empty());
    EXPECT_EQ(g_plays, 0);
    size_t missing = 0;
    for (const std::string& report : g_reports) {
      EXPECT_LT(report.size(), 1000u);
      if (report.find(std::string("\n").append(c.name, 0, 256).append("...\n")) != std::string::npos) ++missing;
    }
    EXPECT_EQ(missing, c.end.empty() ? 2u : 1u);  // without its end, the missing "]" too
  }
  TextSound = kept;
  ReportHooks.presentBox = nullptr;
}

// Data of version 202 or older keeps the old line spacing; the return to the title keeps it.
TEST_F(TextRendererTest, OldTextFlagsFollowTheDataVersion) {
  const struct { int version, layout, mode; } cases[] = {{202, 1, -1}, {1, 1, -1}, {203, 0, 0}, {0, 0, 0}};
  for (const auto& c : cases) {
    GameDataVersion = c.version;
    ResetGameState(true);
    EXPECT_EQ(Screen.oldTextLayout, c.layout) << c.version;
    EXPECT_EQ(Screen.oldTextMode, c.mode) << c.version;
  }
}

TEST_F(TextRendererTest, FontSizeRules) {
  struct Case {
    int scale, version, size, want;
  } cases[] = {{1, 350, 2, 4}, {1, 210, 2, 7}, {1, 210, 200, 128}, {1, 350, 300, 128},
               {2, 350, 1, 2},  {2, 210, 100, 64}, {2, 350, 70, 64}};
  for (const Case& c : cases) {
    ScreenScale = c.scale;
    GameDataVersion = c.version;
    EXPECT_EQ(ClampFontSize(c.size), c.want) << c.scale << " " << c.version << " " << c.size;
  }
}

// Runs of plain characters go through the layout pass, and through the drawing pass where
// they are off the screen, without a font request each: the pen, the counts and the line
// metrics come out as the character-by-character way gives them (forced here by a pixel-break
// limit never reached), for long lines, lines below the screen, a text starting left of it,
// codes inside the runs, multi-byte characters and a reveal that stops inside a run.
TEST_F(TextRendererTest, PlainRunsLayOutAsCharacterByCharacter) {
  const std::string longLine(300, 'a');
  std::string manyLines;
  for (int i = 0; i < 60; ++i) manyLines += "あいうabc ｱｲ\n";
  struct Case {
    const char* what;
    std::string text;
    float originX;
    double shown;  // -1: shown at once
  } cases[] = {
      {"long line", longLine + "\nxyz" + longLine, 0, -1},
      {"codes inside the run", longLine + enc::Colour(1) + enc::Size(40) + "bb" + enc::Size(12) + longLine + "\nq", 0, -1},
      {"lines below the screen", manyLines, 0, -1},
      {"started left of the screen", longLine + "\n" + longLine, -900, -1},
      {"outline and spaces", enc::Two(35, 2, true) + "a b c " + longLine + " d", 0, -1},
      {"reveal stops in a run", longLine + "\n" + manyLines, 0, 250},
      {"reveal stops below the screen", manyLines, 0, 400},
  };
  for (const Case& c : cases) {
    TextRenderer runs, single;
    single.BreakPixelLimit = INT32_MAX;
    for (TextRenderer* r : {&runs, &single}) {
      r->SourceText = c.text;
      r->ColourTable = {DxPackColor(255, 255, 255), DxPackColor(0, 255, 0)};
      r->ColourTableStale = 0;
      r->OriginX = c.originX;
      r->Instant = c.shown < 0 ? 1 : 0;
      r->Draw(1, 1, false, 0);
    }
    auto same = [&](const char* pass) {
      EXPECT_EQ(runs.PenX, single.PenX) << c.what << ", " << pass;
      EXPECT_EQ(runs.PenY, single.PenY) << c.what << ", " << pass;
      EXPECT_EQ(runs.ReadPos, single.ReadPos) << c.what << ", " << pass;
      EXPECT_EQ(runs.HiddenBytes, single.HiddenBytes) << c.what << ", " << pass;
      EXPECT_EQ(runs.ShownCount, single.ShownCount) << c.what << ", " << pass;
      EXPECT_EQ(runs.LineWidths, single.LineWidths) << c.what << ", " << pass;
      EXPECT_EQ(runs.LinePenWidths, single.LinePenWidths) << c.what << ", " << pass;
      EXPECT_EQ(runs.LineTops, single.LineTops) << c.what << ", " << pass;
      EXPECT_EQ(runs.LineHeights, single.LineHeights) << c.what << ", " << pass;
      EXPECT_EQ(runs.MaxLineWidth, single.MaxLineWidth) << c.what << ", " << pass;
      EXPECT_EQ(runs.MaxLinePenWidth, single.MaxLinePenWidth) << c.what << ", " << pass;
    };
    same("layout");
    // The same pixels: every character on the screen drawn, none twice.
    std::vector<uint32_t> pixels[2];
    int lit = 0;
    for (int k = 0; k < 2; ++k) {
      TextRenderer& r = k == 0 ? runs : single;
      if (c.shown >= 0) r.ShownCount = c.shown;
      DxClearDrawScreen();
      r.Draw(1, 1, true, 0);
      int w = 0, h = 0;
      ASSERT_EQ(DxReadDrawScreen(&pixels[k], &w, &h), 0);
    }
    for (uint32_t px : pixels[1]) lit += (px & 0xFFFFFF) != 0;
    EXPECT_GT(lit, 1000) << c.what;
    EXPECT_TRUE(pixels[0] == pixels[1]) << c.what;
    same("drawing");
  }
}

// Megabytes of pen moves, of lines spaced far apart or of wide characters keep the pen and
// the lines' metrics within what an int holds: the pen stops far past any screen, the text
// lays out and draws (under the sanitizers, without an overflow).
TEST_F(TextRendererTest, MegabytesOfPenMovesKeepThePenWithinReach) {
  GameDataVersion = 350;
  auto times = [](const std::string& piece, size_t n) {
    std::string s;
    s.reserve(piece.size() * n);
    for (size_t i = 0; i < n; ++i) s += piece;
    return s;
  };
  const std::string right = enc::Bytes({1, 5, 24, 255, 255}) + "\x01";  // the pen 10,665 right
  const std::string left = enc::Bytes({1, 5, 24, 14, 14}) + "\x01";     // 5,910 left
  const std::string down = enc::Bytes({1, 5, 25, 255, 255}) + "\x01";
  const std::string spacing = enc::Bytes({1, 5, 18, 255, 255}) + "\x01";  // lines 14,665 apart
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"moves right", times(right, 250000) + "x"},
      {"moves left", times(left, 400000) + "x"},
      {"moves down", "x" + times(down, 250000) + "y"},
      {"lines spaced far apart", spacing + times("x\n", 200000)},
      {"wide characters", enc::Size(128) + std::string(10000000, 'W')},
  };
  constexpr int kReach = 1 << 28;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextRenderer r = Laid(c.text);
    EXPECT_LE(std::abs(r.PenX), kReach);
    EXPECT_LE(std::abs(r.PenY), kReach);
    EXPECT_GE(r.MaxLineWidth, 0);
    for (int top : r.LineTops) ASSERT_GE(top, 0);
    r.ShownCount = 1e9;
    DxClearDrawScreen();
    r.Draw(1, 1, true, 0);
  }
}

// The layout pass carried over calls of LayOut, with shares from one byte to the whole text,
// leaves what one pass leaves (the lines' metrics, the counters, the pixels drawn after it):
// shares ending inside a run, a multi-byte character, a code and its arguments, a ruby.
TEST_F(TextRendererTest, LayoutInSharesLeavesWhatOnePassLeaves) {
  const std::string longLine(300, 'a');
  const std::string moveRight = enc::Two(24, 5030, true);  // the pen 30 to the right
  LiveSystemSlots.value[23] = 12;  // the readings' size
  std::string longReading;  // long enough to be measured once and kept
  for (int i = 0; i < 200; ++i) longReading += "あ" + enc::Plain(1) + "b";
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"lines", longLine + "\nxyz\n\nあいうｱｲ" + longLine},
      {"codes", "ab" + enc::Colour(1) + enc::Size(40) + "big" + enc::Size(12) + moveRight + "x\n" + longLine},
      {"centred", enc::Plain(20) + "short\n" + longLine + "\nmid"},
      {"ruby", "前" + enc::Ruby() + "漢字,かんじ]後\n" + longLine},
      {"long ruby base", "前" + enc::Ruby() + longLine + "字,かんじ]後\n" + longLine},
      {"long ruby reading", "前" + enc::Ruby() + "漢字," + longLine + "]後\nxyz"},
      {"codes in a long ruby base", enc::Ruby() + "ab" + enc::Size(40) + longLine + enc::Colour(1) + "c,r]d"},
      {"long ruby reading without its end", "前" + enc::Ruby() + "漢字," + longLine},
      {"long ruby reading of escapes and longer characters", "前" + enc::Ruby() + "漢字," + longReading + "]後\nxyz"},
      {"cut code at the end", longLine + "\x01\x06"},
  };
  for (const Case& c : cases) {
    TextRenderer single;
    single.SourceText = c.text;
    single.ColourTable.assign(14, DxPackColor(255, 255, 255));
    single.ColourTable[1] = DxPackColor(0, 255, 0);
    single.ColourTable[13] = DxPackColor(255, 0, 0);  // readings
    single.ColourTableStale = 0;
    single.OriginY = 40;  // the readings above the first line on the screen
    single.Draw(1, 1, false, 0);
    std::vector<uint32_t> expectedPixels;
    {
      TextRenderer drawn = single;
      drawn.ShownCount = 1000000;
      DxClearDrawScreen();
      drawn.Draw(1, 1, true, 0);
      int w = 0, h = 0;
      ASSERT_EQ(DxReadDrawScreen(&expectedPixels, &w, &h), 0);
    }
    for (size_t share : {size_t{1}, size_t{2}, size_t{7}, size_t{100}, SIZE_MAX}) {
      SCOPED_TRACE(std::string(c.what) + ", share " + std::to_string(share));
      TextRenderer r;
      r.SourceText = c.text;
      r.OriginY = single.OriginY;
      r.ColourTable = single.ColourTable;
      r.ColourTableStale = 0;
      size_t calls = 1;
      while (!r.LayOut(share)) {
        ++calls;
        ASSERT_TRUE(r.LayingOut());
      }
      EXPECT_FALSE(r.LayingOut());
      if (share == SIZE_MAX) {
        EXPECT_EQ(calls, 1u);
      } else {
        EXPECT_GE(calls, c.text.size() / share / 2);
      }
      EXPECT_EQ(r.PenX, single.PenX);
      EXPECT_EQ(r.PenY, single.PenY);
      EXPECT_EQ(r.ReadPos, single.ReadPos);
      EXPECT_EQ(r.HiddenBytes, single.HiddenBytes);
      EXPECT_EQ(r.LineWidths, single.LineWidths);
      EXPECT_EQ(r.LinePenWidths, single.LinePenWidths);
      EXPECT_EQ(r.LineTops, single.LineTops);
      EXPECT_EQ(r.LineHeights, single.LineHeights);
      EXPECT_EQ(r.MaxLineWidth, single.MaxLineWidth);
      EXPECT_EQ(r.MaxLinePenWidth, single.MaxLinePenWidth);
      r.ShownCount = 1000000;
      DxClearDrawScreen();
      r.Draw(1, 1, true, 0);
      std::vector<uint32_t> pixels;
      int w = 0, h = 0;
      ASSERT_EQ(DxReadDrawScreen(&pixels, &w, &h), 0);
      EXPECT_TRUE(pixels == expectedPixels);
    }
  }
}

// While a layout is under way nothing of its text is drawn; a new text starts the layout
// afresh, and a whole pass asked for in between ends the carried one.
TEST_F(TextRendererTest, LayoutUnderWayDrawsNothingAndEndsWithItsText) {
  TextRenderer r;
  r.SourceText = std::string(2000, 'a');
  r.ShownCount = 1000000;
  ASSERT_FALSE(r.LayOut(100));
  DxClearDrawScreen();
  r.Draw(1, 1, true, 0);
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_EQ(DxReadDrawScreen(&pixels, &w, &h), 0);
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) == 0; }));
  EXPECT_TRUE(r.LayingOut());

  r.SourceText = "b";
  EXPECT_FALSE(r.LayingOut());
  EXPECT_TRUE(r.LayOut(100));
  EXPECT_EQ(r.ReadPos, 1);
  EXPECT_EQ(r.LineWidths.size(), 1u);

  r.SourceText = std::string(2000, 'c');
  ASSERT_FALSE(r.LayOut(100));
  r.Draw(1, 1, false, 0);
  EXPECT_FALSE(r.LayingOut());
  EXPECT_EQ(r.ReadPos, 2000);
}

}  // namespace

namespace {

struct Found {
  int count = 0, x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
template <class Pred>
Found FindPixels(Pred pred) {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  EXPECT_EQ(DxReadDrawScreen(&px, &w, &h), 0);
  Found f;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t p = px[size_t(y) * w + x];
      if (!pred(int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255))) continue;
      ++f.count;
      f.x0 = std::min(f.x0, x), f.y0 = std::min(f.y0, y), f.x1 = std::max(f.x1, x), f.y1 = std::max(f.y1, y);
    }
  return f;
}

TEST_F(TextRendererTest, DrawsColourOutlineShadowAndTurnedLines) {
  auto drawn = [](const std::string& text, double angle) {
    TextRenderer r;
    r.SourceText = text;
    r.Instant = 1;
    r.ColourTable = {DxPackColor(255, 255, 255), DxPackColor(0, 255, 0), DxPackColor(255, 0, 0),
                     DxPackColor(0, 0, 255)};
    r.ColourTableStale = 0;
    r.OriginX = 100;
    r.OriginY = 100;
    DxClearDrawScreen();
    r.Draw(1, 1, false, 0);
    r.Draw(1, 1, true, angle);
  };
  auto green = [](int r, int g, int b) { return g > 200 && r < 60 && b < 60; };
  auto red = [](int r, int g, int b) { return r > 200 && g < 60 && b < 60; };
  auto blue = [](int r, int g, int b) { return b > 200 && r < 60 && g < 60; };
  // Colour 1 with a red outline (code 35 width 2, code 33 colour 2).
  drawn(enc::Colour(1) + enc::Two(35, 2, true) + enc::EdgeColour(2) + "■", 0);
  Found body = FindPixels(green), edge = FindPixels(red);
  ASSERT_GT(body.count, 100);
  ASSERT_GT(edge.count, 20);
  EXPECT_GE(body.x0, 100);
  EXPECT_LT(edge.x0, body.x0);
  EXPECT_GT(edge.y1, body.y1);
  // A blue shadow 4 pixels down and right under the green text.
  LiveSystemSlots.value[21] = 4;
  drawn(enc::Colour(1) + enc::Three(36, 3 + 1, false) + enc::Plain(40) + "■", 0);
  Found text = FindPixels(green), shadow = FindPixels(blue);
  ASSERT_GT(shadow.count, 10);
  EXPECT_EQ(shadow.x1 - text.x1, 4);
  EXPECT_EQ(shadow.y1 - text.y1, 4);
  // A line turned a quarter clockwise runs down from the origin.
  GameDataVersion = 350;
  drawn(enc::Colour(1) + "一一一一", 1.5707963267948966);
  Found turned = FindPixels(green);
  ASSERT_GT(turned.count, 10);
  EXPECT_GT(turned.y1 - turned.y0, 60);
  EXPECT_LT(turned.x1 - turned.x0, 8);
  EXPECT_LE(turned.x1, 100);
}

}  // namespace
