// The ".fenx" archive: a packed folder. An archive "P/X.fenx" stands for the folder
// "P/X/": its entries are named by their paths inside that folder. Each entry is
// stored as is or LZ4-compressed, and enciphered with the data-file cipher under a
// counter of its own. Layout: docs/data-format.md.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

constexpr uint32_t kArchiveFlagLz4 = 1;
constexpr uint32_t kArchiveFlagCipher = 2;

struct ArchiveEntry {
  std::string name;  // "/"-separated path inside the archived folder
  uint32_t flags = 0;
  uint64_t offset = 0;
  uint32_t storedSize = 0;
  uint32_t originalSize = 0;
  uint32_t checksum = 0;  // FNV-1a of the original bytes
};

struct ArchiveIndex {
  uint8_t nonce[8] = {};
  uint64_t fileSize = 0;
  std::vector<ArchiveEntry> entries;
  // Index of the entry with that name (exact, then ignoring ASCII case), or -1.
  int Find(const std::string& name) const;
  // Builds the name tables that make Find constant-time (done for cached archives).
  void BuildLookup();

 private:
  std::unordered_map<std::string, int> exact_, folded_;
};

uint32_t ArchiveChecksum(const uint8_t* data, size_t size);

// Parses the header and index of an archive held in memory. False when damaged.
bool ParseArchive(const std::vector<uint8_t>& bytes, ArchiveIndex& index);
// Extracts entry i from an archive held in memory. False when damaged.
bool ExtractArchiveEntry(const std::vector<uint8_t>& bytes, const ArchiveIndex& index, size_t i,
                         std::vector<uint8_t>& out);
// The same, reading only the header, the index and the entry from a file.
bool ReadArchiveIndexFromFile(const std::string& path, ArchiveIndex& index);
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
// that could hold it ("Data/BasicData.fenx", then "Data.fenx") under GameFolder.
bool ReadArchivedFile(const std::string& pathRelativeToGameFolder, std::vector<uint8_t>& out);
// The names of the archived files directly inside a folder (relative to the game folder,
// "Data/Icon/"), from every archive that could hold them; duplicates are possible.
std::vector<std::string> ListArchivedFiles(const std::string& folderRelativeToGameFolder);
// Forgets the cached archive indexes (after the archives change on disk).
void ClearArchiveCache();
