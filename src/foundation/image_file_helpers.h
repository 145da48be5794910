// Pixels of image files in the game folder for event commands: the size of an image
// file, one pixel's colour, all pixels copied into XY-array tables, XY-array tables
// written out as a PNG file, and four pixel tables made into a kit image.
//
// Names are relative to the data folder, or to the game folder when they begin with
// "../" (or "..\"). Every helper answers a text: the value, or a marker on failure.
// Pixel (x, y) belongs to the table cell with data number x and item number y; the
// tables come in the order alpha, red, green, blue.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using PixelTable = std::vector<std::vector<int32_t>>;

// "width\nheight", read from the file's header alone (nothing is decoded); "<InvalidFileName>"
// or "<NotFound>".
std::string GetImageFileSize(const std::string& name);
// "alpha\nred\ngreen\nblue"; "<<InvalidFileName>>", "<<NotFound>>" or
// "<<X_Y_Over>> maxX=<width>/maxY=<height>".
std::string GetImageFilePixel(int x, int y, const std::string& name);
// "1"; "<<InvalidFileName>>", "<<NotFound>>", or "<<SizeError>>" for an image larger
// than the renderer can hold or past the decoded-image budget (image_size_check.h; told
// from the header and reported before anything is decoded or grown). The tables grow to
// cover the image and never shrink.
std::string LoadImageFileToXY(PixelTable& alpha, PixelTable& red, PixelTable& green,
                              PixelTable& blue, const std::string& name);
// "1"; "<<SizeError>>" (a side below 1 or above the largest image the renderer holds),
// "<<CantCreateMemoryImage>>", "<<InvalidFileName>>" or "<<SaveFailed>>". An absent
// colour table gives 0, an absent alpha table 255.
std::string SavePngFromXY(int width, int height, PixelTable* alpha, PixelTable* red,
                          PixelTable* green, PixelTable* blue, const std::string& name);
// A kit image from four pixel tables; -1 on failure or for a size out of range.
int MakeGraphicFromPixelArrays(int width, int height, PixelTable& alpha, PixelTable& red,
                               PixelTable& green, PixelTable& blue);

// The image files the three readers share: at most five, least recently used first; a soft
// image of -1 marks a file not decoded (only its size was asked, or it could not be decoded).
struct ImageFileCacheEntry {
  std::string key;  // the name as given, ASCII letters lower-cased
  int softImage = -1;
  int64_t width = 0, height = 0;  // the size the file's header gives; 0 when it gives none
};
extern std::vector<ImageFileCacheEntry> ImageFileCache;
constexpr size_t kImageFileCacheSize = 5;

// Tests: empties the cache and deletes its soft images.
void ClearImageFileCacheForTest();
