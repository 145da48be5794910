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
  // Any backslash or carriage return anywhere answers yes, so each is looked for in one
  // sweep of the whole text; then each "<" is checked for an alignment code.
  if (text.find('\\') != std::string_view::npos || text.find('\r') != std::string_view::npos) return true;
  const size_t n = text.size();
  for (size_t i = text.find('<'); i != std::string_view::npos; i = text.find('<', i + 1))
    if (i + 2 < n && text[i + 2] == '>' && (text[i + 1] == 'L' || text[i + 1] == 'C' || text[i + 1] == 'R'))
      return true;
  return false;
}
