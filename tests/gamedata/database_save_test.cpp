/*
 * Checks the database files and the variable database's section in a save. The fixture writes a
 * .project and a .dat file for the system, user and variable databases into the scratch game
 * folder, and LoadDatabases reads them back, giving each sound list ten spare entries. SaveSection
 * runs WriteToSave twice, first only counting bytes and then into a buffer of exactly that size.
 * ReadSection attaches bytes and calls ReadFromSave, which fits the saved types to the layout
 * loaded from the game data. Truncated or overstated input, code-page texts, scrambled definition
 * files, a missing definition file and the demo game's data are also covered.
 */
#include "display/scene_requests.h"
#include "foundation/save_buffer.h"
#include "gamedata/basic_settings.h"
#include "gamedata/database_test_fixture.h"
#include "gamedata/frame_state.h"
#include "platform/dx.h"

using namespace dbtest;

namespace {

class DatabaseFilesTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    dxtest::CaptureMessageBoxes(true);
    dxtest::TakeMessageBoxes();
  }
  void TearDown() override {
    dxtest::CaptureMessageBoxes(false);
    DatabaseTest::TearDown();
  }

  // Each database is two files with one base name: the definition file (.project) and the data
  // file (.dat), both built with the same options.
  void WriteDatabase(const std::string& name, const Database& db, const DatabaseFileOptions& options = {}) {
    WriteFile("Data/BasicData/" + name + ".project", BuildDatabaseProjectFile(db, options));
    WriteFile("Data/BasicData/" + name + ".dat", BuildDatabaseDataFile(db, options));
  }

  // Game data: a system database with the three sound lists, a user database, and the
  // given variable database.
  void WriteGame(const Database& variable, const DatabaseFileOptions& options = {}) {
    Database sys = MakeDatabase(kSystemDatabaseKind);
    // System types 1 to 3 are the BGM, BGS and SE lists. The load test expects their 30, 3 and 4
    // entries to grow by ten.
    AddType(sys, "Maps", {2}, 2);
    AddType(sys, "BGM", {2, 1}, 30, {0, 100});
    AddType(sys, "BGS", {2, 1}, 3, {0, 90});
    AddType(sys, "SE", {2, 1}, 4, {0, 80});
    WriteDatabase("SysDataBase", sys);
    Database user = MakeDatabase(kUserDatabaseKind);
    AddType(user, "Items", {1, 2}, 2);
    WriteDatabase("DataBase", user);
    // Only the variable database's files get the options, so scrambling and the text code page
    // apply to CDataBase alone.
    WriteDatabase("CDataBase", variable, options);
  }

  // Writes the variable-database section of db as the snapshot writer does.
  std::vector<uint8_t> SaveSection(const Database& db) {
    SaveBuffer.Reset();
    // The counting pass moves the position without writing, so the position gives the exact size.
    // The second pass must end at that size without overrun.
    SaveBuffer.countOnly = true;
    db.WriteToSave();
    std::vector<uint8_t> bytes(SaveBuffer.position);
    SaveBuffer.Reset();
    SaveBuffer.Attach(bytes.data(), bytes.size());
    db.WriteToSave();
    EXPECT_EQ(SaveBuffer.position, bytes.size());
    EXPECT_FALSE(SaveBuffer.overrun);
    return bytes;
  }

  bool ReadSection(Database& into, std::vector<uint8_t>& bytes, bool reportMissing) {
    SaveBuffer.Reset();
    SaveBuffer.Attach(bytes.data(), bytes.size());
    // reportMissing decides whether a section without types is reported and refused;
    // ASectionWithoutTypes shows both cases.
    return into.ReadFromSave(reportMissing);
  }
};

Database SampleVariableDatabase() {
  Database db = MakeDatabase(kVariableDatabaseKind);
  AddType(db, "Party", {1, 2, 1}, 3, {1, 0, 2});
  AddType(db, "Flags", {1}, 2, {}, 1);
  db.WriteString(0, 2, 1, "名前");
  db.WriteInt(0, 1, 2, -5);
  // The saved type name is set apart from the definition's name "Flags", so tests can tell which
  // of the two a read answers.
  db.types[1].name = "FlagsType";
  return db;
}

