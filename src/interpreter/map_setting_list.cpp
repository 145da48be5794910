#include "interpreter/map_setting_list.h"

#include <climits>
#include <cstdlib>

#include "foundation/game_state_reset.h"

std::vector<MapSettingEntry> MapSettingList;

namespace {

const GameStateRegistrar kMapSettingReset{"map-setting list", [] { MapSettingList.clear(); }};

// The leading decimal number of a field as the C library reads one (blanks, a sign, digits;
// 0 when there are none), held to the int32 range instead of overflowing.
int64_t LeadingNumber(const std::string& field) {
  const long long v = std::strtoll(field.c_str(), nullptr, 10);
  return v;  // strtoll saturates at the long long range
}

int32_t ClampedNumber(const std::string& field) {
  const int64_t v = LeadingNumber(field);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Cuts the text up to the first separator off rest. keepWhole: without a separator the
// rest stays as it is; otherwise it becomes empty.
std::string Cut(std::string& rest, char separator, bool keepWhole) {
  const size_t at = rest.find(separator);
  if (at == std::string::npos) {
    std::string field = rest;
    if (!keepWhole) rest.clear();
    return field;
  }
  std::string field = rest.substr(0, at);
  rest.erase(0, at + 1);
  return field;
}

int32_t AtLeastOne(int32_t v) { return v >= 1 ? v : 1; }

}  // namespace

MapSettingResult ApplyMapSettingText(const std::string& text) {
  if (text == "RESET") {
    MapSettingList.clear();
    return MapSettingResult::kReset;
  }
  const size_t arrow = text.find("=>");
  if (arrow == std::string::npos) return MapSettingResult::kNoArrow;
  std::string rest = text.substr(arrow + 2);
  const std::string f1 = Cut(rest, ',', true);
  const std::string f2 = Cut(rest, ',', true);
  const std::string f3 = Cut(rest, '/', false);
  const std::string f4 = Cut(rest, ',', false);
  const std::string f5 = Cut(rest, ',', true);
  const int64_t k = LeadingNumber(f1);
  if (k <= 0) return MapSettingResult::kIgnored;
  // A larger number would size the table past any map (see docs/departures.md).
  if (k > kMaxMapSettingNumber) return MapSettingResult::kNumberTooLarge;
  const size_t p = static_cast<size_t>(k) + 1;
  if (p >= MapSettingList.size()) MapSettingList.resize(p + 1);
  MapSettingEntry& e = MapSettingList[p];
  e.imageName = text.substr(0, arrow);
  e.offsetX = ClampedNumber(f2);
  e.offsetY = ClampedNumber(f3);
  e.frameCount = AtLeastOne(ClampedNumber(f4));
  e.frameTicks = AtLeastOne(ClampedNumber(f5));
  return MapSettingResult::kStored;
}
