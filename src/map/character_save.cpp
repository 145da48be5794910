// A character's part of a saved game. Fields joined the record as the save format grew;
// a reader of an older save reads only the fields its format holds. Every count is
// checked against the bytes left, so a damaged save overruns instead of allocating.
#include <algorithm>
#include <array>
#include <climits>

#include "foundation/save_buffer.h"
#include "foundation/text_encoding.h"
#include "gamedata/game_data_version.h"
#include "gamedata/record_readers.h"
#include "map/game_character.h"
#include "map/game_event.h"
#include "map/game_player.h"
#include "map/map_units.h"

namespace {

constexpr int32_t kLayerTextLimit = 1024;  // with its zero byte
constexpr int32_t kPictureLinkSets = 4;

bool ReadBool(bool& out) {
  uint8_t b = 0;
  if (!SaveBuffer.ReadUInt8(b)) return false;
  out = b != 0;
  return true;
}

// A count of items of `itemBytes` bytes each that must fit in what is left.
bool ReadCount(int32_t& count, size_t itemBytes) {
  if (!SaveBuffer.ReadInt32(count)) return false;
  if (count < 0 || static_cast<size_t>(count) > SaveBuffer.Remaining() / std::max<size_t>(1, itemBytes)) {
    SaveBuffer.overrun = true;
    return false;
  }
  return true;
}

bool ReadInts(std::vector<int32_t>& out) {
  int32_t n = 0;
  if (!ReadCount(n, 4)) return false;
  out.assign(static_cast<size_t>(n), 0);
  for (int32_t& v : out)
    if (!SaveBuffer.ReadInt32(v)) return false;
  return true;
}

void WriteInts(const std::vector<int32_t>& values) {
  SaveBuffer.WriteInt32(static_cast<int32_t>(values.size()));
  for (int32_t v : values) SaveBuffer.WriteInt32(v);
}

// A text of the record: an int16 n (the length plus its zero byte), then n bytes.
bool ReadText(std::string& text) { return SaveBuffer.ReadShortString(text); }

// Longer texts are cut to what the int16 length holds.
void WriteText(const std::string& text, size_t limit = INT16_MAX) {
  const size_t length = std::min(text.size(), limit - 1);
  SaveBuffer.WriteInt16(static_cast<int16_t>(length + 1));
  SaveBuffer.Write(text.data(), length);
  SaveBuffer.WriteUInt8(0);
}

bool ReadLayerText(std::string& text) {
  if (!ReadText(text)) return false;
  if (text.size() + 1 > static_cast<size_t>(kLayerTextLimit)) text.resize(kLayerTextLimit - 1);
  return true;
}

}  // namespace

void Game_Character::WriteState() const {
  SaveBuffer.WriteInt32(id);
  SaveBuffer.WriteInt32(x);
  SaveBuffer.WriteInt32(y);
  SaveBuffer.WriteInt32(altitude);
  SaveBuffer.WriteUInt8(erased);
  SaveBuffer.WriteInt32(graphicNumber);
  WriteText(graphicName);
  for (int16_t v : {opacity, blendType, direction, pattern}) SaveBuffer.WriteInt16(v);
  SaveBuffer.WriteUInt8(forcedRoute);
  SaveBuffer.WriteUInt8(through);
  WriteMoveRoute(moveRoute);
  WriteMoveRoute(savedMoveRoute);
  for (int16_t v : {moveType, moveSpeed, moveFrequency, animSpeed, routeIndex, savedRouteIndex})
    SaveBuffer.WriteInt16(v);
  for (bool b : {directionFix, aboveOthers, facingPlayerForEvent}) SaveBuffer.WriteUInt8(b);
  WriteInts(routeVariables);
  SaveBuffer.WriteUInt8(walkAnimation);
  SaveBuffer.WriteUInt8(stepAnimation);
  for (int32_t v : {flashColor, flashPeriod, flashPhase, flashMode}) SaveBuffer.WriteInt32(v);
  SaveBuffer.WriteInt32(stepLength);
  for (int32_t v : {effectTarget, effectFrames, effectFramesLeft}) SaveBuffer.WriteInt32(v);
  SaveBuffer.WriteInt16(static_cast<int16_t>(std::min<size_t>(layerGraphics.size(), INT16_MAX)));
  size_t written = 0;
  for (const auto& [layer, name] : layerGraphics) {
    if (written++ == INT16_MAX) break;
    SaveBuffer.WriteInt32(layer);
    WriteText(name, kLayerTextLimit);
  }
  SaveBuffer.WriteInt32(effectValue);
  SaveBuffer.WriteUInt8(spriteReady);
  SaveBuffer.WriteInt32(pendingStepX);
  SaveBuffer.WriteInt32(pendingStepY);
  SaveBuffer.WriteInt32(animateAlways);
  SaveBuffer.WriteInt16(stopPattern);
  SaveBuffer.WriteInt16(pageDirection);
  SaveBuffer.WriteInt32(kPictureLinkSets);
  for (const auto& set : pictureLinks) {
    SaveBuffer.WriteInt32(static_cast<int32_t>(set.size()));
    for (const auto& [pictureId, value] : set) {
      SaveBuffer.WriteInt32(pictureId);
      SaveBuffer.WriteInt32(value);
    }
  }
  SaveBuffer.WriteInt32(directionBeforeEvent);
  SaveBuffer.WriteInt32(eventSaveMode);
  if (eventSaveMode == 1) {
    const std::array<int32_t, 3> made = RuntimeCreationValues();
    for (int32_t v : {made[0], made[1], made[2], copySourceId, pageFlags.empty() ? -1 : int32_t{pageFlags[0]},
                      int32_t{tallCollision}})
      SaveBuffer.WriteInt32(v);
  }
  SaveBuffer.WriteInt32(pageFlags.empty() ? 0 : pageFlags[0]);
}