TEST_F(DatabaseFilesTest, LoadsTheThreeDatabasesWithSpareSoundEntries) {
  Database variable = SampleVariableDatabase();
  WriteGame(variable);
  LoadDatabases(false);
  EXPECT_TRUE(dxtest::TakeMessageBoxes().empty());
  EXPECT_EQ(SystemDatabase.kind, kSystemDatabaseKind);
  EXPECT_EQ(UserDatabase.kind, kUserDatabaseKind);
  // Each list gains ten entries: 30 + 10 = 40, 3 + 10 = 13, 4 + 10 = 14. The spare BGM entries
  // hold the volume default 100 and an empty file.
  ASSERT_EQ(SystemDatabase.DataCount(1), 40);
  EXPECT_EQ(SystemDatabase.DataCount(2), 13);
  EXPECT_EQ(SystemDatabase.DataCount(3), 14);
  for (int d = 30; d < 40; ++d) {
    EXPECT_EQ(SystemDatabase.ReadInt(1, d, 1), 100);
    EXPECT_EQ(SystemDatabase.ReadString(1, d, 0), "");
  }
  ASSERT_EQ(VariableDatabase.TypeCount(), 2);
  EXPECT_EQ(VariableDatabase.ReadString(0, 2, 1), "名前");
  EXPECT_EQ(VariableDatabase.ReadInt(0, 1, 2), -5);
  EXPECT_EQ(VariableDatabase.typeInfos[0].dataNames, (StringList{"d0", "d1", "d2"}));
  EXPECT_EQ(VariableDatabase.types[1].name, "FlagsType");
  EXPECT_EQ(VariableDatabase.types[1].dataIdMode, 1);
  // These record the layout the game data gave for each variable type: its row count, its field
  // kinds and its defaults.
  EXPECT_EQ(LoadedVariableDataCounts, (IntList{3, 2}));
  EXPECT_EQ(LoadedVariableFieldKinds, (IntTable{{1, 2, 1}, {1}}));
  EXPECT_EQ(LoadedVariableFieldDefaults, (IntTable{{1, 0, 2}, {0}}));

  GameRuntimeSettings.soundListExtras = {4, 5, 6};
  // The list counts come back as DataCount minus the ten spare entries (40 - 10 = 30), and the
  // extras are zeroed.
  GameRuntimeSettings.InitSoundListCounts();
  EXPECT_EQ(GameRuntimeSettings.bgmListCount, 30);
  EXPECT_EQ(GameRuntimeSettings.bgsListCount, 3);
  EXPECT_EQ(GameRuntimeSettings.seListCount, 4);
  EXPECT_EQ(GameRuntimeSettings.soundListExtras, (std::array<int32_t, 3>{0, 0, 0}));

  // A reload of the data files keeps the variable database and its layout.
  VariableDatabase.WriteInt(0, 0, 0, 999);
  // The pushed 7 survives the reload, which shows that LoadDatabases(true) leaves the recorded
  // layout alone, just like the variable data.
  LoadedVariableDataCounts.push_back(7);
  LoadDatabases(true);
  EXPECT_EQ(VariableDatabase.ReadInt(0, 0, 0), 999);
  EXPECT_EQ(LoadedVariableDataCounts, (IntList{3, 2, 7}));
  EXPECT_EQ(SystemDatabase.DataCount(1), 40);
}

TEST_F(DatabaseFilesTest, TextsInTheGameDataCodePageAreConverted) {
  Database variable = SampleVariableDatabase();
  // A Japanese type name is added, so the conversion is checked both for a cell's text and for a
  // type name stored in the code page.
  variable.typeInfos[0].typeName = "パーティ";
  DatabaseFileOptions options;
  options.textIsUtf8 = false;
  WriteGame(variable, options);
  LoadDatabases(false);
  EXPECT_EQ(VariableDatabase.ReadString(0, 2, 1), "名前");
  EXPECT_EQ(VariableDatabase.TypeName(0), "パーティ");
}

