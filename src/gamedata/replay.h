// The input replay: the player's input as eight flags per frame, kept run by run.
// While no replay plays, the input poll records each frame into the live replay;
// while one plays, the input poll takes each frame's flags from it.
#pragma once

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

struct Replay {
  uint8_t currentBits = 0;     // flags of the run being recorded
  int runLength = 0;           // frames of that run not yet in the lists
  std::vector<uint8_t> kinds;  // one kind per entry
  std::vector<int32_t> values; // one value per entry
  int playPosition = 0;        // the entry playback is at
  int playedFrames = 0;        // frames played so far

  // A new, empty recording that begins with a seed marker of the current seed.
  Replay();

  // The recording step of one frame.
  void RecordFrame(uint8_t flags);
  // The playback step of one frame: sets each output to 0 or 1.
  void PlayFrame(uint8_t& up, uint8_t& down, uint8_t& left, uint8_t& right, uint8_t& decide,
                 uint8_t& cancel, uint8_t& sub, uint8_t& fourth);
  // Reads the replay section of save data from SaveBuffer; false when the data ran out.
  bool Load();
};

extern Replay LiveReplay;
extern bool ReplayPlaying;  // a loaded replay is being played back
extern bool ReplayEnded;    // that playback has reached its end
