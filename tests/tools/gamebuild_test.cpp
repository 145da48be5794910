// The builder tool on small descriptions: what it writes reads back, and names that
// would leave the game folder are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gamedata/common_events.h"
#include "gamedata/data_file.h"
#include "gamedata/tilesets.h"
#include "map/map_file.h"
#include "platform/dx.h"
#include "platform/dx_sound.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own empty folder: Build writes the description and any parts there and runs
// the gamebuild tool with its output in dir/out, Read loads a written file back as bytes, and
// TearDown removes everything.
class GameBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps the folders of separate test runs apart, and removing the folder first
    // clears whatever an earlier run with the same id left behind.
    dir = fs::temp_directory_path() / ("gamebuild_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Builds from `json` plus each of `parts` as a part file.
  int Build(const std::string& json, const std::vector<std::string>& parts = {}) {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the tool reads it.
    std::ofstream(dir / "game.json") << json;
    // Each path is wrapped in single quotes so that spaces in the temporary path don't split it;
    // the order is description, output folder, then parts in the order given, which the gap test
    // below depends on.
    std::string cmd = std::string("'").append(PLAYER_BINARY_DIR).append("/gamebuild' '");
    cmd.append((dir / "game.json").string()).append("' '").append((dir / "out").string()).append("'");
    for (size_t i = 0; i < parts.size(); ++i) {
      fs::path part = dir / ("part" + std::to_string(i) + ".json");
      std::ofstream(part) << parts[i];
      cmd += " '" + part.string() + "'";
    }
    // The tool's messages are discarded; only the status from std::system is returned, so callers
    // compare it with 0 alone.
    cmd += " 2>/dev/null";
    return std::system(cmd.c_str());
  }
  // A missing file gives an empty vector rather than an error, so the Read...Data call that
  // receives it is what fails.
  std::vector<uint8_t> Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir;
};

TEST_F(GameBuildTest, WritesMapsCommonEventsAndCommonFiles) {
  ASSERT_EQ(Build(R"({
    "maps": [{"file": "MapData/a.mps", "width": 3, "height": 2,
              "layers": [{"rows": ["ab", ".a"], "legend": {"a": 5, "b": 6}}],
              "events": [{"id": 4, "name": "e", "x": 1, "y": 1,
                          "pages": [{"commands": [{"code": 101, "strings": ["hi"]}]}]}]}],
    "commonEvents": [{"name": "first", "trigger": 35, "commands": [{"code": 180, "args": [5]}]}],
    "commonFiles": [{"file": "extra.common", "events": [{"name": "x"}]}]
  })"), 0);
  MapFileData m;
  ASSERT_TRUE(ReadMapFileData(Read(dir / "out/Data/MapData/a.mps"), m));
  // Layers are indexed [layer][x][y]: 'a' at x 0 of row "ab" reads back as 5, 'b' at x 1 as 6, and
  // x 2 of the two-character row ".a" has no character, so that cell is kEmptyCell.
  EXPECT_EQ(m.layers[0][0][0], 5);
  EXPECT_EQ(m.layers[0][1][0], 6);
  EXPECT_EQ(m.layers[0][2][1], kEmptyCell);
  ASSERT_EQ(m.events.size(), 1u);
  // The event was given one command but two read back; the test expects the second one, with -1 as
  // its first argument, to be added by the builder.
  ASSERT_EQ(m.events[0].pages[0].commands.size(), 2u);
  EXPECT_EQ(m.events[0].pages[0].commands[0].strings, StringList{"hi"});
  EXPECT_EQ(m.events[0].pages[0].commands[1].args[0], -1);
  CommonEventList list;
  ASSERT_TRUE(ReadCommonEventData(Read(dir / "out/Data/BasicData/CommonEvent.dat"), list));
  EXPECT_EQ(list[0].name, "first");
  // The read-back argument list holds the command code ahead of the given arguments: code 180 with
  // args [5] gives {180, 5}.
  EXPECT_EQ(list[0].commands[0].args, (IntList{180, 5}));
  EXPECT_TRUE(fs::exists(dir / "out/extra.common"));
}

