// Text encodings: UTF-8 <-> wide text (own codec), code pages through iconv, the
// per-thread conversion rings.
#include "foundation/text_encoding.h"
#include "foundation/game_state_reset.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iconv.h>
#include <unordered_map>
#include <stdexcept>

const LanguageEntry LanguageTable[10] = {
    {"jpn_jpn.932", L"日本語", L"Japanese", L"SJIS"},
    {"jpn_jpn.932", L"日本語", L"Japanese", L"SJIS"},
    {"KOR_KOR.949", L"韓国語/ハングル文字", L"Korean (Hangul)", L"UHC"},
    {"cht_hkg.950", L"中国語/繁体字", L"Chinese (Traditional)", L"BIG5"},
    {"chs_chn.936", L"中国語/簡体字", L"Chinese (Simplified)", L"GB2312"},
    {"ENU_USA.1252", L"英語", L"English", L"CP1252"},
    {"DEU_DEU.1252", L"西欧文字", L"European", L"ISO8859"},
    {"", L"", L"", L""}, {"", L"", L"", L""}, {"", L"", L"", L""}};
int DataEncodingIndex = 1;
const std::string DataFolderName = "Data/";
const std::string ArchiveExtension = ".fenx";
const std::string BasicDataFolderName = "BasicData/";
const std::wstring BasicDataFolderNameW = L"BasicData/";

std::string DataLocaleName() {
  int i = (DataEncodingIndex >= 0 && DataEncodingIndex < 10) ? DataEncodingIndex : 1;
  return LanguageTable[i].localeName;
}

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// Ten result slots of one operation; each thread has its own.
template <class T>
struct Ring {
  T slots[10];
  int index = 0;
  T& Next() {
    index = (index + 1) % 10;
    return slots[index];
  }
};

// ---- UTF-8 <-> code points -------------------------------------------------------------

// Decodes one character at s[i] (n bytes available). On success stores the code point and
// the byte count; on failure stores the length of the maximal ill-formed prefix (>= 1).
bool DecodeOne(const unsigned char* s, size_t n, size_t i, char32_t& cp, size_t& len) {
  unsigned char b = s[i];
  if (b < 0x80) {
    cp = b;
    len = 1;
    return true;
  }
  int extra;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    extra = 1;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    extra = 2;
    cp = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;        // no overlong forms
    else if (b == 0xED) hi = 0x9F;   // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    extra = 3;
    cp = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    else if (b == 0xF4) hi = 0x8F;   // nothing above U+10FFFF
  } else {
    len = 1;
    return false;
  }
  size_t k = 1;
  for (; k <= static_cast<size_t>(extra); ++k) {
    if (i + k >= n) {
      len = k;
      return false;
    }
    unsigned char c = s[i + k];
    unsigned char l = (k == 1) ? lo : 0x80, h = (k == 1) ? hi : 0xBF;
    if (c < l || c > h) {
      len = k;
      return false;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  len = k;
  return true;
}

// strict: throw std::range_error on the first fault; otherwise replace it by U+FFFD.
std::wstring DecodeUtf8(const char* data, size_t n, bool strict) {
  std::wstring out;
  out.reserve(n);
  const unsigned char* s = reinterpret_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n;) {
    if (s[i] < 0x80) {
      out += static_cast<wchar_t>(s[i]);
      ++i;
      continue;
    }
    char32_t cp = 0;
    size_t len = 1;
    if (DecodeOne(s, n, i, cp, len)) {
      out += static_cast<wchar_t>(cp);
    } else {
      if (strict) throw std::range_error("malformed UTF-8 text");
      out += kReplacement;
    }
    i += len;
  }
  return out;
}

bool IsScalarValue(char32_t u) { return u <= 0x10FFFF && !(u >= 0xD800 && u <= 0xDFFF); }

std::string EncodeUtf8(const wchar_t* w, size_t n, bool strict) {
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    char32_t u = static_cast<char32_t>(w[i]);
    if (!IsScalarValue(u)) {
      if (strict) throw std::range_error("wide character outside Unicode");
      u = kReplacement;
    }
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (u >> 18));
      out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// ---- iconv ------------------------------------------------------------------------------

