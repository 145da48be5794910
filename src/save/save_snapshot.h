// A complete copy of the game state that one save file holds. The save manager keeps one
// per file it has touched; loading reads a file into it. Saving leaves it the image that
// was made of the live game instead of a second copy of the game: the parts are read
// from that image the first time they are needed (ReadPendingImage).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gamedata/database.h"
#include "gamedata/replay.h"
#include "gamedata/variables.h"
#include "gamedata/xy_array.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "save/save_image.h"
#include "save/screen_sound_part.h"

struct SaveSnapshot {
  // The map's part. Its motion settings are saved with the screen-and-sound part: the copy
  // in screenSound.map is the snapshot's, the one inside `map` is never read.
  Game_Map map;
  ScreenSoundCopy screenSound;
  Game_Variables variables;           // bound to screenSound.shared and .slots above
  Game_Player player;
  std::vector<uint8_t> pictureSection;  // the pictures and the mask log as stored
  Database variableDatabase;
  XYArrayStore xyArrays;
  // The replay section as the file holds it, when it is more than the single 0 byte of no
  // replay: kept as bytes, shared by the snapshot's copies; only a replay load reads its
  // entries (ReadReplay). A snapshot is written with no replay, as every save is.
  std::shared_ptr<const std::vector<uint8_t>> replaySection;
  bool hasData = false;      // holds a saved game (system variable 24)
  uint64_t fileTime = 0;     // last-write time of the file when last read or written
  int32_t checkStamp = -1;   // the second mark when last confirmed against the file

  // Fresh parts: as a new game starts.
  SaveSnapshot();
  SaveSnapshot(const SaveSnapshot& other);
  SaveSnapshot& operator=(const SaveSnapshot& other);
  SaveSnapshot(SaveSnapshot&&) = delete;

  // Fresh parts again (no replay); the file time and the stamp stay.
  void ResetParts();
  // Copies the live game in; a save of the live game holds no replay.
  void CopyFromLive();
  // Takes the image of a save as what the parts hold.
  void TakeImage(SaveImage image);
  // The image the parts are still to be read from (empty when none).
  const SaveImage& PendingImage() const { return image_; }
  // Reads the pending image, if any, into the parts.
  void ReadPendingImage();
  // The replay the section holds, its entries read; a fresh recording when it holds none.
  Replay ReadReplay() const;

  // Writes the body (the parts after the header) into the SaveBuffer, both passes.
  void Write() const;
  // Reads a body from the SaveBuffer into the snapshot's own parts. Failures show in
  // the SaveBuffer's overrun flag.
  void Read();

 private:
  void Bind() { variables.screenSound.Bind(&screenSound.shared, &screenSound.slots); }

  SaveImage image_;  // when set, what the parts hold, not yet read into them
};

// Writes the live game's body into the SaveBuffer, as Write writes a snapshot's.
void WriteLiveBody();

// The header: i16 length of the title + 1, the title and its zero, i16 format version.
void WriteSaveHeader(const std::string& title);
// Reads the header; false on an overrun. The title is converted from the game-data code
// page when the file's texts are not UTF-8.
bool ReadSaveHeader(std::string& title, int16_t& version);

// The bytes the live pictures write, taken by running their writer (both passes).
std::vector<uint8_t> CaptureLivePictureSection();
