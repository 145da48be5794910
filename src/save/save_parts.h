// The parts of a save whose owners write and read them. The save subsystem calls each
// through this table; an owner registers its routines at start-up with
// SetSaveStateParts. Until it does, its part is saved empty: the map, the
// screen-and-sound record and the player write nothing and read nothing, and the
// pictures write a count of 0 (a file that holds pictures is then refused as damaged,
// since nobody could read them).
//
// Every writer must advance the SaveBuffer position by the same amount in the measuring
// pass (countOnly) as in the writing pass. Readers stop at the first overrun; the loader
// sees the SaveBuffer's overrun flag.
#pragma once

struct Game_Map;
struct Game_ScreenSound;
struct Game_Player;

struct SaveStateParts {
  // The map state; readState's intoLive is set when the read goes to the game in play.
  void (*writeMap)(const Game_Map& map) = nullptr;
  void (*readMap)(Game_Map& map, bool intoLive) = nullptr;
  // The screen-and-sound record (the root interpreter and the system values in it).
  void (*writeScreenSound)(const Game_ScreenSound& record) = nullptr;
  void (*readScreenSound)(Game_ScreenSound& record, bool intoLive) = nullptr;
  // The player with its party members.
  void (*writePlayer)(const Game_Player& player) = nullptr;
  void (*readPlayer)(Game_Player& player) = nullptr;
  // The live picture list and the screen-mask log: the picture count (i16), the
  // pictures, then the log. readPictures with intoLive clear only walks the section
  // (snapshots keep it as bytes); with it set it replaces the live pictures.
  void (*writeLivePictures)() = nullptr;
  // The section of an empty picture list with an empty log (a new save's snapshot).
  void (*writeEmptyPictures)() = nullptr;
  void (*readPictures)(bool intoLive) = nullptr;
  // Stops the BGM and the BGS before an applied save replaces the game.
  void (*stopMusic)() = nullptr;
  // Copies the input state's enables (14 flags, 256 keys, 2 flags) into the record
  // before a save.
  void (*storeInputEnables)(Game_ScreenSound& record) = nullptr;
  // Copies the saved input enables (14 flags, 256 keys, 2 flags) into the input state.
  void (*applyInputEnables)(const Game_ScreenSound& record) = nullptr;
};

void SetSaveStateParts(const SaveStateParts& parts);
const SaveStateParts& CurrentSaveStateParts();
