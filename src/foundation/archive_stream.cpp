#include "foundation/archive_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "foundation/cipher.h"

namespace {

constexpr uint32_t kFnvBasis = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;
// Stored bytes read from the archive at a time for the LZ4 decoder.
constexpr size_t kInputChunk = size_t{64} << 10;
// LZ4 matches reach at most this far back.
constexpr size_t kWindow = size_t{1} << 16;
constexpr size_t kWindowMask = kWindow - 1;
// The decoder keeps at most about this many states to go back to (each holds a window).
constexpr uint64_t kMostCheckpoints = 32;

uint32_t Fold(uint32_t sum, const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) sum = (sum ^ bytes[i]) * kFnvPrime;
  return sum;
}

// How a read of the archive file went.
enum class FileRead { kRead, kCutShort, kFailed };

// Reads exactly n bytes at `at` of the file: kCutShort when it holds fewer, kFailed when the
// system cannot read it.
FileRead ReadFully(int fd, uint64_t at, uint8_t* out, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd, out + done, n - done, static_cast<off_t>(at + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return FileRead::kFailed;
    if (got == 0) return FileRead::kCutShort;
    done += static_cast<size_t>(got);
  }
  return FileRead::kRead;
}

class ArchivedEntrySource final : public DxByteSource {
 public:
  ArchivedEntrySource(int fd, const ArchiveIndex& index, size_t entry, uint64_t checkpointEvery) : fd_(fd) {
    const ArchiveEntry& e = index.entries[entry];
    offset_ = e.offset;
    stored_ = e.storedSize;
    size_ = e.originalSize;
    checksum_ = e.checksum;
    lz4_ = (e.flags & kArchiveFlagLz4) != 0;
    cipher_ = (e.flags & kArchiveFlagCipher) != 0;
    if (cipher_) {
      uint8_t counter[16];
      ArchiveEntryCounter(index.nonce, static_cast<uint32_t>(entry), counter);
      AesCtrInit(keystream_, ArchiveCipherKey(), counter);
    }
    if (lz4_) every_ = std::max({checkpointEvery, size_ / kMostCheckpoints + 1, uint64_t{kWindow}});
  }
  ~ArchivedEntrySource() override { ::close(fd_); }
  ArchivedEntrySource(const ArchivedEntrySource&) = delete;
  ArchivedEntrySource& operator=(const ArchivedEntrySource&) = delete;

  int64_t Size() const override { return static_cast<int64_t>(size_); }
  bool CheapJumps() const override { return !lz4_; }

