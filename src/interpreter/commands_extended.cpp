// The extended command (10001): program-level operations without a command of their own.
// 14 asks for a restart: the debug window closes, the main window's close is blocked from
// here on (the window is going away under the restart, and a close that reached the game
// now would end it twice), the app's hook records the request and the game ends as the
// end-game command ends it; the app shuts down and starts the program again after the
// scene loop. 16, 17 and 18 make a folder, save a screen image and copy a file (see
// extended_files.h); 19 does nothing; 20 keeps the map-setting list.
#include "interpreter/commands_extended.h"

#include <string>

#include "display/display_state.h"
#include "display/scene_requests.h"
#include "foundation/debug_text.h"
#include "foundation/debug_window.h"
#include "foundation/error_report.h"
#include "gamedata/processing_location.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/extended_files.h"
#include "interpreter/map_setting_list.h"
#include "map/map_change_flags.h"
#include "picture/picture_list.h"
#include "text/text_expand.h"

namespace {

ProgramRestartFn& RestartHook() {
  static ProgramRestartFn hook = nullptr;
  return hook;
}

constexpr int32_t kRestart = 14;
constexpr int32_t kMakeFolder = 16;
constexpr int32_t kSaveScreenImage = 17;
constexpr int32_t kCopyFile = 18;
constexpr int32_t kMapSetting = 20;

// The text operand with its insertion codes expanded (drawing codes stay as written).
std::string ExpandedOperand(Game_EventInterpreter& in) {
  return ExpandTextCodes(in.StringArg(0), in.mapEventId, in.commonEventId, in.mapId, true, GetPictureFileName);
}

void RequestRestart(Game_EventInterpreter& in) {
  if (DebugWindowOpen) DebugWindow::Close();
  WindowCloseBlocked = 1;
  if (RestartHook()) RestartHook()();
  AskScene(-1);
  in.EndEvent();
}

void ApplyMapSetting(const std::string& text) {
  switch (ApplyMapSettingText(text)) {
    case MapSettingResult::kStored: TilesetChanged = true; break;
    case MapSettingResult::kNoArrow:
      ReportError(true, "[MapSetting Error] Not found \"=>\"", FormatProcessingLocation(false), "");
      break;
    case MapSettingResult::kNumberTooLarge:
      ReportError(true, "[MapSetting Error] Number too large", text + "\n" + FormatProcessingLocation(false), "");
      break;
    case MapSettingResult::kReset:
    case MapSettingResult::kIgnored: break;
  }
}

bool CommandExtended(Game_EventInterpreter& in) {
  switch (in.Arg(1)) {
    case kRestart: RequestRestart(in); break;
    // The folder name is used as stored: it is never expanded.
    case kMakeFolder: MakeGameFolder(in.StringArg(0)); break;
    case kSaveScreenImage: SaveGameScreenImage(ExpandedOperand(in)); break;
    case kCopyFile: CopyGameFile(ExpandedOperand(in)); break;
    case kMapSetting: ApplyMapSetting(ExpandedOperand(in)); break;
    default: break;
  }
  return true;
}

}  // namespace

void SetProgramRestartHook(ProgramRestartFn fn) { RestartHook() = fn; }

void RegisterExtendedCommands() { RegisterCommandHandler(10001, CommandExtended); }
