// A CSV read of a large file waits over frames: the file is read at once (with the read's
// reports), its rows are parsed on a worker, and the command runs again each frame until the
// parse has ended; in that frame the rows are stored and the command is over. Small files
// are read, parsed and stored at once, as before.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "gamedata/csv_parse_job.h"

struct EventCommand;
struct Game_EventInterpreter;

// Files from this size on are parsed on a worker.
constexpr size_t kCsvWorkerBytes = size_t{1} << 20;

// The interpreter's wait on a CSV read (Game_EventInterpreter::csvImport).
struct CsvImportWait {
  const EventCommand* command = nullptr;  // the command that waits
  std::function<void()> land;             // stores the parsed rows, on the main thread
  std::unique_ptr<CsvParseJob> job;       // dropped first: the parse stops before `land` goes
  ~CsvImportWait();
};

// At the start of a CSV command's run: true when the command is this interpreter's waiting
// read, which is then over (its rows stored, in the frame its parse ended) or still waiting
// (the interpreter stops for the frame). A wait of another command is dropped.
bool ContinueCsvImport(Game_EventInterpreter& in);
// Starts the parse of the running command's read and makes the interpreter wait for it.
void WaitForCsvImport(Game_EventInterpreter& in, CsvParseJob::Parse parse, std::function<void()> land);
// True while the interpreter's running command waits for its parse.
bool WaitsForCsvImport(const Game_EventInterpreter& in);