TEST_F(GameBuildTest, PartsAddEventsMapsCommonEventSlotsAndDatabaseRows) {
  const std::string main = R"({
    "maps": [{"file": "MapData/a.mps", "width": 2, "height": 1, "layers": [],
              "events": [{"id": 0, "name": "old", "x": 0, "y": 0, "pages": [{}]}]}],
    "commonEvents": [{"name": "zero"}],
    "databases": {"system": {"types": [{"id": 0, "name": "t", "fields": [{"name": "f", "kind": "int"}],
                                        "rows": [{"name": "r0", "values": [7]}]}]},
                  "variable": {"types": [{"id": 0, "name": "v", "fields": [{"name": "f", "kind": "int"}], "count": 3}]}}
  })";
  // The part adds event 10 to the main file's map, a new map b.mps, common event slot 3 and system
  // row 2, without repeating any scalar of the main description.
  ASSERT_EQ(Build(main, {R"({
    "maps": [{"file": "MapData/a.mps", "events": [{"id": 10, "name": "door", "x": 1, "y": 0, "pages": [{}]}]},
             {"file": "MapData/b.mps", "width": 1, "height": 1, "layers": []}],
    "commonEvents": [{"id": 3, "name": "three"}],
    "databases": {"system": {"types": [{"id": 0, "rows": [{"id": 2, "name": "r2", "values": [9]}]}]}}
  })"}), 0);
  MapFileData m;
  ASSERT_TRUE(ReadMapFileData(Read(dir / "out/Data/MapData/a.mps"), m));
  ASSERT_EQ(m.events.size(), 2u);
  EXPECT_EQ(m.events[1].name, "door");
  EXPECT_TRUE(fs::exists(dir / "out/Data/MapData/b.mps"));
  CommonEventList list;
  ASSERT_TRUE(ReadCommonEventData(Read(dir / "out/Data/BasicData/CommonEvent.dat"), list));
  // Slot 3 placed after the main file's slot 0 fills slots 1 and 2 with unnamed events, so the
  // list holds 4.
  ASSERT_EQ(list.Size(), 4u);
  EXPECT_EQ(list[0].name, "zero");
  EXPECT_EQ(list[1].name, "");
  EXPECT_EQ(list[3].name, "three");
  // A type the parts leave alone keeps its rows as they were (none: its count alone).
  EXPECT_TRUE(fs::exists(dir / "out/Data/BasicData/CDataBase.dat"));

  // A type sized by a count, with no rows, is left as it is by a part's rows elsewhere.
  const std::string counted = R"({"databases": {"system": {"types": [{"id": 0, "name": "t",
      "fields": [{"name": "f", "kind": "int"}], "rows": []}]},
    "variable": {"types": [{"id": 0, "name": "v", "fields": [{"name": "f", "kind": "int"}], "count": 3}]}}})";
  // Only the exit status is checked here: the part's row 1 must be accepted beside a type whose
  // rows are empty.
  EXPECT_EQ(Build(counted, {R"({"databases": {"system": {"types": [{"id": 0, "rows": [{"id": 1, "values": [2]}]}]}}})"}), 0);

  // Taken slots, a taken event id and parts that set scalars are refused.
  EXPECT_NE(Build(main, {R"({"commonEvents": [{"id": 0, "name": "clash"}]})"}), 0);
  // A part's common event needs an explicit slot; the next four builds expect refusal for event id
  // 0 already in a.mps, system row 0 already taken, a part setting the title, and two parts both
  // claiming slot 5.
  EXPECT_NE(Build(main, {R"({"commonEvents": [{"name": "no id"}]})"}), 0);
  EXPECT_NE(Build(main, {R"({"maps": [{"file": "MapData/a.mps", "events": [{"id": 0}]}]})"}), 0);
  EXPECT_NE(Build(main, {R"({"databases": {"system": {"types": [{"id": 0, "rows": [{"id": 0}]}]}}})"}), 0);
  EXPECT_NE(Build(main, {R"({"settings": {"title": "x"}})"}), 0);
  EXPECT_NE(Build(main, {R"({"commonEvents": [{"id": 5}]})", R"({"commonEvents": [{"id": 5}]})"}), 0);
}

