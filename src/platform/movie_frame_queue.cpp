// The frames a movie decodes ahead of its clock (movie_frame_queue.h).
#include "platform/movie_frame_queue.h"

#include <utility>

bool MovieFrameQueue::WantsFrame(int64_t clockMs) const {
  int beyond = 0;
  for (const MovieFrame& f : frames_)
    if (f.ms > clockMs) ++beyond;
  return beyond < ahead_;
}

std::vector<uint8_t> MovieFrameQueue::TakeBuffer() {
  if (spare_.empty()) return {};
  std::vector<uint8_t> buffer = std::move(spare_.back());
  spare_.pop_back();
  return buffer;
}

void MovieFrameQueue::Push(MovieFrame frame) { frames_.push_back(std::move(frame)); }

std::optional<MovieFrame> MovieFrameQueue::TakeDue(int64_t clockMs) {
  std::optional<MovieFrame> newest;
  while (!frames_.empty() && frames_.front().ms <= clockMs) {
    if (newest) {
      GiveBack(std::move(newest->pixels));
      ++dropped_;
    }
    newest = std::move(frames_.front());
    frames_.pop_front();
  }
  return newest;
}

void MovieFrameQueue::GiveBack(std::vector<uint8_t> buffer) {
  // Enough for every frame that may wait and the one being uploaded; more are freed.
  if (buffer.capacity() == 0 || spare_.size() > static_cast<size_t>(ahead_) + 1) return;
  spare_.push_back(std::move(buffer));
}

void MovieFrameQueue::Clear() {
  for (MovieFrame& f : frames_) GiveBack(std::move(f.pixels));
  frames_.clear();
  dropped_ = 0;
}
