// A string command's read of a large text file waits over frames: the file is read at once
// (with the read's reports), its text is made ready on a worker (cut at a zero byte,
// converted from the code page, the byte-order mark removed), then its codes, which read the
// game's values, are expanded here a slice per frame; the command runs again each frame until
// the text is whole and stores it in that frame. Small files are read and stored at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gamedata/csv_parse_job.h"

struct EventCommand;
struct Game_EventInterpreter;
class SlicedTextExpansion;

// Files from this size on wait.
constexpr size_t kStringReadWaitBytes = size_t{1} << 20;

// How a read file's bytes become its text.
struct StringReadForm {
  int32_t encoding = 0;     // argument 4: 0 by content, 1 UTF-8, 2 the code page
  bool gameTextUtf8 = true; // false: the game's texts are in its code page
  std::string localeName;   // that code page
};

// The text of a read file's bytes: up to the first zero byte, converted from the code page
// when the game's texts are in it or the form asks for it (by content: when the text is not
// UTF-8), a leading byte-order mark removed. Touches no game state.
std::string PrepareStringReadText(const std::vector<uint8_t>& bytes, const StringReadForm& form);

// The interpreter's wait on a large read (Game_EventInterpreter::stringRead).
struct StringReadWait {
  struct Prepared {
    std::vector<uint8_t> bytes;  // the file's, let go on the worker
    std::string text;
    bool mayHoldCodes = false;
  };
  const EventCommand* command = nullptr;  // the command that waits
  std::shared_ptr<Prepared> prepared;     // the worker's until the job is done
  std::unique_ptr<CsvParseJob> job;       // dropped first: the worker stops before its text goes
  std::unique_ptr<SlicedTextExpansion> expansion;
  ~StringReadWait();
};

enum class StringReadProgress {
  kNone,     // no read of this command waits: the command runs as usual
  kWaiting,  // the text is not ready: the interpreter stops for the frame
  kLanded,   // the text is ready, expanded, in `text`: the command stores it
};

// At the start of a string command's run. A wait of another command is dropped.
StringReadProgress ContinueStringRead(Game_EventInterpreter& in, std::string& text);
// Starts making the running command's read ready on a worker; the interpreter waits on it.
void WaitForStringRead(Game_EventInterpreter& in, std::vector<uint8_t> bytes, StringReadForm form);
