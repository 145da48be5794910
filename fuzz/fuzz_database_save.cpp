// Fuzzes the variable database's save section reader (with the fitting to the loaded
// layout) and the readers of the ".dat" and ".project" files.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/save_buffer.h"
#include "gamedata/data_file.h"
#include "gamedata/database.h"
#include "gamedata/database_internal.h"
#include "platform/dx.h"

namespace {

// Three types with 3, 1 and 4 fields and 2, 3 and 4 data rows.
Database MakeLayout() {
  Database db;
  db.kind = kVariableDatabaseKind;
  db.types.resize(3);
  db.typeInfos.resize(3);
  db.types[0].fieldCodes = {1000, 2000, 1001};
  db.types[1].fieldCodes = {2000};
  db.types[2].fieldCodes = {1000, 1001, 2000, 2001};
  for (int t = 0; t < 3; ++t) db.SetDataCount(t, 2 + t);
  return db;
}

}  // namespace

// Runs once per process: message boxes are captured, and a project file built from the layout is
// written under a folder named by the process ID.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  dxtest::CaptureMessageBoxes(true);
  SceneNumber = 0;  // reports are dropped: no log files while fuzzing
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("fuzz_database_save_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "Data" / "BasicData");
  GameFolder = folder.string() + "/";
  DataFolderPath = "Data/";
  const Database layout = MakeLayout();
  const std::vector<uint8_t> project = BuildDatabaseProjectFile(layout, {});
  std::ofstream(folder / "Data/BasicData/CDataBase.project", std::ios::binary)
      .write(reinterpret_cast<const char*>(project.data()), static_cast<std::streamsize>(project.size()));
  // One kind list and one default list per type, of lengths 4, 2 and 4 against the layout's 3, 1
  // and 4 fields.
  LoadedVariableFieldKinds = {{1, 2, 1, 1}, {2, 1}, {1, 1, 2, 2}};
  LoadedVariableFieldDefaults = {{0, 0, 0, 5}, {0, 7}, {0, 0, 0, 0}};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks one of three readers, and the remaining bytes are their input.
  const uint8_t mode = data[0] % 3;
  std::vector<uint8_t> bytes(data + 1, data + size);
  if (mode == 0) {
    SaveBuffer.Reset();
    SaveBuffer.Attach(bytes.data(), bytes.size());
    Database db;
    // The low bit of the input's size chooses the flag, so both values are reached.
    db.ReadFromSave((size & 1) != 0);
    SaveBuffer.Reset();
  } else {
    DataFileStateGuard guard;
    DataFileBuffer.Attach(bytes);
    // Mode 1 reads the type records only after a header is read; mode 2 reads the type info
    // records straight away.
    if (mode == 1) {
      dbdetail::DataFileHeader header;
      DatabaseTypeList types;
      if (dbdetail::ReadDataFileHeader(header)) dbdetail::ReadTypeRecords(types);
    } else {
      DatabaseTypeInfoList infos;
      dbdetail::ReadTypeInfoRecords(infos);
    }
  }
  // Captured boxes are taken after each input so none carry over to the next.
  dxtest::TakeMessageBoxes();
  return 0;
}
