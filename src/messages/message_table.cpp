// Starting stub: answers every key in Japanese. Replaced by the real table.
#include "messages/message_table.h"

#include <cstdio>
#include <vector>

#include "foundation/text_encoding.h"

int SystemLanguage = 1;

const char* GetMessageText(std::wstring key) { return WideToUtf8(key.c_str()); }
const wchar_t* GetMessageTextW(std::wstring key) { return Utf8ToWide(WideToUtf8(key.c_str())); }

std::string FormatMessageTextV(const char* format, va_list args) {
  std::string f = format ? format : "";
  for (size_t p = f.find("%I64"); p != std::string::npos; p = f.find("%I64", p)) f.replace(p, 4, "%ll");
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, f.c_str(), copy);
  va_end(copy);
  if (n < 0) return {};
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), f.c_str(), args);
  return std::string(buf.data(), static_cast<size_t>(n));
}
std::string FormatMessageText(const char* format, ...) {
  va_list a;
  va_start(a, format);
  std::string s = FormatMessageTextV(format, a);
  va_end(a);
  return s;
}
std::string MessageF(const wchar_t* key, ...) {
  va_list a;
  va_start(a, key);
  std::string s = FormatMessageTextV(GetMessageText(key), a);
  va_end(a);
  return s;
}
