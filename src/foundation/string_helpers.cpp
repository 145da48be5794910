/*
 * Pure text helpers over byte strings, each taking and returning values with no shared state. At
 * gives a bounds-checked byte read, and SequenceEnd uses it to step over an encoded text code by
 * its length byte; StripEscapes is built on both. The rest are independent: literal replacement,
 * Base64 and form encoding, display-width measuring and truncation, ASCII case folding, a
 * UTF-8-aligned substring, line extraction and slash trimming.
 */
#include "foundation/string_helpers.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "foundation/text_codes.h"

namespace {

unsigned char At(const std::string& text, size_t i) {
  // A read past the end gives 0, so peeking at the length or code byte of a sequence cut off by
  // the end of the text reads nothing out of bounds.
  return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Position behind the encoded sequence that starts at i, clamped to the text.
size_t SequenceEnd(const std::string& text, size_t i) {
  // The length byte L sits at i+1 and the sequence spans L+1 bytes, so for 01 02 01 at i=0 the end
  // is 3; a missing length byte gives i+1.
  size_t length = At(text, i + 1);
  return std::min(text.size(), i + length + 1);
}

}  // namespace

std::string StripEscapes(std::string text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b != TextCode::kEscapeByte) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    // The code byte is the third byte of the sequence; a cut-off sequence reads it as 0 and falls
    // to the generic skip.
    unsigned char code = At(text, i + 2);
    if (code == TextCode::kEscapedBackslash) {
      out += '\\';
      i += 3;
    } else if (code == TextCode::kRuby) {
      // Ruby: the base text up to "," is kept and the reading up to "]" is dropped; with no ","
      // the rest is copied as it stands, and with no "]" nothing more is kept.
      i = SequenceEnd(text, i);
      size_t comma = text.find(',', i);
      if (comma == std::string::npos) {
        out.append(text, i, std::string::npos);
        break;
      }
      out.append(text, i, comma - i);  // the base text; its reading goes
      size_t close = text.find(']', comma);
      if (close == std::string::npos) break;
      i = close + 1;
    } else if (code == TextCode::kInlineImage || code == TextCode::kInlineImageAlt) {
      size_t close = text.find(']', SequenceEnd(text, i));
      if (close == std::string::npos) break;
      i = close + 1;
    } else {
      // Advances at least one byte, so a zero or missing length byte still moves the walk forward.
      i = std::max(i + 1, SequenceEnd(text, i));
    }
  }
  return out;
}

std::string ReplaceAll(std::string text, std::string search, std::string replacement) {
  if (search.empty()) return text;
  size_t nul = replacement.find('\0');
  // The replacement is cut at its first NUL byte.
  if (nul != std::string::npos) replacement.resize(nul);
  size_t pos = 0;
  while (pos + search.size() <= text.size()) {
    size_t p = text.find(search, pos);
    if (p == std::string::npos) break;
    text.replace(p, search.size(), replacement);
    // The search resumes behind the inserted text, so replacing "a" by "aa" in "aa" gives "aaaa"
    // and does not loop.
    pos = p + replacement.size();
  }
  return text;
}

