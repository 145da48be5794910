// The panorama (a far view under the tile layers) and the fog (over them): one image each
// that scrolls by its own speed and, with a parallax divisor, with the map; it wraps at
// its own edges and follows the map's shake and zoom.
#pragma once

#include <cstdint>
#include <string>

// The settings of one layer, where they live: the system-value slots (variables 61 to 68,
// strings 30 and 31) and the map's parallax divisors, all saved with
// the game, and the screen's change-pending flags.
struct BackgroundSettings {
  int32_t& number;        // -1 none, -2 by file name, n: data n of system database type 13
  std::string& fileName;  // a change by name may carry up to four lines
  int32_t& scrollX;       // eighths of a pixel per frame at 60 frames a second
  int32_t& scrollY;
  int32_t& parallax;      // 0 stays on the screen; d moves with the view / d
  int& changePending;
  int32_t blendType;      // fog: 0 alpha, 1 additive, 2 subtractive, 3 multiplicative
  int32_t opacity;        // fog
};
BackgroundSettings PanoramaSettings();
BackgroundSettings FogSettings();

class BackgroundLayer {
 public:
  explicit BackgroundLayer(bool fog) : fog_(fog) {}
  void Reset();            // image none, offsets 0
  void Reload();           // the image of the number setting
  void ChangeByName();     // the file-name setting, with its scroll lines
  void Update();           // one frame of scrolling
  void Draw();

  int32_t number = 0;
  int32_t imageIndex = 0;
  int32_t width = 0, height = 0;
  int32_t scrollX8 = 0, scrollY8 = 0;
  int32_t drawX8 = 0, drawY8 = 0;

  BackgroundSettings Settings() const;
  int ImageHandle() const;

 private:
  bool fog_;
};

// The four lines of a change by name: the file name, the X and Y speeds and the parallax
// divisor (limited to -999 .. 999). Lines left out keep their settings.
void ApplyBackgroundNameLines(const BackgroundSettings& s);