TEST_F(DatabaseFilesTest, MissingOrDamagedFilesAreReportedAndLeaveNoTypes) {
  Database variable = SampleVariableDatabase();
  WriteGame(variable);
  std::vector<uint8_t> dat = BuildDatabaseDataFile(variable, {});
  // The data file is cut to nothing, into its header, to half and to one byte short. Each cut must
  // be refused, leave no types, and give exactly one message box naming CDataBase.dat.
  for (size_t cut : {size_t{0}, size_t{3}, size_t{17}, dat.size() / 2, dat.size() - 1}) {
    WriteFile("Data/BasicData/CDataBase.dat", std::vector<uint8_t>(dat.begin(), dat.begin() + cut));
    Database db = MakeDatabase(kVariableDatabaseKind);
    EXPECT_FALSE(LoadDatabaseFiles(db, "BasicData/CDataBase", DataLoaderText)) << cut;
    EXPECT_EQ(db.TypeCount(), 0);
    const auto boxes = dxtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("CDataBase.dat"), std::string::npos);
  }
  // Without the system definition file the reload leaves no system types. InitSoundListCounts then
  // keeps every count at 0, not minus ten, and reports that type 3 does not exist.
  std::filesystem::remove(folder_ / "Data/BasicData/SysDataBase.project");
  LoadDatabases(true);
  EXPECT_EQ(SystemDatabase.TypeCount(), 0);
  EXPECT_FALSE(dxtest::TakeMessageBoxes().empty());
  // No sound list, no negative list size.
  GameRuntimeSettings.InitSoundListCounts();
  EXPECT_EQ(GameRuntimeSettings.bgmListCount, 0);
  EXPECT_EQ(GameRuntimeSettings.seListCount, 0);
  EXPECT_TRUE(Reported(MessageF(L"このDBにタイプ%dは存在しません。そもそもDB情報そのものが見つかりません！\r\n ※「セーブデータへの書き込み」機能で新規作成されたデータにはDB情報は書き込まれません", 3)));
}

TEST_F(DatabaseFilesTest, SaveSectionRoundTrip) {
  Database variable = SampleVariableDatabase();
  WriteGame(variable);
  LoadDatabases(false);
  // Type 0 grows to five rows, so rows 3 and 4 have no names in the definition file.
  VariableDatabase.SetDataCount(0, 5);
  VariableDatabase.WriteString(0, 4, 1, "later");
  std::vector<uint8_t> bytes = SaveSection(VariableDatabase);
  ASSERT_GE(bytes.size(), 5u);
  // The section is expected to begin with the byte 111, and the overstated inputs below begin with
  // it too.
  EXPECT_EQ(bytes[0], 111);

  Database snapshot;
  ASSERT_TRUE(ReadSection(snapshot, bytes, false));
  ASSERT_EQ(snapshot.TypeCount(), 2);
  for (int t = 0; t < 2; ++t) {
    EXPECT_EQ(snapshot.types[t].fieldCodes, VariableDatabase.types[t].fieldCodes);
    EXPECT_EQ(snapshot.types[t].dataIdMode, VariableDatabase.types[t].dataIdMode);
    EXPECT_EQ(snapshot.types[t].name, VariableDatabase.types[t].name);
    ASSERT_EQ(snapshot.types[t].rows.size(), VariableDatabase.types[t].rows.size());
    for (size_t d = 0; d < snapshot.types[t].rows.size(); ++d) {
      EXPECT_EQ(snapshot.types[t].rows[d].ints, VariableDatabase.types[t].rows[d].ints);
      EXPECT_EQ(snapshot.types[t].rows[d].strings, VariableDatabase.types[t].rows[d].strings);
    }
  }
  // Names come from the definition file; entries past its names get empty names.
  EXPECT_EQ(snapshot.typeInfos[0].dataNames, (StringList{"d0", "d1", "d2", "", ""}));
  // TypeName comes from the definition ("Flags"), not from the saved types[1].name.
  EXPECT_EQ(snapshot.TypeName(1), "Flags");
}

