// Hidden string codes: a string command's operand text that begins with "<<" asks the
// engine for a value no variable holds. One table of codes in their test order; each
// family of codes registers its performers (hidden_codes_<family>.cpp). A code whose
// performer is not registered answers its text unchanged.
#pragma once

#include <string>

struct Game_EventInterpreter;

// The rows of the table, in test order (a code whose literal begins another's comes after
// it: "<<CUT_STRING_WIDTH_COUNT=" before "<<CUT_STRING_").
enum class HiddenCode {
  kGetStringWidthCount = 1,   // "<<GET_STRING_WIDTH_COUNT>>"
  kCutStringWidthCount,       // "<<CUT_STRING_WIDTH_COUNT="
  kCutString,                 // "<<CUT_STRING_"
  kCutLineString,             // "<<CUT_LINE_STRING_"
  kAutoReturnWidthCount,      // "<<AUTO_RETURN_STRING_WIDTH_COUNT="
  kAutoReturnWidthPx,         // "<<AUTO_RETURN_STRING_WIDTH_PX="
  kGetSoundTime,              // "<<GET_SOUNDTIME>>"
  kGetFileExist,              // "<<GET_FILE_EXIST>>"
  kGetDirectoryExist,         // "<<GET_DIRECTORY_EXIST>>"
  kGetMapEventIdFromName,     // "<<GET_MAPEVENT_ID_FROM_NAME>>"
  kGetMapEventNameFromId,     // "<<GET_MAPEVENT_NAME_FROM_ID>>"
  kGetCommonEventIdFromName,  // "<<GET_COMMONEVENT_ID_FROM_NAME>>"
  kGetCommonEventNameFromId,  // "<<GET_COMMONEVENT_NAME_FROM_ID>>"
  kGetFilenameFromPicture,    // "<<GET_FILENAME_FROM_PICTURE>>"
  kGetTileFilename,           // "<<GET_TILE_FILENAME>>"
  kGetMapEvFilename,          // "<<GET_MAPEV_FILENAME>>"
  kGetMapEvFilenameWithLayer, // "<<GET_MAPEV_FILENAME_WITH_LAYER>>"
  kGetIsNumber,               // "<<GET_ISNUMBER_"
  kMakeEvent,                 // "<<MAKE_EVENT_X="
  kDeleteEventId,             // "<<DELETE_EVENT_ID>>"
  kSetEventNameId,            // "<<SET_EVENT_NAME_ID="
  kGetTitle,                  // "<<GET_TITLE>>"
  kGetTitlePlus,              // "<<GET_TITLE_PLUS>>"
  kGetImageArgb,              // "<<GET_IMAGE_ARGB_X="
  kGetImageSize,              // "<<GET_IMAGE_SIZE>>"
  kLoadImageToXy,             // "<<LOAD_IMAGE_TO_XY"
  kSavePngFromXy,             // "<<SAVE_PNG_FROM_XY"
  kFindPathDir,               // "<<FIND_PATH_DIR"
  kXyFindPathDir,             // "<<XY_FIND_PATH_DIR"
  kXyMakeCostmapDir,          // "<<XY_MAKE_COSTMAP_DIR"
  kDataToXy,                  // "<<DATA_TO_XY/"
};
constexpr int kHiddenCodeCount = 31;

// The literal a code begins with.
const char* HiddenCodeLiteral(HiddenCode code);

// Performs a code: the whole operand text in, the result text out. The running
// interpreter gives the map event, common event and map for text expansion.
using HiddenCodePerformer = std::string (*)(Game_EventInterpreter& self, const std::string& text);
// Installs the performer of a code (null removes it). Registering again replaces it.
void RegisterHiddenCode(HiddenCode code, HiddenCodePerformer performer);

// The evaluation frame: "<<Error>> Missing \">>\"" when no ">>" stands at or after byte 2;
// else the first code whose literal begins the text is performed; a text no code matches
// is answered unchanged.
std::string EvaluateHiddenCode(Game_EventInterpreter& self, const std::string& text);

// Registers every family of codes (EvaluateSpecialStringCode calls it once).
void RegisterHiddenCodeFamilies();
void RegisterTextHiddenCodes();  // hidden_codes_text.cpp: codes 1 to 6
void RegisterInfoHiddenCodes();  // hidden_codes_info.cpp: codes 7 to 18, 22, 23
void RegisterEventHiddenCodes(); // hidden_codes_events.cpp: codes 19 to 21
