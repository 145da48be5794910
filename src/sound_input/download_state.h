// The download record: one HTTP download at a time, run by a worker thread
// (download_worker.cpp) while the game goes on, into a file of the game folder or as text
// into a string variable. The interpreter's download service (interpreter/download_service.h)
// starts it, finishes it once per map-scene frame and releases it after a failure; an abort
// (AbortDownload) may come from any floor. The record is shared by both threads: the six
// published values are atomics, the received bytes sit behind their lock, everything else
// belongs to the main thread (the worker works on a copy of the request made before it
// starts).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/text_encoding.h"
#include "gamedata/interpreter_id.h"

// The most bytes one download may bring; a longer answer fails.
inline constexpr int32_t kDownloadByteCap = 100000000;

// What the download command asks for.
struct DownloadRequest {
  std::string url;
  // Relative to the game folder; a folder when it ends in "/" or "\\" (the URL's file
  // name is then added).
  std::string destination;
  bool textOnly = false;        // keep the text only; no file is written
  int32_t stringVariable = 0;   // VariableId receiving the text; 1 or more to use it
  InterpreterId waiter;         // the interpreter waiting for the end; generation 0: none
  bool post = false;
  // The POST content: "<<CONTENT>>" type "<<CONTENT_END>>" body, or a form body.
  std::string content;
  bool convertText = false;     // the text is in the game-data code page
  // Where the command ran, for expanding the text's codes.
  int32_t mapEventId = -1;
  int32_t commonEventId = -1;
  int32_t mapId = 0;
};

// The received bytes read as text: the main thread's as it last read them (GetDownloadedText),
// each read taking in only the bytes received since the one before, and the worker's, taken
// in as the bytes arrive and handed over with the last of them (HandOverReading). The text is
// kept whole in one place, handed out as it stands.
struct ReceivedTextReading {
  uint32_t round = 0;          // DownloadState::receivedRound of the bytes taken in
  bool convertText = false;    // they are in the game-data code page
  std::string localeName;      // that code page's locale name
  size_t taken = 0;            // bytes of DownloadState::received taken in
  bool binary = false;         // a zero byte among them
  // The last byte that is no UTF-8 continuation byte: where it is and its value.
  bool hasLead = false;
  size_t lastLead = 0;
  unsigned char leadByte = 0;
  std::string waiting;         // taken in, not yet in text: an unfinished UTF-8 sequence
  // The text of the bytes before waiting, UTF-8; with convertText it ends in the stand-in
  // for a character the converter holds unfinished (the last endBytes bytes), which the next
  // read takes off before it converts more.
  std::string text;
  size_t endBytes = 0;
  std::unique_ptr<CodePageStreamToUtf8> converter;  // with convertText
  // Whether the text may hold text codes, as far as its first codesCheckedTo bytes tell
  // (DownloadedTextMayHoldCodes).
  bool mayHoldCodes = false;
  size_t codesCheckedTo = 0;
};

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
  uint32_t receivedRound = 0;  // counts the times received was emptied; guarded too
  bool hasBuffer = false; // false: nothing kept ("<<NoData>>"); guarded by receivedLock
  std::string text;          // the finished answer for the string variable; guarded too
  bool textMayHoldCodes = false;  // expanding its codes could change it; guarded too
  std::string errorMessage;  // texts the worker leaves for the failure report; guarded too
  std::string errorDetail;
  // The worker's reading of all the received bytes, handed over with the last of them
  // (HandOverReading); set under receivedLock. From then on the worker leaves it alone and it
  // is the main thread's: GetDownloadedText answers from it without taking anything in, and
  // the landing or the release drops it.
  std::unique_ptr<ReceivedTextReading> finishedReading;
  // The string variable's text is finishedReading's own text: the worker prepared none of its
  // own (text stays empty). Guarded too.
  bool textIsReading = false;

  // Shared with the worker.
  std::atomic<bool> abort{false};
  std::atomic<bool> workerDone{false};
  std::atomic<int32_t> workerResult{0};  // the worker's outcome: 1 done, -1 failed

  // The main thread's own.
  bool active = false;    // running, or ended and not yet finished by PollDownload
  DownloadRequest request;
  // SecondCounter of the last six downloads to other hosts than localhost, newest first.
  std::array<int32_t, 6> requestTimes{};
  std::thread worker;
  ReceivedTextReading receivedText;
  // GetDownloadedText last answered from finishedReading, not from receivedText.
  bool answeredFinished = false;
  // A finished download's text is being expanded a slice per frame by the download service
  // (interpreter/download_service.h), which keeps the expansion; the download stays
  // active, its result 0, until the text is in its string variable. A release drops it.
  bool landing = false;

  int32_t Published(int index) const;
  void Publish(int index, int32_t value);
  void Reset();           // all published values 0, nothing received
  // Empties received (receivedLock held).
  void ClearReceived();
};

