#include "foundation/archive.h"

#include <lz4.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <unordered_map>
#include <memory>
#include <mutex>

#include "foundation/cipher.h"
#include "foundation/error_report.h"
#include "foundation/string_helpers.h"

static const char kMagic[4] = {'F', 'E', 'N', 'X'};
static constexpr uint32_t kVersion = 1;
static constexpr size_t kHeaderSize = 32;
static constexpr size_t kMinEntryBytes = 2 + 4 + 8 + 4 + 4 + 4;
static constexpr uint32_t kMaxEntryBytes = 1u << 30;
// LZ4 turns one stored byte into at most 255 (a match length runs on in bytes of 255), so
// an entry claiming more than that ratio of its stored size is damaged; the claimed size is
// refused before anything is allocated for it.
static constexpr uint64_t kMaxLz4Ratio = 255;
// Entries stored uncompressed need no claim; a compressed one also stays below this cap.
static constexpr uint32_t kMaxLz4EntryBytes = 256u << 20;

// Archives are read only when they are regular files (a FIFO or a device would block or
// never end).
static bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

uint32_t ArchiveChecksum(const uint8_t* data, size_t size) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
  return h;
}

void ArchiveIndex::BuildLookup() {
  exact_.clear();
  folded_.clear();
  for (size_t i = 0; i < entries.size(); ++i) {
    exact_.emplace(entries[i].name, static_cast<int>(i));  // the first of equal names wins
    folded_.emplace(ToLowerAscii(entries[i].name), static_cast<int>(i));
  }
}

int ArchiveIndex::Find(const std::string& name) const {
  if (!exact_.empty()) {
    auto it = exact_.find(name);
    if (it != exact_.end()) return it->second;
    it = folded_.find(ToLowerAscii(name));
    return it == folded_.end() ? -1 : it->second;
  }
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].name == name) return static_cast<int>(i);
  std::string lower = ToLowerAscii(name);
  for (size_t i = 0; i < entries.size(); ++i)
    if (ToLowerAscii(entries[i].name) == lower) return static_cast<int>(i);
  return -1;
}

namespace {
struct Reader {
  const uint8_t* p;
  size_t size, pos = 0;
  bool Get(void* out, size_t n) {
    if (n > size - pos) return false;
    std::memcpy(out, p + pos, n);
    pos += n;
    return true;
  }
};
}  // namespace

// Header and index from their bytes; fileSize bounds the entries.
static bool ParseHeaderAndIndex(const uint8_t* header, const std::vector<uint8_t>& indexBytes,
                                uint64_t fileSize, uint32_t count, ArchiveIndex& index) {
  std::memcpy(index.nonce, header + 8, 8);
  index.fileSize = fileSize;
  index.entries.clear();
  Reader r{indexBytes.data(), indexBytes.size()};
  if (count > indexBytes.size() / kMinEntryBytes) return false;
  index.entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    ArchiveEntry e;
    uint16_t n = 0;
    if (!r.Get(&n, 2) || n == 0 || n > r.size - r.pos) return false;
    e.name.assign(reinterpret_cast<const char*>(r.p + r.pos), n);
    r.pos += n;
    if (!r.Get(&e.flags, 4) || !r.Get(&e.offset, 8) || !r.Get(&e.storedSize, 4) ||
        !r.Get(&e.originalSize, 4) || !r.Get(&e.checksum, 4))
      return false;
    if (e.name.find('\0') != std::string::npos) return false;
    if (e.offset > fileSize || e.storedSize > fileSize - e.offset) return false;
    if (e.originalSize > kMaxEntryBytes || (e.flags & ~(kArchiveFlagLz4 | kArchiveFlagCipher)))
      return false;
    if (!(e.flags & kArchiveFlagLz4) && e.storedSize != e.originalSize) return false;
    if ((e.flags & kArchiveFlagLz4) &&
        (e.originalSize > kMaxLz4EntryBytes ||
         e.originalSize > static_cast<uint64_t>(e.storedSize) * kMaxLz4Ratio))
      return false;
    index.entries.push_back(std::move(e));
  }
  return r.pos == r.size;
}