TEST_F(GameBuildTest, RefusesNamesOutsideTheFolderAndMalformedDescriptions) {
  // The five builds are refused for a map outside the folder, an absolute image name, a zero
  // width, a command with 131 arguments and text that is not JSON; the last check finds no x.mps
  // in the test folder itself.
  EXPECT_NE(Build(R"({"maps": [{"file": "../x.mps", "width": 1, "height": 1, "layers": []}]})"), 0);
  EXPECT_NE(Build(R"({"images": [{"file": "/tmp/x.png", "kind": "solid"}]})"), 0);
  EXPECT_NE(Build(R"({"maps": [{"file": "a.mps", "width": 0, "height": 1, "layers": []}]})"), 0);
  std::string args = "1";
  // Starting from "1" and adding 130 more gives 131 arguments.
  for (int i = 0; i < 130; ++i) args += ",1";  // more arguments than a command holds
  EXPECT_NE(Build(R"({"commonEvents": [{"commands": [{"code": 1, "args": [)" + args + "]}]}]}"), 0);
  EXPECT_NE(Build("{ not json"), 0);
  EXPECT_FALSE(fs::exists(dir / "x.mps"));
}

TEST_F(GameBuildTest, PartsNeverOverwriteEachOther) {
  const std::string base = R"({"maps": [{"file": "a.mps", "width": 1, "height": 1, "layers": [{}],
                                         "events": [{"id": 1, "x": 0, "y": 0}]}],
                               "commonEvents": [{"name": "zero"}],
                               "settings": {"title": "x"},
                               "databases": {"system": {"types": [{"id": 0, "rows": [{"name": "r0"}]}]}}})";
  // Against a base that already holds common slot 0, event 1 on a.mps, system row 0 and a title,
  // each part set is refused: taken slots and ids, no slot, two parts sharing one, a type with no
  // id, a second title, and a part that is not an object.
  const std::vector<std::vector<std::string>> refused = {
      {R"({"commonEvents": [{"id": 0, "name": "again"}]})"},
      {R"({"commonEvents": [{"name": "no id"}]})"},
      {R"({"commonEvents": [{"id": 4}]})", R"({"commonEvents": [{"id": 4}]})"},
      {R"({"maps": [{"file": "a.mps", "events": [{"id": 1, "x": 0, "y": 0}]}]})"},
      {R"({"databases": {"system": {"types": [{"id": 0, "rows": [{"id": 0, "name": "r"}]}]}}})"},
      {R"({"databases": {"system": {"types": [{"rows": []}]}}})"},
      {R"({"settings": {"title": "y"}})"},
      {"[1, 2]"},
  };
  for (const auto& parts : refused) {
    // Names the first part of the set in any failure message, since the loop would otherwise not
    // show which set failed.
    SCOPED_TRACE(parts[0]);
    EXPECT_NE(Build(base, parts), 0);
  }
  // Slot 1 is free in the base, so this part is accepted.
  EXPECT_EQ(Build(base, {R"({"commonEvents": [{"id": 1}]})"}), 0);
  // A later part may take a gap an earlier part left below its own slots.
  ASSERT_EQ(Build(base, {R"({"commonEvents": [{"id": 6, "name": "six"}],
                            "databases": {"system": {"types": [{"id": 0, "rows": [{"id": 4, "name": "r4"}]}]}}})",
                         R"({"commonEvents": [{"id": 3, "name": "three"}],
                            "databases": {"system": {"types": [{"id": 0, "rows": [{"id": 2, "name": "r2"}]}]}}})"}),
            0);
  CommonEventList list;
  ASSERT_TRUE(ReadCommonEventData(Read(dir / "out/Data/BasicData/CommonEvent.dat"), list));
  // Slots 0 to 6 give 7 events: 3 and 6 carry the parts' names, and 5, which nobody took, is an
  // unnamed filler.
  ASSERT_EQ(list.Size(), 7u);
  EXPECT_EQ(list[3].name, "three");
  EXPECT_EQ(list[5].name, "");
  EXPECT_EQ(list[6].name, "six");
}

