#include <gtest/gtest.h>

#include <algorithm>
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
  EXPECT_EQ(r.List(), std::vector<ReplayEntry>({{kReplaySeedMarker, 77}}));
  for (uint8_t f : {5, 5, 5, 0}) r.RecordFrame(f);
  // The zero frame of a fresh recording continues no run; the 5s became (3, 5).
  EXPECT_EQ(r.List(), std::vector<ReplayEntry>({{kReplaySeedMarker, 77}, {3, 5}}));
  // A run takes two bytes, as in a save.
  EXPECT_EQ(r.entries.size(), 5u + 2u);
  EXPECT_EQ(r.currentBits, 0);
  EXPECT_EQ(r.runLength, 1);
}

TEST_F(RandomReplayTest, LongRunsSplitAt240) {
  Replay r;
  r.RecordFrame(9);
  for (int i = 1; i < 240; ++i) r.RecordFrame(9);
  ASSERT_EQ(r.List().size(), 2u);
  EXPECT_EQ(r.List()[1], (ReplayEntry{240, 9}));
  EXPECT_EQ(r.runLength, 0);
  r.RecordFrame(9);
  EXPECT_EQ(r.runLength, 1);
  EXPECT_EQ(r.List().size(), 2u);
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
  r.entries.clear();
  r.Append(kReplaySeedMarker, 1234);
  r.Append(2, 9);
  for (int i = 0; i < 2; ++i) {
    const Frame fr = Play(r);
    EXPECT_EQ(fr.Bits(), 9);  // up and right
  }
  EXPECT_EQ(r.List()[1].kind, 0);
  ReportWatch watch;
  EXPECT_EQ(Play(r).Bits(), 0);
  EXPECT_TRUE(ReplayEnded);
  EXPECT_TRUE(watch.Reported());
  EXPECT_EQ(r.playedFrames, 3);
}

TEST_F(RandomReplayTest, SeedChecksAfterTheFirstTenEntries) {
  Random(2, 500);
  Replay r;
  r.entries.clear();
  r.Append(kReplaySeedMarker, 0);
  r.Append(kReplaySeedCheck, 999);
  for (int i = 0; i < 9; ++i) r.Append(0, 0);
  r.Append(kReplaySeedCheck, 999);
  r.Append(1, 1);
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
  EXPECT_EQ(r.List(), std::vector<ReplayEntry>({{250, 42}, {3, 17}}));
  EXPECT_EQ(r.playedFrames, 5);
  EXPECT_FALSE(SaveBuffer.overrun);
}

TEST_F(RandomReplayTest, EmptySectionLeavesTheRecord) {
  std::vector<uint8_t> bytes = {0x00};
  Attach(bytes);
  Replay r;
  const auto before = r.List();
  EXPECT_TRUE(r.Load());
  EXPECT_EQ(r.List(), before);
}

TEST_F(RandomReplayTest, DamagedSectionsOverrunWithoutAllocating) {
  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;
  } rows[] = {
      {"huge count", {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0x11}},
      {"count past the data", {0x01, 0x03, 0, 0, 0, 0x03, 0x11, 0x04, 0x12}},
      {"cut inside a seed value", {0x01, 0x01, 0, 0, 0, 0xFB, 0x2A, 0}},
      // Two bytes an entry would fit; the seeds take five.
      {"a count that fits runs, of seeds", {0x01, 0x03, 0, 0, 0, 0xFB, 1, 2, 3, 4, 0xFB, 1}},
      {"no count", {0x01, 0x01}},
      {"nothing", {}},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.name);
    Attach(row.bytes);
    Replay r;
    const size_t fresh = r.entries.capacity();
    EXPECT_FALSE(r.Load());
    EXPECT_TRUE(SaveBuffer.overrun);
    EXPECT_LE(r.entries.capacity(), std::max(fresh, row.bytes.size()));
    Attach(row.bytes);
    EXPECT_FALSE(SkipReplaySection());
    EXPECT_TRUE(SaveBuffer.overrun);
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

