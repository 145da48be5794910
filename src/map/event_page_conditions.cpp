/*
 * Decides whether a map event page's start conditions hold and picks the active page. Each
 * condition reads two variables and compares them by the high nibble of its operator byte. Codes
 * in the self-variable ranges are first redirected to the asking event's own slots.
 * SelectEventPage tries the pages from last to first.
 */
#include "map/event_page_conditions.h"

#include "gamedata/variables.h"

namespace {

// Codes of the form "this event's self variable": the left operand also accepts the
// second self-variable range.
int32_t SelfCode(int32_t code, int32_t eventId, int32_t rangeStart) {
  // For event 5, code 1000003 becomes 1000053 and code 9190002 becomes 9100052; the last digit is
  // kept.
  const int64_t self = 1000000 + int64_t{eventId} * 10 + code % 10;
  if (code >= rangeStart && code <= 1199999) code = static_cast<int32_t>(self);
  if (code >= 9190000 && code <= 9199999) code = static_cast<int32_t>(9100000 + int64_t{eventId} * 10 + code % 10);
  return code;
}

}  // namespace

bool CheckPageConditions(const EventPage& page, int32_t eventId) {
  for (size_t k = 0; k < page.conditionOps.size(); ++k) {
    const uint8_t op = page.conditionOps[k];
    if ((op & 1) == 0) break;
    const int32_t right = page.conditionRight[k];
    const int64_t a = GetVariable(SelfCode(page.conditionLeft[k], eventId, 1000000));
    const int64_t b = GetVariable(SelfCode(right, eventId, 1100000));
    bool holds = false;
    switch (op >> 4) {
      case 0: holds = a > b; break;
      case 1: holds = a >= b; break;
      case 2: holds = a == b; break;
      case 3: holds = a <= b; break;
      case 4: holds = a < b; break;
      case 5: holds = a != b; break;
      // This mode compares the AND with the raw right-hand code, not with the value of its
      // variable.
      case 6: holds = (a & b) == right; break;
      default: holds = false; break;
    }
    if (!holds) return false;
  }
  return true;
}

int32_t SelectEventPage(const MapEventData& data, int32_t eventId) {
  for (size_t i = data.pages.size(); i-- > 0;)
    if (CheckPageConditions(data.pages[i], eventId)) return static_cast<int32_t>(i);
  return -1;
}
