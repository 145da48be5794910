// The download record shared with the worker, its release and abort, and the received
// text.
#include "sound_input/download_state.h"

#include <filesystem>

#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"
#include "foundation/paths.h"
#include "foundation/text_encoding.h"
#include "gamedata/event_waits.h"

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
  received.shrink_to_fit();
  hasBuffer = false;
  text.clear();
  textMayHoldCodes = false;
  landing = false;
  errorMessage.clear();
  errorDetail.clear();
}

void FreeDownloadBuffer() {
  if (Download.abort.load()) return;
  std::lock_guard<std::mutex> hold(Download.receivedLock);
  Download.received.clear();
  Download.received.shrink_to_fit();
  Download.hasBuffer = false;
}

InterpreterId ReleaseDownload() {
  DownloadState& state = Download;
  if (state.worker.joinable()) {
    state.abort.store(true);
    state.worker.join();
    state.abort.store(false);
  }
  state.landing = false;
  FreeDownloadBuffer();
  state.Publish(DownloadState::kTotalBytes, -1);
  state.Publish(DownloadState::kReceivedBytes, -1);
  state.Publish(DownloadState::kResult, -1);
  state.active = false;
  const InterpreterId waiter = state.request.waiter;
  state.request.waiter = {};
  return waiter;
}

void AbortDownload() {
  DownloadState& state = Download;
  if (!state.worker.joinable() && !state.landing) return;
  // The worker's request and pauses end at the flag; only after it is gone is anything
  // it used let go.
  if (state.worker.joinable()) {
    state.abort.store(true);
    state.worker.join();
    state.abort.store(false);
  }
  const InterpreterId waiter = ReleaseDownload();
  if (waiter.generation != 0) LiveEventWaits().SetDownloadWait(waiter, 0);
}

namespace {

// The length of the text without an unfinished UTF-8 sequence at its end.
size_t CompleteUtf8Length(const std::string& bytes) {
  size_t start = bytes.size();
  while (start > 0) {
    --start;
    auto c = static_cast<unsigned char>(bytes[start]);
    if (c < 0x80 || c > 0xBF) break;
  }
  if (bytes.empty()) return 0;
  auto lead = static_cast<unsigned char>(bytes[start]);
  size_t need = 1;
  if (lead >= 0xC0 && lead <= 0xDF) need = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) need = 3;
  else if (lead >= 0xF0 && lead <= 0xF7) need = 4;
  return bytes.size() - start < need ? start : bytes.size();
}

}  // namespace

std::string GetDownloadedText() {
  std::string bytes;
  {
    std::lock_guard<std::mutex> hold(Download.receivedLock);
    if (!Download.hasBuffer) return "<<NoData>>";
    bytes = Download.received;
  }
  if (bytes.find('\0') != std::string::npos) return "<<BinaryFile>>";
  bytes.resize(CompleteUtf8Length(bytes));
  if (Download.request.convertText) return CodePageToUtf8(bytes.c_str(), DataLocaleName());
  return bytes;
}

void RemoveDownloadFolder() {
  namespace fs = std::filesystem;
  const std::string folder = DataFolderPath + "_NetDownloadData";
  std::error_code error;
  if (!fs::is_directory(fs::u8path(GameFolder + folder), error)) return;
  std::string dataFolder = DataFolderPath;
  if (!dataFolder.empty()) dataFolder.pop_back();
  MoveFolderTree(folder.c_str(), dataFolder.c_str());
  fs::remove(fs::u8path(GameFolder + folder), error);
}

namespace {
const GameStateRegistrar kDownloadReset{"download", [] {
  AbortDownload();
  Download.Reset();
}};
}  // namespace
