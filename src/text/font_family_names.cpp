/*
 * Walks the binary layout of font data to pull out English family names. FamilyNamesFromData
 * checks for the collection tag, then reads either one table directory at byte 0 or each directory
 * offset that ReadCollectionOffsets lists. FindNameTable finds the "name" table record and
 * ReadFamilyNames scans that table's name records. Every read goes through an Inside check against
 * the whole buffer, and each reader writes diagnostics to the optional log instead of failing.
 * ReadFontFamilyNames adds the file read and prints the collected log to standard error once the
 * parse is over.
 */
#include "text/font_family_names.h"

#include <cstdio>

#include "foundation/game_files.h"

namespace {


// A null log discards the line, so every reader can be called without one.
void Log(FontNameLog* log, std::string line) {
  if (log) log->push_back(std::move(line));
}

// [offset, offset + length) inside a buffer of `size` bytes, in 64 bits so nothing wraps.
bool Inside(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

}  // namespace

// Reads two bytes at p; within this file the range is always checked before the call.
uint16_t ReadU16BigEndian(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

uint32_t ReadU32BigEndian(const uint8_t* p) {
  // Each byte is widened to uint32_t before shifting, so the top byte never shifts into the sign
  // bit of an int.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

std::wstring DecodeUtf16BigEndian(const uint8_t* bytes, size_t length) {
  std::wstring out;
  // The condition i + 1 < length stops before a lone last byte: length 5 decodes bytes 0..3 into
  // two characters. Each 16-bit unit becomes one wchar_t, and surrogate pairs are not combined.
  for (size_t i = 0; i + 1 < length; i += 2) out += static_cast<wchar_t>((bytes[i] << 8) | bytes[i + 1]);
  return out;
}

NameTableRef FindNameTable(const uint8_t* p, size_t size, FontNameLog* log) {
  NameTableRef ref;
  // A table directory needs at least 12 bytes: numTables is read at offset 4 and the table records
  // start at 12.
  if (!p || size <= 11) return ref;
  const uint16_t n = ReadU16BigEndian(p + 4);
  // More than 100 tables is taken as a broken directory, and it is not scanned.
  if (n > 100) {
    Log(log, "Error numTables num: " + std::to_string(n) + " (maybe broken)");
    return ref;
  }
  for (uint32_t i = 0; i < n; ++i) {
    // Each table record is 16 bytes: a 4-byte tag, with the table's offset at +8 and its length at
    // +12.
    const uint64_t at = 12 + 16 * uint64_t{i};
    if (!Inside(at, 16, size)) {
      Log(log, "Error table record: " + std::to_string(i) + " => out of range");
      return ref;
    }
    if (p[at] == 'n' && p[at + 1] == 'a' && p[at + 2] == 'm' && p[at + 3] == 'e') {
      // The offset is kept as stored, counted from the start of the whole file. That is why
      // FamilyNamesFromData passes the full buffer, not the font's directory, to ReadFamilyNames.
      ref.offset = ReadU32BigEndian(p + at + 8);
      ref.length = ReadU32BigEndian(p + at + 12);
      ref.found = true;
      Log(log, "[Debug] nameOffset: " + std::to_string(ref.offset) + ", nameLength: " + std::to_string(ref.length));
      return ref;
    }
  }
  // None of the n records carries the "name" tag, so found stays false.
  return ref;
}

std::vector<uint32_t> ReadCollectionOffsets(const uint8_t* data, size_t size, FontNameLog* log) {
  std::vector<uint32_t> out;
  if (!data || size <= 11) return out;
  // Data without the collection tag gives an empty list.
  if (data[0] != 't' || data[1] != 't' || data[2] != 'c' || data[3] != 'f') {
    Log(log, "TTC Can't find header.");
    return out;
  }
  // The font count comes unchecked from the data. The loop is still bounded, because each offset's
  // 4-byte slot must lie inside the buffer.
  const uint32_t m = ReadU32BigEndian(data + 8);
  Log(log, "TTC Font num = : " + std::to_string(m));
  for (uint32_t i = 0; i < m; ++i) {
    const uint64_t at = 12 + 4 * uint64_t{i};
    if (!Inside(at, 4, size)) {
      Log(log, "Error Font offset table: " + std::to_string(i) + " => out of range");
      break;
    }
    const uint32_t o = ReadU32BigEndian(data + at);
    // An offset at or past the end is logged and skipped, and later entries are still read.
    if (o < size) {
      out.push_back(o);
      Log(log, "Font offset[" + std::to_string(i) + "]: " + std::to_string(o));
    } else {
      Log(log, "Error Font offset: " + std::to_string(o));
    }
  }
  return out;
}

std::vector<std::wstring> ReadFamilyNames(const uint8_t* data, size_t size, uint32_t b, uint32_t len,
                                          FontNameLog* log) {
  std::vector<std::wstring> out;
  // The table's own header (6 bytes) must be there too, whatever its stated length.
  if (!data || b == 0 || !Inside(b, len, size) || !Inside(b, 6, size)) {
    Log(log, "Error: nameOffset (" + std::to_string(b) + ") is invalid (dataSize: " + std::to_string(size) + ")");
    return out;
  }
  // The table header holds a count at +2 and a storage offset at +4. The storage offset is
  // relative to the table start b.
  const uint16_t count = ReadU16BigEndian(data + b + 2);
  const uint16_t storage = ReadU16BigEndian(data + b + 4);
  // More than 500 records is taken as a broken table.
  if (count > 500) {
    Log(log, "Error: Error Record num (count=" + std::to_string(count) + ")");
    return out;
  }
  for (uint32_t k = 0; k < count; ++k) {
    // Records of 12 bytes follow the 6-byte header. The first record that runs past the buffer
    // ends the scan, and the names found before it are kept.
    const uint64_t h = 6 + 12 * uint64_t{k};
    if (!Inside(uint64_t{b} + h, 12, size)) {
      Log(log, "Error: offset => out of range (recordOffset: " + std::to_string(h) + ")");
      break;
    }
    const uint8_t* r = data + b + h;
    const uint16_t platform = ReadU16BigEndian(r), encoding = ReadU16BigEndian(r + 2);
    const uint16_t language = ReadU16BigEndian(r + 4), nameId = ReadU16BigEndian(r + 6);
    const uint16_t length = ReadU16BigEndian(r + 8), offset = ReadU16BigEndian(r + 10);
    // The string starts at the table start plus the storage offset plus the record's offset. With
    // b 1000, storage 200 and offset 30, that is byte 1230.
    const uint64_t m = uint64_t{offset} + b + storage;
    if (!Inside(m, length, size)) {
      Log(log, "Error: nameStartOffset (" + std::to_string(m) + ") => out of range (dataSize: " +
                   std::to_string(size) + ")");
      // A string out of range skips only its own record.
      continue;
    }
    // Only platform 3, encoding 1, language 1033, name id 1 is taken. A font whose family names
    // exist only under other platforms or languages gives no names.
    if (platform == 3 && encoding == 1 && language == 1033 && nameId == 1) {
      std::wstring name = DecodeUtf16BigEndian(data + m, length);
      bool seen = false;
      for (const std::wstring& n : out) seen |= n == name;
      if (!name.empty() && !seen) out.push_back(std::move(name));
    }
  }
  return out;
}

std::vector<std::wstring> FamilyNamesFromData(const uint8_t* data, size_t size, FontNameLog* log) {
  if (!data || size <= 11) {
    Log(log, "Error font data");
    return {};
  }
  // Without the collection tag the data is read as a single font whose table directory starts at
  // byte 0.
  if (!(data[0] == 't' && data[1] == 't' && data[2] == 'c' && data[3] == 'f')) {
    NameTableRef ref = FindNameTable(data, size, log);
    return ref.found ? ReadFamilyNames(data, size, ref.offset, ref.length, log) : std::vector<std::wstring>{};
  }
  std::vector<std::wstring> out;
  for (uint32_t o : ReadCollectionOffsets(data, size, log)) {
    // The directory is searched from offset o, with the size reduced to match. ReadFamilyNames
    // still gets the full buffer, because the table offset counts from the file start.
    NameTableRef ref = FindNameTable(data + o, size - o, log);
    if (!ref.found) continue;
    for (std::wstring& n : ReadFamilyNames(data, size, ref.offset, ref.length, log)) out.push_back(std::move(n));
  }
  return out;
}

std::vector<std::wstring> ReadFontFamilyNames(const std::string& utf8Path) {
  std::vector<uint8_t> bytes;
  // The read is capped at the font read limit. A failed read prints the path and gives no names.
  if (!ReadRegularFile(utf8Path, ReadLimitOf(ReadKind::kFont).maxBytes, bytes)) {
    std::fprintf(stderr, "Can't open Font File: %s\n", utf8Path.c_str());
    return {};
  }
  FontNameLog log;
  std::vector<std::wstring> names = FamilyNamesFromData(bytes.data(), bytes.size(), &log);
  // The log is printed in the order the readers wrote it, whether or not any names were found.
  for (const std::string& line : log) std::fprintf(stderr, "%s\n", line.c_str());
  return names;
}
