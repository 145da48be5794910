// png_check FILE WIDTH HEIGHT [X Y RRGGBB TOL] ...: exit 0 when FILE is a PNG of that size that
// is not one flat colour and whose pixel at each (X, Y) is RRGGBB (hex) within TOL per channel.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
// Accepts only a whole string in `base` within [0, max]; for example "12a" fails on the trailing
// 'a', and "FF" in base 16 gives 255. On failure `out` is left untouched.
bool ParseNumber(const char* text, int base, long max, long* out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, base);
  if (end == text || *end != '\0' || v < 0 || v > max) return false;
  *out = v;
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  // Needs the program name, FILE, WIDTH and HEIGHT, then whole groups of four; argc 8 means one
  // pixel check.
  if (argc < 4 || (argc - 4) % 4 != 0) {
    std::fprintf(stderr, "usage: png_check FILE WIDTH HEIGHT [X Y RRGGBB TOL] ...\n");
    return 2;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, argv[1])) {
    std::fprintf(stderr, "png_check: cannot read %s: %s\n", argv[1], image.message);
    return 1;
  }
  // Forcing 8-bit RGBA makes every pixel exactly 4 bytes, which the offset arithmetic below relies
  // on.
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "png_check: cannot decode %s: %s\n", argv[1], image.message);
    return 1;
  }
  // Text that is not a number parses as 0, which no decoded PNG matches, so it fails the size
  // check.
  unsigned long w = std::strtoul(argv[2], nullptr, 10), h = std::strtoul(argv[3], nullptr, 10);
  if (image.width != w || image.height != h) {
    std::fprintf(stderr, "png_check: %s is %ux%u, not %lux%lu\n", argv[1], image.width, image.height, w, h);
    return 1;
  }
  size_t distinct = 0;
  // Only RGB is compared against the first pixel; alpha differences do not count.
  for (size_t i = 4; i < pixels.size(); i += 4) {
    if (pixels[i] != pixels[0] || pixels[i + 1] != pixels[1] || pixels[i + 2] != pixels[2]) ++distinct;
  }
  if (distinct == 0) {
    std::fprintf(stderr, "png_check: %s is one flat colour\n", argv[1]);
    return 1;
  }
  int failures = 0;
  for (int a = 4; a + 3 < argc; a += 4) {
    long x = 0, y = 0, rgb = 0, tol = 0;
    // x must lie in [0, w-1], y in [0, h-1], the colour must be exactly six hex digits, and the
    // tolerance 0 to 255; a malformed check exits 2 at once.
    if (!ParseNumber(argv[a], 10, static_cast<long>(w) - 1, &x) ||
        !ParseNumber(argv[a + 1], 10, static_cast<long>(h) - 1, &y) ||
        std::string(argv[a + 2]).size() != 6 || !ParseNumber(argv[a + 2], 16, 0xFFFFFF, &rgb) ||
        !ParseNumber(argv[a + 3], 10, 255, &tol)) {
      std::fprintf(stderr, "png_check: bad pixel check %s %s %s %s\n", argv[a], argv[a + 1],
                   argv[a + 2], argv[a + 3]);
      return 2;
    }
    // Row-major offset: (3, 2) in a 10-wide image is (2*10+3)*4 = 92.
    const png_byte* p = &pixels[(static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 4];
    // 20A020 splits into 0x20, 0xA0, 0x20.
    const long want[3] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
    for (int c = 0; c < 3; ++c) {
      if (std::labs(static_cast<long>(p[c]) - want[c]) > tol) {
        std::fprintf(stderr, "png_check: %s at (%ld,%ld) is %02X%02X%02X, not %06lX within %ld\n",
                     argv[1], x, y, p[0], p[1], p[2], rgb, tol);
        ++failures;
        // Each failing pixel is reported once, and all checks still run before the exit with 1.
        break;
      }
    }
  }
  return failures == 0 ? 0 : 1;
}
