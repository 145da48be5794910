#include "gamedata/replay.h"
#include "foundation/game_state_reset.h"

#include "foundation/error_report.h"
#include "gamedata/random.h"
#include "messages/message_table.h"
#include "foundation/save_buffer.h"

Replay LiveReplay;
bool ReplayPlaying = false;
bool ReplayEnded = false;

Replay::Replay() {
  kinds.push_back(kReplaySeedMarker);
  values.push_back(static_cast<int32_t>(Random(1)));
}

void Replay::RecordFrame(uint8_t flags) {
  if (flags == currentBits) {
    ++runLength;
    if (runLength >= kReplayLongestRun) {
      kinds.push_back(static_cast<uint8_t>(kReplayLongestRun));
      values.push_back(flags);
      runLength = 0;
    }
    return;
  }
  if (runLength > 0) {
    kinds.push_back(static_cast<uint8_t>(runLength));
    values.push_back(currentBits);
  }
  currentBits = flags;
  runLength = 1;
}

void Replay::PlayFrame(uint8_t& up, uint8_t& down, uint8_t& left, uint8_t& right,
                       uint8_t& decide, uint8_t& cancel, uint8_t& sub, uint8_t& fourth) {
  uint8_t* outputs[8] = {&up, &down, &left, &right, &decide, &cancel, &sub, &fourth};
  for (uint8_t* o : outputs) *o = 0;
  if (playPosition < 0) playPosition = 0;
  const size_t entries = kinds.size() < values.size() ? kinds.size() : values.size();
  while (static_cast<size_t>(playPosition) < entries) {
    const size_t i = static_cast<size_t>(playPosition);
    const uint8_t kind = kinds[i];
    if (kind >= 1 && kind <= 249) {
      const int32_t value = values[i];
      if (value != 0) {
        for (int bit = 0; bit < 8; ++bit) *outputs[bit] = static_cast<uint8_t>((value >> bit) & 1);
      }
      kinds[i] = static_cast<uint8_t>(kind - 1);
      ++playedFrames;
      return;
    }
    if (kind == kReplaySeedCheck && i >= 10) {
      const uint32_t current = Random(1);
      if (static_cast<uint32_t>(values[i]) != current) {
        ReportError(true,
                    FormatMessageText(GetMessageText(L"乱数シードが違います 保存=%d 現在=%d"),
                                      values[i], static_cast<int>(current)),
                    "", "");
      }
    }
    ++playPosition;
  }
  ReportError(true, GetMessageText(L"リプレイデータが終了しました"), "", "");
  ReplayEnded = true;
  ++playedFrames;
}

bool Replay::Load() {
  uint8_t present = 0;
  if (!SaveBuffer.ReadUInt8(present)) return false;
  if (present != 1) return true;
  uint32_t count = 0;
  if (!SaveBuffer.Read(&count, 4)) return false;
  // Every entry takes at least two bytes: a count the data cannot hold is damage.
  if (count > SaveBuffer.Remaining() / 2) {
    SaveBuffer.overrun = true;
    return false;
  }
  kinds.assign(count, 0);
  values.assign(count, 0);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t kind = 0;
    if (!SaveBuffer.ReadUInt8(kind)) return false;
    int32_t value = 0;
    if (kind >= kReplaySeedMarker) {
      if (!SaveBuffer.ReadInt32(value)) return false;
    } else {
      uint8_t v = 0;
      if (!SaveBuffer.ReadUInt8(v)) return false;
      value = v;
    }
    kinds[i] = kind;
    values[i] = value;
  }
  return true;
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
