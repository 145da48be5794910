// The download record shared by the main thread and the download worker: the six
// values it publishes (system variables 43 to 48) and the received bytes.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

struct DownloadState {
  enum Published {
    kReceivedBytes = 0,   // bytes received so far
    kTotalBytes = 1,      // bytes announced by the server, -1 when unknown
    kBytesPerSecond = 2,
    kElapsedSeconds = 3,
    kRemainingSeconds = 4,
    kResult = 5,          // 0 running, 1 done, -1 failed or aborted
  };
  std::array<std::atomic<int32_t>, 6> published{};

  std::mutex receivedLock;
  std::string received;   // the bytes of the last download into memory

  int32_t Published(int index) const;
  void Publish(int index, int32_t value);
  void Reset();           // all published values 0, nothing received
};

extern DownloadState Download;

// Stops the download worker and resets the download state.
void AbortDownload();
// The received bytes as text: "<<BinaryFile>>" when they hold a zero byte,
// "<<NoData>>" when there are none.
std::string GetDownloadedText();
