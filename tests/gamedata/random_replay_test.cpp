#include <gtest/gtest.h>

#include <vector>

#include "gamedata_test_support.h"

namespace {

class RandomReplayTest : public ::testing::Test {
 protected:
  void SetUp() override { StartGameDataTest(); }
};

TEST_F(RandomReplayTest, ParkMillerSequenceFromASeed) {
  EXPECT_EQ(Random(2, 1), 1u);
  EXPECT_EQ(Random(0), 16807u);
  EXPECT_EQ(Random(0), 282475249u);
  EXPECT_EQ(Random(0), 1622650073u);
  EXPECT_EQ(Random(0), 984943658u);
  EXPECT_EQ(Random(1), 984943658u);
}

// A start seed makes runs the same every time, also after the game state is reset.
TEST_F(RandomReplayTest, AStartSeedGivesTheSameRunAfterResets) {
  SetRandomStartSeed(1);
  EXPECT_EQ(Random(0), 16807u);
  EXPECT_EQ(Random(0), 282475249u);
  ResetGameState();
  EXPECT_EQ(Random(1), 1u);
  EXPECT_EQ(Random(0), 16807u);
  SetRandomStartSeed(0);
  EXPECT_NE(Random(1), 16807u);  // the clock again
}

TEST_F(RandomReplayTest, DrawsAboveTwoBillionAreStepsAgain) {
  Random(2, 2147483646u);
  EXPECT_EQ(Random(0), 1865008398u);
  // A seed above the modulus is handled through the 64-bit product.
  Random(2, 4000000000u);
  const uint32_t v = Random(0);
  EXPECT_GE(v, 1u);
  EXPECT_LE(v, 2000000000u);
}

TEST_F(RandomReplayTest, ZeroSeedRestartsFromTheClock) {
  EXPECT_NE(Random(2, 0), 0u);
  EXPECT_NE(Random(1), 0u);
  Random(2, 2147483647u);  // a multiple of the modulus would draw 0
  EXPECT_NE(Random(0), 0u);
}

TEST_F(RandomReplayTest, RecordingKeepsRuns) {
  Random(2, 77);
  Replay r;
  ASSERT_EQ(r.kinds, std::vector<uint8_t>({kReplaySeedMarker}));
  EXPECT_EQ(r.values, std::vector<int32_t>({77}));
  for (uint8_t f : {5, 5, 5, 0}) r.RecordFrame(f);
  // The zero frame of a fresh recording continues no run; the 5s became (3, 5).
  ASSERT_EQ(r.kinds.size(), 2u);
  EXPECT_EQ(r.kinds[1], 3);
  EXPECT_EQ(r.values[1], 5);
  EXPECT_EQ(r.currentBits, 0);
  EXPECT_EQ(r.runLength, 1);
}

TEST_F(RandomReplayTest, LongRunsSplitAt240) {
  Replay r;
  r.RecordFrame(9);
  for (int i = 1; i < 240; ++i) r.RecordFrame(9);
  ASSERT_EQ(r.kinds.size(), 2u);
  EXPECT_EQ(r.kinds[1], 240);
  EXPECT_EQ(r.values[1], 9);
  EXPECT_EQ(r.runLength, 0);
  r.RecordFrame(9);
  EXPECT_EQ(r.runLength, 1);
  EXPECT_EQ(r.kinds.size(), 2u);
}

struct Frame {
  uint8_t f[8];
  uint8_t Bits() const {
    uint8_t b = 0;
    for (int i = 0; i < 8; ++i) b |= static_cast<uint8_t>(f[i] << i);
    return b;
  }
};

Frame Play(Replay& r) {
  Frame fr{};
  r.PlayFrame(fr.f[0], fr.f[1], fr.f[2], fr.f[3], fr.f[4], fr.f[5], fr.f[6], fr.f[7]);
  return fr;
}

TEST_F(RandomReplayTest, RecordedInputPlaysBackFrameForFrame) {
  std::vector<uint8_t> input;
  for (int i = 0; i < 600; ++i) input.push_back(static_cast<uint8_t>((i / 7) % 3 == 0 ? 0 : (i * 37) & 0xFF));
  input.push_back(0xAA);  // a last change flushes the run before it
  Replay recorded;
  for (uint8_t f : input) recorded.RecordFrame(f);

  Replay playback = recorded;  // a loaded replay is copied over the live one
  ReportWatch watch;
  for (size_t i = 0; i + 1 < input.size(); ++i) {
    ASSERT_EQ(Play(playback).Bits(), input[i]) << "frame " << i;
  }
  EXPECT_FALSE(watch.Reported());
  EXPECT_FALSE(ReplayEnded);
  // The run still being recorded was never appended: playback ends here.
  EXPECT_EQ(Play(playback).Bits(), 0);
  EXPECT_TRUE(ReplayEnded);
  EXPECT_NE(watch.Text().find("リプレイデータが終了しました"), std::string::npos);
  EXPECT_EQ(playback.playedFrames, static_cast<int>(input.size()));
}

TEST_F(RandomReplayTest, PlayingEntriesUsesThemUp) {
  Replay r;
  r.kinds = {kReplaySeedMarker, 2};
  r.values = {1234, 9};
  for (int i = 0; i < 2; ++i) {
    const Frame fr = Play(r);
    EXPECT_EQ(fr.Bits(), 9);  // up and right
  }
  EXPECT_EQ(r.kinds[1], 0);
  ReportWatch watch;
  EXPECT_EQ(Play(r).Bits(), 0);
  EXPECT_TRUE(ReplayEnded);
  EXPECT_TRUE(watch.Reported());
  EXPECT_EQ(r.playedFrames, 3);
}

TEST_F(RandomReplayTest, SeedChecksAfterTheFirstTenEntries) {
  Random(2, 500);
  Replay r;
  r.kinds = {kReplaySeedMarker, kReplaySeedCheck};
  r.values = {0, 999};
  for (int i = 0; i < 9; ++i) {
    r.kinds.push_back(0);
    r.values.push_back(0);
  }
  r.kinds.push_back(kReplaySeedCheck);
  r.values.push_back(999);
  r.kinds.push_back(1);
  r.values.push_back(1);
  ReportWatch watch;
  EXPECT_EQ(Play(r).Bits(), 1);
  EXPECT_NE(watch.Text().find("乱数シードが違います 保存=999 現在=500"), std::string::npos) << watch.Text();
  EXPECT_FALSE(ReplayEnded);
}

void Attach(std::vector<uint8_t>& bytes) { SaveBuffer.Attach(bytes.data(), bytes.size()); }

TEST_F(RandomReplayTest, LoadReadsEntriesOfBothWidths) {
  std::vector<uint8_t> bytes = {0x01, 0x02, 0, 0, 0, 0xFA, 0x2A, 0, 0, 0, 0x03, 0x11};
  Attach(bytes);
  Replay r;
  r.playedFrames = 5;
  ASSERT_TRUE(r.Load());
  EXPECT_EQ(r.kinds, std::vector<uint8_t>({250, 3}));
  EXPECT_EQ(r.values, std::vector<int32_t>({42, 17}));
  EXPECT_EQ(r.playedFrames, 5);
  EXPECT_FALSE(SaveBuffer.overrun);
}

TEST_F(RandomReplayTest, EmptySectionLeavesTheRecord) {
  std::vector<uint8_t> bytes = {0x00};
  Attach(bytes);
  Replay r;
  const auto before = r.kinds;
  EXPECT_TRUE(r.Load());
  EXPECT_EQ(r.kinds, before);
}

TEST_F(RandomReplayTest, DamagedSectionsOverrunWithoutAllocating) {
  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;
  } rows[] = {
      {"huge count", {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0x11}},
      {"count past the data", {0x01, 0x03, 0, 0, 0, 0x03, 0x11, 0x04, 0x12}},
      {"cut inside a seed value", {0x01, 0x01, 0, 0, 0, 0xFB, 0x2A, 0}},
      {"no count", {0x01, 0x01}},
      {"nothing", {}},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.name);
    Attach(row.bytes);
    Replay r;
    EXPECT_FALSE(r.Load());
    EXPECT_TRUE(SaveBuffer.overrun);
    EXPECT_LE(r.kinds.size(), row.bytes.size() + 1);
  }
}

}  // namespace


