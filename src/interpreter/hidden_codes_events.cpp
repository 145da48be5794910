// Hidden codes 19 to 21: map events made, deleted and renamed while the map runs.
#include <string>

#include "interpreter/event_interpreter.h"
#include "interpreter/hidden_code_params.h"
#include "interpreter/hidden_codes.h"
#include "interpreter/event_runner.h"
#include "map/game_map.h"
#include "map/runtime_events.h"

namespace {

size_t LiteralLength(HiddenCode code) { return std::string(HiddenCodeLiteral(code)).size(); }

std::string MakeEvent(Game_EventInterpreter& self, const std::string& text) {
  // The x value starts right after "<<MAKE_EVENT_X=", and the other keys are searched from after
  // the Y value, so "/HALF" is the only flag found anywhere in the text. For
  // "<<MAKE_EVENT_X=5/Y=7/TR=1>>Ghost" this reads x 5, y 7, trigger 1 and file "Ghost".
  const size_t literal = LiteralLength(HiddenCode::kMakeEvent);
  RuntimeEventSpec spec;
  spec.half = text.find("/HALF") != std::string::npos;
  spec.x = HiddenNumberAt(text, literal);
  const size_t yKey = text.find("/Y=", literal + 1);
  if (yKey == std::string::npos) return "<<Error>> Missing \"/Y=\"";
  spec.y = HiddenNumberAt(text, yKey + 3);
  const size_t from = yKey + 3;
  const size_t idKey = text.find("/ID=", from);
  if (idKey != std::string::npos) {
    spec.id = HiddenNumberAt(text, idKey + 4);
    // A given ID must be nonnegative and not yet used by an event of the current map.
    if (spec.id < 0 || GameMap.EventIndexById(spec.id) >= 0) return "<<Error>> Invalid ID";
  }
  spec.trigger = HiddenKeyNumber(text, "/TR=", 0, from);
  const size_t extendKey = text.find("/EXTEND=", from);
  if (extendKey != std::string::npos) {
    spec.extendA = HiddenNumberAt(text, extendKey + 8);
    // The comma is searched from one byte past the value's start, so "/EXTEND=3,4" gives 3 and 4,
    // and without a comma the second value is 0.
    const size_t comma = text.find(',', extendKey + 9);
    spec.extendB = comma == std::string::npos ? 0 : HiddenNumberAt(text, comma + 1);
  }
  const size_t copyKey = text.find("/COPY=", from);
  if (copyKey != std::string::npos) {
    spec.copy = HiddenNumberAt(text, copyKey + 6);
    if (spec.copy == -1) spec.copy = self.mapEventId;  // the event that runs the code
  }
  const size_t shadeKey = text.find("/SHADE=", from);
  if (shadeKey != std::string::npos) {
    spec.shade = HiddenNumberAt(text, shadeKey + 7);
    if (spec.shade < 0 || spec.shade > 255) return "<<Error>> SHADE Limit 0-255";
  }
  spec.oneByOne = text.find("/1X1SIZE", from) != std::string::npos;
  spec.file = HiddenTail(text);
  std::string answer = CreateMapEventAtRunTime(spec);
  LiveEventRunner().TakeMapChanges();  // the new event's parallel page begins
  return answer;
}

std::string DeleteEvent(Game_EventInterpreter&, const std::string& text) {
  // Reached through EvaluateHiddenCode a ">>" always exists, and the event id is the number after
  // it: "<<DELETE_EVENT_ID>>12" deletes event 12.
  const size_t marker = text.find(">>");
  std::string answer = DeleteMapEventAtRunTime(HiddenNumberAt(text, marker + 2));
  LiveEventRunner().TakeMapChanges();  // the deleted event's interpreter goes
  return answer;
}

std::string SetEventName(Game_EventInterpreter&, const std::string& text) {
  const size_t literal = LiteralLength(HiddenCode::kSetEventNameId);
  // The number right after the literal names the event and the tail after ">>" is its new name:
  // "<<SET_EVENT_NAME_ID=3>>Boss" renames event 3 to "Boss".
  if (text.find(">>", literal) == std::string::npos) return "<<Error>> Missing \">>\"";
  return RenameMapEvent(HiddenNumberAt(text, literal), HiddenTail(text));
}

}  // namespace

void RegisterEventHiddenCodes() {
  RegisterHiddenCode(HiddenCode::kMakeEvent, MakeEvent);
  RegisterHiddenCode(HiddenCode::kDeleteEventId, DeleteEvent);
  RegisterHiddenCode(HiddenCode::kSetEventNameId, SetEventName);
}
