#include "foundation/format_text.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Rewrites a looked-up format for the C library: the Windows-style 64-bit length "I64"
// ("%I64d", "%I64u", "%I64x"...) becomes "ll". A '%' that no conversion letter completes
// (the "[%]" of value labels) and "%n" are written out as text, never handed to printf.
std::string TranslateFormat(const char* format) {
  std::string out;
  for (const char* p = format; *p;) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    if (p[1] == '%') {
      out += "%%";
      p += 2;
      continue;
    }
    const char* q = p + 1;
    std::string spec = "%";
    while (*q && std::strchr("-+ #0", *q)) spec += *q++;
    while (*q && (std::isdigit(static_cast<unsigned char>(*q)) || *q == '*')) spec += *q++;
    if (*q == '.') {
      spec += *q++;
      while (*q && (std::isdigit(static_cast<unsigned char>(*q)) || *q == '*')) spec += *q++;
    }
    if (q[0] == 'I' && q[1] == '6' && q[2] == '4') {
      spec += "ll";
      q += 3;
    } else if ((q[0] == 'h' && q[1] == 'h') || (q[0] == 'l' && q[1] == 'l')) {
      spec.append(q, 2);
      q += 2;
    } else if (*q && std::strchr("hlLzjt", *q)) {
      spec += *q++;
    }
    if (*q && std::strchr("diouxXeEfFgGaAcsp", *q)) {
      out += spec;
      out += *q++;
      p = q;
    } else {
      out += "%%";  // a literal '%'; what follows is copied as text
      ++p;
    }
  }
  return out;
}

}  // namespace

std::string FormatMessageTextV(const char* format, va_list args) {
  if (!format) return {};
  const std::string translated = TranslateFormat(format);
  va_list measure;
  va_copy(measure, args);
  const int n = std::vsnprintf(nullptr, 0, translated.c_str(), measure);
  va_end(measure);
  if (n < 0) return {};
  std::vector<char> buffer(static_cast<size_t>(n) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), translated.c_str(), args);
  return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string FormatMessageText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatMessageTextV(format, args);
  va_end(args);
  return text;
}

