#include "foundation/archive.h"

#include <lz4.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <unordered_map>
#include <memory>
#include <mutex>
#include <random>

#include "foundation/cipher.h"
#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/message_lookup.h"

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

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// The key drawn once per process that every name hash starts from, so that names chosen to
// fall into one slot cannot be made ahead of time.
uint64_t HashKey() {
  static const uint64_t key = [] {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
  }();
  return key;
}

// The hashes of a name as it is and without regard to ASCII case, eight bytes a step.
struct NameHashes {
  uint64_t exact, folded;
};
NameHashes HashName(std::string_view name) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  uint64_t exact = HashKey() ^ name.size(), folded = exact;
  for (size_t at = 0; at < name.size(); at += 8) {
    uint64_t word = 0;
    std::memcpy(&word, name.data() + at, std::min<size_t>(8, name.size() - at));
    // Bytes "A" to "Z" get the 0x20 that makes them lower case; bytes from 0x80 stay.
    const uint64_t low = word & ~kHigh;
    const uint64_t upper = (low + (0x80 - 'A') * kOnes) & ~(low + (0x80 - 'Z' - 1) * kOnes) & ~word & kHigh;
    exact = (exact ^ word) * kMultiplier;
    exact ^= exact >> 29;
    folded = (folded ^ (word | upper >> 2)) * kMultiplier;
    folded ^= folded >> 29;
  }
  auto finish = [](uint64_t h) {
    h ^= h >> 31;
    h *= 0xD6E8FEB86659FD93ull;
    return h ^ (h >> 32);
  };
  return {finish(exact), finish(folded)};
}

// A slot of a name table holds entry + 1 in its low half (0: empty) and the high half of its
// name's hash in its high half, so that a probe reads a name only when the halves agree.
uint64_t SlotOf(uint32_t entry, uint64_t hash) { return (hash & 0xFFFFFFFF00000000ull) | (entry + 1); }
uint32_t EntryOfSlot(uint64_t slot) { return static_cast<uint32_t>(slot) - 1; }

// The slot of `name` in an open table: the slot holding the first entry of that name, or the
// empty slot where it would go.
size_t FindSlot(const ArchiveIndex& index, const std::vector<uint64_t>& table, std::string_view name,
                uint64_t hash, bool folded) {
  const size_t mask = table.size() - 1;
  const uint64_t tag = hash & 0xFFFFFFFF00000000ull;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint64_t held = table[slot];
    if (held == 0) return slot;
    if ((held & 0xFFFFFFFF00000000ull) != tag) continue;
    const std::string_view other = index.Name(EntryOfSlot(held));
    if (folded ? SameFolded(other, name) : other == name) return slot;
  }
}

}  // namespace

std::string_view ArchiveIndex::Name(size_t i) const {
  const ArchiveEntry& e = entries[i];
  return std::string_view(names_).substr(e.nameAt, e.nameSize);
}

// Each table has at least twice as many slots as entries, so that a probe ends soon; the
// first of equal names takes the slot. The entries go in by groups whose slots are asked of
// memory together: a large index's tables do not fit in the cache, and waiting for one slot
// at a time would take most of the time.
void ArchiveIndex::BuildLookup() {
  size_t slots = 16;
  while (slots < entries.size() * 2) slots *= 2;
  exact_.assign(entries.empty() ? 0 : slots, 0);
  folded_.assign(entries.empty() ? 0 : slots, 0);
  constexpr size_t kGroup = 16;
  uint64_t exactHash[kGroup], foldedHash[kGroup];
  for (size_t first = 0; first < entries.size(); first += kGroup) {
    const size_t count = std::min(kGroup, entries.size() - first);
    for (size_t k = 0; k < count; ++k) {
      const NameHashes hashes = HashName(Name(first + k));
      exactHash[k] = hashes.exact;
      foldedHash[k] = hashes.folded;
      __builtin_prefetch(&exact_[exactHash[k] & (slots - 1)], 1);
      __builtin_prefetch(&folded_[foldedHash[k] & (slots - 1)], 1);
    }
    for (size_t k = 0; k < count; ++k) {
      const uint32_t i = static_cast<uint32_t>(first + k);
      const std::string_view name = Name(i);
      uint64_t& exact = exact_[FindSlot(*this, exact_, name, exactHash[k], false)];
      if (exact == 0) exact = SlotOf(i, exactHash[k]);
      uint64_t& folded = folded_[FindSlot(*this, folded_, name, foldedHash[k], true)];
      if (folded == 0) folded = SlotOf(i, foldedHash[k]);
    }
  }
}

