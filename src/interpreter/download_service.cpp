// The main thread's side of the download service: start, per-frame finish and release.
// The worker (sound_input/download_worker.cpp) gets a copy of everything it needs before
// it starts, the play clock and the status's place among it; the waiting interpreter is
// known by its id only.
#include "interpreter/download_service.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

#include "display/screen.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/path_reports.h"
#include "foundation/paths.h"
#include "foundation/text_encoding.h"
#include "gamedata/processing_location.h"
#include "gamedata/screen_sound.h"
#include "gamedata/variables.h"
#include "interpreter/event_interpreter.h"
#include "messages/message_table.h"
#include "picture/picture_list.h"
#include "platform/dx.h"
#include "sound_input/download_url.h"
#include "sound_input/download_worker.h"
#include "sound_input/game_ini_settings.h"
#include "text/frame_share.h"
#include "text/text_expand.h"

namespace {

// Host names no download goes to, by the first URL or a redirect; a URL that contains one
// is refused with its report. One line each, for example:
//   "example.org",
const std::vector<std::string> kRefusedHosts = {
};
constexpr char kFolderFileName[] = "index.htm";
constexpr wchar_t kOutsideTestMessage[] =
    L"[エラー] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。";
constexpr wchar_t kNoFileName[] = L"URLにファイル名が指定されていません";
constexpr wchar_t kRefusedHost[] = L"公式サイトのURLには接続できません";
constexpr size_t kUrlShown = 240;
// A landing text's expansion goes in steps of this many bytes of work (a millisecond or
// two), step after step until the frame's share of time is used.
constexpr size_t kLandingWorkPerStep = size_t{256} << 10;
constexpr std::chrono::milliseconds kLandingTimePerFrame{15};

void SetWaiting(InterpreterId waiter, int32_t value) {
  if (Game_EventInterpreter* in = FindInterpreter(waiter)) in->waitDownload = value;
}

// The play clock in whole seconds; the worker reads it from its thread too.
int SecondCounter() { return std::atomic_ref<int>(LiveScreenSound.ElapsedSeconds).load(std::memory_order_relaxed); }

const std::vector<std::string>*& RefusedHostsSeam() {
  static const std::vector<std::string>* hosts = nullptr;
  return hosts;
}

const std::vector<std::string>& RefusedHosts() { return RefusedHostsSeam() ? *RefusedHostsSeam() : kRefusedHosts; }

bool EndsInSeparator(const std::string& path) {
  return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

// The last part of the URL without its query: after the last "/" (at position 1 or
// later); "index.htm" when the URL ends in "/"; empty when there is none.
std::string UrlFileName(const std::string& url) {
  const std::string bare = url.substr(0, url.find('?'));
  const size_t slash = bare.rfind('/');
  if (slash == std::string::npos || slash == 0) return {};
  if (slash + 1 == bare.size()) return kFolderFileName;
  return bare.substr(slash + 1);
}

// A name that stands for one file of the folder, nothing more.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\:%") == std::string::npos;
}

void RefuseOutside() {
  if (TestPlayFlag)
    FailDownload(GetMessageText(kOutsideTestMessage), OutsideGameFolderText(), FormatProcessingLocation(false));
  else
    FailDownload();
}

// Where the file goes, relative to the game folder ("//" reduced, the URL's file name
// added for a folder).
std::string TargetName(const std::string& destination, const std::string& fileName) {
  std::string name = destination;
  std::replace(name.begin(), name.end(), '\\', '/');
  for (size_t at; (at = name.find("//")) != std::string::npos;) name.erase(at, 1);
  if (EndsInSeparator(name)) name += fileName;
  return name;
}

void ShiftRequestTimes(DownloadState& state) {
  std::rotate(state.requestTimes.rbegin(), state.requestTimes.rbegin() + 1, state.requestTimes.rend());
  state.requestTimes[0] = SecondCounter();
}

void ReleaseWaiter(DownloadState& state) {
  SetWaiting(state.request.waiter, 0);
  state.request.waiter = {};
}

// The text is in its string variable: the download is done.
void Landed(DownloadState& state) {
  {
    // The text read so far goes with the received bytes it was read from.
    std::lock_guard<std::mutex> hold(state.receivedLock);
    if (!state.hasBuffer) {
      state.receivedText = {};
      state.finishedReading.reset();
      state.answeredFinished = false;
    }
  }
  state.active = false;
  state.Publish(DownloadState::kResult, 1);
  ReleaseWaiter(state);
}

// The text of the landing under way (DownloadState::landing) and its string variable.
struct Landing {
  std::unique_ptr<SlicedTextExpansion> expansion;
  int variable = 0;
};

Landing& LandingUnderWay() {
  static Landing landing;
  return landing;
}

// One frame's slice of a landing under way; the download is done after the last.
void ContinueLanding(DownloadState& state) {
  Landing& landing = LandingUnderWay();
  TextFrameShare share(kLandingTimePerFrame);
  bool whole = false;
  while (!whole && share.TakeStep()) whole = landing.expansion->Step(kLandingWorkPerStep, GetPictureFileName);
  if (!whole) return;
  SetStringVariable(landing.variable, landing.expansion->Take());
  landing = {};
  state.landing = false;
  Landed(state);
}

}  // namespace

