// The tile layers of the current map on screen: the chip image and the animated
// autotiles, drawn cell by cell in three passes that the map scene interleaves with the
// character rows. A chip is drawn in the first pass not below its draw group (0 under
// every character, 1 over the rows above, 2 over all); drawnLayer lets each pass go on
// where the previous one stopped in every screen cell.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kAutotileImages = 31;
constexpr int kAutotileKinds = 33;  // n = cell / 100000: 1 empty, 2 .. 32 autotiles 1 .. 31

// Where the frame's passes draw: kept from pass 0 for passes 1 and 2.
struct TilemapDrawState {
  int firstColumn = -100000;  // -100000: not started this frame
  int firstRow = -1;
  int columns = 0;
  int rows = 0;
  int rowOffset = 2;     // drawnLayer row of screen row r: r + rowOffset
  int columnOffset = 1;  // drawnLayer column of screen column q: q + columnOffset
};
extern TilemapDrawState TilemapDrawing;
// Marks the drawing state as not started (before pass 0).
void ResetTilemapDrawing();

// Set when the map showed a cell with a negative value: the game ends in order and the
// process exits with status 1.
extern bool TilemapFatalError;

class Tilemap {
 public:
  Tilemap();
  void BuildAttributes();
  void LoadImages();
  // Draws the tile layers for one pass (0, 1 or 2); pass 1 draws only map row mapRow.
  void DrawLayers(int pass, int mapRow);

  std::string chipImageName;
  std::array<std::string, kAutotileImages> autotileNames;
  int32_t chipImageIndex = -1;
  std::array<int32_t, kAutotileImages> autotileImageIndex{};
  std::array<int32_t, kAutotileKinds> autotileFrameCount{};
  std::vector<uint8_t> drawGroup;
  std::array<bool, kAutotileImages> autotileLoaded{};
  std::array<int32_t, kAutotileKinds> autotileFrameTicks{};
  std::vector<int32_t> drawnLayer;  // rows x columns of the screen cells drawn
  int drawnColumns = 0;
  int32_t viewX = 0;
  int32_t viewY = 0;

  // The square (1-based, in the autotile's cache entry) of each quarter of shape code s
  // at frame f of an autotile with F frames: top-left, top-right, bottom-left, bottom-right.
  static std::array<int, 4> AutotileSquares(int shape, int frame, int frames);

 private:
  void DrawCell(int pass, int r, int q, int tx, int ty, int x1, int y1);
  void Place(int handle, int x1, int y1, int x2, int y2);
};

// The map view's tilemap answers these; a missing layer answers 0.
int GetAutotilePiece(int query, int value, int x, int y, int layer, bool quarter);
// Frames per animation step from an autotile file name ("_FRAME=n"), or `current`
// without the key.
int AutotileFrameTicksFromName(const std::string& name, int current);
