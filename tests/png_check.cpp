// png_check FILE WIDTH HEIGHT [X Y RRGGBB TOL] ...: exit 0 when FILE is a PNG of that size
// that is not one flat colour and each listed pixel is within TOL of RRGGBB per channel.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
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
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "png_check: cannot decode %s: %s\n", argv[1], image.message);
    return 1;
  }
  unsigned long w = std::strtoul(argv[2], nullptr, 10), h = std::strtoul(argv[3], nullptr, 10);
  if (image.width != w || image.height != h) {
    std::fprintf(stderr, "png_check: %s is %ux%u, not %lux%lu\n", argv[1], image.width, image.height, w, h);
    return 1;
  }
  size_t distinct = 0;
  for (size_t i = 4; i < pixels.size(); i += 4) {
    if (pixels[i] != pixels[0] || pixels[i + 1] != pixels[1] || pixels[i + 2] != pixels[2]) ++distinct;
  }
  if (distinct == 0) {
    std::fprintf(stderr, "png_check: %s is one flat colour\n", argv[1]);
    return 1;
  }
  int failed = 0;
  for (int a = 4; a + 3 < argc; a += 4) {
    const unsigned long x = std::strtoul(argv[a], nullptr, 10), y = std::strtoul(argv[a + 1], nullptr, 10);
    const unsigned long want = std::strtoul(argv[a + 2], nullptr, 16);
    const long tol = std::strtol(argv[a + 3], nullptr, 10);
    if (x >= w || y >= h) {
      std::fprintf(stderr, "png_check: pixel (%lu, %lu) lies outside\n", x, y);
      ++failed;
      continue;
    }
    const png_byte* p = &pixels[(y * w + x) * 4];
    const long r = long(want >> 16 & 255), g = long(want >> 8 & 255), b = long(want & 255);
    if (std::labs(p[0] - r) > tol || std::labs(p[1] - g) > tol || std::labs(p[2] - b) > tol) {
      std::fprintf(stderr, "png_check: pixel (%lu, %lu) is %02X%02X%02X, not %s within %ld\n", x, y, p[0], p[1],
                   p[2], argv[a + 2], tol);
      ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}
