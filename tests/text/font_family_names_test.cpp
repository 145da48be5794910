// The family-name reader on small built fonts and collections, and on an installed font.
#include "text/font_family_names.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dx.h"

namespace {

struct Record {
  int platform, encoding, language, nameId;
  std::wstring text;
};

// Writes v's low 16 bits big-endian at `at`, first growing `b` so both bytes exist; higher bits
// are dropped.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Put16(b, at, v >> 16);
  Put16(b, at + 2, v & 0xFFFF);
}

// Builds a format-0 name table with a 6-byte header, 12 bytes per record, then the strings.
// Storage starts at 6 + 12 * n, so two records give 30, and each string offset counts from there:
// the second of two "Game Sans" records points at 18, the first one's byte length.
std::vector<uint8_t> NameTable(const std::vector<Record>& records) {
  std::vector<uint8_t> t;
  Put16(t, 0, 0);
  Put16(t, 2, uint32_t(records.size()));
  const size_t storage = 6 + 12 * records.size();
  Put16(t, 4, uint32_t(storage));
  std::vector<uint8_t> strings;
  for (size_t k = 0; k < records.size(); ++k) {
    const Record& r = records[k];
    const size_t at = 6 + 12 * k;
    Put16(t, at, r.platform);
    Put16(t, at + 2, r.encoding);
    Put16(t, at + 4, r.language);
    Put16(t, at + 6, r.nameId);
    Put16(t, at + 8, uint32_t(r.text.size() * 2));
    Put16(t, at + 10, uint32_t(strings.size()));
    // Each wchar_t becomes two bytes, high then low, so only characters that fit in 16 bits come
    // through.
    for (wchar_t c : r.text) strings.push_back(uint8_t(c >> 8)), strings.push_back(uint8_t(c));
  }
  t.resize(storage);
  t.insert(t.end(), strings.begin(), strings.end());
  return t;
}

// One font's table directory (one "name" record) at `at` in `file`, its name table behind it.
void PutFont(std::vector<uint8_t>& file, size_t at, const std::vector<Record>& records) {
  std::vector<uint8_t> name = NameTable(records);
  // The offset table holds version 0x00010000 and one table, and the search fields after numTables
  // stay zero. The 16-byte table record follows at +12 with its checksum left zero, and the name
  // table follows at +28.
  Put32(file, at, 0x00010000);
  Put16(file, at + 4, 1);
  const size_t rec = at + 12, table = at + 28;
  file.resize(std::max(file.size(), rec + 16));
  file[rec] = 'n', file[rec + 1] = 'a', file[rec + 2] = 'm', file[rec + 3] = 'e';
  // The offset is counted from the start of `file`, so a font placed inside a collection points
  // past the collection header.
  Put32(file, rec + 8, uint32_t(table));
  Put32(file, rec + 12, uint32_t(name.size()));
  file.resize(std::max(file.size(), table));
  // At this point `file` is exactly `table` bytes long, so the insert appends the name table.
  file.insert(file.begin() + long(table), name.begin(), name.end());
}

std::vector<uint8_t> Font(const std::vector<Record>& records) {
  std::vector<uint8_t> f;
  PutFont(f, 0, records);
  return f;
}

// Builds a ttcf collection: version 1.0, the font count at 8, one 4-byte offset per font from 12,
// and each font appended after the offsets. With two one-record fonts the first sits at 20 and,
// being 64 bytes, puts the second at 84. A nonzero `extraOffset` adds one more offset entry with
// no font at it.
std::vector<uint8_t> Collection(const std::vector<std::vector<Record>>& fonts, uint32_t extraOffset = 0) {
  std::vector<uint8_t> f = {'t', 't', 'c', 'f', 0, 1, 0, 0};
  const uint32_t count = uint32_t(fonts.size()) + (extraOffset ? 1 : 0);
  Put32(f, 8, count);
  size_t at = 12 + 4 * count;
  for (size_t i = 0; i < fonts.size(); ++i) {
    Put32(f, 12 + 4 * i, uint32_t(at));
    f.resize(at);
    PutFont(f, at, fonts[i]);
    at = f.size();
  }
  if (extraOffset) Put32(f, 12 + 4 * fonts.size(), extraOffset);
  return f;
}