// iconv descriptors are not shareable between threads: each thread opens its own and
// keeps them until it ends. A failed open is remembered too.
struct IconvCache {
  std::unordered_map<std::string, iconv_t> handles;
  ~IconvCache() {
    for (auto& [key, cd] : handles)
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  iconv_t Get(const std::string& to, const std::string& from) {
    std::string key = to + '\n' + from;
    auto it = handles.find(key);
    if (it == handles.end())
      it = handles.emplace(key, iconv_open(to.c_str(), from.c_str())).first;
    iconv_t cd = it->second;
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return cd;
  }
};
thread_local IconvCache Converters;

const char* const kWideName = "WCHAR_T";

// Wide text to code-page bytes. False (and empty) when the code page is unknown or a
// character cannot be written in it: no default character is substituted.
bool WideTextToCodePage(const wchar_t* wide, size_t n, int codePage, std::string& out) {
  out.clear();
  iconv_t cd = Converters.Get(IconvNameOfCodePage(codePage), kWideName);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(wide));
  size_t inLeft = n * sizeof(wchar_t);
  char chunk[512];
  while (inLeft > 0) {
    char* outp = chunk;
    size_t outLeft = sizeof chunk;
    size_t r = iconv(cd, &in, &inLeft, &outp, &outLeft);
    int err = errno;
    out.append(chunk, sizeof chunk - outLeft);
    if (r != static_cast<size_t>(-1) || err == E2BIG) continue;
    out.clear();
    return false;
  }
  char* outp = chunk;
  size_t outLeft = sizeof chunk;
  if (iconv(cd, nullptr, nullptr, &outp, &outLeft) == static_cast<size_t>(-1)) {
    out.clear();
    return false;
  }
  out.append(chunk, sizeof chunk - outLeft);
  return true;
}

std::string CutAtNul(std::string s) {
  size_t p = s.find('\0');
  if (p != std::string::npos) s.resize(p);
  return s;
}

const char kReplacementUtf8[] = "\xEF\xBF\xBD";

// Code-page bytes through cd appended to out as UTF-8. Bytes that the code page does not
// accept become U+FFFD (the conversion state starts afresh after each). Returns how many
// bytes at the end were left unconverted: an unfinished character, which more bytes may
// complete.
size_t AppendCodePageAsUtf8(iconv_t cd, const char* text, size_t n, std::string& out) {
  // Most code pages give at most three UTF-8 bytes per byte; the output grows when not.
  size_t written = out.size();
  out.resize(written + n + n / 2 + 16);
  char* in = const_cast<char*>(text);
  size_t inLeft = n;
  const auto room = [&](size_t least) {
    if (out.size() - written < least) out.resize(std::max(out.size() * 2, written + least));
  };
  while (inLeft > 0) {
    room(64);
    char* outp = out.data() + written;
    size_t outLeft = out.size() - written;
    const size_t r = iconv(cd, &in, &inLeft, &outp, &outLeft);
    const int err = errno;
    written = out.size() - outLeft;
    if (r != static_cast<size_t>(-1) || err == E2BIG) continue;
    // EINVAL: cut short at the end.
    if (err != EILSEQ) break;
    room(sizeof kReplacementUtf8);
    out.replace(written, 3, kReplacementUtf8, 3);
    written += 3;
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(written);
  return inLeft;
}

// Ends a conversion through cd: an unfinished character becomes U+FFFD, a stateful
// encoding ends its state.
void FinishCodePageAsUtf8(iconv_t cd, size_t unfinished, std::string& out) {
  if (unfinished > 0) out += kReplacementUtf8;
  size_t written = out.size();
  out.resize(written + 64);
  char* outp = out.data() + written;
  size_t outLeft = out.size() - written;
  iconv(cd, nullptr, nullptr, &outp, &outLeft);
  out.resize(out.size() - outLeft);
}

// Code-page bytes straight to UTF-8 through iconv, in large chunks. Bytes that the code page
// does not accept become U+FFFD; empty when the code page is unknown. The text ends at its
// first zero byte.
std::string ConvertCodePageToUtf8(const char* text, size_t n, int codePage) {
  std::string out;
  iconv_t cd = Converters.Get("UTF-8", IconvNameOfCodePage(codePage));
  if (cd == reinterpret_cast<iconv_t>(-1)) return out;
  const size_t unfinished = AppendCodePageAsUtf8(cd, text, n, out);
  FinishCodePageAsUtf8(cd, unfinished, out);
  return CutAtNul(std::move(out));
}

}  // namespace

