// The download worker's side: the request it runs, copied before it starts with all it
// needs (it calls nothing above sound_input), and the pieces of its work that tests reach
// on their own.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sound_input/download_state.h"

struct DownloadJob {
  DownloadRequest request;
  std::string targetPath;  // absolute; empty when no file is written
  bool localhost = false;  // the URL's host is localhost: no pauses
  // Host names no download goes to, the first URL's and every redirect's.
  std::vector<std::string> refusedHosts;
  std::array<int32_t, 6> requestTimes{};
  std::string proxyHost;   // "NO" direct, a name, or empty for the environment's
  std::string proxyPort;
  int32_t startTickMs = 0;
  // Handed over by the service, read and written atomically from the worker: the play
  // clock in whole seconds (null: 0) and where the HTTP status of the last answer goes
  // (-1 before it; null: nowhere).
  int* playClock = nullptr;
  int* status = nullptr;
  // The locale of the game-data code page, for a text that is converted.
  std::string localeName;
};

// The text a download leaves for its string variable: the bytes up to the first zero byte,
// without a leading UTF-8 byte-order mark, converted from the code page of localeName when
// asked; and whether expanding its codes could change it (when not, the landing leaves it
// as it is). Runs on the worker, so that the frame the text lands in does none of this. The
// conversion goes a part of about partBytes at a time and gives up (an empty text) once
// *stop is set, so that an abort does not wait for the whole of it.
struct DownloadedText {
  std::string text;
  bool mayHoldCodes = false;
};
inline constexpr size_t kDownloadConvertPartBytes = size_t{1} << 20;
DownloadedText PrepareDownloadedText(const std::string& bytes, bool convertText, const std::string& localeName,
                                     const std::atomic<bool>* stop = nullptr,
                                     size_t partBytes = kDownloadConvertPartBytes);

// The POST content split into its content type and body: "<<CONTENT>>" type
// "<<CONTENT_END>>" body; otherwise a form body.
struct PostContent {
  std::string type;
  std::string body;
};
PostContent SplitPostContent(const std::string& content);

// The pauses a download makes before its request, in order: those of the start (for
// the earlier downloads within the last 30 seconds), the fixed half second, those of the
// end. Downloads to localhost make only the fixed one. The play clock is read again after
// each pause; an abort ends them.
void PauseBeforeDownload(const DownloadJob& job);
// One pause of the worker, for the tests: null (the default) is a sleep that an abort ends
// early. Set it while no worker runs.
void SetDownloadPause(void (*pause)(int ms));

// The body of the worker thread: the pauses, the request (its redirects followed one by
// one, each checked before anything connects to it: MayFollowRedirect), the answer into
// the received bytes, the file. Leaves its outcome in Download.workerResult and the error texts.
void RunDownload(const DownloadJob& job);
