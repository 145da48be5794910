// The player's settings kept in "Game.ini" in the game folder. This record holds those that
// the game tier obeys; the ones the function keys and the debug window obey live in the
// foundation's FunctionKeySettings (foundation/function_key_options.h), and the settings file
// reads and writes both.
#pragma once

#include <cstdint>
#include <string>

struct GameIniSettings {
  int32_t Start = 0;           // the start mode, kept to be written back
  int32_t SoftModeFlag = 0;    // 1 draws characters, fog and panorama at opacity 254
  int32_t WindowModeFlag = 1;  // 1 window, 0 scaled full screen, -1 exclusive full screen; the live mode
  int32_t SEandBGM = 3;        // 0 no sound, 1 sound effects only, 2 music only, 3 both
  std::string ProxyHost;       // the download proxy: "NO" direct, empty the system's own
  std::string ProxyPort;
  int32_t DisplayNumber = 0;
  int32_t OldDirectXUse = 0;
  int32_t MainTextToClipBoard = 0;  // message texts go to the clipboard (with ClipBoardUse)
};
extern GameIniSettings GameIni;