// Plain text files land in the game folder byte for byte (parts add theirs); a name that
// leaves the folder, names no file or comes twice, or a text past the limit, is refused
// and nothing is written outside the folder.
TEST_F(GameBuildTest, WritesPlainTextFilesInsideTheGameFolder) {
  // Text files are placed relative to out rather than out/Data; "Save/./empty.txt" drops its "."
  // step and lands as Save/empty.txt, and an empty text gives a file of zero bytes.
  ASSERT_EQ(Build(R"({"textFiles": [{"file": "Data/notice.txt", "text": "お知らせ\r\n二行目"}]})",
                  {R"({"textFiles": [{"file": "Save/./empty.txt", "text": ""}]})"}),
            0);
  const std::string notice = "お知らせ\r\n二行目";
  // The expected bytes are the raw UTF-8 and CRLF of the string, so any change of line endings or
  // encoding fails.
  EXPECT_EQ(Read(dir / "out/Data/notice.txt"), std::vector<uint8_t>(notice.begin(), notice.end()));
  ASSERT_TRUE(fs::exists(dir / "out/Save/empty.txt"));
  EXPECT_EQ(fs::file_size(dir / "out/Save/empty.txt"), 0u);

  // 1 << 20 | 1 is 1,048,577 characters, one byte past 1 MiB.
  const std::string big(size_t{1} << 20 | 1, 'x');
  const struct {
    const char* why;
    std::string description;
    std::vector<std::string> parts;
  } refused[] = {
      {"a parent step", R"({"textFiles": [{"file": "../outside.txt", "text": "x"}]})", {}},
      {"a parent step inside", R"({"textFiles": [{"file": "Data/../../outside.txt", "text": "x"}]})", {}},
      {"an absolute name", R"({"textFiles": [{"file": "/tmp/outside.txt", "text": "x"}]})", {}},
      {"a backslash", R"({"textFiles": [{"file": "..\\outside.txt", "text": "x"}]})", {}},
      {"no file name", R"({"textFiles": [{"file": "Data/", "text": "x"}]})", {}},
      {"the folder itself", R"({"textFiles": [{"file": ".", "text": "x"}]})", {}},
      {"no text", R"({"textFiles": [{"file": "a.txt"}]})", {}},
      {"twice in two parts", R"({})",
       {R"({"textFiles": [{"file": "a.txt", "text": "1"}]})", R"({"textFiles": [{"file": "./a.txt", "text": "2"}]})"}},
      {"past the limit", R"({"textFiles": [{"file": "big.txt", "text": ")" + big + R"("}]})", {}},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.why);
    EXPECT_NE(Build(c.description, c.parts), 0);
  }
  // A "../outside.txt" taken from out would land here, in the test folder.
  EXPECT_FALSE(fs::exists(dir / "outside.txt"));
  EXPECT_FALSE(fs::exists(dir / "out/big.txt"));
}

