/*
 * Turns a stored filter entry into the kit's filter number and five parameters, which
 * Game_Picture::ApplyFilter passes to DxApplyImageFilter. Values are widened to 64 bits first so
 * the arithmetic on them cannot overflow, and unknown kinds leave filter 0.
 */
#include "picture/picture_filter_params.h"

#include <algorithm>

#include "platform/dx.h"

KitFilterCall KitFilterOfEntry(const std::vector<int32_t>& entry) {
  std::array<int64_t, 5> v{};
  for (size_t i = 0; i < v.size() && i < entry.size(); ++i) v[i] = entry[i];
  const int64_t a = v[1], b = v[2], c = v[3], d = v[4];
  KitFilterCall call;
  auto byte = [](int64_t x) { return static_cast<int>(std::clamp<int64_t>(x, 0, 255)); };
  switch (v[0]) {
    case 0:
      call.filter = DX_FILTER_HSB;
      call.params = {0, static_cast<int>(((a % 360) + 180) % 360 - 180), static_cast<int>(b),
                     static_cast<int>(c), 0};
      break;
    case 1:
      call.filter = DX_FILTER_HSB;
      call.params = {1, static_cast<int>(a), static_cast<int>(b), static_cast<int>(c), 0};
      break;
    case 2: {
      // Blur width is 8 up to level 7, 16 up to 11 and 32 above. Strength is clamp(a, 0, 16) x (a
      // + 1) x 10, so level 3 gives 120.
      const int width = a <= 7 ? 8 : (a <= 11 ? 16 : 32);
      const int64_t strength = std::clamp<int64_t>(a, 0, 16) * (a + 1) * 10;
      call.filter = DX_FILTER_GAUSS;
      call.params = {width, static_cast<int>(std::clamp<int64_t>(strength, INT32_MIN, INT32_MAX)), 0, 0, 0};
      break;
    }
    case 3:
      call.filter = DX_FILTER_INVERT;
      break;
    case 5:
      call.filter = DX_FILTER_LEVEL;
      call.params = {byte(a), byte(b), 100, byte(c), byte(d)};
      break;
    default:
      break;
  }
  return call;
}
