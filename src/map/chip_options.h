// Drawing options written in front of a character graphic's file name ("<<X+=4 OPA=128>>"),
// the filtered copy of a chip image that some of them ask for, and chip images built
// from XY arrays ("<XY_IMAGE/A=.../R=.../G=.../B=...>").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One graphic layer's options. Owns its effect copy: it goes with the record.
struct ChipFileOptions {
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  int32_t hue = 0;
  int32_t saturation = 0;
  int32_t brightness = 0;
  int32_t scalePercent = 100;  // 50 "HALF", 25 "QUAT"
  int32_t blendMode = -1;      // 1 add, 2 subtract, 3 multiply, else alpha
  int32_t opacity = 255;
  int32_t blur = 0;
  int32_t lowLevel = 0;
  int32_t highLevel = 0;
  int effectImage = -1;           // -1: the layer draws from its image cache entry
  std::vector<int> effectCells;   // [0] the copy, then its cells row by row
  std::string sourceName;

  ChipFileOptions() = default;
  ChipFileOptions(const ChipFileOptions&) = delete;
  ChipFileOptions& operator=(const ChipFileOptions&) = delete;
  ChipFileOptions(ChipFileOptions&& other) noexcept;
  ChipFileOptions& operator=(ChipFileOptions&& other) noexcept;
  ~ChipFileOptions();

  // Deletes the effect copy and its cells.
  void ReleaseEffect();
  // True when any option asks for a filtered copy.
  bool WantsEffect() const;
};

// Resets the option values of `options` (the effect copy stays) and reads them from a name
// that starts with "<<"; answers the file name after ">>" and sets `hadOptions`. A name
// without "<<" at its start comes back unchanged.
std::string ParseChipFileOptions(const std::string& name, ChipFileOptions& options, bool& hadOptions);

// The filter parameters the options give.
int EffectHueParameter(int32_t hue);    // -180..179
int LevelFilterCut(int32_t level);      // 0..250
// A layer opacity applied to the character's opacity, held to 0..255.
int LayerOpacity(int characterOpacity, int layerOpacity);

// Rebuilds the effect copy of the game-data image `name` cut into columns x rows cells, or
// drops it when no option asks for one. False when no copy was made.
bool ApplyImageEffects(ChipFileOptions& options, const std::string& name, int columns, int rows);

// An XY-array image name taken apart.
struct XYImageName {
  bool byNumber = false;           // "<XYN_IMAGE/A=": the channels name arrays by number
  std::string alpha, red, green, blue;  // empty: the channel is not given
  int32_t width = 0;               // "/XSIZE=", 0 when absent
  int32_t height = 0;              // "/YSIZE="
};
// False for a name of neither form.
bool ParseXYImageName(const std::string& name, XYImageName& out);

// Builds the image of an XY-array name for a character's layer and files it in the image
// cache under the name plus "ID" and the character's id; `layerImage` is the layer's
// current image (deleted and replaced). Answers the new image, 0 on failure (reported).
int BuildXYImage(const std::string& name, int columns, int rows, int characterId, int& layerImage);
// The image cache key of a character's XY-array image.
std::string XYImageCacheKey(const std::string& name, int characterId);
// Deletes a layer's XY image (0 none) and empties the cache entry that lists it under
// `key`; `layerImage` becomes 0.
void ReleaseXYImage(const std::string& key, int& layerImage);
