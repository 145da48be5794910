// The English family names inside TrueType / OpenType font files and TrueType collections,
// read from their "name" tables. Every read is bounded by the data; a broken structure ends
// its part of the parse with a diagnostic line and the names found so far.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Diagnostic lines of a parse, in the order written. The readers append to it when given.
using FontNameLog = std::vector<std::string>;

uint16_t ReadU16BigEndian(const uint8_t* p);
uint32_t ReadU32BigEndian(const uint8_t* p);
// One wide character per byte pair, first byte high; an odd last byte is dropped.
std::wstring DecodeUtf16BigEndian(const uint8_t* bytes, size_t length);

struct NameTableRef {
  bool found = false;
  uint32_t offset = 0;
  uint32_t length = 0;
};
// The "name" table record of the font whose table directory starts at p.
NameTableRef FindNameTable(const uint8_t* p, size_t size, FontNameLog* log = nullptr);
// The table-directory offsets of a collection that lie inside the data.
std::vector<uint32_t> ReadCollectionOffsets(const uint8_t* data, size_t size, FontNameLog* log = nullptr);
// The Windows / Unicode BMP / US English family names (name id 1) of the name table at
// [nameOffset, nameOffset + nameLength), each once.
std::vector<std::wstring> ReadFamilyNames(const uint8_t* data, size_t size, uint32_t nameOffset,
                                          uint32_t nameLength, FontNameLog* log = nullptr);
// The family names of a whole font file in memory (a collection gives every font's names,
// a name found in two fonts twice).
std::vector<std::wstring> FamilyNamesFromData(const uint8_t* data, size_t size, FontNameLog* log = nullptr);
// The same for a file; its diagnostics go to the standard error stream.
std::vector<std::wstring> ReadFontFamilyNames(const std::string& utf8Path);