// The builder's own sounds: the kit decodes the Ogg and WAV files at their lengths, the
// music carries its loop comments, the MIDI file is one well-formed track; sounds that
// cannot be made are refused.
TEST_F(GameBuildTest, WritesSoundsTheKitDecodes) {
  ASSERT_EQ(Build(R"({"sounds": [
    {"file": "BGM/m.ogg", "kind": "music", "notes": [0, 3, null, 7], "beatMs": 250,
     "loopStart": 11025, "loopLength": 22050},
    {"file": "BGS/a.ogg", "kind": "ambient", "ms": 500},
    {"file": "SE/e.wav", "kind": "effect", "ms": 100, "hz": 3000},
    {"file": "BGM/t.mid", "kind": "midi", "notes": [0, null, 12], "beatMs": 500}]})"), 0);
  // OpenAL Soft's null backend lets the loopback device open without audio hardware.
  setenv("ALSOFT_DRIVERS", "null", 1);
  ASSERT_EQ(DxOpenLoopbackSoundDevice(44100), 0);
  const struct {
    const char* file;
    int64_t samples;
  } decoded[] = {{"BGM/m.ogg", 44100}, {"BGS/a.ogg", 22050}, {"SE/e.wav", 4410}};
  for (const auto& c : decoded) {
    const std::vector<uint8_t> bytes = Read(dir / "out/Data" / c.file);
    const int h = DxLoadSound(bytes.data(), bytes.size());
    ASSERT_GE(h, 0) << c.file;
    EXPECT_EQ(DxGetSoundLengthSamples(h), c.samples) << c.file;
  }
  DxCloseSoundDevice();
  const std::vector<uint8_t> music = Read(dir / "out/Data/BGM/m.ogg");
  // The loop values are read from the Ogg comments, where 11025 plus 22050 ends at 33,075, inside
  // the 44,100-sample track.
  const std::string comments = DxSoundComments(music.data(), music.size());
  EXPECT_NE(comments.find("LOOPSTART=11025"), std::string::npos) << comments;
  EXPECT_NE(comments.find("LOOPLENGTH=22050"), std::string::npos) << comments;

  const std::vector<uint8_t> midi = Read(dir / "out/Data/BGM/t.mid");
  // A standard MIDI file starts with "MThd", a 4-byte length and 6 header bytes, so "MTrk" sits at
  // offset 14 and its big-endian length at 18 to 21; 22 bytes is the smallest file that holds
  // both.
  ASSERT_GE(midi.size(), 22u);
  EXPECT_EQ(std::string(midi.begin(), midi.begin() + 4), "MThd");
  EXPECT_EQ(std::string(midi.begin() + 14, midi.begin() + 18), "MTrk");
  const size_t trackBytes = size_t(midi[18]) << 24 | size_t(midi[19]) << 16 | size_t(midi[20]) << 8 | midi[21];
  // A track length equal to all bytes after offset 22 means exactly one track, and FF 2F 00 is the
  // end-of-track event that must close it.
  EXPECT_EQ(trackBytes, midi.size() - 22);
  EXPECT_EQ(std::vector<uint8_t>(midi.end() - 3, midi.end()), (std::vector<uint8_t>{0xFF, 0x2F, 0x00}));

  // substr(1) drops each fragment's opening brace so that its fields join the object that already
  // holds "file".
  for (const char* bad : {R"({"kind": "music", "notes": []})", R"({"kind": "music", "notes": [90]})",
                          R"({"kind": "music", "notes": [0], "loopStart": 20000})",
                          R"({"kind": "effect", "ms": 0})", R"({"kind": "midi", "notes": [0], "program": 200})",
                          R"({"kind": "tune"})"})
    EXPECT_NE(Build(R"({"sounds": [{"file": "x.wav", )" + std::string(bad).substr(1) + "]}"), 0) << bad;
  EXPECT_NE(Build(R"({"sounds": [{"file": "../x.wav", "kind": "effect"}]})"), 0);
}

