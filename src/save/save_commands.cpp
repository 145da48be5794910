/*
 * Carries out the save, load and replay-load commands once their arguments are decoded, and cleans
 * and checks file names taken from string variables. A command calls StartSaveLoadCommand first.
 * It flushes queued writes and checks a slot-0 name, then starts a save at once or refuses a load
 * from a parallel event. A load it lets through is read later by FinishLoadCommand, once the
 * caller has closed what the load replaces.
 */
#include "save/save_commands.h"

#include "foundation/error_report.h"
#include "foundation/message_lookup.h"
#include "foundation/path_reports.h"
#include "foundation/paths.h"
#include "foundation/save_buffer.h"
#include "save/save_manager.h"
#include "sound_input/input.h"
#include "sound_input/input_enable_copy.h"

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
    text.replace(at, from.size(), to);
}

}  // namespace

std::string CleanSaveFileName(std::string name) {
  // The replacement is shorter than the text it replaces, so the first loop below ends as well.
  ReplaceAll(name, std::string("\x01\x02\x01", 3), "\\");
  // Each pass shortens the text, so this ends.
  while (name.find("\\\\") != std::string::npos) ReplaceAll(name, "\\\\", "\\");
  return name;
}

bool CheckSaveCommandFileName(const std::string& name) {
  if (IsSafeRelativePath(name)) return true;
  ReportOutsideGameFolder(name);
  return false;
}

bool StartSaveLoadCommand(const SaveLoadRequest& request) {
  FlushSaveFileWrites();
  // Only slot 0 takes the name as a file; for numbered slots the name is the prefix, so only slot
  // 0's name is checked against leaving the game folder.
  if (request.slot == 0 && !CheckSaveCommandFileName(request.name)) return false;
  switch (request.operation) {
    case kSaveOperation: {
      // The kept input enables are filled before the save starts. A save answers false because the
      // caller has no load to finish.
      StoreInputEnables(InputState.keptEnables);
      StartSaveGame(request.slot, request.name);
      return false;
    }
    case kLoadOperation:
    case kLoadReplayOperation:
      // The replay's load replaces the game as the load does: neither runs in a parallel
      // event or a call made from one (see docs/departures.md).
      if (request.inParallelEvent) {
        ReportError(true, LookUpMessage(L"【エラー】クラッシュの危険があるため、並列実行イベント内でのロードはできません！"),
                    ProcessingLocation(false), "");
        return false;
      }
      return true;
    default:
      return false;
  }
}

bool FinishLoadCommand(const SaveLoadRequest& request) {
  // Only the operation decides between a plain load and a replay load; slot and name pass on as
  // the request holds them.
  return LoadGame(request.slot, true, request.operation == kLoadReplayOperation, request.name);
}