TEST_F(DatabaseFilesTest, AnOlderSaveIsFittedToTheLoadedLayout) {
  // The game data now has four types, and type 0 gained an integer field (default 77).
  Database now = SampleVariableDatabase();
  now.types.clear();
  now.typeInfos.clear();
  AddType(now, "Party", {1, 2, 1, 1}, 3, {1, 0, 2, 77});
  AddType(now, "Flags", {1}, 2);
  AddType(now, "More", {1}, 1);
  AddType(now, "New", {2, 1}, 4, {0, 55});
  WriteGame(now);
  LoadDatabases(false);

  Database old = MakeDatabase(kVariableDatabaseKind);
  AddType(old, "Party", {1, 2, 1}, 3);
  AddType(old, "Flags", {1}, 2);
  AddType(old, "More", {1}, 1);
  old.WriteInt(0, 1, 0, 10);
  old.WriteString(0, 1, 1, "saved");
  old.WriteInt(0, 1, 2, 20);
  // The older save has only three types, and type 0 has only three fields.
  std::vector<uint8_t> bytes = SaveSection(old);

  // Fitting keeps the saved values of fields 0 to 2 and gives every saved row the new field's
  // default 77. The missing type 3 is added with a single row of its defaults.
  ASSERT_TRUE(ReadSection(VariableDatabase, bytes, true));
  ASSERT_EQ(VariableDatabase.TypeCount(), 4);
  EXPECT_EQ(VariableDatabase.FieldCount(0), 4);
  EXPECT_EQ(VariableDatabase.ReadInt(0, 1, 0), 10);
  EXPECT_EQ(VariableDatabase.ReadString(0, 1, 1), "saved");
  EXPECT_EQ(VariableDatabase.ReadInt(0, 1, 2), 20);
  for (int d = 0; d < 3; ++d) EXPECT_EQ(VariableDatabase.ReadInt(0, d, 3), 77);
  EXPECT_EQ(VariableDatabase.DataCount(3), 1);
  EXPECT_EQ(VariableDatabase.ReadString(3, 0, 0), "");
  EXPECT_EQ(VariableDatabase.ReadInt(3, 0, 1), 55);
  EXPECT_EQ(VariableDatabase.TypeName(3), "New");
}

TEST_F(DatabaseFilesTest, ASectionWithoutTypes) {
  Database variable = SampleVariableDatabase();
  WriteGame(variable);
  LoadDatabases(false);
  Database empty = MakeDatabase(kVariableDatabaseKind);
  // An empty database still writes a section. Read without reportMissing, it gives no types but
  // keeps the two typeInfos of the loaded definition.
  std::vector<uint8_t> bytes = SaveSection(empty);
  Database snapshot;
  ASSERT_TRUE(ReadSection(snapshot, bytes, false));
  EXPECT_EQ(snapshot.TypeCount(), 0);
  EXPECT_EQ(snapshot.typeInfos.size(), 2u);

  Database live = VariableDatabase;
  // With reportMissing the same bytes are refused and reported, and the live copy keeps its two
  // types.
  EXPECT_FALSE(ReadSection(live, bytes, true));
  EXPECT_TRUE(Reported(M(L"セーブデータにDB情報が存在しません！\r\n ※「セーブデータへの書き込み」機能で新規作成されたデータにはDB情報は書き込まれません")));
  EXPECT_EQ(live.TypeCount(), 2);
}

