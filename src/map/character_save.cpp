// A character's part of a saved game, read and written by one routine
// (foundation/save_sync.h). Fields joined the record as the save format grew; a reader of
// an older save reads only the fields its format holds. Every count is checked against the
// bytes left, so a damaged save overruns instead of allocating.
#include <algorithm>
#include <array>
#include <climits>

#include "foundation/save_buffer.h"
#include "foundation/save_sync.h"
#include "foundation/text_encoding.h"
#include "gamedata/game_data_version.h"
#include "gamedata/record_readers.h"
#include "map/game_character.h"
#include "map/game_event.h"
#include "map/game_player.h"
#include "map/map_units.h"

namespace {

constexpr size_t kLayerTextLimit = 1024;  // with its zero byte
constexpr int32_t kPictureLinkSets = 4;

// A list of int32 values with its count.
void Ints(SaveSync& s, std::vector<int32_t>& values) {
  int32_t n = static_cast<int32_t>(values.size());
  if (!s.Count(n, 4)) return;
  if (s.Reading()) values.assign(static_cast<size_t>(n), 0);
  for (int32_t& v : values) s.Field(v);
}

// A text of the record: an int16 n (the length plus its zero byte), then n bytes. Longer
// texts are cut to what the limit holds; a read longer than the limit is cut the same.
std::string Text(SaveSync& s, const std::string& text, size_t limit = INT16_MAX) {
  std::string t = s.Writing() ? text.substr(0, std::min(text.size(), limit - 1)) : std::string();
  s.ShortText(t);
  if (t.size() + 1 > limit) t.resize(limit - 1);
  return t;
}

// A route command: its code, its int arguments after a one-byte count, and its text after
// a one-byte count that includes the zero (the text ends at its first zero; at most 254
// bytes are kept).
void RouteCommand(SaveSync& s, MoveCommand& command) {
  s.Field(command.code);
  uint8_t args = static_cast<uint8_t>(std::min<size_t>(command.intArgs.size(), UINT8_MAX));
  s.Field(args);
  if (s.Reading()) command.intArgs.assign(args, 0);
  for (size_t i = 0; i < args; ++i) s.Field(command.intArgs[i]);
  std::string text = s.Writing() ? command.text.substr(0, std::min(command.text.find('\0'), size_t{254})) : std::string();
  uint8_t length = static_cast<uint8_t>(text.size() + 1);
  s.Field(length);
  if (s.Reading()) text.assign(length, '\0');
  // Written, the bytes end with the text's own terminating zero.
  if (length) s.Bytes(text.data(), length);
  if (s.Reading() && s.Ok()) command.text = text.substr(0, text.find('\0'));
}

// A move route: its six options (kept in the order 1, 2, 3, 0, 4, 5), then its commands
// after their count.
void Route(SaveSync& s, MoveRoute& route) {
  auto& o = route.options;
  for (uint8_t* option : {&o[1], &o[2], &o[3], &o[0], &o[4], &o[5]}) s.Field(*option);
  int32_t count = static_cast<int32_t>(route.commands.size());
  if (!s.Count(count, kMinStoredMoveCommandBytes)) return;
  if (s.Reading() && count > kMaxRouteCommands) return static_cast<void>(s.Refuse());
  if (s.Reading()) route.commands.assign(static_cast<size_t>(count), MoveCommand{});
  for (MoveCommand& command : route.commands) RouteCommand(s, command);
}

}  // namespace

