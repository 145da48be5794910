/*
 * Scans code text for backslash codes and turns stored draw codes back into text, using
 * kDrawCodeTable for every byte form. The scan looks at the character after a backslash: it picks
 * a family of heads tried in order, while 's' and 'v' have matchers that look further ahead. A
 * stored sequence is the escape byte, a length byte counting the bytes after the escape, a code
 * byte and up to three argument bytes. Encoding goes through ClampDrawValue, the entry's offset
 * and AppendArgument; decoding goes through FindDrawCode and DecodeDrawArgument. UpgradeTextCodes
 * remaps old code bytes in place and leaves their arguments alone, so DecodeTextCodes can read the
 * result.
 */
#include "text/text_codes.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "gamedata/screen_size.h"

namespace {

constexpr unsigned char kEscape = TextCode::kEscapeByte;
// The largest value two argument bytes hold: a leading byte of 255.
constexpr int64_t kTwoByteMaximum = (255 - 14) * 64 + 63;

unsigned char At(const std::string& text, size_t i) {
  // Reading past the end gives 0, so look-ahead never leaves the string; a 0 length byte skips
  // nothing more.
  return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

// ---- Scanner --------------------------------------------------------------------------

struct Form {
  const char* head;
  int id;
};

// The forms of each lead character, in the order they are tried.
const Form kBang[] = {{"\\!", 117}};
const Form kMinus[] = {{"\\-[", 107}};
const Form kDot[] = {{"\\.", 116}};
const Form kLess[] = {{"\\<", 113}};
const Form kGreater[] = {{"\\>", 112}};
const Form kCapitalA[] = {{"\\A+", 132}, {"\\A-", 133}};
const Form kCapitalE[] = {{"\\E", 105}};
const Form kCapitalN[] = {{"\\N", 106}};
const Form kBackslash[] = {{"\\\\", 1}};
const Form kCaret[] = {{"\\^", 120}};
const Form kA[] = {{"\\ax[", 135}, {"\\ay[", 136}};
const Form kB[] = {{"\\bx[", 146}};
const Form kC[] = {{"\\cself[", 31}, {"\\c[", 101},  {"\\cE[", 141},      {"\\cS[", 144},
                   {"\\cdb[", 51},   {"\\cR[", 154}, {"\\cselfALL", 54}, {"\\cdbALL[", 56}};
const Form kF[] = {{"\\f[", 103}, {"\\fR[", 155}, {"\\font[", 102}, {"\\f+[", 147}};
const Form kI[] = {{"\\i[", 126}, {"\\img[", 127}, {"\\iS[", 137}, {"\\imgS[", 142}, {"\\isize[", 145}};
const Form kM[] = {{"\\m[", 104}, {"\\mx[", 130}, {"\\my[", 131}};
const Form kP[] = {{"\\pic[", 150}};
const Form kR[] = {{"\\r[", 108}};
const Form kU[] = {{"\\udb[", 50}, {"\\udbALL[", 55}};
const Form kW[] = {{"\\wE[", 143}};
const Form kX[] = {{"\\xy[", 151}, {"\\xyN[", 152}};
const Form kSBracket[] = {{"\\s[", 20}};
const Form kSE[] = {{"\\self[", 30}, {"\\se[", 153}, {"\\selfALL", 53}};
const Form kSD[] = {{"\\sdb[", 52}, {"\\sdbALL[", 57}};
const Form kSY[] = {{"\\sys[", 40}, {"\\sysS[", 41}};
const Form kSP[] = {{"\\sp[", 114}, {"\\space[", 122}};
const Form kSH[] = {{"\\sh+", 148}, {"\\sh-", 149}};

struct Family {
  const Form* forms = nullptr;
  size_t count = 0;
};
template <size_t N>
constexpr Family Of(const Form (&forms)[N]) { return {forms, N}; }

// 's' and 'v' have no family here: MatchS and MatchV choose by later characters.
Family FamilyOf(unsigned char lead) {
  switch (lead) {
    case '!': return Of(kBang);
    case '-': return Of(kMinus);
    case '.': return Of(kDot);
    case '<': return Of(kLess);
    case '>': return Of(kGreater);
    case 'A': return Of(kCapitalA);
    case 'E': return Of(kCapitalE);
    case 'N': return Of(kCapitalN);
    case '\\': return Of(kBackslash);
    case '^': return Of(kCaret);
    case 'a': return Of(kA);
    case 'b': return Of(kB);
    case 'c': return Of(kC);
    case 'f': return Of(kF);
    case 'i': return Of(kI);
    case 'm': return Of(kM);
    case 'p': return Of(kP);
    case 'r': return Of(kR);
    case 'u': return Of(kU);
    case 'w': return Of(kW);
    case 'x': return Of(kX);
    default: return {};
  }
}

bool IsLead(unsigned char c) {
  // A backslash followed by any other character is recorded as a lone backslash.
  return c == 's' || c == 'v' || FamilyOf(c).count > 0;
}

bool FormMatches(const std::string& text, size_t i, const Form& form) {
  const size_t n = std::strlen(form.head);
  // "\pic[" needs one character after its "[".
  const size_t need = form.id == TextCodeId::kPicture ? n + 1 : n;
  // Callers keep i below the size, so the subtraction does not wrap.
  if (text.size() - i < need) return false;
  return text.compare(i, n, form.head) == 0;
}

// The id of the first matching form of the family, or 0.
int MatchFamily(const std::string& text, size_t i, Family family) {
  // No head in a family is a prefix of another head in it, so the first match is the only match.
  for (size_t k = 0; k < family.count; ++k)
    if (FormMatches(text, i, family.forms[k])) return family.forms[k].id;
  return 0;
}

int MatchS(const std::string& text, size_t i) {
  if (i + 2 >= text.size()) return 0;
  // The third character picks the family, e.g. "\sys[" goes to kSY and gives 40.
  switch (text[i + 2]) {
    case '[': return MatchFamily(text, i, Of(kSBracket));
    case 'e': return MatchFamily(text, i, Of(kSE));
    case 'd': return MatchFamily(text, i, Of(kSD));
    case 'y': return MatchFamily(text, i, Of(kSY));
    case 'p': return MatchFamily(text, i, Of(kSP));
    case 'h': return MatchFamily(text, i, Of(kSH));
    default: return 0;
  }
}

int MatchV(const std::string& text, size_t i) {
  if (i + 3 >= text.size()) return 0;
  const char third = text[i + 2];
  // "\v[" gives kVariable and "\v3[" gives kVariable + 3; "\v0[" gives 0, and so does any form
  // with fewer than four bytes from the backslash.
  if (text[i + 3] == '[') return third >= '1' && third <= '9' ? TextCodeId::kVariable + (third - '0') : 0;
  return third == '[' ? TextCodeId::kVariable : 0;
}

bool RecordedWhenInsertionOnly(int id) {
  // With insertionOnly set, only ids 10 to 57 and these three are kept.
  return (id >= 10 && id <= 57) || id == TextCodeId::kXYArray || id == TextCodeId::kXYArrayByName ||
         id == TextCodeId::kSound;
}

// Bytes of the UTF-8 character whose lead byte this is (1 for any other byte).
size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  // Bytes 0xF8 to 0xFF and continuation bytes count as 1.
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// ---- Argument bytes -----------------------------------------------------------------

void AppendArgument(std::string& out, int64_t stored, int bytes) {
  const int64_t v = std::max<int64_t>(0, stored);
  if (bytes == 1) {
    // Negative values are stored as 0; one byte keeps only the low 8 bits.
    out += static_cast<char>(static_cast<unsigned char>(v & 0xFF));
  } else if (bytes == 2) {
    // Base-64 digits each raised by 14, e.g. 100 becomes 15 and 50; a high digit past 255 is
    // capped.
    out += static_cast<char>(static_cast<unsigned char>(std::min<int64_t>(255, v / 64 + 14)));
    out += static_cast<char>(static_cast<unsigned char>(v % 64 + 14));
  } else if (bytes == 3) {
    out += static_cast<char>(static_cast<unsigned char>(std::min<int64_t>(255, v / 4096 + 14)));
    out += static_cast<char>(static_cast<unsigned char>(v / 64 % 64 + 14));
    out += static_cast<char>(static_cast<unsigned char>(v % 64 + 14));
  }
}

// Old code bytes that the upgrade knows, in the order they are tried.
constexpr std::array<unsigned char, 28> kOldCodes = {1,  2,  17, 3,  4,  5,  6,  7,  9,  32,
                                                     11, 12, 14, 15, 16, 18, 19, 20, 21, 22,
                                                     23, 24, 25, 26, 27, 29, 30, 31};

}  // namespace

const DrawCodeInfo* FindDrawCode(int code) {
  // Linear search of the table; the first entry with that code byte, or null.
  for (const DrawCodeInfo& info : kDrawCodeTable)
    if (info.code == code) return &info;
  return nullptr;
}

const DrawCodeInfo* FindDrawCodeForTextCode(int id) {
  for (const DrawCodeInfo& info : kDrawCodeTable)
    if (info.textCodeId == id && info.code != DrawCodeByte::kLiteralBackslash) return &info;
  return nullptr;
}

int DecodeDrawArgument(const DrawCodeInfo& info, const unsigned char* b) {
  // Reads the bytes as base-64 digits, most significant first, and subtracts the entry's
  // decodeConstant; b must hold argumentBytes bytes.
  switch (info.argumentBytes) {
    case 1: return b[0] - info.decodeConstant;
    case 2: return b[0] * 64 + b[1] - info.decodeConstant;
    case 3: return (b[0] * 64 + b[1]) * 64 + b[2] - info.decodeConstant;
    default: return 0;
  }
}

int64_t ClampDrawValue(const DrawCodeInfo& info, int64_t n) {
  switch (info.clamp) {
    case DrawClamp::kRange: return std::clamp<int64_t>(n, info.minimum, info.maximum);
    case DrawClamp::kScreenHeight: {
      // The top is the screen height, kept between the minimum and what two argument bytes hold,
      // e.g. height 720 turns 900 into 720.
      const int64_t top = std::clamp<int64_t>(ScreenHeight, info.minimum, kTwoByteMaximum);
      return std::clamp<int64_t>(n, info.minimum, top);
    }
    // Above the maximum gives the maximum; zero or negative gives 65535.
    case DrawClamp::kSpeed: return n > info.maximum ? info.maximum : n <= 0 ? 65535 : n;
    default: return n;
  }
}

std::string EncodeDrawCode(const DrawCodeInfo& info, int64_t written) {
  std::string out;
  out += static_cast<char>(kEscape);
  out += static_cast<char>(info.length);
  out += static_cast<char>(info.code);
  if (info.argumentBytes > 0) {
    int64_t stored = ClampDrawValue(info, written) + info.offset;
    // Byte wrap maps any value into 0..255, e.g. -1 becomes 255, before AppendArgument sees it.
    if (info.clamp == DrawClamp::kByteWrap) stored = ((stored % 256) + 256) % 256;
    AppendArgument(out, stored, info.argumentBytes);
    // Filler entries end with one more escape byte after the arguments.
    if (info.filler) out += static_cast<char>(kEscape);
  }
  return out;
}

void ScanTextCodes(const std::string& text, std::vector<int>& ids, std::vector<int>& positions,
                   bool insertionOnly) {
  ScanTextCodesFrom(text, ids, positions, insertionOnly, 0, text.size());
}

size_t ScanTextCodesFrom(const std::string& text, std::vector<int>& ids, std::vector<int>& positions,
                         bool insertionOnly, size_t from, size_t until) {
  auto record = [&](int id, size_t at) {
    if (insertionOnly && !RecordedWhenInsertionOnly(id)) return;
    ids.push_back(id);
    positions.push_back(static_cast<int>(at));
  };
  const size_t size = text.size();
  size_t i = from;
  for (; i < size && i < until; ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b == kEscape) {
      // The skip plus the loop's increment leaves i just past the sequence's length+1 bytes.
      i += At(text, i + 1);  // the length byte; a stray or cut sequence ends the scan
      continue;
    }
    if (b == '\r') {
      record(TextCodeId::kCarriageReturn, i);
      continue;
    }
    if (b == '<') {
      // Only "<L>", "<C>" and "<R>" are codes; any other '<' is text.
      if (i + 2 < size && text[i + 2] == '>') {
        const char t = text[i + 1];
        const int id = t == 'L' ? TextCodeId::kAlignLeft : t == 'C' ? TextCodeId::kAlignCenter
                     : t == 'R' ? TextCodeId::kAlignRight : 0;
        if (id != 0) {
          record(id, i);
          i += 2;
        }
      }
      continue;
    }
    if (b == '\\') {
      const unsigned char c = At(text, i + 1);
      if (!IsLead(c)) {
        record(TextCodeId::kLoneBackslash, i);
        continue;
      }
      const int id = c == 's' ? MatchS(text, i) : c == 'v' ? MatchV(text, i) : MatchFamily(text, i, FamilyOf(c));
      if (id != 0) record(id, i);
      // Skipping the second backslash keeps "\\v[" from being read as a variable code.
      if (id == TextCodeId::kBackslashPair) ++i;
      continue;
    }
    // Skips the rest of a UTF-8 character; a bad lead byte still skips that many bytes, even ASCII
    // ones.
    i += Utf8Length(b) - 1;
  }
  // An escape skip can take i past the end; the result is where a later call with `from` resumes.
  return std::min(i, size);
}