TEST_F(DatabaseFilesTest, ShortOrOverstatedSectionsOverrunWithoutChanges) {
  Database variable = SampleVariableDatabase();
  WriteGame(variable);
  LoadDatabases(false);
  std::vector<uint8_t> bytes = SaveSection(VariableDatabase);
  // Every third length is tried. Each must fail with an overrun and leave the copy with its two
  // types, so a failed read changes nothing.
  for (size_t cut = 0; cut < bytes.size(); cut += 3) {
    std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
    Database db = VariableDatabase;
    EXPECT_FALSE(ReadSection(db, part, false)) << cut;
    EXPECT_TRUE(SaveBuffer.overrun);
    EXPECT_EQ(db.TypeCount(), 2);
  }
  // Counts far beyond the bytes left: a type count, a field count, a row count.
  const std::vector<std::vector<uint8_t>> overstated = {
      {111, 0xFF, 0xFF, 0xFF, 0x7F},
      {111, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {111, 1, 0, 0, 0, 1, 0, 0, 0, 0xE8, 0x03, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 1, 0, 0, 0, 0},
      {111, 1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 1, 0, 0, 0, 0},
      // an integer field code that names no value of the row
      {111, 1, 0, 0, 0, 1, 0, 0, 0, 0xE9, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},
  };
  // The loop variable is a copy, since ReadSection needs a mutable vector.
  for (std::vector<uint8_t> b : overstated) {
    Database db;
    EXPECT_FALSE(ReadSection(db, b, false));
    EXPECT_TRUE(SaveBuffer.overrun);
  }
}

// Types without value fields store no bytes per row: many of them, each claiming the most
// rows one type may have, add up past what a database may hold and are refused as damage.
TEST_F(DatabaseFilesTest, RowsOverAllTypesAreBounded) {
  // There is one size, 4096 types of 65536 rows each: 4096 × 65536 = 268435456 rows with no bytes
  // behind them.
  for (int32_t typeCount : {4096}) {
    Database variable = SampleVariableDatabase();
    WriteGame(variable);
    DataFileWriter dat;
    dat.WriteBytes("DBDT", 4);
    dat.WriteInt32(1);
    dat.WriteInt32(1);  // UTF-8 texts, not scrambled
    dat.WriteInt32(typeCount);
    std::vector<uint8_t> section = {111};
    auto put = [&section](int32_t v) {
      const auto* b = reinterpret_cast<const uint8_t*>(&v);
      section.insert(section.end(), b, b + 4);
    };
    put(typeCount);
    for (int32_t t = 0; t < typeCount; ++t) {
      for (int32_t v : {0, 65536, 0}) dat.WriteInt32(v);  // no fields, 65536 rows, mode 0
      dat.WriteText("");
      // The same types also go into a save section, so the file loader and ReadFromSave meet the
      // same total.
      for (int32_t v : {0, 65536, 0, 1}) put(v);
      section.push_back(0);
    }
    WriteFile("Data/BasicData/CDataBase.dat", dat.Bytes());
    Database db = MakeDatabase(kVariableDatabaseKind);
    // The data file is refused as damage: no types, and one box naming CDataBase.dat.
    EXPECT_FALSE(LoadDatabaseFiles(db, "BasicData/CDataBase", DataLoaderText)) << typeCount;
    EXPECT_EQ(db.TypeCount(), 0);
    const auto boxes = dxtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("CDataBase.dat"), std::string::npos);

    Database saved = variable;
    // The section read overruns and leaves the copy's two types in place.
    EXPECT_FALSE(ReadSection(saved, section, false)) << typeCount;
    EXPECT_TRUE(SaveBuffer.overrun);
    EXPECT_EQ(saved.TypeCount(), 2);
  }
}

TEST_F(DatabaseFilesTest, AMissingDefinitionFileEndsTheGameInOrder) {
  Database variable = SampleVariableDatabase();
  WriteGame(variable);
  LoadDatabases(false);
  std::vector<uint8_t> bytes = SaveSection(VariableDatabase);
  // The definition file is removed after saving, so the read with reportMissing has no layout to
  // fit the section to.
  std::filesystem::remove(folder_ / "Data/BasicData/CDataBase.project");
  Database db;
  EXPECT_FALSE(ReadSection(db, bytes, true));
  EXPECT_TRUE(DatabaseFatalShutdownRequested);
  // The expected stop: no scene in effect, the frame's command count at its limit, and one box
  // naming the relative path without the game folder.
  EXPECT_EQ(SceneInEffect(), -1);
  EXPECT_EQ(CommandsThisFrame, kFrameCommandLimit) << "the running events stop";
  const auto boxes = dxtest::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Data/BasicData/CDataBase.project"), std::string::npos);
  EXPECT_EQ(boxes[0].find(GameFolder), std::string::npos);
}

