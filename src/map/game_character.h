// Characters on the map: the player, the party members who follow the player, and the
// map events. Holds what the variable store reads and writes of them; movement,
// collision and drawing build on these fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/records.h"

struct Game_Character {
  int32_t x = 0;         // in half tiles
  int32_t y = 0;         // in half tiles
  int32_t altitude = 0;
  // Entry 0 is a data number of system database type 9 (255 none); never empty.
  std::vector<uint8_t> imageNumbers = std::vector<uint8_t>(1, 255);
  int16_t direction = 2;         // facing: 1 to 9 as on a numeric keypad
  uint8_t eightDirections = 0;   // 1 when the character's graphic has eight directions
  int32_t pixelOffsetX = 0;
  int32_t pixelOffsetY = 0;
  std::string graphicName;

  Game_Character() = default;
  Game_Character(const Game_Character&) = default;
  Game_Character& operator=(const Game_Character&) = default;
  Game_Character(Game_Character&&) = default;
  Game_Character& operator=(Game_Character&&) = default;
  virtual ~Game_Character() = default;

  // Re-selects the active page of a map event; nothing for the player and party.
  virtual void RefreshPage(int force) {}
  // Moves the character by dx, dy pixels.
  void MoveByPixels(int dx, int dy);
  // Sets the character's graphic by file name.
  void SetGraphic(const std::string& fileName);
  // True while the character is between tiles (its real position differs from its
  // tile position); characters do not move until movement lands.
  bool UpdateMovingFlag() const { return false; }

  // Moves pictures bound to the character along with it. Waits for the character
  // subsystem; does nothing until then.
  void RefreshPictureBindings() {}

  // The character's part of a saved game, through SaveBuffer. ReadState answers false
  // (the buffer's overrun flag set) when the data ends early.
  void WriteState() const;
  bool ReadState();
};
