// Helpers shared by the database sources.
#pragma once

#include <cstdint>
#include <string>

#include "gamedata/database.h"

namespace dbdetail {
// The message-table text of a key.
std::string Msg(const wchar_t* key);
// A report with the message first, the processing location second, an empty third.
void Report(const std::string& message);
// Counts the integer and string fields of a type; answers their sum.
int CountFields(const DatabaseType& t, int* ints, int* strings);

// The ".dat" header (docs/database-format.md).
struct DataFileHeader {
  bool textIsUtf8 = true;
  int scrambleMode = 0;
  uint8_t scrambleSeed = 0;
};
// Whether a ".project" file with this mode and seed is scrambled.
bool ProjectIsScrambled(int mode, uint8_t seed);
// Readers over DataFileBuffer: the ".dat" header, the counted type records of a ".dat"
// file and the counted type-information records of a ".project" file.
bool ReadDataFileHeader(DataFileHeader& header);
bool ReadTypeRecords(DatabaseTypeList& types);
bool ReadTypeInfoRecords(DatabaseTypeInfoList& infos);
}  // namespace dbdetail
