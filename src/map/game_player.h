// The player and the party members who follow the player.
#pragma once

#include <cstdint>
#include <vector>

#include "map/game_character.h"

constexpr int kPartyMemberCount = 5;

struct Game_Player : Game_Character {
  // ---- The player's saved part (character_save.cpp): its record, the five party
  // members, lockstep and the step histories the party follows.
  bool partyLockstep = false;
  void WriteState() const;
  bool ReadState();
  // ----
  // Party members 1 to 5 are entries 0 to 4; a save restores the list with its stored length.
  std::vector<Game_Character> party = std::vector<Game_Character>(kPartyMemberCount);
};

extern Game_Player GamePlayer;

// Map events and the player keep moving on their own while an event runs.
extern bool MoveDuringEvents;
// Party members follow the player and take its speed.
extern bool PartyFollowing;
// Step-history entries between two followers; below 1 counts as 1.
extern int16_t PartySpacing;
// Bit 1: the view does not follow the player horizontally; bit 2: vertically.
extern int32_t ScrollLock;
