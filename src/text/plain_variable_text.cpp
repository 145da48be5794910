#include "text/plain_variable_text.h"

#include <algorithm>
#include <charconv>

#include "foundation/text_codes.h"

namespace {

constexpr size_t kMaxDigits = 6;

// Bytes of the character a lead byte begins, as the code scan steps over it.
size_t ScanStep(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

bool ParsePlainVariableText(const std::string& text, PlainVariableText& out) {
  if (text.size() > PlainVariableText::kMaxBytes) return false;
  // The expansion drops every carriage return, even one among a character's bytes.
  if (text.find('\r') != std::string::npos) return false;
  out.count = 0;
  const size_t size = text.size();
  for (size_t i = 0; i < size; ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b == TextCode::kEscapeByte || b == '<') return false;
    if (b == '\\') {
      if (out.count == PlainVariableText::kMaxCodes || i + 4 >= size || text[i + 1] != 'v' || text[i + 2] != '[')
        return false;
      size_t k = i + 3;
      int32_t n = 0;
      while (k < size && k - (i + 3) < kMaxDigits && text[k] >= '0' && text[k] <= '9')
        n = n * 10 + (text[k++] - '0');
      if (k == i + 3 || k >= size || text[k] != ']') return false;
      out.codes[out.count++] = {static_cast<uint32_t>(i), static_cast<uint32_t>(k + 1), n};
      i = k;
      continue;
    }
    // The bytes a lead byte steps over are no codes to the scan, but a backslash or an
    // encoded byte among them is still seen by the general way's last step.
    for (const size_t end = std::min(size, i + ScanStep(b)); i + 1 < end; ++i)
      if (text[i + 1] == '\\' || text[i + 1] == static_cast<char>(TextCode::kEscapeByte)) return false;
  }
  return true;
}

void BuildPlainVariableText(const std::string& text, const PlainVariableText& parsed, const int32_t* values,
                            std::string& out) {
  out.clear();
  size_t copied = 0;
  char digits[16];
  for (uint32_t k = 0; k < parsed.count; ++k) {
    const PlainVariableText::Code& code = parsed.codes[k];
    out.append(text, copied, code.at - copied);
    const char* const end = std::to_chars(digits, digits + sizeof digits, values[k]).ptr;
    out.append(digits, static_cast<size_t>(end - digits));
    copied = code.end;
  }
  out.append(text, copied, std::string::npos);
}
