/*
 * Matches an operand text against the table of code literals and hands it to the performer
 * registered for the first literal it begins with. The literal table and the performer table are
 * indexed by the same row, the code's number less one, so kLiterals must list the literals in the
 * enum's order. The families fill the performer table once, on the first evaluation, before any
 * text is matched.
 */
#include "interpreter/hidden_codes.h"

#include <array>
#include <cstring>

#include "interpreter/event_interpreter.h"
#include "interpreter/hidden_codes_path.h"

namespace {

constexpr std::array<const char*, kHiddenCodeCount> kLiterals = {
    "<<GET_STRING_WIDTH_COUNT>>",
    "<<CUT_STRING_WIDTH_COUNT=",
    "<<CUT_STRING_",
    "<<CUT_LINE_STRING_",
    "<<AUTO_RETURN_STRING_WIDTH_COUNT=",
    "<<AUTO_RETURN_STRING_WIDTH_PX=",
    "<<GET_SOUNDTIME>>",
    "<<GET_FILE_EXIST>>",
    "<<GET_DIRECTORY_EXIST>>",
    "<<GET_MAPEVENT_ID_FROM_NAME>>",
    "<<GET_MAPEVENT_NAME_FROM_ID>>",
    "<<GET_COMMONEVENT_ID_FROM_NAME>>",
    "<<GET_COMMONEVENT_NAME_FROM_ID>>",
    "<<GET_FILENAME_FROM_PICTURE>>",
    "<<GET_TILE_FILENAME>>",
    "<<GET_MAPEV_FILENAME>>",
    "<<GET_MAPEV_FILENAME_WITH_LAYER>>",
    "<<GET_ISNUMBER_",
    "<<MAKE_EVENT_X=",
    "<<DELETE_EVENT_ID>>",
    "<<SET_EVENT_NAME_ID=",
    "<<GET_TITLE>>",
    "<<GET_TITLE_PLUS>>",
    "<<GET_IMAGE_ARGB_X=",
    "<<GET_IMAGE_SIZE>>",
    "<<LOAD_IMAGE_TO_XY",
    "<<SAVE_PNG_FROM_XY",
    "<<FIND_PATH_DIR",
    "<<XY_FIND_PATH_DIR",
    "<<XY_MAKE_COSTMAP_DIR",
    "<<DATA_TO_XY/",
};

std::array<HiddenCodePerformer, kHiddenCodeCount>& Performers() {
  static std::array<HiddenCodePerformer, kHiddenCodeCount> performers{};
  return performers;
}

// Codes are numbered from 1, so kGetStringWidthCount is row 0; a code outside the table gives a
// row past its end, which both callers below check.
size_t RowOf(HiddenCode code) { return static_cast<size_t>(code) - 1; }

}  // namespace

const char* HiddenCodeLiteral(HiddenCode code) {
  const size_t row = RowOf(code);
  return row < kLiterals.size() ? kLiterals[row] : "";
}

void RegisterHiddenCode(HiddenCode code, HiddenCodePerformer performer) {
  const size_t row = RowOf(code);
  if (row < kHiddenCodeCount) Performers()[row] = performer;
}

std::string EvaluateHiddenCode(Game_EventInterpreter& self, const std::string& text) {
  // Byte 2 skips the opening "<<", so "<<" alone or "<<GET_TITLE" is refused while "<<GET_TITLE>>"
  // passes.
  if (text.size() < 2 || text.find(">>", 2) == std::string::npos) return "<<Error>> Missing \">>\"";
  for (size_t row = 0; row < kHiddenCodeCount; ++row) {
    const char* literal = kLiterals[row];
    if (text.compare(0, std::strlen(literal), literal) != 0) continue;
    // A code claims its literal even before its performer is registered, so that a later
    // code whose literal it begins never takes its text.
    const HiddenCodePerformer performer = Performers()[row];
    return performer != nullptr ? performer(self, text) : text;
  }
  return text;
}

std::string Game_EventInterpreter::EvaluateSpecialStringCode(std::string& text) {
  RegisterHiddenCodeFamilies();
  // The result replaces the operand text and is returned as well.
  text = EvaluateHiddenCode(*this, text);
  return text;
}

void RegisterHiddenCodeFamilies() {
  // A function-local static runs the registrations once, however often evaluation starts.
  static const bool registered = [] {
    // Each family of codes adds its registration here.
    RegisterTextHiddenCodes();
    RegisterInfoHiddenCodes();
    RegisterEventHiddenCodes();
    RegisterPathHiddenCodes();
    return true;
  }();
  (void)registered;
}