int CodePageOfLocaleName(const std::string& localeName) {
  size_t dot = localeName.find('.');
  size_t p = (dot == std::string::npos) ? 0 : dot + 1;
  long long value = 0;
  for (; p < localeName.size() && localeName[p] >= '0' && localeName[p] <= '9'; ++p) {
    value = value * 10 + (localeName[p] - '0');
    if (value > INT_MAX) return INT_MAX;  // no such code page: converts to nothing
  }
  return static_cast<int>(value);
}

std::string IconvNameOfCodePage(int codePage) {
  // Code page 0 is the operating system's default ANSI code page; here that is CP1252.
  if (codePage == 0) return "CP1252";
  if (codePage == 65001) return "UTF-8";
  return "CP" + std::to_string(codePage);
}

const char* IntToText(int value) {
  thread_local char ring[10][256];
  thread_local int index = 0;
  index = (index + 1) % 10;
  std::snprintf(ring[index], sizeof ring[index], "%d", value);
  return ring[index];
}

const wchar_t* Utf8ToWide(const char* utf8) {
  thread_local Ring<std::wstring> ring;
  std::wstring& slot = ring.Next();
  slot = utf8 ? DecodeUtf8(utf8, std::strlen(utf8), false) : std::wstring();
  return slot.c_str();
}

const char* WideToUtf8(const wchar_t* wide) {
  thread_local Ring<std::string> ring;
  std::string& slot = ring.Next();
  slot = wide ? EncodeUtf8(wide, std::wcslen(wide), false) : std::string();
  return slot.c_str();
}

const char* WideToCodePage(const wchar_t* wide, std::string localeName) {
  thread_local Ring<std::string> ring;
  std::string& slot = ring.Next();
  slot.clear();
  if (!wide) return slot.c_str();
  size_t n = std::wcslen(wide);
  // A byte-order mark opening a longer text is not part of it.
  if (n >= 2 && (wide[0] == 0xFEFF || wide[0] == 0xFFFE)) {
    ++wide;
    --n;
  }
  WideTextToCodePage(wide, n, CodePageOfLocaleName(localeName), slot);
  slot = CutAtNul(std::move(slot));
  return slot.c_str();
}

const char* Utf8ToCodePage(const char* utf8, std::string localeName) {
  thread_local Ring<std::string> ring;
  std::string& slot = ring.Next();
  slot.clear();
  if (!utf8) return slot.c_str();
  std::wstring wide = DecodeUtf8(utf8, std::strlen(utf8), false);
  WideTextToCodePage(wide.data(), wide.size(), CodePageOfLocaleName(localeName), slot);
  slot = CutAtNul(std::move(slot));
  return slot.c_str();
}

std::string CodePageToUtf8(const char* text, std::string localeName, int* byteLength) {
  if (!text || !*text) {
    if (byteLength) *byteLength = 0;
    return std::string();
  }
  std::string out = ConvertCodePageToUtf8(text, std::strlen(text), CodePageOfLocaleName(localeName));
  if (byteLength) *byteLength = static_cast<int>(out.size());
  return out;
}

std::string CodePageToUtf8KeepingEscapes(std::string text, std::string localeName) {
  if (text.empty() || text.find('\x01') == std::string::npos)
    return CodePageToUtf8(text.c_str(), localeName);
  thread_local Ring<std::string> ring;
  std::string out;
  out.reserve(text.size() * 4 + 2);
  std::string run;
  auto flushRun = [&] {
    if (!run.empty()) {
      out += CodePageToUtf8(run.c_str(), localeName);
      run.clear();
    }
  };
  for (size_t i = 0; i < text.size();) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b != 0x01) {
      run += static_cast<char>(b);
      ++i;
      continue;
    }
    flushRun();
    size_t length = (i + 1 < text.size()) ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (length >= 16) return CodePageToUtf8(text.c_str(), localeName);
    size_t end = std::min(text.size(), i + length + 1);
    out.append(text, i, end - i);
    i = end;
  }
  flushRun();
  std::string& slot = ring.Next();
  slot = CutAtNul(std::move(out));
  return slot;
}