std::string Base64Encode(const char* bytes, int count) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  if (!bytes || count <= 0) return out;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes);
  size_t n = static_cast<size_t>(count);
  out.reserve((n + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    // Three bytes form 24 bits read as four 6-bit indexes: "Man" becomes "TWFu".
    uint32_t v = (s[i] << 16) | (s[i + 1] << 8) | s[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One leftover byte gives two characters and "==", two give three characters and "=".
  if (n - i == 1) {
    uint32_t v = s[i] << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (n - i == 2) {
    uint32_t v = (s[i] << 16) | (s[i + 1] << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string UrlFormEncode(std::string text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Worst case: every byte becomes three characters.
  out.reserve(text.size() * 3);
  for (char ch : text) {
    unsigned char b = static_cast<unsigned char>(ch);
    bool alnum = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9');
    if (alnum || b == '&' || b == '*' || b == '-' || b == '.' || b == '=' || b == '_') {
      out += ch;
    } else if (b == ' ') {
      out += '+';
    } else {
      out += '%';
      // For example, byte 0xE3 becomes "%E3".
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

bool IsVideoFileName(std::string name) {
  // The dot must stand exactly four bytes from the end, so ".mp4" alone matches and "a.mpeg" does
  // not.
  if (name.size() <= 3 || name[name.size() - 4] != '.') return false;
  std::string ext = ToLowerAscii(name.substr(name.size() - 3));
  return ext == "avi" || ext == "mp4" || ext == "mpg" || ext == "ogv";
}

int Utf8DisplayWidth(const char* text) {
  if (!text) return 0;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  int width = 0;
  while (*s) {
    unsigned char b = *s;
    if (b >= 0x20 && b <= 0x7E) {
      ++width;
      ++s;
      continue;
    }
    size_t count;
    if (b >= 0xC2 && b <= 0xDF) count = 2;
    else if (b >= 0xE0 && b <= 0xEF) count = 3;
    else if (b >= 0xF0 && b <= 0xF4) count = 4;
    else {
      ++s;  // control or stray byte: no character
      continue;
    }
    // A sequence cut short by the NUL is stepped over only as far as its bytes go, and it still
    // counts 2.
    size_t have = 1;  // never step past the terminating NUL
    while (have < count && s[have]) ++have;
    // U+FF66..U+FFDF: half-width katakana and the half-width forms behind them.
    bool half = false;
    if (count == 3 && have == 3 && b == 0xEF) {
      unsigned char c1 = s[1], c2 = s[2];
      half = (c1 == 0xBD && c2 >= 0xA6 && c2 <= 0xBF) || (c1 == 0xBE && c2 >= 0x80 && c2 <= 0xBF) ||
             (c1 == 0xBF && c2 >= 0x80 && c2 <= 0x9F);
    }
    width += half ? 1 : 2;
    s += have;
  }
  return width;
}

std::string TruncateToWidth(const std::string& text, unsigned int widthLimit, bool appendDots) {
  std::string out;
  size_t pos = 0;
  uint64_t running = 0;
  if (!text.empty() && widthLimit > 0) {
    do {
      unsigned char b = At(text, pos);
      // The lead byte picks the length; a stray continuation byte counts as a one-byte character
      // of width 1.
      size_t count = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      int width = 2;
      if (count == 1) {
        width = (b == 0x0A || b == 0x0D) ? 0 : 1;
      } else if (count == 3 && pos + 2 < text.size() && b == 0xEF) {
        // U+FF61..U+FF9F: half-width punctuation and katakana.
        unsigned char c1 = At(text, pos + 1), c2 = At(text, pos + 2);
        if ((c1 == 0xBD && c2 >= 0xA1 && c2 <= 0xBF) || (c1 == 0xBE && c2 >= 0x80 && c2 <= 0x9F))
          width = 1;
      }
      running += width;
      // A character that would pass the limit is not appended, and the loop then stops. Limit 3 on
      // "aあb": "a" makes 1, "あ" makes 3 and is kept, the loop stops at byte 4 of 5, and with dots
      // the result is "aあ..".
      if (running <= widthLimit) out.append(text, pos, std::min(count, text.size() - pos));
      pos += count;
    } while (pos < text.size() && running < widthLimit);
  }
  // The dots are not counted against the width limit.
  if (appendDots && pos < text.size()) out += "..";
  return out;
}

std::string ToLowerAscii(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string ToUpperAscii(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string Utf8Substr(const std::string& text, int begin, int end) {
  const int64_t n = static_cast<int64_t>(text.size());
  int64_t b = std::max(begin, 0);
  int64_t e = std::min<int64_t>(std::max<int64_t>(end, b), n);
  // The end is completed first, so that the begin can never stop inside the character
  // the end runs into: a range inside one character gives nothing, never a loose
  // continuation byte (see docs/departures.md).
  while (e < n && IsContinuation(At(text, e))) ++e;
  // A begin of 0 is left as it is, even if the text opens with a continuation byte.
  if (b > 0)
    while (b < e && IsContinuation(At(text, b))) ++b;
  // With "あ" (three bytes), begin 1 and end 2, the end moves to 3 and the begin follows it to 3,
  // which gives an empty string.
  if (b >= e) return std::string();
  return text.substr(static_cast<size_t>(b), static_cast<size_t>(e - b));
}

std::string ExtractLines(const std::string& text, int first, int last) {
  if (first < 0) first = 0;
  if (last < first) last = first;
  size_t start = 0;
  // A text with fewer than first line feeds gives an empty string.
  for (int k = 0; k < first; ++k) {
    size_t lf = text.find('\n', start);
    if (lf == std::string::npos) return std::string();
    start = lf + 1;
  }
  size_t p = start;
  // The counter is 64-bit, so a last of INT_MAX cannot overflow on ++line.
  for (int64_t line = first; line <= last; ++line) {
    size_t lf = text.find('\n', p);
    if (lf == std::string::npos) return text.substr(start);
    if (line == last) return text.substr(start, lf - start);
    p = lf + 1;
  }
  return text.substr(start);
}

std::string StripTrailingSlashes(const std::string& path) {
  // Both "/" and "\" are trimmed, so "/" alone becomes empty.
  size_t n = path.size();
  while (n > 0 && (path[n - 1] == '/' || path[n - 1] == '\\')) --n;
  return path.substr(0, n);
}
