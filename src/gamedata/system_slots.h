// The system-value slots: the numbered engine settings that games read and write as
// system variables 9000000 + n, the key configuration, the party values, the sound
// volumes and pans per BGS channel and the texts kept for system strings. The running
// game's are LiveSystemSlots, which the sound, the input, the windows, the map and the
// pictures read and set; every save snapshot holds a copy. A variable store reaches the
// slots it is bound to (gamedata/variables.h). Saved in the screen-and-sound part of a
// save (save/screen_sound_part.h).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SystemSlots {
  static constexpr int kCount = 160;

  // The slots that the subsystems read and record by name: index of `value`, the same as
  // the system-variable number.
  enum Slot : int {
    kMessageOpenDelay = 10,
    kTextSpeed = 11,               // text pictures' characters per frame
    kKeyRepeatDelay = 15,          // frames before a held key repeats
    kKeyRepeatInterval = 16,       // frames between repeats
    kTextShadow = 21,
    kRubySize = 23,
    kFrameClock = 28,              // the map scene's frame count, animates icons
    kFogNumber = 61,
    kFogScrollX = 62,
    kCameraOffsetX = 61,           // the fog's number and scroll X read again as the view's
    kCameraOffsetY = 62,           // camera offsets in pixels
    kFogScrollY = 63,
    kFogBlendType = 64,
    kFogOpacity = 65,
    kPanoramaNumber = 66,
    kPanoramaScrollX = 67,
    kPanoramaScrollY = 68,
    kMouseCursorShown = 74,
    kBgmPan = 93,
    kBgmVolume = 95,               // percent of kBgmVolumeBase
    kSelectedBgsChannel = 99,
    kBgmVolumeBase = 100,          // also the movies' volume base
    kPictureNearestSampling = 123,
    kFontThickness = 125,
    kPadHat = 134,
    kPadStick = 135,
    kScreenCopySetting = 140,
    kPadKindTriggers = 146,        // the pad's kind decides its trigger buttons
  };

  // Plain slots by system-variable number; numbers without a slot stay 0.
  std::array<int32_t, kCount> value{};

  // Key configuration: per slot (0 decide, 1 cancel, 2 sub) a keyboard key code
  // (100 + kit key code) and a pad bit (button n is 16 << (n - 1)).
  std::array<int32_t, 3> keyboardKeys{144, 145, 146};
  std::array<int32_t, 3> padBits{16, 32, 64};

  // Party values 0 to 4 (system variables 87 to 91).
  std::vector<int32_t> partyValues = std::vector<int32_t>(5, -1);

  // Sound state per BGS channel.
  std::map<int32_t, int32_t> bgsNumbers;          // channel -> playing BGS number
  std::map<int32_t, int32_t> bgsVolumes;          // channel -> volume in percent (97)
  std::map<int32_t, int32_t> bgsPans;             // channel -> pan -255..255 (94)
  std::map<int32_t, std::string> bgsFileNames;    // channel -> playing file (string 34)

  std::string bgmFileName;                        // string 33
  std::string panoramaFileName;                   // string 30
  std::string fogFileName;                        // string 31
  std::string messageTexts[2];                    // strings 26, 27

  // The start values, with the defaults that follow the screen as SetDefaults gives them.
  SystemSlots();
  // The defaults that follow the screen size, the chip size and the basic settings (the
  // window layout, the choice values, the volumes, the text and tile settings); start-up
  // runs it again once those are known.
  void SetDefaults();
  // The defaults that follow the screen: w x h at pixel scale s, cell size c,
  // layout by screen size (1) or by cells (0), game-data version v.
  void SetLayoutDefaults(int w, int h, int s, int c, int layoutByScreen, int version);
};

extern SystemSlots LiveSystemSlots;