// A row shorter than its type's fields saves zeros and empty texts, so the section keeps
// its layout; a section that ends inside that row overruns.
TEST_F(DatabaseFilesTest, AShortRowSavesZerosAndEmptyTexts) {
  WriteGame(SampleVariableDatabase());
  LoadDatabases(false);
  Database db = MakeDatabase(kVariableDatabaseKind);
  DatabaseType type;
  // Four fields (three integers and one string), but the row holds a single integer and no text.
  type.fieldCodes = {1000, 1001, 1002, 2000};
  type.rows.assign(1, DatabaseRow{});
  type.rows[0].ints = {7};
  type.dataIdMode = 2;
  type.name = "T";
  db.types = {type};
  std::vector<uint8_t> bytes = SaveSection(db);
  std::vector<uint8_t> expected = {111};
  auto put = [&expected](int32_t v) {
    const auto* b = reinterpret_cast<const uint8_t*>(&v);
    expected.insert(expected.end(), b, b + 4);
  };
  // The expected bytes are 111, then 1 type, 4 fields, the four codes, 1 row, the integers 7, 0,
  // 0, then 1 and the empty text as one zero byte, and finally 2, 2 and "T" with its zero.
  for (int32_t v : {1, 4, 1000, 1001, 1002, 2000, 1, 7, 0, 0, 1}) put(v);
  expected.push_back(0);  // the empty text
  put(2);
  put(2);
  expected.insert(expected.end(), {'T', 0});
  EXPECT_EQ(bytes, expected);

  Database back;
  ASSERT_TRUE(ReadSection(back, bytes, false));
  ASSERT_FALSE(back.types.empty());  // the game data's second type is added after the read
  ASSERT_EQ(back.types[0].rows.size(), 1u);
  // Read back, the short row comes out at full length, with the two missing integers as zeros and
  // the missing text as "".
  EXPECT_EQ(back.types[0].rows[0].ints, (IntList{7, 0, 0}));
  EXPECT_EQ(back.types[0].rows[0].strings, (StringList{""}));
  EXPECT_EQ(std::make_pair(back.types[0].dataIdMode, back.types[0].name), std::make_pair(2, std::string("T")));

  // 1 + 4 × 11 = 45 bytes: the first byte and eleven 4-byte values, with the zero byte of the
  // empty text left out.
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 1 + 4 * 11);  // inside the row's text
  Database damaged;
  EXPECT_FALSE(ReadSection(damaged, cut, false));
  EXPECT_TRUE(SaveBuffer.overrun);
}

TEST_F(DatabaseFilesTest, OlderSavesWithCodePageTextsAreConverted) {
  Database variable = SampleVariableDatabase();
  WriteGame(variable);
  LoadDatabases(false);
  Database old = MakeDatabase(kVariableDatabaseKind);
  AddType(old, "T", {1, 2}, 1);
  old.types[0].rows[0].strings[0] = "\x83\x41";  // as an older save stored it
  std::vector<uint8_t> bytes = SaveSection(old);
  // With SaveTextIsUtf8 at 0, saved texts are read as the game data's code page and converted, so
  // the UTF-8 bytes are expected.
  SaveTextIsUtf8 = 0;
  Database snapshot;
  ASSERT_TRUE(ReadSection(snapshot, bytes, false));
  EXPECT_EQ(snapshot.ReadString(0, 0, 1), "\xE3\x82\xA2");
}

