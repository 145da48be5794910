// Small in-memory databases for the database tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/subsystem_hooks.h"
#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "gamedata/data_file.h"
#include "gamedata/database.h"
#include "messages/message_table.h"
#include "support/game_state_fixture.h"
#include "support/numbered_name.h"

namespace dbtest {

using testsupport::NumberedName;

// Appends a type whose fields have the given kinds (1 integer, 2 string), named
// "f0", "f1" ..., with the given defaults, and `rows` entries named "d0", "d1" ...
// whose integer fields hold their defaults.
inline int AddType(Database& db, const std::string& typeName, const std::vector<int>& kinds, int rows,
                   const std::vector<int>& defaults = {}, int mode = 0) {
  DatabaseType t;
  DatabaseTypeInfo info;
  int ni = 0, ns = 0;
  t.fieldCodes.clear();
  info.fieldNames.clear();
  info.fieldDefaults.clear();
  for (size_t f = 0; f < kinds.size(); ++f) {
    t.fieldCodes.push_back(kinds[f] == 1 ? 1000 + ni++ : kinds[f] == 2 ? 2000 + ns++ : 0);
    info.fieldNames.push_back(NumberedName("f", f));
    info.fieldDefaults.push_back(f < defaults.size() ? defaults[f] : 0);
  }
  t.rows.assign(static_cast<size_t>(rows), DatabaseRow{});
  info.dataNames.clear();
  for (int d = 0; d < rows; ++d) {
    DatabaseRow& r = t.rows[d];
    r.ints.assign(static_cast<size_t>(ni), 0);
    r.strings.assign(static_cast<size_t>(ns), std::string());
    for (size_t f = 0; f < kinds.size(); ++f) {
      if (kinds[f] == 1) r.ints[t.fieldCodes[f] % 1000] = info.fieldDefaults[f];
    }
    info.dataNames.push_back(NumberedName("d", size_t(d)));
  }
  t.dataIdMode = mode;
  t.name = typeName;
  info.typeName = typeName;
  db.types.push_back(std::move(t));
  db.typeInfos.push_back(std::move(info));
  return db.TypeCount() - 1;
}

inline Database MakeDatabase(int kind) {
  Database db;
  db.kind = kind;
  return db;
}

// Resets what the database operations touch besides the database itself.
class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSubsystemHooks();
    ResetGameState();
    SceneNumber = 1;  // reports are shown only while a game runs
    folder_ = testsupport::MakeScratchFolder("dbtest");
    std::filesystem::create_directories(folder_ / "Data" / "BasicData");
    GameFolder = folder_.string() + "/";
    UserDatabase.kind = kUserDatabaseKind;
    SystemDatabase.kind = kSystemDatabaseKind;
  }
  void TearDown() override {
    testsupport::RemoveScratchFolder(folder_);
    ResetGameState();
  }
  void WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
    std::filesystem::path p = folder_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::string ReadFile(const std::string& relative) {
    std::ifstream in(folder_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // True when the latest report holds the text.
  bool Reported(const std::string& text) { return LastErrorText.find(text) != std::string::npos; }

  std::filesystem::path folder_;
};

inline std::string M(const wchar_t* key) { return GetMessageText(key); }

}  // namespace dbtest
