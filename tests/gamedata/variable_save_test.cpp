/*
 * Checks how the variable store's save section is written to and read from the shared SaveBuffer:
 * its exact byte layout, round trips, the seed it carries, older save formats, and how truncated
 * or out-of-range input ends a read. WriteSection and ReadSection drive
 * Game_Variables::WriteToSave and ReadFromSave, while Bytes builds sections by hand for the
 * reader. The tests lean on global state (SaveBuffer, the Random seed and SaveFormatVersion),
 * which the fixture sets up through StartGameDataTest and clears with ResetGameState.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "gamedata/variable_save.h"
#include "gamedata_test_support.h"

namespace {

// Writes in two passes: a count-only pass measures the section through SaveBuffer.position, then
// the real pass fills a buffer of exactly that size, so passes that disagree fail the position or
// overrun check.
std::vector<uint8_t> WriteSection(const Game_Variables& store) {
  SaveBuffer.Reset();
  SaveBuffer.countOnly = true;
  store.WriteToSave();
  std::vector<uint8_t> bytes(SaveBuffer.position);
  SaveBuffer.Reset();
  SaveBuffer.Attach(bytes.data(), bytes.size());
  EXPECT_TRUE(store.WriteToSave());
  EXPECT_EQ(SaveBuffer.position, bytes.size());
  EXPECT_FALSE(SaveBuffer.overrun);
  return bytes;
}

// restoreSeed goes straight to ReadFromSave; with false the seed stored in the section is not
// applied, as SnapshotsDoNotTouchTheSeed checks.
void ReadSection(std::vector<uint8_t>& bytes, Game_Variables& store, bool restoreSeed = true) {
  SaveBuffer.Reset();
  SaveBuffer.Attach(bytes.data(), bytes.size());
  store.ReadFromSave(restoreSeed);
}

// Integers are copied in host byte order; the golden test shows this matches the writer's own
// layout.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& I32(int32_t v) {
    uint8_t raw[4];
    std::memcpy(raw, &v, 4);
    b.insert(b.end(), raw, raw + 4);
    return *this;
  }
  Bytes& I16(int16_t v) {
    uint8_t raw[2];
    std::memcpy(raw, &v, 2);
    b.insert(b.end(), raw, raw + 2);
    return *this;
  }
  Bytes& U8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  // The I32 length counts the closing zero, so Text("") writes the four bytes of 1 followed by a
  // single 0.
  Bytes& Text(const std::string& s) {
    I32(static_cast<int32_t>(s.size() + 1));
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
    return *this;
  }
};

// Each of commonEvents events gets a row of 100 integers and 5 strings, the row sizes the golden
// bytes expect.
Game_Variables EmptyStore(size_t commonEvents) {
  Game_Variables store{Game_Variables::BeforeStartUp{}};
  store.commonSelfVariables.assign(commonEvents, std::vector<int32_t>(100, 0));
  store.commonSelfStrings.assign(commonEvents, std::vector<std::string>(5));
  return store;
}

class VariableSaveTest : public ::testing::Test {
 protected:
  void SetUp() override { StartGameDataTest(); }
  void TearDown() override { ResetGameState(); }
};

TEST_F(VariableSaveTest, FreshStoreGoldenBytes) {
  Random(2, 12345);
  const Game_Variables store = EmptyStore(2);
  Bytes expected;
  // Layout traced here: seed 12345, zero map-self maps, 10 variable sets each written as a length
  // of 0, zero string variables, 2 common integer rows each a U8 length of 100 plus 100 integers,
  // 2 common string rows each a U8 length of 5 plus 5 empty texts, then zero unexpanded strings.
  expected.I32(12345).I32(0).I32(10);
  for (int i = 0; i < 10; ++i) expected.I32(0);
  expected.I32(0).I32(2);
  for (int r = 0; r < 2; ++r) {
    expected.U8(100);
    for (int i = 0; i < 100; ++i) expected.I32(0);
  }
  expected.I32(2);
  for (int r = 0; r < 2; ++r) {
    expected.U8(5);
    for (int i = 0; i < 5; ++i) expected.Text("");
  }
  expected.I32(0);
  EXPECT_EQ(WriteSection(store), expected.b);
}

TEST_F(VariableSaveTest, RoundTripKeepsEverything) {
  Game_Variables store = EmptyStore(3);
  store.mapSelfVariables = {{}, {{1, 2, 3}, {}, {-9}}};
  store.variableSets[0] = {5, 6, 7};
  store.variableSets[9] = {-1};
  store.stringVariables = {"", "日本語", std::string(40000, 'z')};
  store.commonSelfVariables[2][99] = 77;
  store.commonSelfStrings[1][4] = "self";
  store.unexpandedStrings[3000002] = 1;
  store.unexpandedStrings[15000109] = 0;
  Random(2, 4242);
  std::vector<uint8_t> bytes = WriteSection(store);

  // The 40000-byte text is stored whole: L = 40001.
  int32_t longLength = 40001;
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(&longLength),
                        reinterpret_cast<uint8_t*>(&longLength) + 4),
            bytes.end());

  // The seed is changed before reading, so Random(1) giving 4242 afterwards can only come from the
  // section.
  Random(2, 1);
  Game_Variables loaded = EmptyStore(0);
  ReadSection(bytes, loaded);
  EXPECT_FALSE(SaveBuffer.overrun);
  EXPECT_EQ(SaveBuffer.position, bytes.size());
  EXPECT_EQ(Random(1), 4242u);
  EXPECT_EQ(loaded.mapSelfVariables, store.mapSelfVariables);
  EXPECT_EQ(loaded.variableSets, store.variableSets);
  EXPECT_EQ(loaded.stringVariables, store.stringVariables);
  EXPECT_EQ(loaded.commonSelfVariables, store.commonSelfVariables);
  EXPECT_EQ(loaded.commonSelfStrings, store.commonSelfStrings);
  EXPECT_EQ(loaded.unexpandedStrings, store.unexpandedStrings);
}

// The strings kept unexpanded end the section in ascending ID order, however the map was
// filled: the same store saves to the same bytes.
TEST_F(VariableSaveTest, UnexpandedStringsSaveInIdOrder) {
  const std::vector<std::pair<int32_t, uint8_t>> entries = {
      {15000109, 0}, {3000002, 1}, {7, 1}, {3000001, 0}, {-4, 1}, {1100000, 1}, {12, 0}};
  Game_Variables store = EmptyStore(0);
  for (const auto& [id, flag] : entries) store.unexpandedStrings[id] = flag;
  const std::vector<uint8_t> bytes = WriteSection(store);

  // Pairs sort by id first, and the ids are distinct; the expected tail is the count, then each id
  // as I32 with its flag as U8.
  std::vector<std::pair<int32_t, uint8_t>> sorted = entries;
  std::sort(sorted.begin(), sorted.end());
  Bytes tail;
  tail.I32(static_cast<int32_t>(sorted.size()));
  for (const auto& [id, flag] : sorted) tail.I32(id).U8(flag);
  ASSERT_GE(bytes.size(), tail.b.size());
  EXPECT_TRUE(std::equal(tail.b.begin(), tail.b.end(), bytes.end() - static_cast<ptrdiff_t>(tail.b.size())));
}

TEST_F(VariableSaveTest, SnapshotsDoNotTouchTheSeed) {
  Random(2, 99);
  std::vector<uint8_t> bytes = WriteSection(EmptyStore(1));
  Random(2, 5);
  Game_Variables loaded = EmptyStore(1);
  ReadSection(bytes, loaded, false);
  EXPECT_EQ(Random(1), 5u);
}

TEST_F(VariableSaveTest, SetsKeepTheLongerLength) {
  Game_Variables saved = EmptyStore(1);
  saved.variableSets[0].assign(50, 3);
  std::vector<uint8_t> bytes = WriteSection(saved);
  Game_Variables loaded = EmptyStore(1);
  loaded.variableSets[0].assign(200, 8);
  // The loaded set keeps its 200 slots, but the slots past the saved 50 are zeroed rather than
  // left at 8: slot 49 holds 3, while slots 50 and 199 hold 0.
  ReadSection(bytes, loaded);
  ASSERT_EQ(loaded.variableSets[0].size(), 200u);
  EXPECT_EQ(loaded.variableSets[0][49], 3);
  EXPECT_EQ(loaded.variableSets[0][50], 0);
  EXPECT_EQ(loaded.variableSets[0][199], 0);
}

// A section with one string written for an old save format.
Bytes OldSection(int lengthWidth, const std::string& text, bool withUnexpanded) {
  Bytes s;
  // Seed 1, no map-self maps, no variable sets and one string variable, whose length follows in
  // lengthWidth bytes.
  s.I32(1).I32(0).I32(0).I32(1);
  if (lengthWidth == 2) s.I16(static_cast<int16_t>(text.size() + 1));
  else s.I32(static_cast<int32_t>(text.size() + 1));
  s.b.insert(s.b.end(), text.begin(), text.end());
  s.U8(0);
  // Zero common integer rows and zero common string rows; when asked for, the unexpanded list
  // holds one entry for id 3000000.
  s.I32(0).I32(0);
  if (withUnexpanded) s.I32(1).I32(3000000).U8(1);
  return s;
}

TEST_F(VariableSaveTest, OlderSaveFormats) {
  struct Row {
    int format;
    int lengthWidth;
    std::string stored;
    std::string read;
    bool unexpanded;
  } rows[] = {
      {110, 2, "\x01\x02" "123\x01", "\x01\x06\x02" "123\x01", false},
      {124, 4, "a\x01\x1F" "b", "a\x01\x02\x01" "b", false},
      {125, 4, "\x01\x02x", "\x01\x02x", false},
      {148, 4, "t", "t", false},
      {149, 4, "t", "t", true},
  };
  // In the 110 row, text lengths take 2 bytes; the others take 4. Texts stored under 110 and 124
  // come back through the text-code upgrade, while 125 and later keep them as stored. Only 149
  // reads the unexpanded list, and the position check shows that 148 stops before it.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    SaveFormatVersion = row.format;
    Bytes s = OldSection(row.lengthWidth, row.stored, row.unexpanded);
    Game_Variables loaded = EmptyStore(0);
    ReadSection(s.b, loaded);
    EXPECT_FALSE(SaveBuffer.overrun);
    EXPECT_EQ(SaveBuffer.position, s.b.size());
    ASSERT_EQ(loaded.stringVariables.size(), 1u);
    EXPECT_EQ(loaded.stringVariables[0], row.read);
    EXPECT_EQ(loaded.unexpandedStrings.count(3000000), row.unexpanded ? 1u : 0u);
  }
}

TEST_F(VariableSaveTest, ShortCommonRowsAreFilledToTheCommonEvents) {
  Bytes s;
  s.I32(1).I32(0).I32(0).I32(0);
  // Zero common integer rows, zero common string rows and zero unexpanded strings follow the empty
  // maps, sets and strings.
  s.I32(0).I32(0).I32(0);
  Game_Variables loaded = EmptyStore(0);
  ReadSection(s.b, loaded);
  EXPECT_FALSE(SaveBuffer.overrun);
  // One common event from construction: its rows come back at full length.
  ASSERT_EQ(loaded.commonSelfVariables.size(), 1u);
  EXPECT_EQ(loaded.commonSelfVariables[0].size(), 100u);
  EXPECT_EQ(loaded.commonSelfStrings[0].size(), 5u);
}

TEST_F(VariableSaveTest, CutShortSectionsOverrunAndKeepWhatWasRead) {
  Game_Variables saved = EmptyStore(1);
  saved.mapSelfVariables = {{{4, 5}}};
  saved.variableSets[0] = {1, 2};
  saved.stringVariables = {"first", "second"};
  std::vector<uint8_t> full = WriteSection(saved);
  // Every cut inside the section overruns; none crashes.
  for (size_t cut = 0; cut < full.size(); ++cut) {
    std::vector<uint8_t> bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
    Game_Variables loaded = EmptyStore(1);
    ReadSection(bytes, loaded);
    EXPECT_TRUE(SaveBuffer.overrun) << "cut at " << cut;
  }
  // A cut inside the string texts keeps the maps and sets.
  const size_t inTexts = 4 + 4 + 4 + 1 + 8 + 4 + 4 + 8 + 9 * 4 + 4 + 4 + 3;
  // inTexts sums the bytes this store writes up to the cut: seed 4, map count 4, the map's event
  // count 4, a U8 length 1 and two values 8, set count 4, set 0's length 4 and values 8, nine
  // empty set lengths 36, string count 4, the length of "first" 4, then 3 bytes into its text.
  std::vector<uint8_t> bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(inTexts));
  Game_Variables loaded = EmptyStore(1);
  ReadSection(bytes, loaded);
  EXPECT_TRUE(SaveBuffer.overrun);
  EXPECT_EQ(loaded.mapSelfVariables, saved.mapSelfVariables);
  EXPECT_EQ(loaded.variableSets, saved.variableSets);
}

TEST_F(VariableSaveTest, CountsOutOfRangeStopOrOverrun) {
  struct Row {
    const char* name;
    Bytes bytes;
    bool overrun;
  };
  // Each row is a section cut right after the count it names. Whether a count overruns or ends the
  // read quietly differs by field. A negative count, a set count of 10000 or common rows above
  // 10000 stop without an overrun. 9999 sets or 9000 common rows are taken as given and run out of
  // data.
  std::vector<Row> rows;
  rows.push_back({"huge map count", Bytes().I32(1).I32(0x7FFFFFFF), true});
  rows.push_back({"negative map count", Bytes().I32(1).I32(-1), false});
  rows.push_back({"huge event count", Bytes().I32(1).I32(1).I32(0x7FFFFFFF), true});
  rows.push_back({"set count 10000", Bytes().I32(1).I32(0).I32(10000), false});
  rows.push_back({"set count 9999 past the data", Bytes().I32(1).I32(0).I32(9999), true});
  rows.push_back({"huge set length", Bytes().I32(1).I32(0).I32(1).I32(0x7FFFFFFF), true});
  rows.push_back({"huge string count", Bytes().I32(1).I32(0).I32(0).I32(0x7FFFFFFF), true});
  rows.push_back({"huge text length", Bytes().I32(1).I32(0).I32(0).I32(1).I32(0x7FFFFFFF), true});
  rows.push_back({"negative text length", Bytes().I32(1).I32(0).I32(0).I32(1).I32(-5), false});
  rows.push_back({"common rows past the data", Bytes().I32(1).I32(0).I32(0).I32(0).I32(9000), true});
  rows.push_back({"common rows above 10000", Bytes().I32(1).I32(0).I32(0).I32(0).I32(10001), false});
  rows.push_back({"negative common string rows",
                  Bytes().I32(1).I32(0).I32(0).I32(0).I32(0).I32(-3), false});
  rows.push_back({"common string rows past the data",
                  Bytes().I32(1).I32(0).I32(0).I32(0).I32(0).I32(9000), true});
  rows.push_back({"huge unexpanded count",
                  Bytes().I32(1).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0x7FFFFFFF), true});
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    Game_Variables loaded = EmptyStore(1);
    ReadSection(row.bytes.b, loaded);
    // However large the count, the reader never leaves more than one map or string or more than
    // ten sets.
    EXPECT_EQ(SaveBuffer.overrun, row.overrun);
    EXPECT_LE(loaded.mapSelfVariables.size(), 1u);
    EXPECT_LE(loaded.variableSets.size(), 10u);
    EXPECT_LE(loaded.stringVariables.size(), 1u);
  }
}

TEST(UpgradeOldTextCodes, TwoByteCodesGainTheirLength) {
  RegisterSubsystemHooks();  // the text codes' upgrade
  // Plain text and a lone trailing \x01 pass through unchanged; the other two rows are the same
  // pairs the 110 and 124 save rows expect, so the save reader and this function agree.
  EXPECT_EQ(UpgradeOldTextCodes("ab"), "ab");
  EXPECT_EQ(UpgradeOldTextCodes("a\x01\x1F" "b"), "a\x01\x02\x01" "b");
  EXPECT_EQ(UpgradeOldTextCodes("\x01\x02" "123\x01"), "\x01\x06\x02" "123\x01");
  EXPECT_EQ(UpgradeOldTextCodes("end\x01"), "end\x01");
}

}  // namespace