  int64_t ReadAt(int64_t at, uint8_t* out, int64_t size) override {
    if (failed_ || at < 0 || size < 0) return -1;
    if (static_cast<uint64_t>(at) >= size_ || size == 0) return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(size), size_ - static_cast<uint64_t>(at)));
    const bool read = lz4_ ? Decode(static_cast<uint64_t>(at), out, n) : ReadStored(static_cast<uint64_t>(at), out, n);
    if (!read) {
      // The decoder's place may lie inside what it failed on: no later read is trusted.
      failed_ = true;
      damaged_ = !fileFailed_;
      return -1;
    }
    return static_cast<int64_t>(n);
  }
  bool Damaged() const override { return damaged_; }

  size_t HeldBytes() const {
    size_t held = window_.capacity() + input_.capacity() + checkpoints_.capacity() * sizeof(Checkpoint);
    for (const Checkpoint& c : checkpoints_) held += c.window.capacity();
    return held;
  }

 private:
  // A state of the LZ4 decoder at the start of a sequence.
  struct Place {
    uint64_t in = 0;   // stored bytes taken
    uint64_t out = 0;  // bytes given
    uint32_t sum = kFnvBasis;
  };
  struct Checkpoint {
    Place place;
    std::vector<uint8_t> window;
  };
  enum class Phase { kToken, kLiterals, kMatch };

  // Stored bytes [at, at + n) of the entry, deciphered. The keystream block of `at` is found
  // by adding its number to the entry's first counter.
  bool Stored(uint64_t at, uint8_t* out, size_t n) {
    if (at > stored_ || n > stored_ - at) return false;
    if (const FileRead read = ReadFully(fd_, offset_ + at, out, n); read != FileRead::kRead) {
      fileFailed_ = read == FileRead::kFailed;
      return false;
    }
    if (!cipher_) return true;
    AesCtrContext c = keystream_;
    uint64_t add = at / 16;
    for (int b = 15; b >= 0 && add != 0; --b) {
      const uint64_t v = c.counter[b] + (add & 0xFF);
      c.counter[b] = static_cast<uint8_t>(v);
      add = (add >> 8) + (v >> 8);
    }
    size_t done = 0;
    if (const size_t skip = at % 16; skip != 0) {
      uint8_t pad[16] = {};
      AesCtrXcrypt(c, pad, 16);
      done = std::min(n, 16 - skip);
      for (size_t i = 0; i < done; ++i) out[i] ^= pad[skip + i];
    }
    AesCtrXcrypt(c, out + done, n - done);
    return true;
  }

  // An entry stored as is: read where asked. The checksum runs over the bytes read in order
  // from the start; once it has covered them all it must agree.
  bool ReadStored(uint64_t at, uint8_t* out, size_t n) {
    if (!Stored(at, out, n)) return false;
    if (at <= checkedTo_ && at + n > checkedTo_) {
      running_ = Fold(running_, out + (checkedTo_ - at), static_cast<size_t>(at + n - checkedTo_));
      checkedTo_ = at + n;
      if (checkedTo_ == size_ && running_ != checksum_) return false;
    }
    return true;
  }

  // ---- LZ4 -------------------------------------------------------------------------------

  bool NextByte(uint8_t& b) {
    if (inPos_ == inLen_) {
      const uint64_t left = stored_ - place_.in;
      if (left == 0) return false;
      inLen_ = static_cast<size_t>(std::min<uint64_t>(left, kInputChunk));
      if (!Stored(place_.in, input_.data(), inLen_)) return false;
      inPos_ = 0;
    }
    b = input_[inPos_++];
    ++place_.in;
    return true;
  }

  // A length's bytes after its nibble of 15: each adds, up to one below 255.
  bool LongerLength(uint64_t& length) {
    uint8_t b = 0;
    do {
      if (!NextByte(b)) return false;
      length += b;
      if (length > size_) return false;
    } while (b == 255);
    return true;
  }

  void Give(uint8_t b, uint8_t* out) {
    window_[place_.out & kWindowMask] = b;
    place_.sum = (place_.sum ^ b) * kFnvPrime;
    ++place_.out;
    if (out != nullptr) *out = b;
  }

  // Gives n bytes at once (to `out` unless null, which then moves past them).
  void GiveRun(const uint8_t* from, size_t n, uint8_t*& out) {
    if (n == 0) return;
    if (out != nullptr) {
      std::memcpy(out, from, n);
      out += n;
    }
    place_.sum = Fold(place_.sum, from, n);
    for (size_t done = 0; done < n;) {
      const size_t at = (place_.out + done) & kWindowMask;
      const size_t piece = std::min(n - done, kWindow - at);
      std::memcpy(window_.data() + at, from + done, piece);
      done += piece;
    }
    place_.out += n;
  }

  // Gives the next n bytes of the entry (to `out` unless null); false on damage.
  bool Give(uint8_t* out, size_t n) {
    while (n > 0) {
      switch (phase_) {
        case Phase::kToken: {
          // A state to go back to, every_ bytes past the furthest one kept: decoding again
          // from a kept state passes only places that already have theirs.
          if (place_.out >= checkpoints_.back().place.out + every_) checkpoints_.push_back(Checkpoint{place_, window_});
          uint8_t token = 0;
          if (!NextByte(token)) return false;
          left_ = token >> 4;
          matchNibble_ = token & 15;
          if (left_ == 15 && !LongerLength(left_)) return false;
          phase_ = Phase::kLiterals;
          break;
        }
        case Phase::kLiterals: {
          const size_t k = static_cast<size_t>(std::min<uint64_t>(left_, n));
          if (place_.out + k > size_) return false;
          for (size_t given = 0; given < k;) {
            uint8_t b = 0;
            if (!NextByte(b)) return false;  // fills input_ when it is used up
            Give(b, out == nullptr ? nullptr : out++);
            // The rest of the chunk read, in one go.
            const size_t run = std::min(k - given - 1, inLen_ - inPos_);
            GiveRun(input_.data() + inPos_, run, out);
            inPos_ += run;
            place_.in += run;
            given += run + 1;
          }
          left_ -= k;
          n -= k;
          if (left_ != 0) break;
          if (place_.in == stored_) {
            if (n > 0) return false;  // the last sequence ended short of the entry's size
            break;
          }
          uint8_t low = 0, high = 0;
          if (!NextByte(low) || !NextByte(high)) return false;
          distance_ = static_cast<uint32_t>(low | high << 8);
          if (distance_ == 0 || distance_ > place_.out) return false;
          left_ = matchNibble_;
          if (left_ == 15 && !LongerLength(left_)) return false;
          left_ += 4;
          phase_ = Phase::kMatch;
          break;
        }
        case Phase::kMatch: {
          const size_t k = static_cast<size_t>(std::min<uint64_t>(left_, n));
          if (place_.out + k > size_) return false;
          for (size_t i = 0; i < k; ++i)
            Give(window_[(place_.out - distance_) & kWindowMask], out == nullptr ? nullptr : out++);
          left_ -= k;
          n -= k;
          if (left_ == 0) phase_ = Phase::kToken;
          break;
        }
      }
    }
    // The whole entry given: the stored bytes must end here, and the checksum agree.
    if (place_.out == size_) {
      const bool ended = place_.in == stored_ && left_ == 0 && phase_ != Phase::kMatch;
      return ended && place_.sum == checksum_;
    }
    return true;
  }

  // Bytes [at, at + n) of an LZ4 entry: from the nearest state at or before `at` when the
  // decoder has passed it, the bytes before it decoded and dropped.
  bool Decode(uint64_t at, uint8_t* out, size_t n) {
    if (checkpoints_.empty()) {
      // The decoder's memory, taken with the first read (a look for the file reads nothing).
      window_.assign(kWindow, 0);
      input_.resize(kInputChunk);
      checkpoints_.push_back(Checkpoint{place_, window_});
    }
    if (at < place_.out) {
      const Checkpoint* from = &checkpoints_.front();
      for (const Checkpoint& c : checkpoints_)
        if (c.place.out <= at) from = &c;
      place_ = from->place;
      window_ = from->window;
      phase_ = Phase::kToken;
      left_ = 0;
      inPos_ = inLen_ = 0;
    }
    if (at > place_.out && !Give(nullptr, static_cast<size_t>(at - place_.out))) return false;
    return Give(out, n);
  }

  int fd_;
  uint64_t offset_ = 0, stored_ = 0, size_ = 0;
  uint32_t checksum_ = 0;
  bool lz4_ = false, cipher_ = false;
  AesCtrContext keystream_{};  // at the entry's first counter
  bool failed_ = false;      // a read failed: every later one fails too
  bool damaged_ = false;     // ... for the entry's damage
  bool fileFailed_ = false;  // ... for the system's failure to read the archive file
  // Stored as is: the checksum of bytes [0, checkedTo_).
  uint64_t checkedTo_ = 0;
  uint32_t running_ = kFnvBasis;
  // LZ4: the decoder.
  Place place_;
  Phase phase_ = Phase::kToken;
  uint64_t left_ = 0;  // literal or match bytes still to give
  uint8_t matchNibble_ = 0;
  uint32_t distance_ = 0;
  std::vector<uint8_t> window_;  // the last kWindow bytes given, by their place
  std::vector<uint8_t> input_;
  size_t inPos_ = 0, inLen_ = 0;  // input_[inPos_, inLen_) are the next stored bytes
  uint64_t every_ = kArchiveStreamCheckpointEvery;
  std::vector<Checkpoint> checkpoints_;
};

}  // namespace

