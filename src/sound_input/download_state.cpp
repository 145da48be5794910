// The download record shared with the worker, its release and abort, and the received
// text.
#include "sound_input/download_state.h"

#include <algorithm>
#include <filesystem>

#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"
#include "foundation/paths.h"
#include "foundation/text_codes.h"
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
  receivedText = {};
  answeredFinished = false;
  std::lock_guard<std::mutex> hold(receivedLock);
  ClearReceived();
  received.shrink_to_fit();
  hasBuffer = false;
  text.clear();
  textMayHoldCodes = false;
  finishedReading.reset();
  textIsReading = false;
  landing = false;
  errorMessage.clear();
  errorDetail.clear();
}

void DownloadState::ClearReceived() {
  received.clear();
  ++receivedRound;
}

void FreeDownloadBuffer() {
  if (Download.abort.load()) return;
  std::lock_guard<std::mutex> hold(Download.receivedLock);
  Download.ClearReceived();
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
  state.receivedText = {};
  state.answeredFinished = false;
  {
    std::lock_guard<std::mutex> hold(state.receivedLock);
    state.finishedReading.reset();
    state.textIsReading = false;
  }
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

bool IsUtf8Continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// The length of the bytes taken in without an unfinished UTF-8 sequence at their end.
size_t CompleteUtf8Length(const ReceivedTextReading& reading) {
  // With no lead byte at all the first byte stands alone.
  if (!reading.hasLead) return reading.taken;
  const unsigned char lead = reading.leadByte;
  size_t need = 1;
  if (lead >= 0xC0 && lead <= 0xDF) need = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) need = 3;
  else if (lead >= 0xF0 && lead <= 0xF7) need = 4;
  return reading.taken - reading.lastLead < need ? reading.lastLead : reading.taken;
}

// The room the text of a download of `announced` bytes (0: not announced) takes: a text
// converted from a code page grows by about half on its way to UTF-8, and the converter
// works with a little room to spare past the end of what it writes.
size_t TextRoom(const ReceivedTextReading& reading, size_t announced) {
  if (announced == 0 || !reading.converter) return announced;
  constexpr size_t kConverterSpare = 64;
  return announced + announced / 2 + kConverterSpare;
}

}  // namespace

void TakeInReceived(ReceivedTextReading& reading, std::string fresh, size_t announced) {
  if (fresh.empty()) return;
  if (!reading.binary && fresh.find('\0') != std::string::npos) {
    reading.binary = true;
    reading.waiting.clear();
    reading.text.clear();
    reading.endBytes = 0;
    reading.converter.reset();
  }
  for (size_t i = fresh.size(); i-- > 0;) {
    if (IsUtf8Continuation(static_cast<unsigned char>(fresh[i]))) continue;
    reading.lastLead = reading.taken + i;
    reading.leadByte = static_cast<unsigned char>(fresh[i]);
    reading.hasLead = true;
    break;
  }
  reading.taken += fresh.size();
  if (reading.binary) return;
  reading.text.resize(reading.text.size() - reading.endBytes);
  reading.endBytes = 0;
  // A code found in the stand-in taken off keeps the answer yes: a yes only costs a sweep.
  reading.codesCheckedTo = std::min(reading.codesCheckedTo, reading.text.size());
  // The complete length never falls back: the waiting bytes lie past the last one.
  const size_t complete = CompleteUtf8Length(reading);
  const size_t waitingStart = reading.taken - fresh.size() - reading.waiting.size();
  const size_t ready = complete - waitingStart;
  const auto use = [&](const std::string& bytes) {
    if (reading.converter) reading.converter->Append(bytes.data(), ready, reading.text);
    else reading.text.append(bytes, 0, ready);
  };
  const size_t room = TextRoom(reading, announced);
  if (reading.waiting.empty() && reading.text.empty() && !reading.converter && fresh.size() >= room) {
    // All there is (or nothing announced): the received piece becomes the text, uncopied.
    reading.waiting.assign(fresh, ready, std::string::npos);
    fresh.resize(ready);
    reading.text = std::move(fresh);
  } else {
    if (reading.text.capacity() < room) reading.text.reserve(room);
    if (reading.waiting.empty()) {
      use(fresh);
      reading.waiting.assign(fresh, ready, std::string::npos);
    } else {
      reading.waiting += fresh;
      use(reading.waiting);
      reading.waiting.erase(0, ready);
    }
  }
  if (reading.converter) {
    const std::string end = reading.converter->End();
    reading.text += end;
    reading.endBytes = end.size();
  }
}

