// The player and the party members who follow the player. The player turns the direction
// input into steps, starts map events by the decide key, by touch and by walking onto
// them, lets the view follow it, keeps itself inside a looping map, and leads the party,
// whose members repeat its steps from a step history (game_player.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "map/game_character.h"

constexpr int kPartyMemberCount = 5;

struct Game_Player : Game_Character {
  Game_Player();

  // ---- The player's saved part (character_save.cpp): its record, the five party
  // members, lockstep and the step histories the party follows.
  bool partyLockstep = false;
  void SyncState(SaveSync& s);
  void WriteState() const;
  bool ReadState();
  // ----
  // Party members 1 to 5 are entries 0 to 4 (IDs -3 to -7); a save restores the list with
  // its stored length.
  std::vector<Game_Character> party = std::vector<Game_Character>(kPartyMemberCount);
  bool steppedThisFrame = false;   // the map position changed during this frame's input
  int32_t lockstepDirection = 0;   // the last step while partyLockstep is set

  // A trigger set: flag t considers the events whose page has trigger t (0 to 4).
  using TriggerSet = std::array<bool, 5>;
  static TriggerSet Triggers(std::initializer_list<int> list);

  // The frame step: the direction input and the decide key (takeInput), the glide, the
  // view, the loop wrap, the party and the touch on arrival (update).
  void UpdateInput(int takeInput, int update);
  // Start the events matched; true when any matched.
  bool CheckTriggersHere(const TriggerSet& set);
  bool CheckTriggersAhead(const TriggerSet& set);
  bool CheckTriggersAt(int cx, int cy, int direction);
  void RecordStep(int direction);
  void RecordPixelMove(int dx, int dy);
  void UpdateParty();
  // Every party member on the player; the step history refilled with 100 still entries.
  void GatherParty();
  // True when the player may act on input this frame.
  bool InputReady();
};

extern Game_Player GamePlayer;

// Centres the view on a character standing at half tile (x, y), held inside a map that
// does not loop (the map scene's CenterScreenOn).
void CenterViewOn(int x, int y);

// Map events and the player keep moving on their own while an event runs (the commands
// switch it in the map's motion settings, which a save keeps).
bool MoveDuringEvents();
// Party members follow the player and take its speed.
extern bool PartyFollowing;
// Step-history entries between two followers; below 1 counts as 1.
extern int16_t PartySpacing;
// Bit 1: the view does not follow the player horizontally; bit 2: vertically. The scroll
// command sets it in the map's motion settings (saved with the game).
int32_t ScrollLock();