extern DownloadState Download;

// Stops a running worker (its request ends, its pauses end) and waits for it, or drops a
// landing under way, then releases the download: the received bytes dropped, total, received and result -1,
// inactive. Answers the interpreter that waited for it (generation 0: none), whose wait
// is the caller's to end.
InterpreterId ReleaseDownload();
// For a running worker or a landing under way: ReleaseDownload, and the waiting
// interpreter's download wait ended through the wait record (gamedata/event_waits.h).
// Nothing otherwise.
void AbortDownload();
// Drops the received bytes (not while an abort is under way).
void FreeDownloadBuffer();
// The received bytes as text: "<<BinaryFile>>" when they hold a zero byte,
// "<<NoData>>" when none are kept; an unfinished UTF-8 sequence at the end is left out.
// Each read takes in only the bytes received since the one before (Download.receivedText);
// once the worker has handed over its reading of all of them, a read answers from that one
// and takes nothing in. The answer is the kept text itself, valid until the next read or the
// download's release. Main thread only.
const std::string& GetDownloadedText();
// Whether `text` is the downloaded text itself, as GetDownloadedText last answered it.
bool IsDownloadedText(const std::string& text);
// Whether the text GetDownloadedText last answered may hold text codes (MayHoldTextCodes):
// the bytes are swept once, each answer sweeping only those taken in since the last one.
// Main thread only.
bool DownloadedTextMayHoldCodes();
// Whether expanding the codes of a text kept in a slot (a string variable, the downloaded
// text) could change it: the downloaded text answers from its kept sweeps, any other text is
// swept. Main thread only.
bool StoredTextMayHoldCodes(const std::string& text);

// The steps of a reading, shared by GetDownloadedText and the worker.
// A reading of round `round`'s bytes, converted from the code page of localeName when asked.
ReceivedTextReading StartReading(uint32_t round, bool convertText, const std::string& localeName);
// Takes in `fresh`, the bytes received after those the reading took in: only they are scanned
// and converted. `announced` is the announced size of the whole (0: not announced): the text
// is given room for all of it at once, so that no later piece moves the text taken in before.
void TakeInReceived(ReceivedTextReading& reading, std::string fresh, size_t announced);
// Sweeps the text taken in since the last sweep for text codes (MayHoldTextCodes); whether the
// text may hold any.
bool SweepForCodes(ReceivedTextReading& reading);
// Whether the reading of all of `bytes` is also the text the download leaves for its string
// variable (PrepareDownloadedText): no zero byte, no byte-order mark, no unfinished sequence
// held back at the end.
bool ReadingIsLandingText(const ReceivedTextReading& reading, const std::string& bytes);
// The worker's, with receivedLock held and every received byte taken in: makes its reading
// the finished one (DownloadState::finishedReading).
void HandOverReading(ReceivedTextReading&& reading);
// Moves the contents of the data folder's "_NetDownloadData" into the data folder and
// removes it.
void RemoveDownloadFolder();
