// Fuzzes whole save files: decoding of every mode, decompression, the markers, the
// header, the body's part readers and the check value, into a scratch snapshot.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "display/scene_requests.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "gamedata/basic_settings.h"
#include "gamedata/database.h"
#include "platform/dx.h"
#include "save/save_file_format.h"
#include "save/save_manager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  dxtest::CaptureMessageBoxes(true);
  SceneNumber = 0;  // reports are dropped: no log files while fuzzing
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("fuzz_save_file_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "Data" / "BasicData");
  GameFolder = folder.string() + "/";
  DataFolderPath = "Data/";
  Database layout;
  layout.kind = kVariableDatabaseKind;
  layout.types.resize(1);
  layout.typeInfos.resize(1);
  layout.types[0].fieldCodes = {1000, 2000};
  layout.SetDataCount(0, 2);
  const std::vector<uint8_t> project = BuildDatabaseProjectFile(layout, {});
  std::ofstream(folder / "Data/BasicData/CDataBase.project", std::ios::binary)
      .write(reinterpret_cast<const char*>(project.data()), static_cast<std::streamsize>(project.size()));
  *GameBasicSettings.GameTitle = "Demo";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  DecodedSave decoded;
  SaveSnapshot scratch;
  std::string title;
  CheckSaveFile(file, decoded, scratch, title);
  dxtest::TakeMessageBoxes();
  return 0;
}