namespace {

void AttachBytes(std::vector<uint8_t>& bytes) { SaveBuffer.Attach(bytes.data(), bytes.size()); }

// Passing over a section and reading it end at the same byte; neither reads past it.
TEST_F(RandomReplayTest, SkippingASectionEndsWhereReadingItEnds) {
  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t end;
  } rows[] = {
      {"no replay", {0x00, 0x99}, 1},
      {"another present byte", {0x07, 0x99}, 1},
      {"no entries", {0x01, 0, 0, 0, 0, 0x99}, 5},
      {"both widths", {0x01, 0x02, 0, 0, 0, 0xFA, 0x2A, 0, 0, 0, 0x03, 0x11, 0x99}, 12},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.name);
    AttachBytes(row.bytes);
    EXPECT_TRUE(SkipReplaySection());
    EXPECT_EQ(SaveBuffer.position, row.end);
    AttachBytes(row.bytes);
    Replay r;
    EXPECT_TRUE(r.Load());
    EXPECT_EQ(SaveBuffer.position, row.end);
    EXPECT_FALSE(SaveBuffer.overrun);
  }
}

// A count that the check of two bytes an entry lets through, of entries that take five:
// what is kept follows the bytes found, never the count.
TEST_F(RandomReplayTest, ALargeCountThatRunsOutKeepsNoMoreThanTheData) {
  const uint32_t count = 1000000;
  std::vector<uint8_t> bytes = {0x01};
  bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&count), reinterpret_cast<const uint8_t*>(&count) + 4);
  for (uint32_t i = 0; bytes.size() < 5 + 2 * size_t{count}; ++i) {
    bytes.push_back(kReplaySeedCheck);
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&i), reinterpret_cast<const uint8_t*>(&i) + 4);
  }
  AttachBytes(bytes);
  Replay r;
  EXPECT_FALSE(r.Load());
  EXPECT_TRUE(SaveBuffer.overrun);
  EXPECT_LE(r.entries.capacity(), bytes.size());
  EXPECT_EQ(r.List().size(), (bytes.size() - 5) / 5) << "the whole entries found stay";
}

// A record read with a play position plays on from that entry.
TEST_F(RandomReplayTest, LoadKeepsThePlayPositionOnItsEntry) {
  std::vector<uint8_t> bytes = {0x01, 0x03, 0, 0, 0, 0xFA, 0x2A, 0, 0, 0, 0x03, 0x11, 0x01, 0x05};
  AttachBytes(bytes);
  Replay r;
  r.playPosition = 2;
  ASSERT_TRUE(r.Load());
  EXPECT_EQ(r.playOffset, 7u);
  EXPECT_EQ(Play(r).Bits(), 5);
}

// However many seed checks differ, a playback says so once; the end is still reported.
TEST_F(RandomReplayTest, OnePlaybackReportsADifferingSeedOnce) {
  Random(2, 500);
  Replay r;
  for (int i = 0; i < 10; ++i) r.Append(0, 0);
  for (int i = 0; i < 1000; ++i) {
    r.Append(kReplaySeedCheck, 999);
    r.Append(1, 1);
  }
  ReportWatch watch;
  EXPECT_EQ(Play(r).Bits(), 1);
  EXPECT_NE(watch.Text().find("乱数シードが違います 保存=999 現在=500"), std::string::npos) << watch.Text();
  watch.Clear();
  for (int i = 1; i < 1000; ++i) ASSERT_EQ(Play(r).Bits(), 1) << i;
  EXPECT_FALSE(watch.Reported()) << watch.Text();
  EXPECT_EQ(Play(r).Bits(), 0);
  EXPECT_NE(watch.Text().find("リプレイデータが終了しました"), std::string::npos);
  // A replay loaded afresh is a new playback, which reports again.
  Replay next;
  for (int i = 0; i < 10; ++i) next.Append(0, 0);
  next.Append(kReplaySeedCheck, 999);
  next.Append(1, 1);
  watch.Clear();
  Play(next);
  EXPECT_NE(watch.Text().find("乱数シードが違います"), std::string::npos);
}

}  // namespace