// The graphics of the layers (format 138 on), then the sprite's values saved with them.
void Game_Character::SyncLayers(SaveSync& s) {
  int16_t layers = static_cast<int16_t>(std::min<size_t>(layerGraphics.size(), INT16_MAX));
  s.Field(layers);
  // Each entry holds at least its text's length.
  if (s.Reading() && s.Ok() && (layers < 0 || static_cast<size_t>(layers) * 2 > SaveBuffer.Remaining())) s.Refuse();
  auto at = layerGraphics.begin();
  for (int32_t i = 0; i < layers && s.Ok(); ++i) {
    int32_t layer = s.Writing() ? at->first : i + 1;
    if (s.Since(147)) s.Field(layer);
    const std::string text = Text(s, s.Writing() ? (at++)->second : std::string(), kLayerTextLimit);
    if (s.Reading() && s.Ok() && (s.Before(147) || !text.empty())) SetGraphicByName(layer, text);
  }
  s.Fields(effectValue, spriteReady, pendingStepX, pendingStepY);
  if (s.Reading() && s.Ok()) {
    realX = static_cast<int32_t>(realX + 4 * int64_t{pendingStepX});
    realY = static_cast<int32_t>(realY + 4 * int64_t{pendingStepY});
  }
}

// The picture links (format 147 on): sets past the fourth are read and dropped.
void Game_Character::SyncPictureLinks(SaveSync& s) {
  int32_t sets = kPictureLinkSets;
  if (!s.Count(sets, 4)) return;
  for (int32_t set = 0; set < sets; ++set) {
    std::map<int, int> dropped;
    std::map<int, int>& links = set < kPictureLinkSets ? pictureLinks[static_cast<size_t>(set)] : dropped;
    int32_t entries = static_cast<int32_t>(links.size());
    if (!s.Count(entries, 8)) return;
    auto at = links.begin();
    for (int32_t e = 0; e < entries; ++e) {
      int32_t pictureId = s.Writing() ? at->first : 0, value = s.Writing() ? (at++)->second : 0;
      s.Fields(pictureId, value);
      if (s.Reading() && s.Ok()) links[pictureId] = value;
    }
  }
}

// How an event made at run time is made again (format 150 on), and the page flag (152).
void Game_Character::SyncRuntimeCreation(SaveSync& s) {
  s.Field(eventSaveMode);
  if (eventSaveMode == 1 && s.Ok()) {
    const std::array<int32_t, 3> made = RuntimeCreationValues();
    s.Field(savedTrigger, made[0]);
    s.Field(savedPageByte1, made[1]);
    s.Field(savedPageByte2, made[2]);
    s.Field(savedCopySource, copySourceId);
    s.Field(savedPageByte0, pageFlags.empty() ? -1 : int32_t{pageFlags[0]});
    s.Field(savedTallCollision, int32_t{tallCollision});
    if (s.Reading() && s.Ok()) {
      copySourceId = savedCopySource;
      if (pageFlags.empty()) pageFlags.resize(1);
      pageFlags[0] = static_cast<uint8_t>(savedPageByte0);
      tallCollision = savedTallCollision != 0;
      TakeRuntimeCreationValues();
    }
  }
}

