#include "foundation/text_codes.h"

std::string DecodeBackslashes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 3, TextCode::kEscapedBackslashBytes, 3) == 0) {
      out += '\\';
      i += 3;
    } else {
      out += text[i++];
    }
  }
  return out;
}

bool MayHoldTextCodes(std::string_view text) {
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c == '\\' || c == '\r') return true;
    if (c == '<' && i + 2 < n && text[i + 2] == '>' && (text[i + 1] == 'L' || text[i + 1] == 'C' || text[i + 1] == 'R'))
      return true;
  }
  return false;
}
