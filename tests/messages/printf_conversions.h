// Test helper: the printf conversions of a format string, in order.
#pragma once

#include <cstring>
#include <string>
#include <vector>

namespace message_test {

// Each returned item is one whole conversion ("%5d", "%.2i", "%I64d", "%s"). "%%" is no
// conversion, and neither is a '%' that no conversion letter completes (labels such as
// "[%]" or "[x0.1%]").
template <typename Char>
std::vector<std::basic_string<Char>> PrintfConversions(const std::basic_string<Char>& format) {
  std::vector<std::basic_string<Char>> found;
  auto in = [](Char c, const char* set) {
    return c != 0 && c < 128 && std::strchr(set, static_cast<char>(c)) != nullptr;
  };
  size_t i = 0;
  while (i < format.size()) {
    if (format[i] != '%') {
      ++i;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      i += 2;
      continue;
    }
    size_t p = i + 1;
    auto at = [&](size_t k) -> Char { return k < format.size() ? format[k] : Char(0); };
    while (in(at(p), "-+ #0")) ++p;
    while (in(at(p), "0123456789*")) ++p;
    if (at(p) == '.') {
      ++p;
      while (in(at(p), "0123456789*")) ++p;
    }
    if (at(p) == 'I' && at(p + 1) == '6' && at(p + 2) == '4') {
      p += 3;
    } else if ((at(p) == 'h' && at(p + 1) == 'h') || (at(p) == 'l' && at(p + 1) == 'l')) {
      p += 2;
    } else if (in(at(p), "hlLzjtq")) {
      ++p;
    }
    if (in(at(p), "diouxXeEfFgGaAcspn")) {
      found.push_back(format.substr(i, p + 1 - i));
      i = p + 1;
    } else {
      ++i;  // a lone '%': part of the text
    }
  }
  return found;
}

}  // namespace message_test
