// The builder tool's database description, written and loaded back.
#include "gamedata/database_test_fixture.h"
#include "platform/dx.h"

#include "../../tools/gamebuild/databases_json.cpp"

using namespace dbtest;

namespace {

// Captures message boxes for the whole test, so a load's reports are collected and not shown.
// TearDown ends the capture before the base fixture removes the scratch folder.
class DatabaseJsonTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    dxtest::CaptureMessageBoxes(true);
    // Drains boxes left over from earlier, so the later emptiness check sees only this test's
    // reports.
    dxtest::TakeMessageBoxes();
  }
  void TearDown() override {
    dxtest::CaptureMessageBoxes(false);
    DatabaseTest::TearDown();
  }
  bool Build(const json& description, std::string& error) {
    // Builds into the scratch folder's Data/BasicData with a trailing slash, which is where
    // LoadDatabases reads the game data from, because the fixture points GameFolder at that
    // scratch folder.
    return BuildDatabasesFromJson(description, (folder_ / "Data/BasicData").string() + "/", error);
  }
};

TEST_F(DatabaseJsonTest, DescriptionIsLoadedBack) {
  const json description = json::parse(R"({
    "system": {"types": [
      {"name": "Maps", "fields": [{"name": "file", "kind": "string"}, {"name": "bgm", "default": -1}],
       "rows": [{"name": "Start", "values": ["MapData/Map000.mps", 2]}], "count": 2},
      {"id": 3, "name": "SE", "fields": [{"name": "file", "kind": "string"}, {"name": "volume", "default": 100}],
       "rows": [{"values": ["se.ogg"]}]}
    ]},
    "variable": {"scrambleMode": 2, "scrambleSeed": 7, "textIsUtf8": false, "types": [
      {"name": "変数", "dataIdMode": 1, "linkName": "Other", "fields": [{"kind": "string"}, {"kind": "none"}, {"kind": "int", "default": 5}],
       "rows": [{"name": "ignored", "values": ["名前", 0, 9]}]}
    ]}
  })");
  std::string error;
  ASSERT_TRUE(Build(description, error)) << error;
  LoadDatabases(false);
  EXPECT_TRUE(dxtest::TakeMessageBoxes().empty());
  // Only two system types are described, yet four exist. SE's "id": 3 places it at number 3, so
  // types 1 and 2 are filled in as skipped types.
  ASSERT_EQ(SystemDatabase.TypeCount(), 4);
  EXPECT_EQ(SystemDatabase.ReadString(0, 0, 0), "MapData/Map000.mps");
  EXPECT_EQ(SystemDatabase.ReadInt(0, 0, 1), 2);
  // Row 1 exists only because of "count": 2, so its bgm field holds the field default -1.
  EXPECT_EQ(SystemDatabase.ReadInt(0, 1, 1), -1);
  EXPECT_EQ(SystemDatabase.typeInfos[0].dataNames[0], "Start");
  EXPECT_EQ(SystemDatabase.FieldName(0, 1), "bgm");
  // Skipped types have no entries; the sound lists got their ten spare entries.
  EXPECT_EQ(SystemDatabase.DataCount(1), 10);
  EXPECT_EQ(SystemDatabase.DataCount(3), 11);
  // The SE row gives only its file, so volume falls back to its default 100.
  EXPECT_EQ(SystemDatabase.ReadInt(3, 0, 1), 100);
  // The description has no "user" section, so the user database ends up with no types.
  EXPECT_EQ(UserDatabase.TypeCount(), 0);
  ASSERT_EQ(VariableDatabase.TypeCount(), 1);
  EXPECT_EQ(VariableDatabase.ReadString(0, 0, 0), "名前");
  EXPECT_EQ(VariableDatabase.ReadInt(0, 0, 2), 9);
  // The field kinds string, none and int become the codes 2000, 0 and 1000.
  EXPECT_EQ(VariableDatabase.types[0].fieldCodes, (IntList{2000, 0, 1000}));
  // linkName ends up in types[0].name, while TypeName answers the description's "name".
  EXPECT_EQ(VariableDatabase.types[0].name, "Other");
  EXPECT_EQ(VariableDatabase.TypeName(0), "変数");
  EXPECT_EQ(ProjectScrambleMode, 2);
  EXPECT_EQ(VariableProjectSeed, 7);
  BuildDatabaseNameIndex();
  // DataName answers the first string field, not the row's own name "ignored", and only once the
  // name index has been built.
  EXPECT_EQ(VariableDatabase.DataName(0, 0), "名前");
}

TEST_F(DatabaseJsonTest, MalformedDescriptionsAreRefused) {
  // Each text breaks one rule: a top level that is not an object, an unknown kind, values of the
  // wrong kind both ways, a value with no field, ids out of order, more rows than "count", a
  // default too big for 32 bits, a seed of 300, and a count of 65537.
  const char* bad[] = {
      R"([])",
      R"({"system": {"types": [{"fields": [{"kind": "float"}]}]}})",
      R"({"system": {"types": [{"fields": [{"kind": "int"}], "rows": [{"values": ["text"]}]}]}})",
      R"({"system": {"types": [{"fields": [{"kind": "string"}], "rows": [{"values": [1]}]}]}})",
      R"({"system": {"types": [{"fields": [], "rows": [{"values": [1]}]}]}})",
      R"({"system": {"types": [{"id": 2}, {"id": 1}]}})",
      R"({"system": {"types": [{"count": 1, "rows": [{}, {}]}]}})",
      R"({"user": {"types": [{"fields": [{"default": 99999999999}]}]}})",
      R"({"variable": {"scrambleSeed": 300}})",
      R"({"user": {"types": [{"fields": [{"kind": "none"}], "count": 65537}]}})",
  };
  for (const char* text : bad) {
    std::string error;
    EXPECT_FALSE(Build(json::parse(text), error)) << text;
    // A refusal must always come with a message.
    EXPECT_FALSE(error.empty()) << text;
  }
}

}  // namespace