std::unique_ptr<DxByteSource> OpenArchivedFileStream(const ArchivedFileAt& at, uint64_t checkpointEvery) {
  if (!at.index || at.entry >= at.index->entries.size()) return nullptr;
  const int fd = ::open(at.archive.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) != at.index->fileSize) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<ArchivedEntrySource>(fd, *at.index, at.entry, checkpointEvery);
}

size_t ArchiveStreamHeldBytes(const DxByteSource& source) {
  const auto* entry = dynamic_cast<const ArchivedEntrySource*>(&source);
  return entry == nullptr ? 0 : entry->HeldBytes();
}

BoundedReadResult OpenArchivedFileStreamResult(const std::string& relative, uint64_t maxBytes,
                                               std::unique_ptr<DxByteSource>& out) {
  ArchivedFileAt at;
  bool unreadable = false;
  if (!FindArchivedFile(relative, at, &unreadable))
    return unreadable ? BoundedReadResult::kDamaged : BoundedReadResult::kMissing;
  if (at.Size() > maxBytes) return BoundedReadResult::kTooLarge;
  out = OpenArchivedFileStream(at);
  if (out != nullptr) return BoundedReadResult::kRead;
  ReportDamagedArchiveEntry(at);
  return BoundedReadResult::kDamaged;
}
