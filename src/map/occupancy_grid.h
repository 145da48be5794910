// The tiles where characters stand: one int32 per tile, indexed (x, y) like the passage
// grid. 0 free, 10 + n for the one character n standing there, 2147483647 for two or more.
//
// One flat array with a border cell past every edge: a character straddling the last
// column marks the border, and a look-up one step outside the map (before wrapping) reads
// it. Cells farther out read 0. An empty grid reads 0 everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class OccupancyGrid {
 public:
  static constexpr int32_t kCrowded = 2147483647;

  // width × height tiles, all free.
  void Reset(int32_t width, int32_t height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    cells_.assign(static_cast<size_t>(width_ + 2) * static_cast<size_t>(height_ + 2), 0);
  }
  void Clear() {
    width_ = height_ = 0;
    cells_.clear();
  }
  bool Empty() const { return cells_.empty(); }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

  int32_t At(int64_t x, int64_t y) const {
    const int32_t* cell = Find(x, y);
    return cell == nullptr ? 0 : *cell;
  }
  // Writes a cell; a cell outside the grid and its border is not kept.
  void Set(int64_t x, int64_t y, int32_t value) {
    if (int32_t* cell = Find(x, y)) *cell = value;
  }
  // Character n stands on (x, y): 10 + n on a free tile, kCrowded on a taken one.
  void Mark(int64_t x, int64_t y, int32_t n) {
    if (int32_t* cell = Find(x, y)) *cell = *cell == 0 ? 10 + n : kCrowded;
  }

 private:
  int32_t* Find(int64_t x, int64_t y) {
    return const_cast<int32_t*>(static_cast<const OccupancyGrid*>(this)->Find(x, y));
  }
  const int32_t* Find(int64_t x, int64_t y) const {
    if (cells_.empty() || x < -1 || y < -1 || x > width_ || y > height_) return nullptr;
    return &cells_[static_cast<size_t>(x + 1) * static_cast<size_t>(height_ + 2) +
                   static_cast<size_t>(y + 1)];
  }

  int32_t width_ = 0, height_ = 0;
  std::vector<int32_t> cells_;
};
