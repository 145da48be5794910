/*
 * Keeps at most one pending CSV parse per interpreter, tied to the command that started it. Later
 * runs of that command poll the parse, and a run of any other command drops it.
 */
#include "interpreter/csv_import_wait.h"

#include <utility>

#include "interpreter/event_interpreter.h"

CsvImportWait::~CsvImportWait() { job.reset(); }

bool ContinueCsvImport(Game_EventInterpreter& in) {
  if (!in.csvImport) return false;
  // The wait belongs to another command, so it is dropped and its job goes with it, before this
  // command does anything.
  if (in.csvImport->command != in.currentCommand) {
    in.csvImport.reset();
    return false;
  }
  if (!in.csvImport->job->Done()) return true;
  // The wait is taken out of the interpreter before `land` runs, so while the rows are stored the
  // interpreter no longer waits; the job is released first.
  const std::unique_ptr<CsvImportWait> wait = std::move(in.csvImport);
  wait->job.reset();
  wait->land();
  return true;
}

void WaitForCsvImport(Game_EventInterpreter& in, CsvParseJob::Parse parse, std::function<void()> land) {
  auto wait = std::make_unique<CsvImportWait>();
  wait->command = in.currentCommand;
  wait->land = std::move(land);
  wait->job = std::make_unique<CsvParseJob>(std::move(parse));
  in.csvImport = std::move(wait);
}

bool WaitsForCsvImport(const Game_EventInterpreter& in) {
  return in.csvImport && in.csvImport->command == in.currentCommand;
}