// An autotile sheet: frames side by side, the five shape rows down, each quarter of a row's
// tile showing the row's shape in its own corner; the tile set keeps autotile attributes.
TEST_F(GameBuildTest, DrawsAnimatedAutotileSheets) {
  // Three frames of 16-pixel cells side by side and five shape rows down should give a 48 by 80
  // sheet.
  ASSERT_EQ(Build(R"({
    "images": [{"file": "MapChip/w_FRAME=4.png", "kind": "autotile", "cell": 16, "frames": 3,
                "color": "#2058B0", "bank": "#C8B070"}],
    "tilesets": [{"images": ["MapChip/c.png", "MapChip/w_FRAME=4.png"], "chips": [{}],
                  "autotiles": [{"attributes": 15}, {"attributes": 256}]}]
  })"), 0);
  const std::vector<uint8_t> png = Read(dir / "out/Data/MapChip/w_FRAME=4.png");
  const int sheet = DxLoadSoftImage(png.data(), png.size());
  ASSERT_GE(sheet, 0);
  int w = 0, h = 0;
  DxGetSoftImageSize(sheet, &w, &h);
  EXPECT_EQ(w, 48);
  EXPECT_EQ(h, 80);
  // A bank pixel must match the bank colour exactly and be fully opaque.
  auto isBank = [&](int x, int y) {
    int r = 0, g = 0, b = 0, a = 0;
    DxGetSoftImagePixel(sheet, x, y, &r, &g, &b, &a);
    return r == 0xC8 && g == 0xB0 && b == 0x70 && a == 255;
  };
  auto red = [&](int x, int y) {
    int r = 0, g = 0, b = 0, a = 0;
    DxGetSoftImagePixel(sheet, x, y, &r, &g, &b, &a);
    return r;
  };
  // Comparing the red channel at the same spot in frames 0, 1 and 2 checks that each frame is
  // lighter than the one before.
  EXPECT_LT(red(7, 1), red(16 + 7, 1)) << "the next frame is lighter";
  EXPECT_LT(red(16 + 7, 1), red(32 + 7, 1));
  struct Case {
    int row, x, y;
    bool bank;
  } cases[] = {
      {0, 0, 0, false},  {0, 15, 15, false},                         // open water
      {1, 0, 4, true},   {1, 15, 12, true},  {1, 7, 0, false},       // side banks
      {2, 4, 0, true},   {2, 12, 15, true},  {2, 0, 7, false},       // top and bottom
      {3, 0, 4, true},   {3, 4, 0, true},    {3, 15, 15, true},      // outer corners
      {4, 0, 0, true},   {4, 15, 15, true},  {4, 0, 4, false},  {4, 4, 0, false},  // inner
  };
  // Every case is checked in all three frames, moved 16 pixels right per frame.
  for (const Case& c : cases)
    for (int f = 0; f < 3; ++f)
      EXPECT_EQ(isBank(f * 16 + c.x, c.row * 16 + c.y), c.bank) << "row " << c.row << " at " << c.x << "," << c.y;
  DxDeleteSoftImage(sheet);

  TilesetList sets;
  ASSERT_TRUE(ReadTilesetData(Read(dir / "out/Data/BasicData/TileSetData.dat"), sets));
  ASSERT_EQ(sets.Size(), 1u);
  // The autotiles take attribute slots 1 and 2, slot 3 stays 0, and the one chip is appended after
  // the 32 autotile slots, so there are 33 attributes.
  EXPECT_EQ(sets[0].chipAttributes[1], 15);
  EXPECT_EQ(sets[0].chipAttributes[2], 256);
  EXPECT_EQ(sets[0].chipAttributes[3], 0);
  EXPECT_EQ(sets[0].chipAttributes.size(), 33u);

  // Zero frames, 65 frames and a 2-pixel cell are each expected to be refused.
  for (const char* bad : {R"("frames": 0)", R"("frames": 65)", R"("cell": 2)"})
    EXPECT_NE(Build(std::string(R"({"images": [{"file": "a.png", "kind": "autotile", )") + bad + "}]}"), 0) << bad;
}

}  // namespace
