// Starting stub: plain UTF-8 / UTF-32 conversions. Replaced by the real conversions.
#include "foundation/text_encoding.h"

#include <cstdio>
#include <cwchar>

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

static std::wstring Decode(const std::string& s) {
  std::wstring out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    int n = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    wchar_t w = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= n && i + k < s.size(); ++k) w = (w << 6) | (s[i + k] & 0x3F);
    out += w;
    i += n + 1;
  }
  return out;
}
static std::string Encode(const std::wstring& w) {
  std::string out;
  for (wchar_t c : w) {
    unsigned u = static_cast<unsigned>(c);
    if (u < 0x80) out += char(u);
    else if (u < 0x800) { out += char(0xC0 | (u >> 6)); out += char(0x80 | (u & 0x3F)); }
    else if (u < 0x10000) { out += char(0xE0 | (u >> 12)); out += char(0x80 | ((u >> 6) & 0x3F)); out += char(0x80 | (u & 0x3F)); }
    else { out += char(0xF0 | (u >> 18)); out += char(0x80 | ((u >> 12) & 0x3F)); out += char(0x80 | ((u >> 6) & 0x3F)); out += char(0x80 | (u & 0x3F)); }
  }
  return out;
}

const char* IntToText(int value) {
  thread_local char ring[10][256];
  thread_local int slot = 0;
  slot = (slot + 1) % 10;
  std::snprintf(ring[slot], sizeof ring[slot], "%d", value);
  return ring[slot];
}
const wchar_t* Utf8ToWide(const char* utf8) {
  thread_local std::wstring ring[10];
  thread_local int slot = 0;
  slot = (slot + 1) % 10;
  ring[slot] = Decode(utf8 ? utf8 : "");
  return ring[slot].c_str();
}
const char* WideToUtf8(const wchar_t* wide) {
  thread_local std::string ring[10];
  thread_local int slot = 0;
  slot = (slot + 1) % 10;
  ring[slot] = Encode(wide ? wide : L"");
  return ring[slot].c_str();
}
const char* WideToCodePage(const wchar_t* wide, std::string) { return WideToUtf8(wide); }
const char* Utf8ToCodePage(const char* utf8, std::string) { return utf8; }
std::string CodePageToUtf8(const char* text, std::string, int* byteLength) {
  std::string s = text ? text : "";
  if (byteLength) *byteLength = static_cast<int>(s.size());
  return s;
}
std::string CodePageToUtf8KeepingEscapes(std::string text, std::string) { return text; }
std::wstring Utf8ToWstring(const std::string& utf8) { return Decode(utf8); }
std::string WstringToUtf8(const std::wstring& wide) { return Encode(wide); }
bool IsValidUtf8(const char* text) { return text != nullptr; }
std::wstring ReplaceAllW(std::wstring text, std::wstring search, std::wstring replacement) {
  if (search.empty()) return text;
  for (size_t p = text.find(search); p != std::wstring::npos; p = text.find(search, p + replacement.size()))
    text.replace(p, search.size(), replacement);
  return text;
}