int ArchiveIndex::Find(std::string_view name) const {
  if (entries.empty()) return -1;
  const NameHashes hashes = HashName(name);
  uint64_t held = exact_[FindSlot(*this, exact_, name, hashes.exact, false)];
  if (held == 0) held = folded_[FindSlot(*this, folded_, name, hashes.folded, true)];
  return held == 0 ? -1 : static_cast<int>(EntryOfSlot(held));
}

void ArchiveIndex::Clear() {
  fileSize = 0;
  std::vector<ArchiveEntry>().swap(entries);
  std::string().swap(names_);
  std::vector<uint64_t>().swap(exact_);
  std::vector<uint64_t>().swap(folded_);
}

size_t ArchiveIndex::HeldBytes() const {
  return sizeof(*this) + entries.capacity() * sizeof(ArchiveEntry) + names_.capacity() +
         (exact_.capacity() + folded_.capacity()) * sizeof(uint64_t);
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

// The entries of the index bytes; fileSize (set before) bounds where they lie.
bool ArchiveIndex::ParseEntries(const uint8_t* indexBytes, size_t indexSize, uint32_t count) {
  if (count > indexSize / kMinEntryBytes) return false;
  entries.reserve(count);
  names_.reserve(indexSize - size_t{count} * kMinEntryBytes);
  Reader r{indexBytes, indexSize};
  for (uint32_t i = 0; i < count; ++i) {
    ArchiveEntry e;
    uint16_t n = 0;
    if (!r.Get(&n, 2) || n == 0 || n > r.size - r.pos) return false;
    const char* name = reinterpret_cast<const char*>(r.p + r.pos);
    if (std::memchr(name, '\0', n)) return false;
    e.nameAt = static_cast<uint32_t>(names_.size());
    e.nameSize = n;
    names_.append(name, n);
    r.pos += n;
    if (!r.Get(&e.flags, 4) || !r.Get(&e.offset, 8) || !r.Get(&e.storedSize, 4) ||
        !r.Get(&e.originalSize, 4) || !r.Get(&e.checksum, 4))
      return false;
    if (e.offset > fileSize || e.storedSize > fileSize - e.offset) return false;
    if (e.originalSize > kMaxEntryBytes || (e.flags & ~(kArchiveFlagLz4 | kArchiveFlagCipher)))
      return false;
    if (!(e.flags & kArchiveFlagLz4) && e.storedSize != e.originalSize) return false;
    if ((e.flags & kArchiveFlagLz4) &&
        (e.originalSize > kMaxLz4EntryBytes ||
         e.originalSize > static_cast<uint64_t>(e.storedSize) * kMaxLz4Ratio))
      return false;
    entries.push_back(e);
  }
  if (r.pos != r.size) return false;
  BuildLookup();
  return true;
}

namespace {

struct ArchiveHeader {
  uint32_t count = 0, indexSize = 0, indexChecksum = 0;
};

ArchiveIndexRead ReadHeader(const uint8_t* h, uint64_t fileSize, ArchiveHeader& header) {
  uint32_t version = 0;
  if (std::memcmp(h, kMagic, 4) != 0) return ArchiveIndexRead::kDamaged;
  std::memcpy(&version, h + 4, 4);
  std::memcpy(&header.count, h + 16, 4);
  std::memcpy(&header.indexSize, h + 20, 4);
  std::memcpy(&header.indexChecksum, h + 24, 4);
  if (version != kVersion || header.indexSize > fileSize - kHeaderSize) return ArchiveIndexRead::kDamaged;
  if (header.count > kMaxArchiveEntries || header.indexSize > kMaxArchiveIndexBytes)
    return ArchiveIndexRead::kTooManyEntries;
  return ArchiveIndexRead::kRead;
}

}  // namespace

ArchiveIndexRead ParseArchive(const std::vector<uint8_t>& bytes, ArchiveIndex& index) {
  index.Clear();
  if (bytes.size() < kHeaderSize) return ArchiveIndexRead::kDamaged;
  ArchiveHeader header;
  const ArchiveIndexRead read = ReadHeader(bytes.data(), bytes.size(), header);
  if (read != ArchiveIndexRead::kRead) return read;
  const uint8_t* indexBytes = bytes.data() + kHeaderSize;
  if (ArchiveChecksum(indexBytes, header.indexSize) != header.indexChecksum) return ArchiveIndexRead::kDamaged;
  std::memcpy(index.nonce, bytes.data() + 8, 8);
  index.fileSize = bytes.size();
  return index.ParseEntries(indexBytes, header.indexSize, header.count) ? ArchiveIndexRead::kRead
                                                                         : ArchiveIndexRead::kDamaged;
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

ArchiveIndexRead ReadArchiveIndexFromFile(const std::string& path, ArchiveIndex& index) {
  index.Clear();
  if (!IsRegularFile(path)) return ArchiveIndexRead::kDamaged;
  std::ifstream in(path, std::ios::binary);
  if (!in) return ArchiveIndexRead::kDamaged;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < static_cast<std::streamoff>(kHeaderSize)) return ArchiveIndexRead::kDamaged;
  in.seekg(0);
  uint8_t headerBytes[kHeaderSize];
  if (!in.read(reinterpret_cast<char*>(headerBytes), kHeaderSize)) return ArchiveIndexRead::kDamaged;
  ArchiveHeader header;
  const ArchiveIndexRead read = ReadHeader(headerBytes, static_cast<uint64_t>(size), header);
  if (read != ArchiveIndexRead::kRead) return read;
  // The index is read once, into a block that lives only while its entries are taken out
  // (left uninitialised: the read fills it).
  std::unique_ptr<uint8_t[]> indexBytes(new uint8_t[header.indexSize + 1]);
  if (header.indexSize && !in.read(reinterpret_cast<char*>(indexBytes.get()), header.indexSize))
    return ArchiveIndexRead::kDamaged;
  if (ArchiveChecksum(indexBytes.get(), header.indexSize) != header.indexChecksum) return ArchiveIndexRead::kDamaged;
  std::memcpy(index.nonce, headerBytes + 8, 8);
  index.fileSize = static_cast<uint64_t>(size);
  return index.ParseEntries(indexBytes.get(), header.indexSize, header.count) ? ArchiveIndexRead::kRead
                                                                              : ArchiveIndexRead::kDamaged;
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
  // An archive the reader would refuse is not made.
  if (inputs.size() > kMaxArchiveEntries) return {};
  size_t indexSize = 0;
  for (const ArchiveInput& in : inputs) indexSize += kMinEntryBytes + in.name.size();
  if (indexSize > kMaxArchiveIndexBytes) return {};
  std::vector<ArchiveEntry> entries;
  std::vector<std::vector<uint8_t>> blobs;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const ArchiveInput& in = inputs[i];
    if (in.name.empty() || in.name.size() > 0xFFFF || in.bytes.size() > kMaxEntryBytes) return {};
    ArchiveEntry e;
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
  uint64_t offset = kHeaderSize + indexSize;
  std::vector<uint8_t> index(indexSize);
  size_t at = 0;
  auto put = [&index, &at](const void* p, size_t n) {
    std::memcpy(index.data() + at, p, n);
    at += n;
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    ArchiveEntry& e = entries[i];
    e.offset = offset;
    offset += e.storedSize;
    const std::string& name = inputs[i].name;
    uint16_t n = static_cast<uint16_t>(name.size());
    put(&n, 2);
    put(name.data(), name.size());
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
  out.resize(offset);
  if (!index.empty()) std::memcpy(out.data() + kHeaderSize, index.data(), index.size());
  for (size_t i = 0; i < entries.size(); ++i)
    if (!blobs[i].empty()) std::memcpy(out.data() + entries[i].offset, blobs[i].data(), blobs[i].size());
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

void ReportArchiveRefused(const std::string& archive, ArchiveIndexRead read) {
  if (read == ArchiveIndexRead::kTooManyEntries) {
    ReportError(true,
                FormatMessageText(LookUpMessage(L"■アーカイブが大きすぎるため読み込めません（上限 %s 項目、索引 %s バイト）"),
                                  std::to_string(kMaxArchiveEntries).c_str(),
                                  std::to_string(kMaxArchiveIndexBytes).c_str()),
                archive, "");
  } else {
    ReportError(true, LookUpMessage(L"■アーカイブが破損しているため読み込めません"), archive, "");
  }
}

// The index of the archive file, read once and kept; null when it is absent, not a regular
// file, refused or damaged. A refused or damaged archive is reported when it is first read,
// and sets `unreadable` each time it is asked for.
std::shared_ptr<const ArchiveIndex> CachedIndex(const std::string& archive, bool& unreadable) {
  ArchiveIndexRead refused = ArchiveIndexRead::kRead;
  {
    std::lock_guard<std::mutex> lock(cacheMutex);
    auto it = cache.find(archive);
    if (it != cache.end()) {
      if (it->second.valid) return it->second.index;
      unreadable = true;
      return nullptr;
    }
    // Absent archives are not cached: they may appear later. Nor is a folder or a FIFO that
    // bears the name of one: it is not an archive at all.
    struct stat st {};
    if (::stat(archive.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    CachedArchive c;
    auto read = std::make_shared<ArchiveIndex>();
    refused = ReadArchiveIndexFromFile(archive, *read);
    c.valid = refused == ArchiveIndexRead::kRead;
    if (c.valid) c.index = std::move(read);
    it = cache.emplace(archive, std::move(c)).first;
    if (it->second.valid) return it->second.index;
  }
  // Reported outside the lock: the report's box may read files itself.
  unreadable = true;
  ReportArchiveRefused(archive, refused);
  return nullptr;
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

namespace {

// The entry of the archives that holds the file; `unreadable` is set when an archive that
// could hold it was refused or is damaged (reported).
bool FindEntry(const std::string& relative, ArchivedFileAt& at, bool& unreadable) {
  std::vector<std::string> parts;
  if (!GameSegments(relative, parts)) return false;
  if (parts.size() < 2 || GameFolder.empty()) return false;
  // The deepest archive first: "Data/BasicData.fenx" before "Data.fenx".
  for (size_t k = parts.size() - 1; k-- > 0;) {
    std::string archive, entry;
    ArchiveAndEntry(parts, k, archive, entry);
    std::shared_ptr<const ArchiveIndex> index = CachedIndex(archive, unreadable);
    if (!index) continue;
    const int i = index->Find(entry);
    if (i < 0) continue;
    at.archive = std::move(archive);
    at.index = std::move(index);
    at.entry = static_cast<size_t>(i);
    return true;
  }
  return false;
}

}  // namespace

bool FindArchivedFile(const std::string& relative, ArchivedFileAt& at, bool* unreadable) {
  bool refused = false;
  const bool found = FindEntry(relative, at, refused);
  if (unreadable != nullptr) *unreadable = refused;
  return found;
}

bool ReadArchivedFileAt(const ArchivedFileAt& at, std::vector<uint8_t>& out) {
  return at.index && ReadArchiveEntryFromFile(at.archive, *at.index, at.entry, out);
}

void ReportDamagedArchiveEntry(const ArchivedFileAt& at) {
  const std::string entry(at.index->Name(at.entry));
  ReportError(true, FormatMessageText(LookUpMessage(L"■アーカイブの「%s」が破損しているため読み込めません"), entry.c_str()),
              at.archive, "");
}

BoundedReadResult ReadArchivedFileResult(const std::string& relative, uint64_t maxBytes, std::vector<uint8_t>& out) {
  ArchivedFileAt at;
  bool unreadable = false;
  // Behind an archive that cannot be read, the file may be there: that archive's report
  // says why it cannot be read, not a missing-file report.
  if (!FindEntry(relative, at, unreadable))
    return unreadable ? BoundedReadResult::kDamaged : BoundedReadResult::kMissing;
  if (at.Size() > maxBytes) return BoundedReadResult::kTooLarge;
  if (ReadArchivedFileAt(at, out)) return BoundedReadResult::kRead;
  out.clear();
  ReportDamagedArchiveEntry(at);
  return BoundedReadResult::kDamaged;
}

bool ReadArchivedFile(const std::string& relative, std::vector<uint8_t>& out) {
  return ReadArchivedFileResult(relative, UINT64_MAX, out) == BoundedReadResult::kRead;
}

namespace {

bool StartsWithFolded(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameFolded(text.substr(0, prefix.size()), prefix);
}

}  // namespace

std::vector<std::string> ListArchivedFiles(const std::string& folderRelativeToGameFolder) {
  std::vector<std::string> names;
  std::vector<std::string> parts;
  if (!GameSegments(folderRelativeToGameFolder, parts) || parts.empty() || GameFolder.empty()) return names;
  // "Data/Icon/" may be packed as "Data/Icon.fenx" (entries at its top) or inside "Data.fenx".
  for (size_t k = parts.size(); k-- > 0;) {
    std::string archive, prefix;
    ArchiveAndEntry(parts, k, archive, prefix);
    bool unreadable = false;  // reported by the index's read; lists nothing
    std::shared_ptr<const ArchiveIndex> index = CachedIndex(archive, unreadable);
    if (!index) continue;
    if (!prefix.empty()) prefix += "/";
    for (size_t i = 0; i < index->entries.size(); ++i) {
      const std::string_view name = index->Name(i);
      if (name.size() <= prefix.size() || !StartsWithFolded(name, prefix)) continue;
      const std::string_view rest = name.substr(prefix.size());
      if (rest.find('/') == std::string_view::npos) names.emplace_back(rest);
    }
  }
  return names;
}
