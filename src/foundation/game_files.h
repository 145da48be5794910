// Game files: the one open routine (game folder or ".fenx" archives) and the image loader.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

extern std::string DataFolderPath;  // prefix of game-data file names
extern int TestPlayFlag;
extern void* OpenFileBuffer;

// kind 0: a file handle (0 on failure); 10: an image handle (-1); 20: a mask image (-1).
int OpenGameFile(int kind, int option, std::string fullPath);

// Convenience over the read-whole protocol: open, size, read, close. False when missing.
bool ReadGameFile(const std::string& fullPath, std::vector<uint8_t>& out);

struct ImageCacheEntry {
  int columns = 1;
  int rows = 1;
  std::vector<int> handles;  // 0: whole image; 1 + row * columns + column: a cell
};
struct ImageCacheStore {
  std::unordered_map<std::string, int> index;
  std::vector<ImageCacheEntry> entries;
};
extern ImageCacheStore ImageCache;

bool LoadGraphic(int columns, int rows, std::string fileName, int cellMode);
int LoadDivGraphic(int columns, int rows, std::vector<int>* cells, bool quiet, std::string fileName);
bool ClearImageCache();
