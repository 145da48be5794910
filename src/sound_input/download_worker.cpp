// The download worker: pauses, then one HTTP(S) request through libcurl (its redirects
// followed here, not by libcurl, so that each is checked first), the answer into
// the received bytes (a growing buffer with a cap), the file written in one atomic step.
// It never changes the current folder and touches nothing of the main thread but the
// record's atomics, the locked bytes and texts, and the two values the job points to (the
// play clock, the status), read and written atomically.
#include "sound_input/download_worker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <thread>

#include "foundation/text_codes.h"
#include "foundation/text_encoding.h"
#include "foundation/game_folder_walk.h"
#include "foundation/path_reports.h"
#include "platform/dx.h"
#include "sound_input/curl_library.h"
#include "sound_input/download_url.h"

namespace {

constexpr char kUserAgent[] = "FENX RPG EDITOR";
constexpr char kContentStart[] = "<<CONTENT>>";
constexpr char kContentEnd[] = "<<CONTENT_END>>";
constexpr char kFormType[] = "application/x-www-form-urlencoded";
// A fixed text: it does not go through the message table.
constexpr char kCopyFailed[] =
    "[ダウンロード] ファイルがダウンロードできませんでした。以下のファイルが読み取り専用になっていないかご確認下さい。";
constexpr long kMaxRedirects = 5;
constexpr long kConnectSeconds = 30;
constexpr long kStallSeconds = 60;   // this long without a byte fails
constexpr int kFixedPauseMs = 500;
constexpr int kEndPauseMs = 900;
constexpr int kRecentSeconds = 30;
// Per earlier download (request times 1 to 5) within the last 30 seconds.
constexpr int kStartPausesMs[5] = {200, 200, 1000, 1000, 1000};
constexpr int kEndPausesMs[5] = {100, 100, 300, 400, 500};

// curl.h makes these two macros that check the value's type; through the table they are
// called as plain functions.
template <typename Value>
void SetOption(CURL* easy, CURLoption option, Value value) {
  (Curl().curl_easy_setopt)(easy, option, value);
}
template <typename Value>
void GetInfo(CURL* easy, CURLINFO info, Value* value) {
  (Curl().curl_easy_getinfo)(easy, info, value);
}

// The library opens with the first request, and its global state is made once.
bool CurlReady() {
  if (!CurlLibrary().Load()) return false;
  static const bool ready = Curl().curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

void (*&PauseSeam())(int) {
  static void (*pause)(int) = nullptr;
  return pause;
}

int SecondCounter(const DownloadJob& job) {
  return job.playClock ? std::atomic_ref<int>(*job.playClock).load(std::memory_order_relaxed) : 0;
}

void Pause(int ms) {
  if (Download.abort.load()) return;
  if (PauseSeam()) {
    PauseSeam()(ms);
    return;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!Download.abort.load() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void PauseForRecent(const DownloadJob& job, const int (&lengths)[5]) {
  for (int k = 1; k <= 5; ++k)
    if (job.requestTimes[static_cast<size_t>(k)] >= SecondCounter(job) - kRecentSeconds) Pause(lengths[k - 1]);
}

void Fail(const std::string& message = {}, const std::string& detail = {}) {
  {
    std::lock_guard<std::mutex> hold(Download.receivedLock);
    Download.errorMessage = message;
    Download.errorDetail = detail;
  }
  Download.workerResult.store(-1);
}

void PublishStatus(int* to, int32_t status) {
  if (to) std::atomic_ref<int>(*to).store(status, std::memory_order_relaxed);
}

bool IsRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One transfer's own state, seen by the libcurl callbacks.
struct Transfer {
  CURL* easy = nullptr;
  int* status = nullptr;  // the job's
  int32_t startTickMs = 0;
  // Per answer (a redirect's and the last one's).
  bool lengthRead = false;
  bool redirect = false;   // a redirect's body: dropped
  int64_t total = -1;  // -1: not announced
  bool refused = false;  // the status or the length ended it
  // For a text that lands in a string variable: the answer's bytes read as text as they
  // arrive, so that neither the worker's end nor the main thread's first read after it has
  // the whole text to take in; null otherwise. Handed over with the last byte of an
  // announced answer, at the end of the transfer otherwise.
  ReceivedTextReading* reading = nullptr;
  bool handedOver = false;
  bool readingLands = false;  // the reading's text is the string variable's (ReadingIsLandingText)

  void NextAnswer() {
    lengthRead = false;
    redirect = false;
    total = -1;
    refused = false;
  }
};

// With receivedLock held and every received byte taken in.
void HandOver(Transfer& t) {
  if (!t.reading || t.handedOver) return;
  t.readingLands = ReadingIsLandingText(*t.reading, Download.received);
  HandOverReading(std::move(*t.reading));
  t.handedOver = true;
}

void PublishProgress(const Transfer& t, int64_t received) {
  const int32_t elapsed = std::max(0, (DxGetTickMs() - t.startTickMs) / 1000);
  const int32_t speed = static_cast<int32_t>(received / std::max(1, elapsed));
  Download.Publish(DownloadState::kReceivedBytes, static_cast<int32_t>(received));
  Download.Publish(DownloadState::kElapsedSeconds, elapsed);
  Download.Publish(DownloadState::kBytesPerSecond, speed);
  if (t.total >= 0)
    Download.Publish(DownloadState::kRemainingSeconds,
                     static_cast<int32_t>((t.total - received) / std::max(1, speed)));
}

size_t OnData(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (Download.abort.load()) return CURL_WRITEFUNC_ERROR;
  if (!t.lengthRead) {
    t.lengthRead = true;
    long status = 0;
    GetInfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    PublishStatus(t.status, static_cast<int32_t>(status));
    t.redirect = IsRedirect(status);
    if (t.redirect) return n;
    if (status != 200) {
      t.refused = true;
      return CURL_WRITEFUNC_ERROR;
    }
    curl_off_t length = -1;
    GetInfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length > kDownloadByteCap) {
      t.refused = true;
      return CURL_WRITEFUNC_ERROR;
    }
    t.total = length;
    Download.Publish(DownloadState::kTotalBytes, static_cast<int32_t>(length < 0 ? -1 : length));
  }
  if (t.redirect) return n;
  if (t.handedOver) {  // past the announced length
    t.refused = true;
    return CURL_WRITEFUNC_ERROR;
  }
  // Taken in before the bytes are seen, so that the last of them are seen with the reading
  // that holds them. The announced size is below the cap (checked above).
  if (t.reading) {
    TakeInReceived(*t.reading, std::string(data, n), t.total > 0 ? static_cast<size_t>(t.total) : 0);
    SweepForCodes(*t.reading);
  }
  int64_t received = 0;
  {
    std::lock_guard<std::mutex> hold(Download.receivedLock);
    if (Download.received.size() + n > static_cast<size_t>(kDownloadByteCap)) {
      t.refused = true;
      return CURL_WRITEFUNC_ERROR;
    }
    Download.received.append(data, n);
    received = static_cast<int64_t>(Download.received.size());
    if (received == t.total) HandOver(t);
  }
  PublishProgress(t, received);
  return n;
}

int OnProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return Download.abort.load() ? 1 : 0;
}

struct EasyDeleter {
  void operator()(CURL* c) const { Curl().curl_easy_cleanup(c); }
};
struct MultiDeleter {
  void operator()(CURLM* m) const { Curl().curl_multi_cleanup(m); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { Curl().curl_slist_free_all(l); }
};

void SetProxy(CURL* easy, const DownloadJob& job) {
  if (job.proxyHost == "NO") {
    SetOption(easy, CURLOPT_PROXY, "");
    SetOption(easy, CURLOPT_NOPROXY, "*");
  } else if (!job.proxyHost.empty()) {
    const std::string proxy = job.proxyHost + ":" + job.proxyPort;
    SetOption(easy, CURLOPT_PROXY, proxy.c_str());
  }
  // Empty: libcurl takes the environment's proxy.
}

// Runs the transfer until it ends or an abort stops it. CURLE_OK when all of a 200 answer
// arrived.
CURLcode Perform(CURL* easy) {
  std::unique_ptr<CURLM, MultiDeleter> multi(Curl().curl_multi_init());
  if (!multi) return CURLE_OUT_OF_MEMORY;
  Curl().curl_multi_add_handle(multi.get(), easy);
  CURLcode result = CURLE_ABORTED_BY_CALLBACK;
  int running = 1;
  while (!Download.abort.load()) {
    if (Curl().curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      result = CURLE_RECV_ERROR;
      break;
    }
    if (running == 0) {
      int left = 0;
      while (CURLMsg* msg = Curl().curl_multi_info_read(multi.get(), &left))
        if (msg->msg == CURLMSG_DONE) result = msg->data.result;
      break;
    }
    Curl().curl_multi_poll(multi.get(), nullptr, 0, 20, nullptr);
  }
  Curl().curl_multi_remove_handle(multi.get(), easy);
  return result;
}

}  // namespace

PostContent SplitPostContent(const std::string& content) {
  const size_t start = content.find(kContentStart);
  if (start != std::string::npos) {
    const size_t typeAt = start + sizeof(kContentStart) - 1;
    const size_t end = content.find(kContentEnd, typeAt);
    if (end != std::string::npos)
      return {content.substr(typeAt, end - typeAt), content.substr(end + sizeof(kContentEnd) - 1)};
  }
  return {kFormType, content};
}

DownloadedText PrepareDownloadedText(const std::string& bytes, bool convertText, const std::string& localeName,
                                     const std::atomic<bool>* stop, size_t partBytes) {
  DownloadedText out;
  std::string_view text(bytes.data(), std::min(bytes.size(), bytes.find('\0')));
  // A UTF-8 byte-order mark says nothing to the game.
  if (text.size() > 2 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (!convertText) {
    out.text = std::string(text);
  } else {
    // Converted a part at a time, so that a stop is seen between the parts. A part ends
    // after a byte below 0x40, which no code page the game data uses has as the second
    // byte of a character: each part ends on a whole character, and the parts convert to
    // what the whole text converts to.
    partBytes = std::max<size_t>(partBytes, 1);
    out.text.reserve(text.size() + text.size() / 2);
    std::string part;
    for (size_t at = 0; at < text.size();) {
      if (stop && stop->load()) return {};
      size_t end = std::min(text.size(), at + partBytes);
      while (end < text.size() && static_cast<unsigned char>(text[end - 1]) >= 0x40) ++end;
      part.assign(text.substr(at, end - at));
      out.text += CodePageToUtf8(part.c_str(), localeName);
      at = end;
    }
  }
  out.mayHoldCodes = MayHoldTextCodes(out.text);
  return out;
}

void SetDownloadPause(void (*pause)(int ms)) { PauseSeam() = pause; }

void PauseBeforeDownload(const DownloadJob& job) {
  if (!job.localhost) PauseForRecent(job, kStartPausesMs);
  Pause(kFixedPauseMs);
  if (!job.localhost) {
    Pause(kEndPauseMs);
    PauseForRecent(job, kEndPausesMs);
  }
}

void RunDownload(const DownloadJob& job) {
  const DownloadRequest& request = job.request;
  PostContent post;
  if (request.post) {
    post = SplitPostContent(request.content);
    // A line end in the type would add headers of the game's making.
    if (post.type.find_first_of("\r\n") != std::string::npos) return Fail();
  }

  PauseBeforeDownload(job);
  if (Download.abort.load()) return;

  // Without the library the download fails as it does when the network fails.
  if (!CurlReady()) return Fail();
  std::unique_ptr<CURL, EasyDeleter> easy(Curl().curl_easy_init());
  if (!easy) return Fail();
  CURL* c = easy.get();
  Transfer transfer;
  transfer.easy = c;
  transfer.status = job.status;
  transfer.startTickMs = job.startTickMs;
  SetOption(c, CURLOPT_PROTOCOLS_STR, "http,https");
  SetOption(c, CURLOPT_FOLLOWLOCATION, 0L);
  SetOption(c, CURLOPT_USERAGENT, kUserAgent);
  // Certificates are always checked, also where a game's server has a wrong name or date
  // (see docs/departures.md).
  SetOption(c, CURLOPT_SSL_VERIFYPEER, 1L);
  SetOption(c, CURLOPT_SSL_VERIFYHOST, 2L);
  SetOption(c, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  SetOption(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  SetOption(c, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  SetOption(c, CURLOPT_NOSIGNAL, 1L);
  SetOption(c, CURLOPT_WRITEFUNCTION, OnData);
  SetOption(c, CURLOPT_WRITEDATA, &transfer);
  SetOption(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  SetOption(c, CURLOPT_NOPROGRESS, 0L);
  SetProxy(c, job);
  // One list per method: a redirect may turn a POST into a GET.
  auto headerList = [](std::initializer_list<std::string> lines) {
    std::unique_ptr<curl_slist, ListDeleter> list;
    for (const std::string& line : lines) {
      curl_slist* grown = Curl().curl_slist_append(list.get(), line.c_str());
      if (grown) {
        (void)list.release();
        list.reset(grown);
      }
    }
    return list;
  };
  const auto getHeaders = headerList({"Accept: */*"});
  std::unique_ptr<curl_slist, ListDeleter> postHeaders;
  if (request.post) {
    postHeaders = headerList({"Content-Type: " + post.type, "Expect:"});
    SetOption(c, CURLOPT_POST, 1L);
    SetOption(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post.body.size()));
    SetOption(c, CURLOPT_COPYPOSTFIELDS, post.body.c_str());
    SetOption(c, CURLOPT_HTTPHEADER, postHeaders.get());
  } else {
    SetOption(c, CURLOPT_HTTPHEADER, getHeaders.get());
  }

  PublishStatus(job.status, -1);
  uint32_t round = 0;
  {
    std::lock_guard<std::mutex> hold(Download.receivedLock);
    Download.ClearReceived();
    Download.hasBuffer = true;
    round = Download.receivedRound;
  }
  ReceivedTextReading reading;
  if (request.stringVariable >= 1) {
    reading = StartReading(round, request.convertText, request.convertText ? job.localeName : std::string());
    transfer.reading = &reading;
  }
  // The redirects are followed here: each new URL is checked before anything connects to it.
  const DownloadUrl first = ParseDownloadUrl(request.url);
  std::string url = request.url;
  bool posting = request.post;
  CURLcode result = CURLE_OK;
  long status = 0;
  for (long redirects = 0;; ++redirects) {
    SetOption(c, CURLOPT_URL, url.c_str());
    transfer.NextAnswer();
    result = Perform(c);
    if (Download.abort.load()) return;
    GetInfo(c, CURLINFO_RESPONSE_CODE, &status);
    PublishStatus(job.status, static_cast<int32_t>(status));
    if (result != CURLE_OK || !IsRedirect(status)) break;
    char* location = nullptr;
    GetInfo(c, CURLINFO_REDIRECT_URL, &location);
    if (!location || redirects == kMaxRedirects) return Fail();
    const std::string next = location;
    if (!MayFollowRedirect(first, ParseDownloadUrl(next), next, job.refusedHosts)) return Fail();
    url = next;
    // As browsers do: a POST sent on by 301, 302 or 303 becomes a GET without its body.
    if (posting && status != 307 && status != 308) {
      posting = false;
      SetOption(c, CURLOPT_HTTPGET, 1L);
      SetOption(c, CURLOPT_HTTPHEADER, getHeaders.get());
    }
  }
  if (result != CURLE_OK || status != 200 || transfer.refused) return Fail();
  if (!transfer.lengthRead) {
    // An empty answer: the callback never ran.
    curl_off_t length = -1;
    GetInfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    Download.Publish(DownloadState::kTotalBytes, static_cast<int32_t>(length < 0 ? -1 : length));
    PublishProgress(transfer, 0);
  }

  {
    std::lock_guard<std::mutex> hold(Download.receivedLock);
    // A body shorter than announced never counts as done.
    if (transfer.total >= 0 && static_cast<int64_t>(Download.received.size()) != transfer.total) {
      Download.errorMessage.clear();
      Download.workerResult.store(-1);
      return;
    }
    HandOver(transfer);  // an answer of no announced size ends here
    Download.textIsReading = transfer.readingLands;
  }
  // Nothing writes the received bytes from here until the worker has ended, so this thread
  // reads them without the lock (the main thread's reads take it) and copies nothing.
  const std::string& bytes = Download.received;
  if (request.stringVariable >= 1 && !transfer.readingLands) {
    DownloadedText text = PrepareDownloadedText(bytes, request.convertText, job.localeName, &Download.abort);
    std::lock_guard<std::mutex> hold(Download.receivedLock);
    Download.text = std::move(text.text);
    Download.textMayHoldCodes = text.mayHoldCodes;
  }
  if (Download.abort.load()) return;
  if (!request.textOnly && !job.targetPath.empty()) {
    // Its missing folders are made here, never through a link inside the game folder.
    switch (WriteGameFolderFile(job.targetPath, bytes, FolderMaking::kMakeMissing)) {
      case WalkOutcome::kDone: break;
      case WalkOutcome::kOutside:
      case WalkOutcome::kLink:
      case WalkOutcome::kProtected: return Fail(OutsideGameFolderText(), job.targetPath);
      default: return Fail(kCopyFailed, job.targetPath);
    }
  }
  FreeDownloadBuffer();
  Download.workerResult.store(1);
}
