/*
 * Tests the record readers that decode DataFileBuffer: texts, counts, map headers, move routes,
 * commands, pages, common events, tile sets and whole map events. Many tests also write records
 * with the matching writers and read them back. Input is built byte by byte with Bytes, and
 * ReadersTest copies it into held before attaching that to DataFileBuffer. Global settings such as
 * DataTextIsUtf8, CommandFormatRevision and TilesetFileVersion are reset around each test. Bad or
 * cut input must make a reader return false, and for texts and commands the buffer must be marked
 * damaged, without reading past the end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/archive.h"
#include "foundation/error_report.h"
#include "support/game_state_fixture.h"
#include "gamedata/data_file.h"
#include "gamedata/tilesets.h"
#include "gamedata/record_readers.h"
#include "gamedata/record_writers.h"
#include "foundation/save_buffer.h"

namespace {

// Appends fields in call order: i32 copies the four bytes in host order, and text writes the size
// plus one, the bytes, then a zero, the form DataReadText expects.
struct Bytes {
  std::vector<uint8_t> v;
  Bytes& b(uint8_t x) { v.push_back(x); return *this; }
  Bytes& i32(int32_t x) { uint8_t t[4]; std::memcpy(t, &x, 4); v.insert(v.end(), t, t + 4); return *this; }
  Bytes& text(const std::string& s) { i32(static_cast<int32_t>(s.size() + 1)); v.insert(v.end(), s.begin(), s.end()); return b(0); }
};

class ReadersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    DataTextIsUtf8 = 1;
  }
  void TearDown() override { ResetGameState(); }
  void Use(const std::vector<uint8_t>& bytes) {
    held = bytes;
    DataFileBuffer.Attach(held);
  }
  std::vector<uint8_t> held;
  GameStateGuard keep;
};

// Builds one command: an argument count byte, then the code as the first argument, then 1, 2 and
// so on for the remaining arguments.
Bytes Command(int code, int argCount = 1) {
  Bytes c;
  c.b(static_cast<uint8_t>(argCount)).i32(code);
  for (int i = 1; i < argCount; ++i) c.i32(i);
  c.b(0).b(0).b(0);  // indent, no strings, no route
  return c;
}

// Builds one page between the bytes 0x79 and 0x7A. It has fixed header fields, an empty route, and
// one single-argument command for each given code.
Bytes PageWith(const std::vector<int>& codes) {
  Bytes p;
  p.b(0x79).i32(-1).text("").b(2).b(1).b(255).b(0).b(0);
  for (int i = 0; i < 4; ++i) p.b(0x20);
  for (int i = 0; i < 8; ++i) p.i32(0);
  p.b(3).b(3).b(3).b(0).b(3).b(2).i32(0);  // route, no commands
  p.i32(static_cast<int32_t>(codes.size()));
  for (int c : codes) {
    Bytes cmd = Command(c);
    p.v.insert(p.v.end(), cmd.v.begin(), cmd.v.end());
  }
  p.i32(0).b(0x7A);
  return p;
}

TEST_F(ReadersTest, TextOfLengthOneIsEmptyAndTextsWithoutZeroStopAtTheirLength) {
  // A count of 1 covers only the zero, so the text is empty; a count of 2 covers "hi" with no
  // zero, and the read stops at the count.
  Use(Bytes().i32(1).b(0).i32(2).b('h').b('i').v);
  std::string a = "x", b;
  ASSERT_TRUE(DataReadText(a));
  ASSERT_TRUE(DataReadText(b));
  EXPECT_EQ(a, "");
  EXPECT_EQ(b, "hi");
  EXPECT_FALSE(DataFileBuffer.damaged);
}

TEST_F(ReadersTest, CountsBeyondTheBytesLeftOrNegativeAreDamage) {
  struct Case { std::vector<uint8_t> bytes; } cases[] = {
      {Bytes().i32(-1).v}, {Bytes().i32(100).b(1).v}, {Bytes().i32(0x7FFFFFFF).v}, {Bytes().b(1).v}};
  for (auto& c : cases) {
    Use(c.bytes);
    std::string s;
    EXPECT_FALSE(DataReadText(s));
    EXPECT_TRUE(DataFileBuffer.damaged);
  }
  Use(Bytes().b(0xFF).v);  // int8 count -1
  int n = 0;
  // The byte 0xFF is read as the eight-bit count -1, which is refused.
  EXPECT_FALSE(DataReadCount8(n, 4));
}

TEST_F(ReadersTest, NamesMustFitTheirFixedSize) {
  std::string longName(600, 'a');
  // The 600-byte name is too long for its fixed field, so the whole header fails.
  Use(Bytes().text(longName).i32(0).i32(20).i32(15).i32(0).v);
  MapHeader h;
  EXPECT_FALSE(ReadMapHeader(h));
}

TEST_F(ReadersTest, RouteOptionsAreStoredInTheirOwnOrderAndWrittenBackTheSame) {
  // The option bytes 3 3 3 0 4 2 are kept as 0 3 3 3 4 2, with the fourth byte moved to the front;
  // the writer moves it back.
  Use(Bytes().b(3).b(3).b(3).b(0).b(4).b(2).i32(0).v);
  MoveRoute r;
  ASSERT_TRUE(ReadMoveRoute(r));
  EXPECT_EQ(r.options, (std::array<uint8_t, 6>{0, 3, 3, 3, 4, 2}));
  DataFileWriter w;
  ASSERT_TRUE(WriteMoveRoute(w, r));
  EXPECT_EQ(std::vector<uint8_t>(w.Bytes().begin(), w.Bytes().begin() + 6),
            (std::vector<uint8_t>{3, 3, 3, 0, 4, 2}));
}

TEST_F(ReadersTest, RouteCountAbove65536IsRefusedAnd65536Accepted) {
  Bytes over;
  // Six option bytes, then a command count of 65537; the reader refuses it before adding any
  // command.
  over.b(0).b(0).b(0).b(0).b(0).b(0).i32(65537);
  Use(over.v);
  MoveRoute r;
  EXPECT_FALSE(ReadMoveRoute(r));
  EXPECT_TRUE(r.commands.empty());

  Bytes ok;
  ok.b(0).b(0).b(0).b(0).b(0).b(0).i32(65536);
  // Each command is code 1, a zero byte, and an empty text whose length 1 covers only its zero.
  for (int i = 0; i < 65536; ++i) ok.b(1).b(0).b(1).b(0);
  Use(ok.v);
  EXPECT_TRUE(ReadMoveRoute(r));
  EXPECT_EQ(r.commands.size(), 65536u);
}

TEST_F(ReadersTest, RefusedRouteInsideACommandMakesTheFileDamaged) {
  Bytes c;
  // One argument (code 201), indent 0, no strings, and the route flag set. The route that follows
  // claims 70000 commands, which is over the limit.
  c.b(1).i32(201).b(0).b(0).b(1);  // route flag
  c.b(0).b(0).b(0).b(0).b(0).b(0).i32(70000);
  Use(c.v);
  EventCommand cmd;
  EXPECT_FALSE(ReadEventCommand(cmd));
  EXPECT_TRUE(DataFileBuffer.damaged);
}

TEST_F(ReadersTest, MoveCommandTextIsStoredWithItsZero) {
  MoveCommand m;
  m.code = 7;
  m.text = "ab";
  DataFileWriter w;
  ASSERT_TRUE(WriteMoveCommand(w, m));
  // Code 7 and a zero byte come first, then the length 3, which counts "ab" plus its zero.
  EXPECT_EQ(w.Bytes(), (std::vector<uint8_t>{7, 0, 3, 'a', 'b', 0}));
  Use(w.Bytes());
  MoveCommand back;
  ASSERT_TRUE(ReadMoveCommand(back));
  EXPECT_EQ(back, m);
}

TEST_F(ReadersTest, PageMarksItsLastCommandAsTheEnd) {
  // The last stored code, 0 here, comes back as -1, the end marker.
  Use(PageWith({101, 102, 0}).v);
  EventPage p;
  ASSERT_TRUE(ReadEventPage(p));
  ASSERT_EQ(p.commands.size(), 3u);
  EXPECT_EQ(p.commands[0].args[0], 101);
  EXPECT_EQ(p.commands[1].args[0], 102);
  EXPECT_EQ(p.commands[2].args[0], -1);
}

TEST_F(ReadersTest, PageWithoutStoredCommandsGetsOneEndCommand) {
  Use(PageWith({}).v);
  EventPage p;
  // The four commands left in the page from before are dropped, not kept.
  p.commands.resize(4);
  ASSERT_TRUE(ReadEventPage(p));
  ASSERT_EQ(p.commands.size(), 1u);
  EXPECT_EQ(p.commands[0].args[0], -1);
}

TEST_F(ReadersTest, CommonEventReaderReplacesTheCommandsTheResetKept) {
  CommonEvent stored;
  stored.commands = {EventCommand{}, EventCommand{}};
  stored.commands[0].args = {101};
  stored.commands[1].args = {-1};
  DataFileWriter w;
  ASSERT_TRUE(WriteCommonEvent(w, stored, 0));
  CommonEvent e;
  // Reset turns five commands into six, as asserted, and the read must replace all six with the
  // two stored ones.
  e.commands.resize(5);
  e.Reset();
  ASSERT_EQ(e.commands.size(), 6u);
  Use(w.Bytes());
  ASSERT_TRUE(ReadCommonEvent(e));
  ASSERT_EQ(e.commands.size(), 2u);
  EXPECT_EQ(e.commands[0].args, IntList{101});
}

TEST_F(ReadersTest, CommandWithoutArgumentsReadsAsCodeZero) {
  // The bytes give no arguments, indent 1, no strings and no route; the command still ends up with
  // the single argument 0.
  Use(Bytes().b(0).b(1).b(0).b(0).v);
  EventCommand c;
  c.args = {5, 6};
  ASSERT_TRUE(ReadEventCommand(c));
  EXPECT_EQ(c.args, IntList{0});
  EXPECT_EQ(c.indent, 1);
}

TEST_F(ReadersTest, CommandExtraBytesFollowOnlyFromRevisionOne) {
  Bytes c = Command(101);
  // Three trailing bytes: a count 2 and then the values 9 and 8. At revision 0 all three are left
  // unread; at revision 1 they are consumed as extraBytes.
  c.b(2).b(9).b(8);
  Use(c.v);
  EventCommand a;
  ASSERT_TRUE(ReadEventCommand(a));
  EXPECT_EQ(DataFileBuffer.Remaining(), 3u);
  EXPECT_TRUE(a.extraBytes.empty());
  CommandFormatRevision = 1;
  Use(c.v);
  EventCommand b;
  ASSERT_TRUE(ReadEventCommand(b));
  EXPECT_EQ(DataFileBuffer.Remaining(), 0u);
  EXPECT_EQ(b.extraBytes, (ByteList{9, 8}));
}

// Builds a version-2 tile set: a name, eight image names, a check byte, and tagCount tags 100, 101
// and so on. After a 0xFF byte come attributeCount attributes, the first being 0x10 and the rest
// 1000 + i.
Bytes TilesetV2(int tagCount, int attributeCount, uint8_t check = 0xFF) {
  Bytes t;
  t.text("tiles");
  for (int i = 0; i < 8; ++i) t.text("img" + std::to_string(i));
  t.b(check).i32(tagCount);
  for (int i = 0; i < tagCount; ++i) t.b(static_cast<uint8_t>(100 + i));
  t.b(0xFF).i32(attributeCount);
  for (int i = 0; i < attributeCount; ++i) t.i32(i == 0 ? 0x10 : 1000 + i);
  return t;
}

TEST_F(ReadersTest, TilesetOfVersionTwoIsUpgradedTo64Chips) {
  TilesetFileVersion = 2;
  // Of the 40 tags, tags 0 to 7 stay in place, zeros fill 8 to 31, and old tag 8 lands at 32 (100
  // + 32 - 24). Attributes shift the same way, and the first gains 0x200, so 0x10 becomes 0x210. A
  // ninth image name is added, empty.
  Use(TilesetV2(40, 40).v);
  Tileset t;
  ASSERT_TRUE(ReadTileset(t));
  ASSERT_EQ(t.chipTags.size(), 64u);
  ASSERT_EQ(t.chipAttributes.size(), 64u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(t.chipTags[i], 100 + i);
  for (int i = 8; i < 32; ++i) EXPECT_EQ(t.chipTags[i], 0);
  for (int i = 32; i < 64; ++i) EXPECT_EQ(t.chipTags[i], 100 + i - 24);
  EXPECT_EQ(t.chipAttributes[0], 0x210);
  EXPECT_EQ(t.chipAttributes[32], 1000 + 8);
  EXPECT_EQ(t.imageNames[7], "img7");
  EXPECT_EQ(t.imageNames[8], "");
}

TEST_F(ReadersTest, TilesetUpgradePadsShortListsBeforeInserting) {
  TilesetFileVersion = 2;
  // The five attributes are padded and grown the same way as the tags.
  Use(TilesetV2(3, 5).v);
  Tileset t;
  ASSERT_TRUE(ReadTileset(t));
  // Three tags are padded to 8, then 8 and 16 zeros go in: 32 entries.
  EXPECT_EQ(t.chipTags.size(), 32u);
  EXPECT_EQ(t.chipAttributes.size(), 32u);
  EXPECT_EQ(t.chipTags[2], 102);
}

std::vector<std::string> shown;
// Records each text given to ShowSystemMessageBox so the test can count the messages.
void Capture(const std::string&, const std::string& text) { shown.push_back(text); }

TEST_F(ReadersTest, TilesetWithoutItsCheckByteShowsTheMessageOnceAndIsReadToItsEnd) {
  TilesetFileVersion = 2;
  shown.clear();
  ShowSystemMessageBox = &Capture;
  // A check byte of 0x00 instead of 0xFF still reads: one message is shown and every byte is
  // consumed.
  Use(TilesetV2(40, 40, 0x00).v);
  Tileset t;
  EXPECT_TRUE(ReadTileset(t));
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(DataFileBuffer.Remaining(), 0u);
}

TEST_F(ReadersTest, EveryTruncationOfAValidRecordIsRefusedWithoutReadingPastTheEnd) {
  CommandFormatRevision = 1;
  // The event has a name, a string argument, and a route of two commands, so the written bytes
  // include texts, counts and a nested route.
  MapEventData e(5);
  e.name = "chest";
  e.pages[0].commands.resize(2);
  e.pages[0].commands[0].strings = {"hello"};
  e.pages[0].commands[0].route.emplace_back();
  e.pages[0].commands[0].route[0].commands.resize(2);
  e.pages[0].commands[1].args[0] = -1;
  DataFileWriter w;
  ASSERT_TRUE(WriteMapEvent(w, e, 1));
  // Every prefix, from empty to one byte short of the whole, must fail to read.
  for (size_t n = 0; n < w.Size(); ++n) {
    std::vector<uint8_t> cut(w.Bytes().begin(), w.Bytes().begin() + n);
    Use(cut);
    MapEventData back(0);
    EXPECT_FALSE(ReadMapEvent(back)) << n;
  }
}

}  // namespace

// A data file that is not a regular file (a FIFO would block start-up) is not read, in
// the folder or through an archive of that name.
TEST(DataFileOpenTest, OnlyRegularFilesAreRead) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("data_open_test_" + std::to_string(::getpid()));
  // Folder.dat is made a directory, so the name exists but is not a regular file.
  std::filesystem::create_directories(folder / "Data" / "BasicData" / "Folder.dat");
  const std::string saved = GameFolder;
  GameFolder = folder.string() + "/";
  ClearArchiveCache();
  for (const char* name : {"Data/BasicData/Game.dat", "Data/BasicData.fenx"}) {
    // The data file and the archive of the same folder are both made FIFOs.
    ASSERT_EQ(::mkfifo((folder / name).c_str(), 0600), 0) << name;
  }
  std::vector<uint8_t> out;
  for (const char* name : {"Data/BasicData/Game.dat", "Data/BasicData/Folder.dat"}) {
    EXPECT_FALSE(ReadFileFromDiskOrArchive(name, out)) << name;
    // Both the relative name and the name with GameFolder in front must be refused.
    EXPECT_FALSE(ReadFileFromDiskOrArchive(GameFolder + name, out)) << name;
  }
  ClearArchiveCache();
  GameFolder = saved;
  std::filesystem::remove_all(folder);
}

// Version-0 tile sets store an attribute count without values: the counts over the whole
// file are bounded, not only each one.
TEST(TilesetFileTest, UnstoredAttributesAreBoundedOverTheFile) {
  struct Case {
    int32_t tilesets;
    bool reads;
  };
  // Each tile set claims 1 << 20 attributes, so five of them already claim 5 × 1048576 = 5242880
  // in all. Both that case and the 1400-set case are expected to be refused.
  for (const Case& c : {Case{5, false}, Case{1400, false}}) {
    DataFileWriter w;
    w.WriteBytes("FXTS", 4);
    w.WriteInt32(0);  // version 0
    w.WriteByte(1);   // UTF-8 texts
    w.WriteInt32(c.tilesets);
    for (int32_t i = 0; i < c.tilesets; ++i) {
      // The name and eight image names, all empty.
      for (int k = 0; k < 9; ++k) w.WriteText("");
      w.WriteByte(0xFF);
      w.WriteInt32(0);  // no tags
      w.WriteByte(0);
      w.WriteInt32(1 << 20);  // the most attributes one tile set may claim
    }
    TilesetList list;
    EXPECT_EQ(ReadTilesetData(w.Bytes(), list), c.reads) << c.tilesets;
    if (c.reads) {
      EXPECT_EQ(list.sets.size(), static_cast<size_t>(c.tilesets));
    }
  }
}
