// The frames a movie decodes ahead: taken by the clock, the passed-over ones dropped, the
// decoder held to a few frames beyond the clock, buffers going round.
#include <gtest/gtest.h>

#include "platform/movie_frame_queue.h"

namespace {

MovieFrame FrameAt(int64_t ms, size_t bytes = 16) { return MovieFrame{ms, std::vector<uint8_t>(bytes)}; }

// The frames at 0, 40, 80 and 120 ms, taken by a clock that moves on (or stays): each take
// gives the newest frame due, or none, and counts the due frames it passed over.
TEST(MovieFrameQueue, TakesTheNewestFrameDueAndDropsThoseBefore) {
  MovieFrameQueue q(4);
  for (int64_t ms : {0, 40, 80, 120}) q.Push(FrameAt(ms));
  struct Take {
    int64_t clock;
    int64_t frame;  // -1: none
    int64_t dropped;
  } takes[] = {{0, 0, 0}, {0, -1, 0}, {39, -1, 0}, {100, 80, 1}, {110, -1, 1}, {500, 120, 1}, {900, -1, 1}};
  for (const Take& t : takes) {
    SCOPED_TRACE(t.clock);
    const std::optional<MovieFrame> f = q.TakeDue(t.clock);
    EXPECT_EQ(f ? f->ms : -1, t.frame);
    EXPECT_EQ(q.Dropped(), t.dropped);
  }
  EXPECT_EQ(q.Waiting(), 0u);
}

// The decoder goes on while fewer than `ahead` frames wait beyond the clock: frames due
// already do not hold it back (the frame thread drops them at its next look).
TEST(MovieFrameQueue, WantsFramesWhileFewWaitBeyondTheClock) {
  MovieFrameQueue q(2);
  EXPECT_TRUE(q.WantsFrame(0));
  for (int64_t ms : {0, 40, 80}) q.Push(FrameAt(ms));
  EXPECT_FALSE(q.WantsFrame(0)) << "40 and 80 wait beyond 0";
  EXPECT_FALSE(q.WantsFrame(39));
  EXPECT_TRUE(q.WantsFrame(40)) << "only 80 beyond 40";
  EXPECT_TRUE(q.WantsFrame(1000));
}

// A seek drops every waiting frame and counts drops from 0 again; a skipped frame counts.
TEST(MovieFrameQueue, ClearDropsEveryFrame) {
  MovieFrameQueue q(3);
  for (int64_t ms : {0, 40, 80}) q.Push(FrameAt(ms));
  q.TakeDue(50);
  q.NoteSkipped();
  EXPECT_EQ(q.Dropped(), 2);
  q.Clear();
  EXPECT_EQ(q.Waiting(), 0u);
  EXPECT_EQ(q.Dropped(), 0);
  EXPECT_FALSE(q.TakeDue(1000).has_value());
}

// Buffers of frames shown or dropped come back for the next frames, a few of them at most:
// the decoder does not allocate a frame's pixels per frame, nor hoard them.
TEST(MovieFrameQueue, BuffersGoRound) {
  MovieFrameQueue q(2);
  EXPECT_EQ(q.TakeBuffer().capacity(), 0u);
  MovieFrame f = FrameAt(0, 4096);
  const uint8_t* pixels = f.pixels.data();
  q.Push(std::move(f));
  q.Push(FrameAt(40, 4096));
  std::optional<MovieFrame> shown = q.TakeDue(40);  // frame 0 dropped: its buffer comes back
  ASSERT_TRUE(shown.has_value());
  std::vector<uint8_t> again = q.TakeBuffer();
  EXPECT_EQ(again.data(), pixels);
  q.GiveBack(std::move(shown->pixels));
  EXPECT_EQ(q.TakeBuffer().capacity(), 4096u);
  for (int i = 0; i < 10; ++i) q.GiveBack(std::vector<uint8_t>(64));
  int kept = 0;
  while (q.TakeBuffer().capacity() > 0) ++kept;
  EXPECT_EQ(kept, 4) << "the frames that may wait beyond the clock, the one due and the one uploading";
}

}  // namespace
