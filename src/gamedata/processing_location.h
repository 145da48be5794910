// The processing location appended to error reports, and the value watch.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

// Where the events stand, as the interpreter tells it.
struct EventLocation {
  int mapEventId = -1;      // -1 outside a map event
  int commonEventId = -1;   // -1 outside a common event
  int line = -1;            // -1 outside event processing
  std::string callerChain;  // the callers, innermost first, without line breaks; empty for none
  bool commandRunning = false;  // the place of an interpreter running a command right now
};

// The place the run loop last published (gamedata/frame_state.h), without callers.
EventLocation PublishedEventLocation();

// What the processing location asks of the interpreter. Registered by the interpreter
// (RegisterInterpreterHooks); until then no interpreter runs and every location is the
// published one.
struct ProcessingLocationHooks {
  // The running interpreter's place and callers; with published, or when none runs, the
  // published place.
  EventLocation (*eventLocation)(bool published) = nullptr;
};
// Installs the hooks; a null member keeps (or restores) its default.
void SetProcessingLocationHooks(const ProcessingLocationHooks& hooks);
// Asks the registered hook where the events stand (see ProcessingLocationHooks).
EventLocation CurrentEventLocation(bool published);

// What the value watch asks of the text renderer. Registered by the text renderer
// (RegisterTextHooks); the default leaves the text as it is.
struct WatchTextHooks {
  // The watched text with its encoded codes turned back into what the game wrote.
  std::string (*decodeCodes)(const std::string& text) = nullptr;
};
void SetWatchTextHooks(const WatchTextHooks& hooks);

// "処理地点:【" with the place's map event, common event and line, and the chain of callers.
std::string FormatProcessingLocation(const EventLocation& at);
// The same for where the events stand now: the running interpreter's place (or, with
// usePublished, the published place).
inline std::string FormatProcessingLocation(bool usePublished) {
  return FormatProcessingLocation(CurrentEventLocation(usePublished));
}
extern std::unordered_map<int, int> ValWatchList;

// The tail of a watch line: "\r\n    " " -->[" then the published map event, common event
// and line.
std::string ValWatchLocationTail();
// The numeric watch: one line for every watched id from first to last, with the given value
// or, without one, the value that readValue answers. Only in test play with the debug window
// open. Game_Variables calls it from SetVariable and the database commands.
void LogValWatchAssign(int first, int last, std::optional<int32_t> value,
                       const std::function<int32_t(int)>& readValue);
// The text watch of SetStringVariable: a line for the id when it is watched.
void LogValWatchText(int id, const std::string& text);
