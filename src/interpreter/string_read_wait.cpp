/*
 * Carries a large file's read over several frames. WaitForStringRead puts a StringReadWait on the
 * interpreter, whose job turns the bytes into text on a worker. ContinueStringRead runs at each
 * run of the command: it polls that job, expands the text's codes in time-limited slices, then
 * hands the text back and drops the wait. PrepareStringReadText is the one conversion, used for
 * small files at once and by the worker for large ones.
 */
#include "interpreter/string_read_wait.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "foundation/text_codes.h"
#include "foundation/text_encoding.h"
#include "interpreter/event_interpreter.h"
#include "picture/picture_list.h"
#include "text/frame_share.h"
#include "text/text_expand.h"

namespace {

// The expansion's share of a frame, and the work between looks at the clock.
constexpr std::chrono::milliseconds kExpansionTimePerFrame{15};
// Each Step call is given 262144 as its work amount; steps go on until the text is whole or the 15
// ms share of the frame runs out.
constexpr size_t kExpansionWorkPerStep = size_t{256} << 10;

const std::string kByteOrderMark = "\xEF\xBB\xBF";

bool StartsWithMark(const std::string& text) { return text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0; }

}  // namespace

std::string PrepareStringReadText(const std::vector<uint8_t>& bytes, const StringReadForm& form) {
  // With no zero byte, every byte is kept.
  std::string s(bytes.begin(), std::find(bytes.begin(), bytes.end(), uint8_t{0}));
  constexpr int32_t kUtf8 = 1;
  constexpr int32_t kCodePage = 2;
  // Encoding 2 always means the code page and encoding 1 never does; with 0, text that is not
  // valid UTF-8 counts as the code page.
  const bool codePage = form.encoding == kCodePage || (form.encoding != kUtf8 && !IsValidUtf8(s.c_str()));
  // Game texts in the code page force conversion whatever the mark or encoding. Otherwise a
  // leading UTF-8 mark keeps the text as it is, even when encoding 2 is asked for.
  if (!form.gameTextUtf8 || (!StartsWithMark(s) && codePage)) s = CodePageToUtf8(s.c_str(), form.localeName);
  if (StartsWithMark(s)) s.erase(0, kByteOrderMark.size());
  return s;
}

// Members are destroyed in reverse order, so expansion would go first; resetting here releases the
// job before any other member.
StringReadWait::~StringReadWait() { job.reset(); }

StringReadProgress ContinueStringRead(Game_EventInterpreter& in, std::string& text) {
  if (!in.stringRead) return StringReadProgress::kNone;
  StringReadWait& wait = *in.stringRead;
  // A wait left by another command is discarded, and this run proceeds as an ordinary command.
  if (wait.command != in.currentCommand) {
    in.stringRead.reset();
    return StringReadProgress::kNone;
  }
  if (wait.job) {
    if (!wait.job->Done()) return StringReadProgress::kWaiting;
    wait.job.reset();
    // Only text that may hold codes gets a sliced expansion; other text is taken as it is below.
    if (wait.prepared->mayHoldCodes) {
      wait.expansion = std::make_unique<SlicedTextExpansion>(std::move(wait.prepared->text), in.mapEventId,
                                                             in.commonEventId, in.mapId);
    }
  }
  if (wait.expansion) {
    TextFrameShare share(kExpansionTimePerFrame);
    bool whole = false;
    while (!whole && share.TakeStep()) whole = wait.expansion->Step(kExpansionWorkPerStep, GetPictureFileName);
    // The expansion and its progress stay in the wait for the next frame.
    if (!whole) return StringReadProgress::kWaiting;
    text = wait.expansion->Take();
  } else {
    text = std::move(wait.prepared->text);
  }
  // Dropped on both paths, so the command's next run starts fresh.
  in.stringRead.reset();
  return StringReadProgress::kLanded;
}

void WaitForStringRead(Game_EventInterpreter& in, std::vector<uint8_t> bytes, StringReadForm form) {
  auto wait = std::make_unique<StringReadWait>();
  wait->command = in.currentCommand;
  wait->prepared = std::make_shared<StringReadWait::Prepared>();
  wait->prepared->bytes = std::move(bytes);
  wait->job = std::make_unique<CsvParseJob>(
      [prepared = wait->prepared, form = std::move(form)](const std::atomic<bool>& stop) {
        if (stop.load(std::memory_order_relaxed)) return;
        prepared->text = PrepareStringReadText(prepared->bytes, form);
        // Swapping with an empty vector frees the bytes' memory as soon as the text exists.
        std::vector<uint8_t>().swap(prepared->bytes);
        // The stop flag is checked before each phase, so a dropped wait skips the work still to
        // do.
        if (stop.load(std::memory_order_relaxed)) return;
        prepared->mayHoldCodes = MayHoldTextCodes(prepared->text);
      });
  in.stringRead = std::move(wait);
}
