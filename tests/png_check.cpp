// png_check FILE WIDTH HEIGHT: exit 0 when FILE is a PNG of that size that is not one flat colour.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: png_check FILE WIDTH HEIGHT\n");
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
  return 0;
}
