// A small world for the text-code tests: a user database with a few types, variables,
// XY arrays, and a recorder of the reports made while a test runs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "gamedata/database.h"
#include "gamedata/variables.h"
#include "gamedata/xy_array.h"
#include "messages/message_table.h"
#include "picture/picture_list.h"
#include "support/game_state_fixture.h"
#include "text/text_codes.h"
#include "text/text_expand.h"
#include "support/numbered_name.h"

namespace texttest {

struct Report {
  std::string message, detail, location;
};
inline std::vector<Report> Reports;

// Called by the reporter right after it set LastErrorText (message, detail and location
// joined by line feeds).
inline std::string RecordReport() {
  const std::string& t = LastErrorText;
  const size_t first = t.find('\n'), last = t.rfind('\n');
  Reports.push_back({t.substr(0, first), t.substr(first + 1, last - first - 1), t.substr(last + 1)});
  return std::string();
}

inline std::string M(const wchar_t* key) { return GetMessageText(key); }

// Appends a type with the given field kinds (1 integer, 2 string) and data names.
inline void AddType(Database& db, const std::string& name, const std::vector<int>& kinds,
                    const std::vector<std::string>& dataNames) {
  DatabaseType t;
  DatabaseTypeInfo info;
  t.fieldCodes.clear();
  info.fieldNames.clear();
  info.fieldDefaults.clear();
  int ints = 0, strings = 0;
  for (size_t f = 0; f < kinds.size(); ++f) {
    t.fieldCodes.push_back(kinds[f] == 1 ? 1000 + ints++ : 2000 + strings++);
    info.fieldNames.push_back(testsupport::NumberedName("f", f));
    info.fieldDefaults.push_back(0);
  }
  t.rows.assign(dataNames.size(), DatabaseRow{});
  for (DatabaseRow& row : t.rows) {
    row.ints.assign(static_cast<size_t>(ints), 0);
    row.strings.assign(static_cast<size_t>(strings), std::string());
  }
  info.dataNames = dataNames;
  t.name = name;
  info.typeName = name;
  db.types.push_back(std::move(t));
  db.typeInfos.push_back(std::move(info));
}

// Every global at its start, then the small world.
class TextWorldTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    folder_ = testsupport::MakeScratchFolder("texttest");
    GameFolder = folder_.string() + "/";
    SceneNumber = 1;  // reports are made only while a game runs
    savedMarker_ = ReportHooks.locationMarker;
    ReportHooks.locationMarker = RecordReport;
    Reports.clear();
    SetVariable(9000150, 0);  // raw-text mode is kept through resets
    BuildWorld();
  }
  void TearDown() override {
    ReportHooks.locationMarker = savedMarker_;
    SetVariable(9000150, 0);
    Reports.clear();
    GameStateTest::TearDown();
    testsupport::RemoveScratchFolder(folder_);
  }

  static void BuildWorld() {
    UserDatabase.kind = kUserDatabaseKind;
    AddType(UserDatabase, "Zero", {1}, {"z"});
    AddType(UserDatabase, "One", {1}, {"o"});
    AddType(UserDatabase, "Two", {1}, {"t"});
    // Type 3: a string field and three integer fields, three data.
    AddType(UserDatabase, "Items", {2, 1, 1, 1}, {"Herb", "Sword", "Shield"});
    UserDatabase.WriteString(3, 0, 0, "leaf");
    UserDatabase.WriteString(3, 1, 0, "Sword");
    UserDatabase.WriteInt(3, 1, 1, 15);
    UserDatabase.WriteString(3, 2, 0, "two\nlines");
    // Type 4: 25 integer fields holding their own numbers.
    AddType(UserDatabase, "Wide", std::vector<int>(25, 1), {"w"});
    for (int f = 0; f < 25; ++f) UserDatabase.WriteInt(4, 0, f, f);

    LiveVariables.variableSets.assign(10, std::vector<int32_t>(100, 0));
    LiveXYArrays.byNumber[0] = {{7}};
    LiveXYArrays.byNumber[1] = {{1, 2}, {3, 4, 5}, {6}};
    LiveXYArrays.byName["ab"] = {{8, 9}};
  }

  static std::string Expand(const std::string& text, bool insertionOnly = false) {
    return ExpandTextCodes(text, 5, 0, 2, insertionOnly, GetPictureFileName);
  }
  static bool ReportedOnce(const std::string& message) {
    int count = 0;
    for (const Report& r : Reports) count += r.message == message;
    return count == 1;
  }

  std::filesystem::path folder_;
  std::string (*savedMarker_)() = nullptr;
};

}  // namespace texttest
