#include "gamedata/replay.h"

#include <cstring>

#include "foundation/error_report.h"
#include "foundation/game_state_reset.h"
#include "foundation/save_buffer.h"
#include "gamedata/random.h"
#include "messages/message_table.h"

Replay LiveReplay;
bool ReplayPlaying = false;
bool ReplayEnded = false;

namespace {

size_t ValueWidth(uint8_t kind) { return kind >= kReplaySeedMarker ? 4 : 1; }

// The value of the entry whose kind byte is at `at` (the entry lies whole in the bytes).
int32_t ValueAt(const std::vector<uint8_t>& bytes, size_t at) {
  if (ValueWidth(bytes[at]) == 1) return bytes[at + 1];
  int32_t value = 0;
  std::memcpy(&value, bytes.data() + at + 1, 4);
  return value;
}

// The whole entries of a section found in the data, at most `count` of them.
struct EntriesFound {
  uint32_t count = 0;
  size_t bytes = 0;
  size_t offsetOfEntry = 0;  // where the asked-for entry begins; `bytes` when past the last
};

EntriesFound FindEntries(const uint8_t* data, size_t size, uint32_t count, int entryIndex) {
  EntriesFound found;
  while (found.count < count) {
    if (static_cast<int64_t>(found.count) == entryIndex) found.offsetOfEntry = found.bytes;
    if (found.bytes >= size) break;
    const size_t length = 1 + ValueWidth(data[found.bytes]);
    if (length > size - found.bytes) break;
    found.bytes += length;
    ++found.count;
  }
  if (entryIndex >= static_cast<int64_t>(found.count)) found.offsetOfEntry = found.bytes;
  return found;
}

// Reads the section's present byte and count. False when the section ends there (`count`
// 0) or the data run out (the overrun flag set); a count the data cannot hold, at two
// bytes an entry at least, is taken as running out without a look at the entries.
bool ReadSectionHead(bool& whole, uint32_t& count) {
  whole = false;
  count = 0;
  uint8_t present = 0;
  if (!SaveBuffer.ReadUInt8(present)) return false;
  if (present != 1) {
    whole = true;
    return false;
  }
  if (!SaveBuffer.Read(&count, 4)) return false;
  if (count > SaveBuffer.Remaining() / 2) {
    SaveBuffer.overrun = true;
    return false;
  }
  whole = true;
  return true;
}

// Moves the buffer past the entries found; false, with the overrun flag set, when they are
// fewer than the count.
bool PassEntries(const EntriesFound& found, uint32_t count) {
  SaveBuffer.position += found.bytes;
  if (found.count == count) return true;
  SaveBuffer.overrun = true;
  return false;
}

}  // namespace

Replay::Replay() { Append(kReplaySeedMarker, static_cast<int32_t>(Random(1))); }

void Replay::Append(uint8_t kind, int32_t value) {
  entries.push_back(kind);
  if (ValueWidth(kind) == 1) {
    entries.push_back(static_cast<uint8_t>(value));
    return;
  }
  uint8_t bytes[4];
  std::memcpy(bytes, &value, 4);
  entries.insert(entries.end(), bytes, bytes + 4);
}

std::vector<ReplayEntry> Replay::List() const {
  std::vector<ReplayEntry> list;
  const EntriesFound found = FindEntries(entries.data(), entries.size(), UINT32_MAX, 0);
  for (size_t at = 0; at < found.bytes; at += 1 + ValueWidth(entries[at]))
    list.push_back({entries[at], ValueAt(entries, at)});
  return list;
}

void Replay::RecordFrame(uint8_t flags) {
  if (flags == currentBits) {
    ++runLength;
    if (runLength >= kReplayLongestRun) {
      Append(static_cast<uint8_t>(kReplayLongestRun), flags);
      runLength = 0;
    }
    return;
  }
  if (runLength > 0) Append(static_cast<uint8_t>(runLength), currentBits);
  currentBits = flags;
  runLength = 1;
}

void Replay::PlayFrame(uint8_t& up, uint8_t& down, uint8_t& left, uint8_t& right,
                       uint8_t& decide, uint8_t& cancel, uint8_t& sub, uint8_t& fourth) {
  uint8_t* outputs[8] = {&up, &down, &left, &right, &decide, &cancel, &sub, &fourth};
  for (uint8_t* o : outputs) *o = 0;
  while (playOffset < entries.size()) {
    const uint8_t kind = entries[playOffset];
    const size_t length = 1 + ValueWidth(kind);
    if (length > entries.size() - playOffset) break;  // a cut entry ends the entries
    const int32_t value = ValueAt(entries, playOffset);
    if (kind >= 1 && kind <= 249) {
      if (value != 0) {
        for (int bit = 0; bit < 8; ++bit) *outputs[bit] = static_cast<uint8_t>((value >> bit) & 1);
      }
      entries[playOffset] = static_cast<uint8_t>(kind - 1);
      ++playedFrames;
      return;
    }
    // One playback reports a differing seed once: a replay that went another way differs at
    // every check after, and a box for each would bury the game.
    if (kind == kReplaySeedCheck && playPosition >= 10) {
      const uint32_t current = Random(1);
      if (static_cast<uint32_t>(value) != current && !seedCheckReported) {
        seedCheckReported = true;
        ReportError(true,
                    FormatMessageText(GetMessageText(L"乱数シードが違います 保存=%d 現在=%d"), value,
                                      static_cast<int>(current)),
                    "", "");
      }
    }
    playOffset += length;
    ++playPosition;
  }
  ReportError(true, GetMessageText(L"リプレイデータが終了しました"), "", "");
  ReplayEnded = true;
  ++playedFrames;
}

bool Replay::Load() {
  bool whole = false;
  uint32_t count = 0;
  if (!ReadSectionHead(whole, count)) return whole;
  const uint8_t* start = SaveBuffer.data + SaveBuffer.position;
  // The entries are found in the data first: what is kept is never more than the data hold.
  const EntriesFound found = FindEntries(start, SaveBuffer.Remaining(), count, playPosition);
  entries.assign(start, start + found.bytes);
  entries.shrink_to_fit();
  playOffset = found.offsetOfEntry;
  return PassEntries(found, count);
}

bool SkipReplaySection() {
  bool whole = false;
  uint32_t count = 0;
  if (!ReadSectionHead(whole, count)) return whole;
  return PassEntries(FindEntries(SaveBuffer.data + SaveBuffer.position, SaveBuffer.Remaining(), count, 0), count);
}

namespace {
// The live replay records for the whole run, and a replay loaded for playback plays from the
// title on: a return to the title keeps both. Only the map-scene loop ends a playback (at
// the end of its entries or on the player's cancel key).
const GameStateRegistrar kReplayReset{"replay", [] {
  LiveReplay = Replay{};
  ReplayPlaying = false;
  ReplayEnded = false;
}, game_state::Scope::kGameData};
}  // namespace
