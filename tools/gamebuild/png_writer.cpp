#include "png_writer.h"

#include <png.h>

#include <cstdio>

void RgbaImage::Fill(int x, int y, int w, int h, uint32_t c) {
  for (int j = std::max(y, 0); j < std::min(y + h, height); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, width); ++i) pixels[size_t(j) * width + i] = c;
}

void RgbaImage::Frame(int x, int y, int w, int h, uint32_t c) {
  Fill(x, y, w, 1, c);
  Fill(x, y + h - 1, w, 1, c);
  Fill(x, y, 1, h, c);
  Fill(x + w - 1, y, 1, h, c);
}

bool WritePng(const std::string& path, const RgbaImage& image) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(size_t(image.width) * 4);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      uint32_t p = image.pixels[size_t(y) * image.width + x];
      row[4 * x] = (p >> 16) & 0xFF;
      row[4 * x + 1] = (p >> 8) & 0xFF;
      row[4 * x + 2] = p & 0xFF;
      row[4 * x + 3] = (p >> 24) & 0xFF;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

uint32_t ParseColor(const nlohmann::json& v, uint32_t fallback) {
  if (!v.is_string()) return fallback;
  std::string s = v.get<std::string>();
  if (s.size() == 7 && s[0] == '#') return 0xFF000000u | std::stoul(s.substr(1), nullptr, 16);
  if (s.size() == 9 && s[0] == '#') return std::stoul(s.substr(1), nullptr, 16);
  return fallback;
}

static uint32_t Shade(uint32_t c, int delta) {
  auto ch = [&](int shift) {
    int v = int((c >> shift) & 0xFF) + delta;
    return uint32_t(std::clamp(v, 0, 255)) << shift;
  };
  return (c & 0xFF000000u) | ch(16) | ch(8) | ch(0);
}

