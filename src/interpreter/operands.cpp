// Operands: the relative variable codes of the running event, characters by code, and
// the arguments of a move route.
#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "gamedata/game_data_version.h"
#include "gamedata/processing_location.h"
#include "gamedata/system_values.h"
#include "gamedata/variable_id.h"
#include "gamedata/variables.h"
#include "interpreter/event_interpreter.h"
#include "map/event_seams.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "messages/message_table.h"
#include "picture/picture_list.h"
#include "text/text_expand.h"

namespace {
// Rewrites the common-event and map-event-information forms (shared by all four).
int32_t RewriteCommonAndInfo(int32_t code, int32_t mapEventId, int32_t commonEventId) {
  // The common-event self form is resolved first, and its result then passes through the
  // map-event-information rewrite.
  return ResolveThisEventInfoId(ResolveThisCommonSelfId(code, commonEventId), mapEventId);
}
}  // namespace

// The map whose map-event self variables the next access uses: for a map event's own list
// (or old game data) the map on which it started.
static void ApplyMapOverride(const Game_EventInterpreter& in) {
  // Only ever writes the override. A common event run on data of version 317 or later leaves
  // whatever value the override already holds.
  if (in.commonEventId == -1 || GameDataVersion < 317) LiveVariables.mapOverride = in.mapId;
}

int32_t Game_EventInterpreter::GetVariable(int32_t code) {
  // A code below the literal bound is itself the value, so it returns before any rewrite or map
  // override.
  if (code < variable_id::kLiteralBound) return code;
  if (IsThisMapSelfId(code)) {
    // With no calling map event, a relative self read answers 0 instead of reporting an error.
    if (mapEventId <= -1) return 0;
    code = ResolveThisMapSelfId(code, mapEventId);
  } else {
    code = RewriteCommonAndInfo(code, mapEventId, commonEventId);
  }
  // The override is set just before the store read so that map-event self codes resolve against
  // the map chosen by ApplyMapOverride.
  ApplyMapOverride(*this);
  return ::GetVariable(code);
}

void Game_EventInterpreter::SetVariable(int32_t code, int32_t value) {
  if (IsThisMapSelfId(code)) {
    // With no calling map event (-1), the write is reported and dropped; a read in the same case
    // answers 0.
    if (mapEventId == -1) {
      ReportError(true,
                  FormatMessageText(GetMessageText(L"マップEvのセルフ変数に格納しようとしましたが、呼出元マップEvがありませんでした => %d"), code),
                  FormatProcessingLocation(false), "");
      return;
    }
    code = ResolveThisMapSelfId(code, mapEventId);
  } else {
    code = RewriteCommonAndInfo(code, mapEventId, commonEventId);
  }
  ApplyMapOverride(*this);
  ::SetVariable(code, value);
}

StringRead Game_EventInterpreter::GetString(int32_t code) {
  code = RewriteCommonAndInfo(code, mapEventId, commonEventId);
  ApplyMapOverride(*this);
  // A text marked unexpanded is expanded on its first read, but only while the postpone-mode
  // system variable is 0 or less. The mark is removed, the stored text is expanded with this
  // event's ids and map, and the result is written back. The override is applied again before each
  // later store access.
  auto mark = LiveVariables.unexpandedStrings.find(code);
  if (mark != LiveVariables.unexpandedStrings.end() && LiveVariables.GetSystemVariable(kStringPostponeModeVariable) <= 0) {
    LiveVariables.unexpandedStrings.erase(mark);
    ApplyMapOverride(*this);
    std::string stored = GetStringVariable(code).Take();
    ::SetStringVariable(code, ExpandTextCodes(std::move(stored), mapEventId, commonEventId, mapId, false, GetPictureFileName));
    ApplyMapOverride(*this);
  }
  return GetStringVariable(code);
}