std::wstring Utf8ToWstring(const std::string& utf8) {
  return DecodeUtf8(utf8.data(), utf8.size(), true);
}

std::string WstringToUtf8(const std::wstring& wide) {
  return EncodeUtf8(wide.data(), wide.size(), true);
}

std::wstring Utf8ToWstringSafe(const std::string& utf8) {
  return DecodeUtf8(utf8.data(), utf8.size(), false);
}

std::string WstringToUtf8Safe(const std::wstring& wide) {
  return EncodeUtf8(wide.data(), wide.size(), false);
}

namespace {

// Whether eight bytes from p are all below 0x80.
bool AllAscii8(const unsigned char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return (word & 0x8080808080808080ull) == 0;
}

// The lead-and-continuation test of IsValidUtf8 over n bytes; no byte is read past them.
bool LeadsAndContinuationsFit(const unsigned char* s, size_t n) {
  size_t i = 0;
  while (i < n) {
    if (i + 8 <= n && AllAscii8(s + i)) {
      i += 8;
      continue;
    }
    const unsigned char b = s[i];
    int extra;
    if (b < 0x80) extra = 0;
    else if ((b & 0xE0) == 0xC0) extra = 1;
    else if ((b & 0xF0) == 0xE0) extra = 2;
    else if ((b & 0xF8) == 0xF0) extra = 3;
    else return false;
    ++i;
    for (int k = 0; k < extra; ++k, ++i)
      if (i >= n || (s[i] & 0xC0) != 0x80) return false;
  }
  return true;
}

}  // namespace

bool IsValidUtf8(const char* text) {
  if (!text) return false;
  return LeadsAndContinuationsFit(reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

bool IsValidUtf8(std::string_view text) {
  const size_t end = std::min(text.size(), text.find('\0'));
  return LeadsAndContinuationsFit(reinterpret_cast<const unsigned char*>(text.data()), end);
}

std::wstring ReplaceAllW(std::wstring text, std::wstring search, std::wstring replacement) {
  if (search.empty()) return text;
  size_t nul = replacement.find(L'\0');
  if (nul != std::wstring::npos) replacement.resize(nul);
  size_t pos = 0;
  while (pos + search.size() <= text.size()) {
    size_t p = text.find(search, pos);
    if (p == std::wstring::npos) break;
    text.replace(p, search.size(), replacement);
    pos = p + replacement.size();
  }
  return text;
}

namespace {
const GameStateRegistrar kDataEncodingReset{"data encoding", [] {
  DataEncodingIndex = 1;
}, game_state::Scope::kGameData};
}  // namespace

CodePageStreamToUtf8::CodePageStreamToUtf8(int codePage)
    : converter_(iconv_open("UTF-8", IconvNameOfCodePage(codePage).c_str())) {}

CodePageStreamToUtf8::~CodePageStreamToUtf8() {
  if (converter_ != reinterpret_cast<iconv_t>(-1)) iconv_close(static_cast<iconv_t>(converter_));
}

void CodePageStreamToUtf8::Append(const char* bytes, size_t n, std::string& out) {
  if (converter_ == reinterpret_cast<iconv_t>(-1) || n == 0) return;
  iconv_t cd = static_cast<iconv_t>(converter_);
  if (unfinished_.empty()) {
    const size_t left = AppendCodePageAsUtf8(cd, bytes, n, out);
    unfinished_.assign(bytes + n - left, left);
    return;
  }
  std::string joined = std::move(unfinished_);
  joined.append(bytes, n);
  const size_t left = AppendCodePageAsUtf8(cd, joined.data(), joined.size(), out);
  unfinished_.assign(joined, joined.size() - left, left);
}

std::string CodePageStreamToUtf8::End() const {
  if (converter_ == reinterpret_cast<iconv_t>(-1)) return std::string();
  // The state is not ended here: more bytes may still come.
  return unfinished_.empty() ? std::string() : std::string(kReplacementUtf8);
}