bool Game_Character::ReadState() {
  const int format = SaveFormatVersion;
  if (!SaveBuffer.ReadInt32(id) || !SaveBuffer.ReadInt32(x) || !SaveBuffer.ReadInt32(y) ||
      !SaveBuffer.ReadInt32(altitude) || !ReadBool(erased))
    return false;
  realX = static_cast<int32_t>(int64_t{x} * ChipSize * 2);
  realY = static_cast<int32_t>(int64_t{y} * ChipSize * 2);
  std::string name;
  if (!SaveBuffer.ReadInt32(graphicNumber) || !ReadText(name)) return false;
  if (!SaveTextIsUtf8) name = CodePageToUtf8KeepingEscapes(name, DataLocaleName());
  SetGraphic(name);
  if (!SaveBuffer.ReadInt16(opacity) || !SaveBuffer.ReadInt16(blendType) ||
      !SaveBuffer.ReadInt16(direction) || !SaveBuffer.ReadInt16(pattern) || !ReadBool(forcedRoute) ||
      !ReadBool(through) || !ReadMoveRoute(moveRoute, true) || !ReadMoveRoute(savedMoveRoute, true))
    return false;
  for (int16_t* v : {&moveType, &moveSpeed, &moveFrequency, &animSpeed, &routeIndex, &savedRouteIndex})
    if (!SaveBuffer.ReadInt16(*v)) return false;
  if (!ReadBool(directionFix) || !ReadBool(aboveOthers) || !ReadBool(facingPlayerForEvent) ||
      !ReadInts(routeVariables))
    return false;
  if (format > 111 && (!ReadBool(walkAnimation) || !ReadBool(stepAnimation))) return false;
  if (format > 114)
    for (int32_t* v : {&flashColor, &flashPeriod, &flashPhase, &flashMode})
      if (!SaveBuffer.ReadInt32(*v)) return false;
  if (format > 119 && !SaveBuffer.ReadInt32(stepLength)) return false;
  if (format > 132)
    for (int32_t* v : {&effectTarget, &effectFrames, &effectFramesLeft})
      if (!SaveBuffer.ReadInt32(*v)) return false;
  if (format >= 138) {
    int16_t layers = 0;
    if (!SaveBuffer.ReadInt16(layers)) return false;
    // Each entry holds at least its text's length.
    if (layers < 0 || static_cast<size_t>(layers) * 2 > SaveBuffer.Remaining()) {
      SaveBuffer.overrun = true;
      return false;
    }
    for (int32_t i = 0; i < layers; ++i) {
      int32_t layer = i + 1;
      std::string text;
      if (format >= 147 && !SaveBuffer.ReadInt32(layer)) return false;
      if (!ReadLayerText(text)) return false;
      if (format < 147 || !text.empty()) SetGraphicByName(layer, text);
    }
    if (!SaveBuffer.ReadInt32(effectValue) || !ReadBool(spriteReady) ||
        !SaveBuffer.ReadInt32(pendingStepX) || !SaveBuffer.ReadInt32(pendingStepY))
      return false;
    realX = static_cast<int32_t>(realX + 4 * int64_t{pendingStepX});
    realY = static_cast<int32_t>(realY + 4 * int64_t{pendingStepY});
  }
  if (format > 138 && !SaveBuffer.ReadInt32(animateAlways)) return false;
  if (format > 139 && (!SaveBuffer.ReadInt16(stopPattern) || !SaveBuffer.ReadInt16(pageDirection)))
    return false;
  if (format > 146) {
    int32_t sets = 0;
    if (!ReadCount(sets, 4)) return false;
    for (int32_t s = 0; s < sets; ++s) {
      int32_t entries = 0;
      if (!ReadCount(entries, 8)) return false;
      for (int32_t e = 0; e < entries; ++e) {
        int32_t pictureId = 0, value = 0;
        if (!SaveBuffer.ReadInt32(pictureId) || !SaveBuffer.ReadInt32(value)) return false;
        // Sets past the fourth are read and dropped.
        if (s < kPictureLinkSets) pictureLinks[static_cast<size_t>(s)][pictureId] = value;
      }
    }
  }
  if (format > 147) {
    if (!SaveBuffer.ReadInt32(directionBeforeEvent)) return false;
    if (GameDataVersion >= 340 && facingPlayerForEvent && !directionFix && directionBeforeEvent != 0) {
      direction = static_cast<int16_t>(directionBeforeEvent);
      facingPlayerForEvent = false;
    }
  }
  if (format > 149) {
    if (!SaveBuffer.ReadInt32(eventSaveMode)) return false;
    if (eventSaveMode == 1) {
      for (int32_t* v : {&savedTrigger, &savedPageByte1, &savedPageByte2, &savedCopySource,
                         &savedPageByte0, &savedTallCollision})
        if (!SaveBuffer.ReadInt32(*v)) return false;
      copySourceId = savedCopySource;
      if (pageFlags.empty()) pageFlags.resize(1);
      pageFlags[0] = static_cast<uint8_t>(savedPageByte0);
      tallCollision = savedTallCollision != 0;
      TakeRuntimeCreationValues();
    }
  }
  if (format >= 152) {
    int32_t flag = 0;
    if (!SaveBuffer.ReadInt32(flag)) return false;
    if (GameDataVersion >= 340) {
      if (pageFlags.empty()) pageFlags.resize(1);
      pageFlags[0] = static_cast<uint8_t>(flag);
    }
  }
  return true;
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

void Game_Player::WriteState() const {
  Game_Character::WriteState();
  SaveBuffer.WriteInt32(kPartyMemberCount);
  for (size_t i = 0; i < kPartyMemberCount; ++i)
    (i < party.size() ? party[i] : Game_Character()).WriteState();
  SaveBuffer.WriteUInt8(partyLockstep);
  SaveBuffer.WriteUInt8(stepRecorded);
  WriteInts(stepHistory);
  const size_t pairs = std::min(pixelHistoryX.size(), pixelHistoryY.size());
  SaveBuffer.WriteInt32(static_cast<int32_t>(pairs));
  for (size_t i = 0; i < pairs; ++i) {
    SaveBuffer.WriteInt32(pixelHistoryX[i]);
    SaveBuffer.WriteInt32(pixelHistoryY[i]);
  }
}

bool Game_Player::ReadState() {
  if (!Game_Character::ReadState()) return false;
  // Everything else indexes party members 0 to 4: the party stays five. Extra records
  // are read and dropped; missing ones keep their defaults.
  int32_t count = 0;
  if (!ReadCount(count, 1)) return false;
  party.resize(kPartyMemberCount);
  for (int32_t i = 0; i < count; ++i) {
    Game_Character dropped;
    if (!(i < kPartyMemberCount ? party[static_cast<size_t>(i)] : dropped).ReadState()) return false;
  }
  if (!ReadBool(partyLockstep) || !ReadBool(stepRecorded) || !ReadInts(stepHistory)) return false;
  if (SaveFormatVersion >= 138) {
    int32_t n = 0;
    if (!ReadCount(n, 8)) return false;
    pixelHistoryX.assign(static_cast<size_t>(n), 0);
    pixelHistoryY.assign(static_cast<size_t>(n), 0);
    for (size_t i = 0; i < static_cast<size_t>(n); ++i)
      if (!SaveBuffer.ReadInt32(pixelHistoryX[i]) || !SaveBuffer.ReadInt32(pixelHistoryY[i])) return false;
  }
  return true;
}
