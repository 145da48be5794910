/*
 * Reads the numbers, flags, tails and names that hidden codes carry in their text. Each function
 * searches with std::string_view::find from a given byte, so a start past the end answers the
 * fallback, false or an empty string rather than throwing, and only the first occurrence of a key
 * is ever used.
 */
#include "interpreter/hidden_code_params.h"

#include <limits>

int32_t HiddenNumberAt(std::string_view text, size_t pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  int64_t value = 0;
  // Digits stop growing one past the int32 maximum, so a long run of digits never overflows int64:
  // "99999999999" reads 2147483647 and "-99999999999" reads -2147483648.
  constexpr int64_t kCap = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    value = value * 10 + (text[pos] - '0');
    if (value > kCap) value = kCap;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

int32_t HiddenKeyNumber(std::string_view text, std::string_view key, int32_t fallback, size_t from) {
  if (from > text.size()) return fallback;
  const size_t at = text.find(key, from);
  return at == std::string_view::npos ? fallback : HiddenNumberAt(text, at + key.size());
}

bool HiddenHasKey(std::string_view text, std::string_view key, size_t from) {
  return from <= text.size() && text.find(key, from) != std::string_view::npos;
}

std::string HiddenTail(std::string_view text) {
  const size_t at = text.find(">>");
  return at == std::string_view::npos ? std::string() : std::string(text.substr(at + 2));
}

std::string HiddenKeyName(std::string_view text, std::string_view key, size_t from) {
  if (from > text.size()) return std::string();
  const size_t at = text.find(key, from);
  if (at == std::string_view::npos) return std::string();
  const size_t start = at + key.size();
  size_t end = text.size();
  const size_t slash = text.find('/', start);
  // A ">>" before the next "/" ends the name, so "/TARGET_XYN=map>>x/y" gives "map".
  const size_t marker = text.find(">>", start);
  if (slash != std::string_view::npos) end = slash;
  if (marker != std::string_view::npos && marker < end) end = marker;
  return std::string(text.substr(start, end - start));
}