bool DrawImage(const nlohmann::json& desc, RgbaImage& out, std::string& error) {
  std::string kind = desc.value("kind", "solid");
  int cell = desc.value("cell", 32);
  if (cell < 4 || cell > 256) {
    error = "cell size out of range";
    return false;
  }
  if (kind == "numbered") {
    // A sheet of "columns" x "rows" cells of "cell" pixels, numbered from 1 row by row: each
    // cell a colour of its own with a frame and its number in block digits.
    const int columns = desc.value("columns", 4), rows = desc.value("rows", 1);
    if (columns < 1 || rows < 1 || columns * cell > 4096 || rows * cell > 4096) {
      error = "numbered sheet size out of range";
      return false;
    }
    static const char* const kDigits[10] = {"111101101101111", "010110010010111", "111001111100111",
                                            "111001111001111", "101101111001001", "111100111001111",
                                            "111100111101111", "111001001001001", "111101111101111",
                                            "111101111001111"};
    out = RgbaImage(columns * cell, rows * cell, 0xFF000000u);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const int n = r * columns + c + 1;
        const uint32_t colour = 0xFF000000u | (uint32_t((n * 97) % 200 + 40) << 16) |
                                (uint32_t((n * 53) % 200 + 40) << 8) | uint32_t((n * 31) % 200 + 40);
        out.Fill(c * cell, r * cell, cell, cell, colour);
        out.Frame(c * cell, r * cell, cell, cell, 0xFFFFFFFFu);
        const std::string text = std::to_string(n);
        const int scale = std::max(1, cell / 12);
        const int width = static_cast<int>(text.size()) * 4 * scale - scale;
        int x = c * cell + (cell - width) / 2;
        const int y = r * cell + (cell - 5 * scale) / 2;
        for (char d : text) {
          const char* bits = kDigits[d - '0'];
          for (int i = 0; i < 15; ++i)
            if (bits[i] == '1') out.Fill(x + (i % 3) * scale, y + (i / 3) * scale, scale, scale, 0xFFFFFFFFu);
          x += 4 * scale;
        }
      }
    return true;
  }
  if (kind == "tiles") {
    // One chip per colour, eight per row; each chip gets a pattern by its "styles".
    const auto& colors = desc.at("colors");
    int count = static_cast<int>(colors.size());
    int rows = std::max(1, (count + 7) / 8);
    out = RgbaImage(8 * cell, rows * cell, 0);
    for (int i = 0; i < count; ++i) {
      int x = (i % 8) * cell, y = (i / 8) * cell;
      uint32_t c = ParseColor(colors[i], 0xFFFF00FF);
      std::string style = desc.contains("styles") && i < int(desc["styles"].size())
                              ? desc["styles"][i].get<std::string>()
                              : "plain";
      if (style == "empty") continue;
      out.Fill(x, y, cell, cell, c);
      if (style == "grass") {
        for (int k = 0; k < cell; k += 6) out.Fill(x + (k * 7) % cell, y + k, 2, 3, Shade(c, 40));
      } else if (style == "wall") {
        for (int r = 0; r < cell; r += cell / 4) {
          out.Fill(x, y + r, cell, 1, Shade(c, -50));
          int off = (r / (cell / 4)) % 2 ? cell / 2 : 0;
          out.Fill(x + off, y + r, 1, cell / 4, Shade(c, -50));
        }
      } else if (style == "water") {
        for (int r = 4; r < cell; r += 8) out.Fill(x + 3, y + r, cell - 6, 2, Shade(c, 60));
      } else if (style == "tree") {
        out.Fill(x, y, cell, cell, 0xFF3A8A3A);
        out.Fill(x + cell / 2 - 3, y + cell * 2 / 3, 6, cell / 3, 0xFF6B4423);
        out.Fill(x + cell / 6, y + cell / 8, cell * 2 / 3, cell / 2, c);
      } else if (style == "floor") {
        out.Frame(x, y, cell, cell, Shade(c, -30));
      }
    }
    return true;
  }
  if (kind == "autotile") {
    // An animated autotile sheet: "frames" frames side by side, each one cell wide, and five
    // shape rows down, each one cell high. Every cell of a row is a whole tile whose four
    // quarters show that shape in their own corner: row 0 open water, row 1 a bank on the
    // left or right side, row 2 on the top or bottom side, row 3 an outer corner (both
    // sides), row 4 an inner corner (a notch in the corner only). The water gets lighter
    // from frame to frame and its ripples move across.
    const int frames = desc.value("frames", 4);
    if (frames < 1 || frames > 64) {
      error = "autotile frame count out of range";
      return false;
    }
    const uint32_t water = ParseColor(desc.value("color", nlohmann::json("#3060D0")), 0xFF3060D0);
    const uint32_t bank = ParseColor(desc.value("bank", nlohmann::json("#C8A878")), 0xFFC8A878);
    const int h = cell / 2, edge = std::max(1, cell / 8);
    out = RgbaImage(frames * cell, 5 * cell, 0);
    for (int f = 0; f < frames; ++f)
      for (int row = 0; row < 5; ++row) {
        const int x0 = f * cell, y0 = row * cell;
        const uint32_t base = Shade(water, f * 64 / frames);
        out.Fill(x0, y0, cell, cell, base);
        for (int r = 2 + f * 4 / frames; r < cell; r += 8)
          out.Fill(x0 + (r * 3 + f * cell / frames) % (cell - 6), y0 + r, 6, 1, Shade(base, 80));
        for (int q = 0; q < 4; ++q) {
          const bool right = q % 2 == 1, bottom = q / 2 == 1;
          const int qx = x0 + (right ? h : 0), qy = y0 + (bottom ? h : 0);
          const int sideX = right ? qx + h - edge : qx, sideY = bottom ? qy + h - edge : qy;
          if (row == 1 || row == 3) out.Fill(sideX, qy, edge, h, bank);
          if (row == 2 || row == 3) out.Fill(qx, sideY, h, edge, bank);
          if (row == 4) out.Fill(sideX, sideY, edge, edge, bank);
        }
      }
    return true;
  }
  if (kind == "character") {
    // Three patterns across, four directions down (down, left, right, up).
    uint32_t body = ParseColor(desc.value("body", nlohmann::json("#3060C0")), 0xFF3060C0);
    uint32_t head = ParseColor(desc.value("head", nlohmann::json("#F0C8A0")), 0xFFF0C8A0);
    uint32_t hair = ParseColor(desc.value("hair", nlohmann::json("#402010")), 0xFF402010);
    out = RgbaImage(3 * cell, 4 * cell, 0);
    for (int dir = 0; dir < 4; ++dir)
      for (int pat = 0; pat < 3; ++pat) {
        int x = pat * cell, y = dir * cell, u = cell / 8;
        int step = pat == 0 ? -u / 2 : pat == 2 ? u / 2 : 0;
        out.Fill(x + 2 * u, y + 4 * u, 4 * u, 3 * u, body);
        out.Fill(x + 2 * u + step, y + 7 * u, u, u, Shade(body, -60));
        out.Fill(x + 5 * u - step, y + 7 * u, u, u, Shade(body, -60));
        out.Fill(x + 2 * u, y + u, 4 * u, 3 * u, head);
        out.Fill(x + 2 * u, y + u, 4 * u, u, hair);
        if (dir == 3) out.Fill(x + 2 * u, y + u, 4 * u, 3 * u, hair);
        if (dir == 0) {
          out.Fill(x + 3 * u, y + 2 * u + u / 2, 1 + u / 3, 1 + u / 3, 0xFF000000);
          out.Fill(x + 5 * u - 1, y + 2 * u + u / 2, 1 + u / 3, 1 + u / 3, 0xFF000000);
        } else if (dir == 1) {
          out.Fill(x + 2 * u + u / 2, y + 2 * u + u / 2, 1 + u / 3, 1 + u / 3, 0xFF000000);
        } else if (dir == 2) {
          out.Fill(x + 5 * u, y + 2 * u + u / 2, 1 + u / 3, 1 + u / 3, 0xFF000000);
        }
      }
    return true;
  }
  if (kind == "shadow") {
    // Character shadows: "columns" by four cells of "cell" x "cell" / 2 pixels, each a
    // flat ellipse of "color" (its alpha kept) on a transparent ground.
    const int columns = desc.value("columns", 3), h = std::max(2, cell / 2);
    if (columns < 1 || columns > 16 || cell < 2 || cell > 256) {
      error = "shadow size out of range";
      return false;
    }
    const uint32_t c = ParseColor(desc.value("color", nlohmann::json("#80000000")), 0x80000000u);
    out = RgbaImage(columns * cell, 4 * h, 0);
    for (int y = 0; y < 4 * h; ++y)
      for (int x = 0; x < columns * cell; ++x) {
        const int64_t dx = 2 * (x % cell) + 1 - cell, dy = 2 * (y % h) + 1 - h;
        if (dx * dx * h * h + dy * dy * cell * cell <= int64_t{cell} * cell * h * h) out.pixels[size_t(y) * columns * cell + x] = c;
      }
    return true;
  }
  if (kind == "arrow") {
    // The page arrow: "frames" cells stacked vertically, a down-pointing triangle that
    // bobs one pixel further down in each cell.
    const int frames = desc.value("frames", 4);
    if (frames < 1 || frames > 16) {
      error = "arrow frame count out of range";
      return false;
    }
    const uint32_t c = ParseColor(desc.value("color", nlohmann::json("#FFFFFF")), 0xFFFFFFFF);
    out = RgbaImage(cell, cell * frames, 0);
    for (int f = 0; f < frames; ++f)
      for (int row = 0; row < cell / 2; ++row) {
        const int half = cell / 2 - 1 - row;
        out.Fill(cell / 2 - half - 1, f * cell + cell / 4 + row + f % 2, 2 * half + 2, 1, c);
      }
    return true;
  }
  int w = desc.value("width", 32), h = desc.value("height", 32);
  if (w < 1 || h < 1 || w > 4096 || h > 4096) {
    error = "image size out of range";
    return false;
  }
  uint32_t color = ParseColor(desc.value("color", nlohmann::json("#808080")), 0xFF808080);
  out = RgbaImage(w, h, color);
  if (kind == "window") {
    uint32_t border = ParseColor(desc.value("border", nlohmann::json("#FFFFFF")), 0xFFFFFFFF);
    out.Frame(0, 0, w, h, border);
    out.Frame(1, 1, w - 2, h - 2, Shade(border, -80));
  } else if (kind == "gradient") {
    // A rule image for transitions: grey from black at the left edge to white at the right.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t v = w > 1 ? uint32_t(x * 255 / (w - 1)) : 0;
        out.pixels[size_t(y) * w + x] = 0xFF000000u | v << 16 | v << 8 | v;
      }
  } else if (kind == "spot") {
    // A disc of "spot" colour and "radius" pixels in the middle of the image's colour.
    const uint32_t spot = ParseColor(desc.value("spot", nlohmann::json("#000000")), 0xFF000000);
    const int64_t r = desc.value("radius", std::min(w, h) / 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int64_t dx = 2 * x + 1 - w, dy = 2 * y + 1 - h;
        if (dx * dx + dy * dy <= 4 * r * r) out.pixels[size_t(y) * w + x] = spot;
      }
  } else if (kind == "forest") {
    // A far view: sky from `color` at the top to `horizon` lower down, and two rows of
    // pointed tree tops in `trees` colour, the far row lighter, the near row's feet at
    // `treeLine` percent of the height and everything below it forest.
    const uint32_t horizon = ParseColor(desc.value("horizon", nlohmann::json("#D8E8F0")), 0xFFD8E8F0);
    const uint32_t trees = ParseColor(desc.value("trees", nlohmann::json("#2E5A32")), 0xFF2E5A32);
    auto mix = [](uint32_t a, uint32_t b, int t, int n) {
      auto ch = [&](int shift) {
        const int va = int((a >> shift) & 0xFF), vb = int((b >> shift) & 0xFF);
        return uint32_t(va + (vb - va) * t / std::max(1, n)) << shift;
      };
      return 0xFF000000u | ch(16) | ch(8) | ch(0);
    };
    const int line = std::clamp(desc.value("treeLine", 88), 10, 100);
    const int sky = std::max(1, h * line / 100);
    for (int y = 0; y < h; ++y) out.Fill(0, y, w, 1, mix(color, horizon, std::min(y, sky), sky));
    for (int band = 0; band < 2; ++band) {
      const int tall = h * line / (band == 0 ? 300 : 400);
      const int base = h * line / 100 - (band == 0 ? tall / 2 : 0);
      const int width = std::max(8, w / (band == 0 ? 14 : 10));
      const uint32_t c = Shade(trees, band == 0 ? 30 : 0);
      for (int x0 = -(band * width) / 2; x0 < w; x0 += width)
        for (int y = base - tall; y < h; ++y) {
          const int half = y >= base ? width / 2 : (y - (base - tall)) * width / 2 / std::max(1, tall);
          out.Fill(x0 + width / 2 - half, y, 2 * half, 1, c);
        }
    }
  } else if (kind != "solid") {
    error = "unknown image kind " + kind;
    return false;
  }
  return true;
}
