// The basic settings the characters read, by their byte and 16-bit numbers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "gamedata/basic_settings.h"

enum CharacterSettingByteIndex : size_t {
  kSettingFacingDirections = 1,  // 8: graphics face eight ways
  kSettingMoveDirections = 2,    // 8 or 4; other values stop random and pursuit steps
  kSettingFrameRate = 4,
  kSettingCharacterShadows = 5, // 1: characters cast their shadows
  kSettingWalkPatterns = 7,      // 3 or 5
  kSettingWholeTileSteps = 8,    // 1: steps of two half tiles
  kSettingTallCollision = 9,     // 1: characters also fill the half-tile row above them
  kSettingCyclicPatterns = 34,   // non-zero: patterns run 0 to n - 1 in a circle
};

inline int CharacterSettingByte(size_t index) {
  const int8_t* field = index < BasicSettings::kByteCount ? GameBasicSettings.byteFields[index]
                                                          : nullptr;
  return field != nullptr ? *field : BasicSettings::DefaultByte(index);
}

// Quarter pixels per sixtieth of a second of speed 0 to 6 (clamped): the first table
// serves the player and the party, the second every other character.
inline int CharacterSpeedValue(bool playerTable, int speed) {
  const size_t i = static_cast<size_t>(std::clamp(speed, 0, 6)) * 2 + (playerTable ? 1 : 2);
  const int16_t* field = GameBasicSettings.shortFields[i];
  return field != nullptr ? *field : BasicSettings::DefaultShort(i);
}
