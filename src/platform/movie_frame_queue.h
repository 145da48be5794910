// The frames a movie decodes ahead of its clock, handed from its decoding thread to the frame
// thread. The decoding thread pushes converted frames in time order while fewer than a few
// wait beyond the clock; the frame thread takes the newest frame its clock has reached, and
// the ones before it, never shown, are dropped. Pixel buffers go round: a frame shown or
// dropped gives its buffer back for the next frame, so the decoding thread does not allocate
// a frame's pixels per frame.
//
// The queue itself is not locked: its owner (dx_movie.cpp) holds its lock around every call.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

struct MovieFrame {
  int64_t ms = 0;               // the frame's time in the movie
  std::vector<uint8_t> pixels;  // BGRA rows of the movie's width, without padding
};

class MovieFrameQueue {
 public:
  // At most `ahead` frames wait beyond the clock.
  explicit MovieFrameQueue(int ahead) : ahead_(ahead) {}

  // The decoding thread's side.
  // True while fewer than `ahead` frames wait beyond clockMs.
  bool WantsFrame(int64_t clockMs) const;
  // A buffer given back, else an empty one.
  std::vector<uint8_t> TakeBuffer();
  // A frame that comes after those waiting.
  void Push(MovieFrame frame);
  // A frame decoded but never converted: a later one was due already.
  void NoteSkipped() { ++dropped_; }

  // The frame thread's side.
  // The newest frame due at clockMs, the frames due before it dropped; none when no frame
  // is due.
  std::optional<MovieFrame> TakeDue(int64_t clockMs);
  // A frame's buffer once its pixels are uploaded (or the frame is dropped).
  void GiveBack(std::vector<uint8_t> buffer);
  // A seek: every waiting frame is dropped, the count of frames dropped starts again.
  void Clear();

  // Frames dropped (taken over by a later one, or skipped) since the queue was made or cleared.
  int64_t Dropped() const { return dropped_; }
  size_t Waiting() const { return frames_.size(); }

 private:
  int ahead_;
  std::deque<MovieFrame> frames_;
  std::vector<std::vector<uint8_t>> spare_;
  int64_t dropped_ = 0;
};