// The store's id of a text about to be written, its unexpanded mark set or cleared.
static int32_t PrepareStringWrite(Game_EventInterpreter& in, int32_t code) {
  code = RewriteCommonAndInfo(code, in.mapEventId, in.commonEventId);
  ApplyMapOverride(in);
  // In postpone mode (1 or more) the text is marked so that a later GetString expands its text
  // codes. Otherwise any old mark is cleared, so the text is read back exactly as written.
  if (LiveVariables.GetSystemVariable(kStringPostponeModeVariable) >= 1) LiveVariables.unexpandedStrings[code] = 1;
  else LiveVariables.unexpandedStrings.erase(code);
  ApplyMapOverride(in);
  return code;
}

// Both overloads share PrepareStringWrite; this one copies the text.
void Game_EventInterpreter::SetString(int32_t code, const std::string& text) {
  ::SetStringVariable(PrepareStringWrite(*this, code), text);
}

// Moves the text into the store instead of copying it.
void Game_EventInterpreter::SetString(int32_t code, std::string&& text) {
  ::SetStringVariable(PrepareStringWrite(*this, code), std::move(text));
}

// The code is read through GetVariable, so it may be a literal or a variable. From -3 to -7 it
// names a party member (-3 is index 0, -7 is index 4), -2 the player, -1 the calling map event,
// and any other value a map event id.
Game_Character* Game_EventInterpreter::CharacterByCode(int32_t code) {
  int32_t c = GetVariable(code);
  // Values below -7 name no character.
  if (c < -7) return nullptr;
  if (c <= -3) {
    const size_t member = static_cast<size_t>(-c - 3);
    // A member index past the current party size answers nullptr.
    return member < GamePlayer.party.size() ? &GamePlayer.party[member] : nullptr;
  }
  if (c == -2) return &GamePlayer;
  if (c == -1) {
    if (mapEventId == -1) return nullptr;
    c = mapEventId;
  }
  return MapEventCharacter(MapEventIndex(c));
}

MoveRoute Game_EventInterpreter::ResolveMoveRouteArguments(MoveRoute route) {
  // The moving character's ID: its relative self variables are its own.
  const int32_t target = GetVariable(Arg(1));
  // Maps the target onto an id: -1 becomes this event's id, -2 (the player) becomes -1 so it has
  // no map self variables, values below -2 stay as they are, and 0 or more is a map event id.
  int32_t characterId = target;
  if (target == -1) characterId = mapEventId;
  else if (target == -2) characterId = -1;
  else if (target < -2) characterId = target;
  const int32_t savedMapEvent = mapEventId;
  // While the arguments are resolved, mapEventId is the moving character's id, so GetVariable
  // resolves relative self codes against it. For example, a target of -2 makes a this-map-self
  // read answer 0.
  mapEventId = characterId;
  for (MoveCommand& command : route.commands) {
    for (size_t i = 0; i < command.intArgs.size(); ++i) {
      // The first argument of command codes 28 and 55 is left as stored.
      if (i == 0 && (command.code == 28 || command.code == 55)) continue;
      int32_t& value = command.intArgs[i];
      // From version 325 on, this-map-self codes become the moving character's absolute self id
      // (or stay unchanged when it has none). Map-self codes below that range and variable-set
      // codes are kept for the route to read. Every other argument becomes its value now. Older
      // data resolves every argument now.
      if (GameDataVersion >= 325) {
        const VariableKind kind = DecodeVariableId(value).kind;
        if (kind == VariableKind::kThisMapSelf) {
          if (characterId >= 0) value = MapSelfVariableId(characterId, value - variable_id::kThisMapSelfFirst);
        } else if ((kind == VariableKind::kMapSelf && value < variable_id::kThisMapSelfFirst) ||
                   kind == VariableKind::kVariableSet) {
          // read when the route runs
        } else {
          value = GetVariable(value);
        }
      } else {
        value = GetVariable(value);
      }
    }
  }
  // Restored on the one return path, so later reads use the event's own id again.
  mapEventId = savedMapEvent;
  return route;
}
