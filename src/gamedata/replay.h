// The input replay: the player's input as eight flags per frame, kept run by run.
// While no replay plays, the input poll records each frame into the live replay;
// while one plays, the input poll takes each frame's flags from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Entry kinds: 1 to 249 a run of that many frames with the value's flags; 250 the seed
// when recording began; 251 a seed check; 0 and 252 to 255 no entry.
constexpr uint8_t kReplaySeedMarker = 250;
constexpr uint8_t kReplaySeedCheck = 251;
constexpr int kReplayLongestRun = 240;

// Input flags, one bit each.
enum ReplayInputBit : uint8_t {
  kReplayUp = 1 << 0,
  kReplayDown = 1 << 1,
  kReplayLeft = 1 << 2,
  kReplayRight = 1 << 3,
  kReplayDecide = 1 << 4,
  kReplayCancel = 1 << 5,
  kReplaySub = 1 << 6,
  kReplayFourth = 1 << 7,
};

struct ReplayEntry {
  uint8_t kind = 0;
  int32_t value = 0;
  bool operator==(const ReplayEntry&) const = default;
};

struct Replay {
  uint8_t currentBits = 0;  // flags of the run being recorded
  int runLength = 0;        // frames of that run not yet in the entries
  // The entries as a save keeps them, back to back: the kind byte, then the value in one
  // byte (kinds below 250) or in four little-endian bytes (250 and above). A run takes two
  // bytes, as in the file.
  std::vector<uint8_t> entries;
  int playPosition = 0;     // index of the entry playback is at
  size_t playOffset = 0;    // where that entry begins in `entries`
  int playedFrames = 0;     // frames played so far
  bool seedCheckReported = false;  // this playback has reported a seed that differed

  // A new, empty recording that begins with a seed marker of the current seed.
  Replay();

  // Appends one entry.
  void Append(uint8_t kind, int32_t value);
  // The entries one by one (for looking at a replay, not for playing it).
  std::vector<ReplayEntry> List() const;

  // The recording step of one frame.
  void RecordFrame(uint8_t flags);
  // The playback step of one frame: sets each output to 0 or 1.
  void PlayFrame(uint8_t& up, uint8_t& down, uint8_t& left, uint8_t& right, uint8_t& decide,
                 uint8_t& cancel, uint8_t& sub, uint8_t& fourth);
  // Reads the replay section of save data from SaveBuffer; false when the data ran out.
  // Nothing is set aside for the count before its entries are found in the data.
  bool Load();
};

// Moves the SaveBuffer past the replay section at its position, checking that the section
// ends within the data, without keeping its entries; false (with the overrun flag set) when
// the data end first.
bool SkipReplaySection();

extern Replay LiveReplay;
extern bool ReplayPlaying;  // a loaded replay is being played back
extern bool ReplayEnded;    // that playback has reached its end