static bool ReadHeader(const uint8_t* h, uint64_t fileSize, uint32_t& count, uint32_t& indexSize,
                       uint32_t& indexChecksum) {
  uint32_t version = 0;
  if (std::memcmp(h, kMagic, 4) != 0) return false;
  std::memcpy(&version, h + 4, 4);
  std::memcpy(&count, h + 16, 4);
  std::memcpy(&indexSize, h + 20, 4);
  std::memcpy(&indexChecksum, h + 24, 4);
  return version == kVersion && indexSize <= fileSize - kHeaderSize;
}

bool ParseArchive(const std::vector<uint8_t>& bytes, ArchiveIndex& index) {
  if (bytes.size() < kHeaderSize) return false;
  uint32_t count = 0, indexSize = 0, sum = 0;
  if (!ReadHeader(bytes.data(), bytes.size(), count, indexSize, sum)) return false;
  std::vector<uint8_t> indexBytes(bytes.begin() + kHeaderSize,
                                  bytes.begin() + kHeaderSize + indexSize);
  if (ArchiveChecksum(indexBytes.data(), indexBytes.size()) != sum) return false;
  return ParseHeaderAndIndex(bytes.data(), indexBytes, bytes.size(), count, index);
}

static bool DecodeEntry(const ArchiveIndex& index, size_t i, std::vector<uint8_t> stored,
                        std::vector<uint8_t>& out) {
  const ArchiveEntry& e = index.entries[i];
  if (e.flags & kArchiveFlagCipher) {
    AesCtrContext ctx;
    uint8_t counter[16];
    ArchiveEntryCounter(index.nonce, static_cast<uint32_t>(i), counter);
    AesCtrInit(ctx, ArchiveCipherKey(), counter);
    AesCtrXcrypt(ctx, stored.data(), stored.size());
  }
  std::vector<uint8_t> plain;
  if (e.flags & kArchiveFlagLz4) {
    plain.resize(e.originalSize);
    if (stored.size() > 0x7FFFFFFF) return false;
    int n = LZ4_decompress_safe(reinterpret_cast<const char*>(stored.data()),
                                reinterpret_cast<char*>(plain.data()), static_cast<int>(stored.size()),
                                static_cast<int>(plain.size()));
    if (n < 0 || static_cast<uint32_t>(n) != e.originalSize) return false;
  } else {
    plain = std::move(stored);
  }
  if (ArchiveChecksum(plain.data(), plain.size()) != e.checksum) return false;
  out = std::move(plain);
  return true;
}

bool ExtractArchiveEntry(const std::vector<uint8_t>& bytes, const ArchiveIndex& index, size_t i,
                         std::vector<uint8_t>& out) {
  if (i >= index.entries.size()) return false;
  const ArchiveEntry& e = index.entries[i];
  if (e.offset > bytes.size() || e.storedSize > bytes.size() - e.offset) return false;
  std::vector<uint8_t> stored(bytes.begin() + static_cast<std::ptrdiff_t>(e.offset),
                              bytes.begin() + static_cast<std::ptrdiff_t>(e.offset + e.storedSize));
  return DecodeEntry(index, i, std::move(stored), out);
}