ReceivedTextReading StartReading(uint32_t round, bool convertText, const std::string& localeName) {
  ReceivedTextReading reading;
  reading.round = round;
  reading.convertText = convertText;
  reading.localeName = localeName;
  if (convertText) reading.converter = std::make_unique<CodePageStreamToUtf8>(CodePageOfLocaleName(localeName));
  return reading;
}

bool SweepForCodes(ReceivedTextReading& reading) {
  if (reading.binary) return false;  // the answer is "<<BinaryFile>>"
  if (!reading.mayHoldCodes && reading.codesCheckedTo < reading.text.size()) {
    // Starts two bytes back: an alignment code may begin in the bytes checked before.
    const size_t from = reading.codesCheckedTo > 2 ? reading.codesCheckedTo - 2 : 0;
    reading.mayHoldCodes = MayHoldTextCodes(std::string_view(reading.text).substr(from));
    reading.codesCheckedTo = reading.text.size();
  }
  return reading.mayHoldCodes;
}

bool ReadingIsLandingText(const ReceivedTextReading& reading, const std::string& bytes) {
  return reading.taken == bytes.size() && !reading.binary && reading.waiting.empty() &&
         bytes.compare(0, 3, "\xEF\xBB\xBF") != 0;
}

void HandOverReading(ReceivedTextReading&& reading) {
  Download.finishedReading = std::make_unique<ReceivedTextReading>(std::move(reading));
}

const std::string& GetDownloadedText() {
  static const std::string kNoData = "<<NoData>>";
  static const std::string kBinaryFile = "<<BinaryFile>>";
  ReceivedTextReading& reading = Download.receivedText;
  const bool convertText = Download.request.convertText;
  // The announced size, bounded by what a download may bring.
  const int32_t total = Download.Published(DownloadState::kTotalBytes);
  const size_t announced = total > 0 ? static_cast<size_t>(std::min(total, kDownloadByteCap)) : 0;
  std::string fresh;
  {
    std::lock_guard<std::mutex> hold(Download.receivedLock);
    Download.answeredFinished = false;
    if (!Download.hasBuffer) {
      reading = {};
      return kNoData;
    }
    const std::string locale = convertText ? DataLocaleName() : std::string();
    const ReceivedTextReading* finished = Download.finishedReading.get();
    Download.answeredFinished = finished && finished->round == Download.receivedRound &&
                                finished->convertText == convertText && finished->localeName == locale;
    if (Download.answeredFinished) {
      reading = {};  // the worker's reading holds all of it: the main thread's goes
      return finished->binary ? kBinaryFile : finished->text;
    }
    if (reading.round != Download.receivedRound || reading.convertText != convertText ||
        reading.localeName != locale || reading.taken > Download.received.size())
      reading = StartReading(Download.receivedRound, convertText, locale);
    fresh.assign(Download.received, reading.taken, std::string::npos);
  }
  TakeInReceived(reading, std::move(fresh), announced);
  return reading.binary ? kBinaryFile : reading.text;
}

namespace {

// The reading GetDownloadedText last answered from.
ReceivedTextReading* AnsweredReading() {
  if (Download.answeredFinished && Download.finishedReading) return Download.finishedReading.get();
  return &Download.receivedText;
}

}  // namespace

bool IsDownloadedText(const std::string& text) { return &text == &AnsweredReading()->text; }

bool DownloadedTextMayHoldCodes() { return SweepForCodes(*AnsweredReading()); }

bool StoredTextMayHoldCodes(const std::string& text) {
  return IsDownloadedText(text) ? DownloadedTextMayHoldCodes() : MayHoldTextCodes(text);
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
