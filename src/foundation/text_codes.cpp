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
