// The mask layer over the game screen. Pictures that use the mask show only where the
// mask lets them through (mask 0; mask 1 blocks them). Events fill the mask as a whole
// or stamp mask images into it. The kit's layer cannot be saved, so every change is
// kept in a log; the log is saved after the pictures and replayed on load.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class SaveSync;

// One logged operation: a fill (x -9999, y -1, mode the value, no name) or a stamp at
// (x, y) in screen pixels (x never below -9998) with mode 0 or 1 and the image's name.
struct MaskLogEntry {
  int32_t x = 0, y = 0, mode = 0;
  bool operator==(const MaskLogEntry&) const = default;
};

struct ScreenMaskState {
  int32_t MaskLayerCreated = 0;
  std::unordered_map<std::string, int32_t> MaskImageCache;  // by name as given; -1 failed to load
  std::vector<MaskLogEntry> MaskLog;
  std::vector<std::string> MaskLogNames;  // the name of each log entry
  int32_t MaskLoggingOn = 1;              // operations are logged only above 0

  // code -1: the log becomes the one fill entry; 1: a stamp is appended.
  void LogOperation(int code, int x, int y, int mode, const std::string& name);
  void Fill(int value);
  // Stamps a mask image at (x, y) game pixels (centred: its centre there); mode 0 or 1.
  void DrawImage(int x, int y, int mode, int centred, const std::string& name);
  // Closes the cached images and clears the mask.
  void ReleaseAll();
  // The log's part of a save (format 147 on; it follows the pictures), read or written by
  // one routine. With apply a read replays the log into the mask; without, the live mask
  // and its log stay as they are. A read of an older save reads nothing.
  void Sync(SaveSync& s, bool apply);
  void WriteToSave() const;
  bool ReadFromSave(bool apply);  // false when the data ran out or a count was refused

 private:
  void EnsureLayer();
  // A stamp at screen pixels, as logged.
  void Stamp(int px, int py, int mode, const std::string& name);
  // Puts a read log into the mask, then keeps it as the log.
  void Replay(std::vector<MaskLogEntry> log, std::vector<std::string> names);
};
extern ScreenMaskState ScreenMask;