// The cases expect this record's text back, while the Macintosh and Japanese-language records
// below give nothing.
const Record kFamily{3, 1, 1033, 1, L"Game Sans"};

TEST(FontFamilyNames, BuiltFontsAndCollections) {
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    std::vector<std::wstring> names;
    std::vector<std::string> lines;  // lines the log must hold
  };
  // Twelve bytes whose numTables field, bytes 4 and 5, reads 101.
  std::vector<uint8_t> tooManyTables(12, 0);
  tooManyTables[5] = 101;
  std::vector<uint8_t> tooManyRecords = Font({kFamily});
  // Offset 28 is where Font puts the name table and +2 is its record count, raised to 501 while
  // only one record's bytes exist.
  Put16(tooManyRecords, 28 + 2, 501);
  const Case cases[] = {
      {"one font, one name", Font({kFamily}), {L"Game Sans"}, {}},
      {"same name twice in one font", Font({kFamily, kFamily}), {L"Game Sans"}, {}},
      {"two fonts of one collection", Collection({{kFamily}, {kFamily}}), {L"Game Sans", L"Game Sans"},
       {"TTC Font num = : 2"}},
      {"Macintosh and Japanese records only", Font({{1, 0, 0, 1, L"Mac"}, {3, 1, 1041, 1, L"Jp"}}), {}, {}},
      {"101 tables", tooManyTables, {}, {"Error numTables num: 101 (maybe broken)"}},
      {"501 name records", tooManyRecords, {}, {"Error: Error Record num (count=501)"}},
      {"collection offset beyond the file", Collection({{kFamily}}, 99999), {L"Game Sans"},
       {"Error Font offset: 99999"}},
      {"too short", std::vector<uint8_t>(11, 0), {}, {"Error font data"}},
  };
  for (const Case& c : cases) {
    FontNameLog log;
    // Names come one per font of a collection, but a name repeated within one font comes only
    // once; each listed log line must appear somewhere in the log.
    EXPECT_EQ(FamilyNamesFromData(c.data.data(), c.data.size(), &log), c.names) << c.what;
    for (const std::string& line : c.lines)
      EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << c.what << ": " << line;
  }
}

TEST(FontFamilyNames, ReadsStayInsideTheData) {
  std::vector<uint8_t> font = Font({kFamily});
  // Every cut of a valid font, and a directory claiming 100 tables in 12 bytes.
  for (size_t n = 0; n <= font.size(); ++n) {
    std::vector<uint8_t> cut(font.begin(), font.begin() + long(n));
    // Only that each call returns is checked, with prefixes of every length cutting through each
    // header and table.
    FamilyNamesFromData(cut.data(), cut.size());
  }
  std::vector<uint8_t> claims(12, 0);
  claims[5] = 100;
  // numTables reads 100 with no table records behind it.
  EXPECT_TRUE(FamilyNamesFromData(claims.data(), claims.size()).empty());
  // A name table offset near 2^32 (b + len would wrap in 32 bits) and one under 6 bytes.
  FontNameLog log;
  EXPECT_TRUE(ReadFamilyNames(font.data(), font.size(), 0xFFFFFFF0u, 0x20, &log).empty());
  EXPECT_TRUE(ReadFamilyNames(font.data(), font.size(), uint32_t(font.size() - 2), 2, &log).empty());
  // A collection whose offset table runs past the data.
  std::vector<uint8_t> ttc = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 200};
  EXPECT_TRUE(FamilyNamesFromData(ttc.data(), ttc.size()).empty());
}

TEST(FontFamilyNames, InstalledDejaVuSans) {
  const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "fonts-dejavu is not installed";
  EXPECT_EQ(ReadFontFamilyNames(path), std::vector<std::wstring>{L"DejaVu Sans"});
  EXPECT_TRUE(ReadFontFamilyNames("/no/such/font.ttf").empty());
}

}  // namespace