void Game_Character::SyncState(SaveSync& s) {
  s.Fields(id, x, y, altitude, erased);
  if (s.Reading()) {
    realX = static_cast<int32_t>(int64_t{x} * ChipSize * 2);
    realY = static_cast<int32_t>(int64_t{y} * ChipSize * 2);
  }
  s.Field(graphicNumber);
  std::string name = Text(s, graphicName);
  if (s.Reading() && s.Ok()) SetGraphic(SaveTextIsUtf8 ? name : CodePageToUtf8KeepingEscapes(name, DataLocaleName()));
  s.Fields(opacity, blendType, direction, pattern, forcedRoute, through);
  Route(s, moveRoute);
  Route(s, savedMoveRoute);
  s.Fields(moveType, moveSpeed, moveFrequency, animSpeed, routeIndex, savedRouteIndex);
  s.Fields(directionFix, aboveOthers, facingPlayerForEvent);
  Ints(s, routeVariables);
  if (s.Since(112)) s.Fields(walkAnimation, stepAnimation);
  if (s.Since(115)) s.Fields(flashColor, flashPeriod, flashPhase, flashMode);
  if (s.Since(120)) s.Field(stepLength);
  if (s.Since(133)) s.Fields(effectTarget, effectFrames, effectFramesLeft);
  if (s.Since(138)) SyncLayers(s);
  if (s.Since(139)) s.Field(animateAlways);
  if (s.Since(140)) s.Fields(stopPattern, pageDirection);
  if (s.Since(147)) SyncPictureLinks(s);
  if (s.Since(148)) {
    s.Field(directionBeforeEvent);
    if (s.Reading() && s.Ok() && GameDataVersion >= 340 && facingPlayerForEvent && !directionFix &&
        directionBeforeEvent != 0) {
      direction = static_cast<int16_t>(directionBeforeEvent);
      facingPlayerForEvent = false;
    }
  }
  if (s.Since(150)) SyncRuntimeCreation(s);
  if (s.Since(152)) {
    int32_t flag = 0;
    s.Field(flag, pageFlags.empty() ? 0 : int32_t{pageFlags[0]});
    if (s.Reading() && s.Ok() && GameDataVersion >= 340) {
      if (pageFlags.empty()) pageFlags.resize(1);
      pageFlags[0] = static_cast<uint8_t>(flag);
    }
  }
}

void Game_Character::WriteState() const {
  SaveSync s = SaveSync::Writer();
  // Writing leaves every field as it is.
  const_cast<Game_Character*>(this)->SyncState(s);
}

bool Game_Character::ReadState() {
  SaveSync s = SaveSync::Reader();
  SyncState(s);
  return s.Ok();
}

std::array<int32_t, 3> Game_Event::RuntimeCreationValues() const {
  const ByteList* bytes = data.pages.empty() ? nullptr : &data.pages.front().extraSettings;
  if (!bytes || bytes->size() < 3) return {trigger, -1, -1};
  return {trigger, (*bytes)[1], (*bytes)[2]};
}

void Game_Event::TakeRuntimeCreationValues() {
  trigger = savedTrigger;
  page.trigger = static_cast<uint8_t>(savedTrigger);
  if (data.pages.empty()) data.pages.emplace_back();
  ByteList& bytes = data.pages.front().extraSettings;
  if (bytes.size() < 3) bytes.resize(3, 0);
  if (savedPageByte1 >= 0) bytes[1] = static_cast<uint8_t>(savedPageByte1);
  if (savedPageByte2 >= 0) bytes[2] = static_cast<uint8_t>(savedPageByte2);
}

void Game_Player::SyncState(SaveSync& s) {
  Game_Character::SyncState(s);
  // Everything else indexes party members 0 to 4: the party stays five. Extra records
  // are read and dropped; missing ones keep their defaults.
  int32_t count = kPartyMemberCount;
  if (!s.Count(count, 1)) return;
  if (s.Reading()) party.resize(kPartyMemberCount);
  for (int32_t i = 0; i < count && s.Ok(); ++i) {
    Game_Character dropped;
    (static_cast<size_t>(i) < party.size() ? party[static_cast<size_t>(i)] : dropped).SyncState(s);
  }
  s.Fields(partyLockstep, stepRecorded);
  Ints(s, stepHistory);
  if (s.Since(138)) {
    int32_t n = static_cast<int32_t>(std::min(pixelHistoryX.size(), pixelHistoryY.size()));
    if (!s.Count(n, 8)) return;
    if (s.Reading()) {
      pixelHistoryX.assign(static_cast<size_t>(n), 0);
      pixelHistoryY.assign(static_cast<size_t>(n), 0);
    }
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) s.Fields(pixelHistoryX[i], pixelHistoryY[i]);
  }
}

void Game_Player::WriteState() const {
  SaveSync s = SaveSync::Writer();
  const_cast<Game_Player*>(this)->SyncState(s);
}

bool Game_Player::ReadState() {
  SaveSync s = SaveSync::Reader();
  SyncState(s);
  return s.Ok();
}
