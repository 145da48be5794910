// Reads fuzzed bytes as a download's received data (the text so far, never cut inside a
// character it keeps) and as the POST content (its type and body split at the markers).
#include <cstdlib>
#include <mutex>
#include <string>

#include "fuzz_common.h"
#include "sound_input/download_state.h"
#include "sound_input/download_worker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    // Each input is a download of its own: the bytes come after a clear, as the worker
    // starts every download, so the text read so far is read afresh.
    std::lock_guard<std::mutex> hold(Download.receivedLock);
    Download.ClearReceived();
    Download.received = bytes;
    Download.hasBuffer = true;
  }
  Download.request.convertText = false;
  const std::string text = GetDownloadedText();
  if (text != "<<BinaryFile>>" && (text.size() > bytes.size() || bytes.compare(0, text.size(), text) != 0))
    std::abort();
  if (bytes.size() - text.size() > 3 && text != "<<BinaryFile>>") std::abort();

  const PostContent post = SplitPostContent(bytes);
  if (bytes.find(post.body) == std::string::npos) std::abort();
  {
    std::lock_guard<std::mutex> hold(Download.receivedLock);
    Download.ClearReceived();
    Download.hasBuffer = false;
  }
  return 0;
}
