// The music a saved game was playing, kept in the sound manager's music record: the reload
// after a load plays it again (map/music_restore.h).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

struct SavedSound {
  int32_t number = -100;              // list number; -3 played by file name; -100 taken
  std::string name;                   // the file name when played by name
  std::array<int32_t, 3> values{};    // volume %, tempo %, loop ms or key shift
  int32_t position = 0;
};

struct SavedMusic {
  SavedSound bgm;
  std::map<int32_t, SavedSound> bgs;  // by BGS channel
};