bool StartDownload(const DownloadRequest& request) {
  DownloadState& state = Download;
  if (state.active) return false;
  state.active = true;
  state.request = request;
  SetWaiting(request.waiter, 1);

  if (NamesRefusedHost(request.url, RefusedHosts())) {
    FailDownload(GetMessageText(kRefusedHost), "URL : " + request.url.substr(0, kUrlShown),
                 FormatProcessingLocation(false));
    return true;
  }
  // The host the connection goes to, not the URL's first letters: in
  // "http://localhost:80@elsewhere/" the host is elsewhere.
  const bool localhost = IsLocalhost(ParseDownloadUrl(request.url));
  if (!IsSafeRelativePath(request.destination)) {
    RefuseOutside();
    return true;
  }
  const std::string fileName = UrlFileName(request.url);
  if (fileName.empty()) {
    FailDownload(GetMessageText(kNoFileName), "URL : " + request.url.substr(0, kUrlShown));
    // Released and reported: no second report from the command.
    return true;
  }
  std::string targetPath;
  if (!request.textOnly && !request.destination.empty()) {
    const std::string name = TargetName(request.destination, fileName);
    if ((EndsInSeparator(request.destination) && !IsPlainFileName(fileName)) || !IsSafeRelativePath(name)) {
      RefuseOutside();
      return true;
    }
    targetPath = GameFolder + name;
  }

  for (int i = 0; i < 5; ++i) state.Publish(i, 0);
  state.Publish(DownloadState::kResult, 0);
  if (!localhost) ShiftRequestTimes(state);
  {
    std::lock_guard<std::mutex> hold(state.receivedLock);
    state.text.clear();
    state.finishedReading.reset();
    state.textIsReading = false;
    state.errorMessage.clear();
    state.errorDetail.clear();
    state.ClearReceived();
    state.hasBuffer = false;
  }
  DownloadJob job;
  job.request = request;
  job.targetPath = targetPath;
  job.localhost = localhost;
  job.refusedHosts = RefusedHosts();
  job.requestTimes = state.requestTimes;
  job.proxyHost = GameIni.ProxyHost;
  job.proxyPort = GameIni.ProxyPort;
  job.startTickMs = DxGetTickMs();
  job.playClock = &LiveScreenSound.ElapsedSeconds;
  job.status = &Screen.sys.downloadValue;
  job.localeName = DataLocaleName();

  state.abort.store(false);
  state.workerDone.store(false);
  state.workerResult.store(0);
  state.worker = std::thread([job = std::move(job)] {
    RunDownload(job);
    Download.workerDone.store(true);
  });
  return true;
}

void PollDownload(DownloadState& state) {
  if (!state.landing) LandingUnderWay() = {};  // released, or never begun
  if (!state.active) return;
  if (state.landing) {
    ContinueLanding(state);
    return;
  }
  if (!state.workerDone.load()) return;
  if (state.worker.joinable()) state.worker.join();
  if (state.workerResult.load() != 1) {
    std::string message, detail;
    {
      std::lock_guard<std::mutex> hold(state.receivedLock);
      message = state.errorMessage;
      detail = state.errorDetail;
    }
    FailDownload(message, detail);
    return;
  }
  // The worker left the text ready (mark removed, converted), as a text of its own or as its
  // reading's, whose text the reads of the received bytes no longer reach (the worker let the
  // bytes go); only the codes, which read the game's values, are expanded here, and only when
  // the text has any.
  std::string text;
  bool mayHoldCodes = false;
  {
    std::lock_guard<std::mutex> hold(state.receivedLock);
    if (state.textIsReading && state.finishedReading) {
      mayHoldCodes = SweepForCodes(*state.finishedReading);
      text = std::move(state.finishedReading->text);
      state.finishedReading.reset();
      state.answeredFinished = false;
    } else {
      text.swap(state.text);
      mayHoldCodes = state.textMayHoldCodes;
    }
  }
  const DownloadRequest& request = state.request;
  if (request.stringVariable >= 1 && mayHoldCodes) {
    // The codes read the game's values, so they are expanded here, a slice per frame; the
    // text lands whole when the last slice is done.
    LandingUnderWay() = {std::make_unique<SlicedTextExpansion>(std::move(text), request.mapEventId,
                                                               request.commonEventId, request.mapId),
                         request.stringVariable};
    state.landing = true;
    ContinueLanding(state);
    return;
  }
  if (request.stringVariable >= 1) SetStringVariable(request.stringVariable, std::move(text));
  Landed(state);
}

void FailDownload(const std::string& message, const std::string& detail, const std::string& location) {
  if (!message.empty() || !detail.empty() || !location.empty()) ReportError(true, message, detail, location);
  SetWaiting(ReleaseDownload(), 0);
}

void SetRefusedDownloadHosts(const std::vector<std::string>* hosts) { RefusedHostsSeam() = hosts; }

void StartDownloadService() {
  // libcurl is opened by the first request (sound_input/download_worker.cpp), not at start-up.
  RemoveDownloadFolder();
}