#include "platform/dx.h"
#include "sound_input/input.h"

namespace {

uint8_t PolledBits() {
  const InputStateRecord& s = InputState;
  const uint8_t flags[8] = {s.Up, s.Down, s.Left, s.Right, s.Decide, s.Cancel, s.Sub, s.Trigger};
  uint8_t b = 0;
  for (int i = 0; i < 8; ++i) b |= static_cast<uint8_t>((flags[i] ? 1 : 0) << i);
  return b;
}

TEST_F(RandomReplayTest, TheInputPollRecordsAndPlaysBack) {
  const std::vector<std::vector<int>> keys = {
      {DX_KEY_UP}, {DX_KEY_UP}, {DX_KEY_UP, DX_KEY_Z}, {},
      {DX_KEY_LEFT, DX_KEY_C}, {DX_KEY_X}, {DX_KEY_DOWN}, {}};
  InputState.Reset();
  dxtest::ClearScriptedInput();
  std::vector<uint8_t> seen;
  for (const auto& held : keys) {
    dxtest::PushKeyState(held);
    PollInput();
    seen.push_back(PolledBits());
  }
  EXPECT_EQ(seen[2], kReplayUp | kReplayDecide);
  EXPECT_EQ(seen[4], kReplayLeft | kReplaySub);  // C is the sub key by default

  // Played back with other keys held, the frames come from the record.
  Replay recorded = LiveReplay;
  LiveReplay = recorded;
  ReplayPlaying = true;
  ReplayEnded = false;
  InputState.Reset();
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    dxtest::PushKeyState({DX_KEY_RIGHT});
    PollInput();
    EXPECT_EQ(PolledBits(), seen[i]) << "frame " << i;
  }
  // The last run was still being recorded: the next frame ends the playback, and after
  // that the poll changes nothing.
  dxtest::PushKeyState({DX_KEY_RIGHT});
  PollInput();
  EXPECT_TRUE(ReplayEnded);
  EXPECT_EQ(PolledBits(), 0);
  dxtest::PushKeyState({DX_KEY_RIGHT});
  PollInput();
  EXPECT_EQ(PolledBits(), 0);
  EXPECT_EQ(dxtest::ScriptedInputLeft(), 1u);
  dxtest::ClearScriptedInput();
  ReplayPlaying = false;
  ReplayEnded = false;
}

}  // namespace