TEST_F(DatabaseFilesTest, DescramblerFollowsTheCRuntimeGenerator) {
  std::vector<uint8_t> bytes(8, 0);
  // With seed 0, applying the scramble a second time restores the zeros, so the same call both
  // scrambles and descrambles.
  ScrambleProjectBytes(bytes.data(), bytes.size(), 0);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x26, 0x27, 0xF6, 0x85, 0x97, 0x15, 0xAD, 0x1D}));
  ScrambleProjectBytes(bytes.data(), bytes.size(), 0);
  EXPECT_EQ(bytes, std::vector<uint8_t>(8, 0));
}

TEST_F(DatabaseFilesTest, ScrambledDefinitionFilesAreReadBack) {
  struct Case {
    int mode;
    uint8_t seed;
    bool scrambled;
  };
  // Mode 1 with seed 0 leaves the definition file plain, while mode 2 or a nonzero seed scrambles
  // it. In every case the load must restore the mode, the seed and the names.
  for (const Case& c : {Case{1, 0, false}, Case{2, 0, true}, Case{1, 9, true}}) {
    Database variable = SampleVariableDatabase();
    DatabaseFileOptions options;
    options.scrambleMode = c.mode;
    options.scrambleSeed = c.seed;
    WriteGame(variable, options);
    const std::vector<uint8_t> plain = BuildDatabaseProjectFile(variable, {});
    const std::string stored = ReadFile("Data/BasicData/CDataBase.project");
    EXPECT_EQ(stored != std::string(plain.begin(), plain.end()), c.scrambled);
    LoadDatabases(false);
    EXPECT_EQ(ProjectScrambleMode, c.mode);
    EXPECT_EQ(VariableProjectSeed, c.seed);
    EXPECT_EQ(VariableDatabase.TypeName(0), "Party");
    std::vector<uint8_t> bytes = SaveSection(VariableDatabase);
    Database snapshot;
    ASSERT_TRUE(ReadSection(snapshot, bytes, false));
    EXPECT_EQ(snapshot.TypeName(1), "Flags");
    EXPECT_EQ(snapshot.typeInfos[0].dataNames[1], "d1");
  }
}

}  // namespace

namespace {

// The demo game's databases, as the start-up steps load them.
TEST(DatabaseDemoGameTest, StartUpStepsLoadTheDemoDatabases) {
  // Skips when the demo was not built. GameFolder is saved so it can be put back after the checks.
  const std::filesystem::path game = std::filesystem::path(PLAYER_BINARY_DIR) / "demo" / "game";
  if (!std::filesystem::exists(game / "Data/BasicData/SysDataBase.dat")) GTEST_SKIP() << "demo not built";
  const std::string savedFolder = GameFolder;
  GameFolder = game.string() + "/";
  DataFolderPath = "Data/";
  dxtest::CaptureMessageBoxes(true);
  LoadDatabases(false);
  BuildDatabaseNameIndex();
  GameRuntimeSettings.InitSoundListCounts();
  EXPECT_TRUE(dxtest::TakeMessageBoxes().empty());
  dxtest::CaptureMessageBoxes(false);
  ASSERT_GE(SystemDatabase.TypeCount(), 24);
  EXPECT_EQ(SystemDatabase.ReadString(0, 0, 0), "MapData/Map000.mps");
  EXPECT_EQ(SystemDatabase.DataCount(14), 200);  // the demo's normal variables
  // The BGM and SE lists hold their list counts plus the ten spare entries.
  EXPECT_EQ(SystemDatabase.DataCount(1), GameRuntimeSettings.bgmListCount + 10);
  EXPECT_EQ(SystemDatabase.DataCount(3), GameRuntimeSettings.seListCount + 10);
  EXPECT_EQ(DataNameIndex[kSystemNameSlot][0].at("森の小道"), 1);
  EXPECT_EQ(TypeNameIndex[kSystemNameSlot].at("文字色"), 12);
  EXPECT_GE(VariableDatabase.TypeCount(), 1);
  EXPECT_EQ(LoadedVariableDataCounts.size(), static_cast<size_t>(VariableDatabase.TypeCount()));
  GameFolder = savedFolder;
}

}  // namespace
