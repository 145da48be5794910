// Fuzzes the database CSV reader, counting and storing.
#include <cstdint>
#include <string>

#include "display/scene_requests.h"
#include "gamedata/database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  SceneNumber = 0;  // reports are dropped while fuzzing
  Database db;
  db.kind = kUserDatabaseKind;
  db.types.resize(1);
  db.typeInfos.resize(1);
  db.types[0].fieldCodes = {1000, 2000, 1001, 2001, 0};
  db.SetDataCount(0, 3);
  // The first byte picks the maximum: 0 to 6 as they are, and 7 stands for 1000.
  const int maximum = data[0] % 8;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  // The first pass with false gives a row count; a count from 1 to 1000 resizes type 0 from its 3
  // rows, then the second pass with true stores into it and the result is written back as CSV.
  const int rows = db.ParseCsv(text, 0, 0, maximum == 7 ? 1000 : maximum, false);
  if (rows > 0 && rows <= 1000) db.SetDataCount(0, rows);
  db.ParseCsv(text, 0, 0, maximum == 7 ? 1000 : maximum, true);
  std::string out;
  db.BuildCsvText(out, 0, 0, db.DataCount(0), 339);
  return 0;
}