bool ReadArchiveIndexFromFile(const std::string& path, ArchiveIndex& index) {
  if (!IsRegularFile(path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < static_cast<std::streamoff>(kHeaderSize)) return false;
  in.seekg(0);
  uint8_t header[kHeaderSize];
  if (!in.read(reinterpret_cast<char*>(header), kHeaderSize)) return false;
  uint32_t count = 0, indexSize = 0, sum = 0;
  if (!ReadHeader(header, static_cast<uint64_t>(size), count, indexSize, sum)) return false;
  std::vector<uint8_t> indexBytes(indexSize);
  if (indexSize && !in.read(reinterpret_cast<char*>(indexBytes.data()), indexSize)) return false;
  if (ArchiveChecksum(indexBytes.data(), indexBytes.size()) != sum) return false;
  return ParseHeaderAndIndex(header, indexBytes, static_cast<uint64_t>(size), count, index);
}

bool ReadArchiveEntryFromFile(const std::string& path, const ArchiveIndex& index, size_t i,
                              std::vector<uint8_t>& out) {
  if (i >= index.entries.size()) return false;
  const ArchiveEntry& e = index.entries[i];
  if (!IsRegularFile(path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(static_cast<std::streamoff>(e.offset));
  std::vector<uint8_t> stored(e.storedSize);
  if (e.storedSize && !in.read(reinterpret_cast<char*>(stored.data()), e.storedSize)) return false;
  return DecodeEntry(index, i, std::move(stored), out);
}

std::vector<uint8_t> BuildArchive(const std::vector<ArchiveInput>& inputs,
                                  const ArchiveWriteOptions& options) {
  std::vector<ArchiveEntry> entries;
  std::vector<std::vector<uint8_t>> blobs;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const ArchiveInput& in = inputs[i];
    if (in.name.empty() || in.name.size() > 0xFFFF || in.bytes.size() > kMaxEntryBytes) return {};
    ArchiveEntry e;
    e.name = in.name;
    e.originalSize = static_cast<uint32_t>(in.bytes.size());
    e.checksum = ArchiveChecksum(in.bytes.data(), in.bytes.size());
    std::vector<uint8_t> blob = in.bytes;
    if (options.compress && !in.bytes.empty() && in.bytes.size() <= kMaxLz4EntryBytes) {
      std::vector<uint8_t> packed(static_cast<size_t>(LZ4_compressBound(static_cast<int>(in.bytes.size()))));
      int n = LZ4_compress_default(reinterpret_cast<const char*>(in.bytes.data()),
                                   reinterpret_cast<char*>(packed.data()),
                                   static_cast<int>(in.bytes.size()), static_cast<int>(packed.size()));
      if (n > 0 && static_cast<size_t>(n) < in.bytes.size()) {
        packed.resize(static_cast<size_t>(n));
        blob = std::move(packed);
        e.flags |= kArchiveFlagLz4;
      }
    }
    if (options.encipher) {
      AesCtrContext ctx;
      uint8_t counter[16];
      ArchiveEntryCounter(options.nonce, static_cast<uint32_t>(i), counter);
      AesCtrInit(ctx, ArchiveCipherKey(), counter);
      AesCtrXcrypt(ctx, blob.data(), blob.size());
      e.flags |= kArchiveFlagCipher;
    }
    e.storedSize = static_cast<uint32_t>(blob.size());
    entries.push_back(std::move(e));
    blobs.push_back(std::move(blob));
  }
  size_t indexSize = 0;
  for (const auto& e : entries) indexSize += kMinEntryBytes + e.name.size();
  uint64_t offset = kHeaderSize + indexSize;
  std::vector<uint8_t> index;
  auto put = [&index](const void* p, size_t n) {
    index.insert(index.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    ArchiveEntry& e = entries[i];
    e.offset = offset;
    offset += e.storedSize;
    uint16_t n = static_cast<uint16_t>(e.name.size());
    put(&n, 2);
    put(e.name.data(), e.name.size());
    put(&e.flags, 4);
    put(&e.offset, 8);
    put(&e.storedSize, 4);
    put(&e.originalSize, 4);
    put(&e.checksum, 4);
  }
  std::vector<uint8_t> out(kHeaderSize, 0);
  std::memcpy(out.data(), kMagic, 4);
  uint32_t v = kVersion, count = static_cast<uint32_t>(entries.size());
  uint32_t size = static_cast<uint32_t>(index.size());
  uint32_t sum = ArchiveChecksum(index.data(), index.size());
  std::memcpy(out.data() + 4, &v, 4);
  std::memcpy(out.data() + 8, options.nonce, 8);
  std::memcpy(out.data() + 16, &count, 4);
  std::memcpy(out.data() + 20, &size, 4);
  std::memcpy(out.data() + 24, &sum, 4);
  out.insert(out.end(), index.begin(), index.end());
  for (const auto& b : blobs) out.insert(out.end(), b.begin(), b.end());
  return out;
}

// ---- Lookup ---------------------------------------------------------------------------
namespace {
struct CachedArchive {
  bool valid = false;
  std::shared_ptr<const ArchiveIndex> index;
};
std::mutex cacheMutex;
std::unordered_map<std::string, CachedArchive> cache;
}  // namespace

void ClearArchiveCache() {
  std::lock_guard<std::mutex> lock(cacheMutex);
  cache.clear();
}

namespace {

// The path's segments ("\\" and "/" separate them); false when one leaves the game folder.
bool GameSegments(const std::string& relative, std::vector<std::string>& parts) {
  std::string path = relative;
  for (char& c : path)
    if (c == '\\') c = '/';
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string seg = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (seg == ".." || seg.find(':') != std::string::npos) return false;  // stays inside the game folder
    if (!seg.empty() && seg != ".") parts.push_back(seg);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}

// The index of the archive file, read once and kept; null when it is absent or damaged.
std::shared_ptr<const ArchiveIndex> CachedIndex(const std::string& archive) {
  std::lock_guard<std::mutex> lock(cacheMutex);
  auto it = cache.find(archive);
  if (it == cache.end()) {
    struct stat st {};
    if (::stat(archive.c_str(), &st) != 0) return nullptr;  // absent archives are not cached: they may appear later
    CachedArchive c;
    auto read = std::make_shared<ArchiveIndex>();
    c.valid = ReadArchiveIndexFromFile(archive, *read);
    read->BuildLookup();
    c.index = std::move(read);
    it = cache.emplace(archive, std::move(c)).first;
  }
  return it->second.valid ? it->second.index : nullptr;
}

// The archive standing for parts[0..k] and the path of the rest inside it.
void ArchiveAndEntry(const std::vector<std::string>& parts, size_t k, std::string& archive, std::string& entry) {
  archive = GameFolder;
  for (size_t i = 0; i <= k; ++i) archive += (i ? "/" : "") + parts[i];
  archive += ".fenx";
  entry.clear();
  for (size_t i = k + 1; i < parts.size(); ++i) entry += (i > k + 1 ? "/" : "") + parts[i];
}

}  // namespace

bool ReadArchivedFile(const std::string& relative, std::vector<uint8_t>& out) {
  std::vector<std::string> parts;
  if (!GameSegments(relative, parts)) return false;
  if (parts.size() < 2 || GameFolder.empty()) return false;
  // The deepest archive first: "Data/BasicData.fenx" before "Data.fenx".
  for (size_t k = parts.size() - 1; k-- > 0;) {
    std::string archive, entry;
    ArchiveAndEntry(parts, k, archive, entry);
    std::shared_ptr<const ArchiveIndex> index = CachedIndex(archive);
    if (!index) continue;
    int i = index->Find(entry);
    if (i < 0) continue;
    return ReadArchiveEntryFromFile(archive, *index, static_cast<size_t>(i), out);
  }
  return false;
}

std::vector<std::string> ListArchivedFiles(const std::string& folderRelativeToGameFolder) {
  std::vector<std::string> names;
  std::vector<std::string> parts;
  if (!GameSegments(folderRelativeToGameFolder, parts) || parts.empty() || GameFolder.empty()) return names;
  // "Data/Icon/" may be packed as "Data/Icon.fenx" (entries at its top) or inside "Data.fenx".
  for (size_t k = parts.size(); k-- > 0;) {
    std::string archive, prefix;
    ArchiveAndEntry(parts, k, archive, prefix);
    std::shared_ptr<const ArchiveIndex> index = CachedIndex(archive);
    if (!index) continue;
    if (!prefix.empty()) prefix = ToLowerAscii(prefix) + "/";
    for (const ArchiveEntry& e : index->entries) {
      if (e.name.size() <= prefix.size()) continue;
      if (ToLowerAscii(e.name.substr(0, prefix.size())) != prefix) continue;
      const std::string rest = e.name.substr(prefix.size());
      if (rest.find('/') == std::string::npos) names.push_back(rest);
    }
  }
  return names;
}