std::string UpgradeTextCodes(std::string text) {
  if (text.find(static_cast<char>(kEscape)) == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    const unsigned char old = At(text, i + 1);
    // Only an escape byte followed by a listed old code is remapped; every other byte is copied.
    const bool known = b == kEscape && i + 1 < text.size() &&
                       std::find(kOldCodes.begin(), kOldCodes.end(), old) != kOldCodes.end();
    if (!known) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    // Old 1 and old 31 were both the literal backslash.
    const DrawCodeInfo* info = (old == 31) ? FindDrawCode(1) : FindDrawCode(old);
    out += static_cast<char>(kEscape);
    out += static_cast<char>(info->length);
    out += static_cast<char>(info->code);
    i += 2;
    // The argument bytes that followed the old head stay as they are, unexamined.
    const size_t keep = std::min<size_t>(info->length - 2u, text.size() - i);
    out.append(text, i, keep);
    i += keep;
  }
  return out;
}

std::string DecodeTextCodes(std::string text) {
  if (text.find(static_cast<char>(kEscape)) == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  const size_t size = text.size();
  for (size_t i = 0; i < size;) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    const unsigned char length = At(text, i + 1);
    // A sequence is read only when it is whole; anything else stays byte for byte.
    if (b != kEscape || i + 1 >= size || length < 2 || length > 6 || size - i < length + 1u) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    const unsigned char code = At(text, i + 2);
    if (length == 2 && code == 0) {  // only the two bytes 01 02 go
      i += 2;
      continue;
    }
    const DrawCodeInfo* info = FindDrawCode(code);
    // A code byte that is not in the table, or has a different length, is dropped with its whole
    // sequence.
    if (info && info->length == length) {
      if (info->code == DrawCodeByte::kLiteralBackslash) {
        out += '\\';
      } else {
        // For example, a head "\f[" with a decoded value of 20 gives "\f[20]".
        out += info->head;
        if (info->argumentBytes > 0) {
          const auto* args = reinterpret_cast<const unsigned char*>(text.data() + i + 3);
          out += std::to_string(DecodeDrawArgument(*info, args));
          out += ']';
        }
      }
    }
    i += length + 1u;
  }
  return out;
}

std::string DecodeTextCodesEscaped(std::string text) {
  std::string decoded = DecodeTextCodes(std::move(text));
  std::string out;
  out.reserve(decoded.size());
  for (char c : decoded) {
    // Line feeds become the two characters backslash and n, so the text fits on one line.
    if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

std::string EncodeBackslashes(std::string text) {
  if (text.find('\\') == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b == kEscape) {
      // Escape sequences are copied whole, so backslashes among their argument bytes stay raw.
      const size_t end = std::min(text.size(), i + At(text, i + 1) + 1);
      out.append(text, i, std::max<size_t>(end - i, 1));
      // At least one byte is taken, so a 0 length byte cannot stop the loop.
      i = std::max(end, i + 1);
    } else if (b == '\\') {
      out += TextCode::kEscapedBackslashBytes;
      ++i;
    } else {
      out += static_cast<char>(b);
      ++i;
    }
  }
  return out;
}
