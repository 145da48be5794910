// The ".fenx" archive: a packed folder. An archive "P/X.fenx" stands for the folder
// "P/X/": its entries are named by their paths inside that folder. Each entry is
// stored as is or LZ4-compressed, and enciphered with the data-file cipher under a
// counter of its own. Layout: docs/data-format.md.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/read_limits.h"

constexpr uint32_t kArchiveFlagLz4 = 1;
constexpr uint32_t kArchiveFlagCipher = 2;
// No game packs this many files into one archive; a header that claims more is refused
// before its index is read, so that the index's memory and the time to read it stay small.
constexpr uint32_t kMaxArchiveEntries = 1u << 18;
// The index bytes allowed beside that count (38-byte names on average at the full count).
constexpr uint32_t kMaxArchiveIndexBytes = 16u << 20;

// Why an archive's index could not be read.
enum class ArchiveIndexRead {
  kRead,
  kDamaged,          // not an archive, or its header or index does not hold together
  kTooManyEntries,   // more entries (or index bytes) than any game packs
};

struct ArchiveEntry {
  uint64_t offset = 0;
  uint32_t nameAt = 0;  // where the name starts in the index's names (ArchiveIndex::Name)
  uint32_t flags = 0;
  uint32_t storedSize = 0;
  uint32_t originalSize = 0;
  uint32_t checksum = 0;  // FNV-1a of the original bytes
  uint16_t nameSize = 0;
};

// The index of an archive: its entries, their names side by side in one block, and two
// tables of entry numbers (by name, by name without regard to ASCII case) made in one pass.
struct ArchiveIndex {
  uint8_t nonce[8] = {};
  uint64_t fileSize = 0;
  std::vector<ArchiveEntry> entries;
  // The "/"-separated path of entry i inside the archived folder.
  std::string_view Name(size_t i) const;
  // Index of the entry with that name (exact, then ignoring ASCII case; the first of equal
  // names), or -1.
  int Find(std::string_view name) const;
  // The bytes the index holds (entries, names, tables).
  size_t HeldBytes() const;

 private:
  friend ArchiveIndexRead ParseArchive(const std::vector<uint8_t>& bytes, ArchiveIndex& index);
  friend ArchiveIndexRead ReadArchiveIndexFromFile(const std::string& path, ArchiveIndex& index);
  // The entries of the index bytes that follow a header claiming `count` of them.
  bool ParseEntries(const uint8_t* indexBytes, size_t indexSize, uint32_t count);
  // Empties the index and gives its memory back.
  void Clear();
  void BuildLookup();
  std::string names_;
  std::vector<uint64_t> exact_, folded_;  // open tables of entry numbers (archive.cpp)
};

uint32_t ArchiveChecksum(const uint8_t* data, size_t size);

// Parses the header and index of an archive held in memory.
ArchiveIndexRead ParseArchive(const std::vector<uint8_t>& bytes, ArchiveIndex& index);
// Extracts entry i from an archive held in memory. False when damaged.
bool ExtractArchiveEntry(const std::vector<uint8_t>& bytes, const ArchiveIndex& index, size_t i,
                         std::vector<uint8_t>& out);
// The same, reading only the header, the index and the entry from a file. Only a regular
// file is read.
ArchiveIndexRead ReadArchiveIndexFromFile(const std::string& path, ArchiveIndex& index);
bool ReadArchiveEntryFromFile(const std::string& path, const ArchiveIndex& index, size_t i,
                              std::vector<uint8_t>& out);

struct ArchiveInput {
  std::string name;
  std::vector<uint8_t> bytes;
};
struct ArchiveWriteOptions {
  bool compress = true;  // LZ4 where it makes the entry smaller
  bool encipher = true;
  uint8_t nonce[8] = {};  // distinct per archive of a game (the packer derives it)
};
std::vector<uint8_t> BuildArchive(const std::vector<ArchiveInput>& inputs,
                                  const ArchiveWriteOptions& options);

// The archive lookup the open routine calls for a file that is not in the folder:
// path relative to the game folder ("Data/BasicData/Game.dat"); tries every archive
// that could hold it ("Data/BasicData.fenx", then "Data.fenx") under GameFolder. An
// archive refused for its size or its damage, and an entry found but damaged, are
// reported with the archive's name (the archive once, until the cache is cleared). kRead,
// kMissing when no archive holds it, or kDamaged when one holds it but its entry cannot be
// read whole, or when no readable archive holds it and an archive that could is refused or
// damaged (the file may lie in it). kTooLarge, with nothing read or reported, when its entry
// holds more than maxBytes.
BoundedReadResult ReadArchivedFileResult(const std::string& pathRelativeToGameFolder, uint64_t maxBytes,
                                         std::vector<uint8_t>& out);
// The same read within the archive's own bounds, true only when the file was read.
bool ReadArchivedFile(const std::string& pathRelativeToGameFolder, std::vector<uint8_t>& out);

// An archived file found on one thread to be read on another: the archive, its index (kept
// alive here) and the entry's number.
struct ArchivedFileAt {
  std::string archive;
  std::shared_ptr<const ArchiveIndex> index;
  size_t entry = 0;
  // The bytes the entry holds once read, as its index claims them.
  uint32_t Size() const { return index->entries[entry].originalSize; }
};
// Finds the entry ReadArchivedFileResult would read, reading nothing of it; a refused or
// damaged archive is reported as that read reports it, and sets *unreadable when given (the
// file may lie in it). Main thread.
bool FindArchivedFile(const std::string& pathRelativeToGameFolder, ArchivedFileAt& at, bool* unreadable = nullptr);
// Reads an entry so found, on any thread; false when it is damaged (nothing reported).
bool ReadArchivedFileAt(const ArchivedFileAt& at, std::vector<uint8_t>& out);
// The report of an entry so found that is damaged, as ReadArchivedFileResult makes it.
void ReportDamagedArchiveEntry(const ArchivedFileAt& at);
// The names of the archived files directly inside a folder (relative to the game folder,
// "Data/Icon/"), from every archive that could hold them; duplicates are possible.
std::vector<std::string> ListArchivedFiles(const std::string& folderRelativeToGameFolder);
// Forgets the cached archive indexes (after the archives change on disk).
void ClearArchiveCache();
