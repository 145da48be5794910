#include "sound_input/download_state.h"
#include "foundation/game_state_reset.h"

DownloadState Download;

int32_t DownloadState::Published(int index) const {
  if (index < 0 || index >= static_cast<int>(published.size())) return 0;
  return published[static_cast<size_t>(index)].load(std::memory_order_relaxed);
}

void DownloadState::Publish(int index, int32_t value) {
  if (index < 0 || index >= static_cast<int>(published.size())) return;
  published[static_cast<size_t>(index)].store(value, std::memory_order_relaxed);
}

void DownloadState::Reset() {
  for (auto& v : published) v.store(0, std::memory_order_relaxed);
  std::lock_guard<std::mutex> hold(receivedLock);
  received.clear();
}

void AbortDownload() {
  // No download worker runs: resetting the state is all there is to do.
  Download.Reset();
}

std::string GetDownloadedText() {
  std::lock_guard<std::mutex> hold(Download.receivedLock);
  if (Download.received.empty()) return "<<NoData>>";
  if (Download.received.find('\0') != std::string::npos) return "<<BinaryFile>>";
  return Download.received;
}

namespace {
const GameStateRegistrar kDownloadReset{"download", [] {
  Download.Reset();
}};
}  // namespace
