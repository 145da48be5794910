// The game-wide screen-and-sound state that every subsystem shares, saved with every
// snapshot: the play clock, the party's pictures, the language, and the values that no one
// subsystem owns. The groups that one subsystem owns live with it (the tone, the flash, the
// chosen transition, the map effects and the screen captures with the display's screen
// record, the input switches kept with the game with the input record, the music that plays
// with the sound manager, the font overrides with the text's fonts, the movement during
// events, the scroll lock and the layers' parallax with the map, the system-value slots with
// the system values, gamedata/system_slots.h).
//
// The live record is LiveScreenSound; every save snapshot holds a copy. Its pieces of a
// save are in screen_sound_save.h, composed with the other owners' pieces in
// save/screen_sound_part.h.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

struct Game_ScreenSound {
  Game_ScreenSound();
  // The defaults that follow the screen size, the chip size, the basic settings and the
  // quality mode; the constructor runs it and start-up runs it again once those are known.
  void SetDefaults();

  // ---- Head ------------------------------------------------------------------------
  float QualityFactor = 1.0f;  // share of frames drawn: 1.0, 0.5 or 0.25
  int QualityMode = 0;
  uint8_t SpareByte1 = 0;
  uint8_t SpareByte2 = 0;
  int ElapsedSeconds = 0;  // the whole-second play clock (system variable 29)
  int32_t SpareInt1 = 0;
  int InternalFps = 0;     // 0 until the first half-second window closes
  int DrawnFps = 60;

  // ---- Other saved state -------------------------------------------------------------
  int messageFontSize = 18;
  // The stored character-information item 5 of the player (system variable 36) and of
  // party members 1 to 5 (87 to 91); a member's -1 (its start value) follows the player's
  // value, and a player's -1 leaves the player's own byte alone.
  int16_t playerImageNumber = 0;
  std::vector<int32_t> partyImageNumbers = std::vector<int32_t>(5, -1);
  std::vector<std::string> PartyGraphicNames;
  std::vector<std::map<int32_t, std::string>> PartyGraphicTables;
  std::string SpareText1, SpareText2, SpareText3, SpareText4;
  uint8_t PartyOption = 1;
  int32_t DrawRowSetting = 0;
  int32_t SavedLanguage = -1;  // the language to restore on load; -1 none
  std::vector<int32_t> ExtraValues;

  // ---- Not saved -----------------------------------------------------------------------
  int32_t HasData = 0;  // 1 in a snapshot copy that holds a saved game
};
extern Game_ScreenSound LiveScreenSound;

// Texts the start-up fills; saved with the screen-and-sound record.
extern std::unordered_map<std::string, std::string> TextDictionary;
