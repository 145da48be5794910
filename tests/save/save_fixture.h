// A small game folder for the save tests: the three databases, a title, and helpers to
// look at the files the saves leave.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/message_lookup.h"
#include "foundation/save_buffer.h"
#include "gamedata/basic_settings.h"
#include "gamedata/database.h"
#include "gamedata/variables.h"
#include "gamedata/xy_array.h"
#include "map/map_file.h"
#include "platform/dx.h"
#include "save/save_buffer_scope.h"
#include "save/save_file_format.h"
#include "save/save_manager.h"
#include "save/save_snapshot.h"
#include "save/save_variables.h"
#include "support/game_state_fixture.h"
#include "support/numbered_name.h"

namespace savetest {

// The image (marker to marker) of a snapshot of the live game under the given title, made as
// the save manager makes one: a measuring pass, then the writing pass.
inline std::vector<uint8_t> LiveGameImage(const std::string& title) {
  SaveSnapshot snapshot;
  snapshot.CopyFromLive();
  std::vector<uint8_t> image;
  SaveBufferScope scope;
  for (bool count : {true, false}) {
    SaveBuffer.countOnly = count;
    SaveBuffer.position = 0;
    SaveBuffer.WriteUInt8(kSaveImageMarker);
    WriteSaveHeader(title);
    snapshot.Write();
    SaveBuffer.WriteUInt8(kSaveImageMarker);
    if (count) {
      image.assign(SaveBuffer.position, 0);
      SaveBuffer.Attach(image.data(), image.size());
    }
  }
  return image;
}

// A held write's wait (in a test's probe, on the lane's worker): until the test lets one write
// through by adding a permit, which the write takes; at most 10 s, so a test never hangs, unless
// the test holds every write for good (holdForever) until it lets go.
inline void WaitForPermit(std::atomic<int>& permits, const std::atomic<bool>& holdForever) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    int have = permits.load();
    if (!holdForever && have > 0 && permits.compare_exchange_weak(have, have - 1)) return;
    if (!holdForever && std::chrono::steady_clock::now() > limit) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

constexpr int32_t kVar = 2000000;      // normal variable n
constexpr int32_t kString = 3000000;   // string variable n
constexpr int32_t kVarDbCell = 1100000000;  // variable database type 0, data 0, field 0

inline void AddIntType(Database& db, const std::string& name, int rows) {
  DatabaseType t;
  t.fieldCodes = {1000};
  t.rows.assign(static_cast<size_t>(rows), DatabaseRow{});
  for (DatabaseRow& r : t.rows) r.ints.assign(1, 0);
  t.name = name;
  DatabaseTypeInfo info;
  info.typeName = name;
  info.fieldNames = {"f0"};
  info.fieldDefaults = {0};
  for (int d = 0; d < rows; ++d) info.dataNames.push_back(testsupport::NumberedName("d", d));
  db.types.push_back(std::move(t));
  db.typeInfos.push_back(std::move(info));
}

inline void AddMapSettingsType(Database& db) {
  DatabaseType t;
  t.fieldCodes = {2000};
  t.rows.assign(1, DatabaseRow{});
  t.rows[0].strings = {"MapData/Save.mps"};
  t.name = "Maps";
  DatabaseTypeInfo info;
  info.typeName = "Maps";
  info.fieldNames = {"file"};
  info.fieldDefaults = {0};
  info.dataNames = {"map0"};
  db.types.push_back(std::move(t));
  db.typeInfos.push_back(std::move(info));
}

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetWorld();
    dxtest::CaptureMessageBoxes(true);
    SceneNumber = 1;  // reports are shown only while a game runs
    folder_ = testsupport::MakeScratchFolder("savetest");
    GameFolder = folder_.string() + "/";
    *GameBasicSettings.GameTitle = "Demo";
    Database variable;
    variable.kind = kVariableDatabaseKind;
    AddIntType(variable, "Progress", 2);
    WriteDatabase("CDataBase", variable);
    Database user;
    user.kind = kUserDatabaseKind;
    AddIntType(user, "Items", 2);
    WriteDatabase("DataBase", user);
    Database system;
    system.kind = kSystemDatabaseKind;
    // Type 0 names the map files: map 0 is a small map of this folder, so that an applied
    // load, which reads the saved map's file, finds it.
    AddMapSettingsType(system);
    // Types 14 to 23 size the variable sets: 100 normal variables.
    for (int t = 1; t < 16; ++t) AddIntType(system, testsupport::NumberedName("T", t), t == 14 ? 100 : 1);
    WriteDatabase("SysDataBase", system);
    MapFileData map;
    map.header.width = 4;
    map.header.height = 3;
    map.layers.assign(3, IntTable(4, IntList(3, kEmptyCell)));
    WriteBytes("Data/MapData/Save.mps", WriteMapFileData(map, true));
    LoadDatabases(false);
    BuildDatabaseNameIndex();
    LiveVariables = Game_Variables{};
  }
  void TearDown() override {
    dxtest::CaptureMessageBoxes(false);
    testsupport::RemoveScratchFolder(folder_);
    ResetGameState();
  }

  void WriteDatabase(const std::string& name, const Database& db) {
    WriteBytes("Data/BasicData/" + name + ".project", BuildDatabaseProjectFile(db, {}));
    WriteBytes("Data/BasicData/" + name + ".dat", BuildDatabaseDataFile(db, {}));
  }
  void WriteBytes(const std::string& relative, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path p = folder_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<uint8_t> ReadBytes(const std::string& relative) {
    std::ifstream in(folder_ / relative, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& relative) { return std::filesystem::exists(folder_ / relative); }
  bool Reported(const std::string& text) { return LastErrorText.find(text) != std::string::npos; }
  // The reports the error log holds (each begins with its rule of dashes).
  int ReportsLogged() {
    std::ifstream log(ErrorLogPath(), std::ios::binary);
    std::string line;
    int count = 0;
    while (std::getline(log, line))
      if (line.rfind("--------------------", 0) == 0) ++count;
    return count;
  }
  // A message as the current language shows it.
  static std::string M(const wchar_t* key) { return LookUpMessage(key); }
  // Every name in the save folder.
  std::vector<std::string> SaveFolderNames() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder_ / "Save", ec))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // A recognisable live game.
  void MakeLiveState(int32_t value) {
    SetVariable(kVar + 3, value);
    SetStringVariable(kString + 2, "text " + std::to_string(value));
    SetXYCellByNumber(5, 1, 2, value * 2, 0);
    VariableDatabase.WriteInt(0, 1, 0, value * 3);
  }
  void ExpectLiveState(int32_t value) {
    EXPECT_EQ(GetVariable(kVar + 3), value);
    EXPECT_EQ(GetStringVariable(kString + 2), "text " + std::to_string(value));
    EXPECT_EQ(GetXYCellByNumber(5, 1, 2), value * 2);
    EXPECT_EQ(VariableDatabase.ReadInt(0, 1, 0), value * 3);
  }

  std::filesystem::path folder_;
};

// The atomic writer's temporaries in a folder (each write's own name, ending in ".tmp").
inline std::vector<std::filesystem::path> TemporariesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.path().extension() == ".tmp") found.push_back(e.path());
  return found;
}

}  // namespace savetest
