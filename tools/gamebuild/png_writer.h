// Writes RGBA images as PNG files, and the simple pictures the builder draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct RgbaImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB
  RgbaImage(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  void Fill(int x, int y, int w, int h, uint32_t c);
  void Frame(int x, int y, int w, int h, uint32_t c);
};

bool WritePng(const std::string& path, const RgbaImage& image);
// Draws an image from its JSON description ("kind": tiles, autotile: an animated autotile
// sheet, character, solid, window, arrow, gradient, spot, forest: a far view, numbered: a
// sheet of numbered cells).
bool DrawImage(const nlohmann::json& desc, RgbaImage& out, std::string& error);
uint32_t ParseColor(const nlohmann::json& value, uint32_t fallback);
