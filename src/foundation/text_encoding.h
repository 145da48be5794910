// Text encodings: UTF-8 inside, wide text at the edges, the game-data code pages.
// The ring operations return a pointer into a per-thread ring of ten results: use it at once.
//
// Wide text is std::wstring with 32-bit wchar_t: one wchar_t per code point.
//
// Code pages are converted through iconv. The code page of a locale name is the number
// behind its first "." ("jpn_jpn.932" -> 932); a name without digits (the empty names of
// LanguageTable entries 7-9) and code page 0 mean the default ANSI code page, which is
// CP1252 on this system.
//
// Failures: a code page iconv does not know, or a wide character the target code page
// cannot hold, gives an empty result (no default character is substituted). Bytes that
// are not valid in the source encoding (malformed UTF-8, a bad double-byte pair) each
// become U+FFFD and the conversion goes on.
#pragma once

#include <string>
#include <string_view>

struct LanguageEntry {
  const char* localeName;
  const wchar_t* japaneseName;
  const wchar_t* englishName;
  const wchar_t* charset;
};
extern const LanguageEntry LanguageTable[10];
extern int DataEncodingIndex;                 // 1 at start; set while the basic data is read
extern const std::string DataFolderName;      // "Data/"
extern const std::string ArchiveExtension;    // ".fenx"
extern const std::string BasicDataFolderName; // "BasicData/"
extern const std::wstring BasicDataFolderNameW;

// The locale name of the game-data encoding (LanguageTable[DataEncodingIndex]).
std::string DataLocaleName();

// The code page number of a locale name: the leading decimal digits behind the first "."
// (of the whole name when it has no "."); 0 when there are none.
int CodePageOfLocaleName(const std::string& localeName);
// The iconv name of a code page number; 0 gives the default ANSI code page "CP1252".
std::string IconvNameOfCodePage(int codePage);

const char* IntToText(int value);
const wchar_t* Utf8ToWide(const char* utf8);
const char* WideToUtf8(const wchar_t* wide);
// A text of two or more characters that starts with U+FEFF or U+FFFE loses that mark.
const char* WideToCodePage(const wchar_t* wide, std::string localeName);
const char* Utf8ToCodePage(const char* utf8, std::string localeName);
std::string CodePageToUtf8(const char* text, std::string localeName, int* byteLength = nullptr);
// Like CodePageToUtf8, but encoded text codes (0x01, L, L-1 bytes) are copied unchanged.
std::string CodePageToUtf8KeepingEscapes(std::string text, std::string localeName);

// Code-page text that arrives in pieces, converted to UTF-8 as it comes: the pieces'
// results put together equal the whole converted at once (CodePageToUtf8 without its stop at
// a zero byte). A character cut between two pieces waits for the next one.
class CodePageStreamToUtf8 {
 public:
  explicit CodePageStreamToUtf8(int codePage);
  ~CodePageStreamToUtf8();
  CodePageStreamToUtf8(const CodePageStreamToUtf8&) = delete;
  CodePageStreamToUtf8& operator=(const CodePageStreamToUtf8&) = delete;

  // Appends the converted bytes to out (nothing for an unknown code page).
  void Append(const char* bytes, size_t n, std::string& out);
  // What the whole would end with if no more bytes came: U+FFFD for a character left
  // unfinished, otherwise nothing.
  std::string End() const;

 private:
  void* converter_;         // the iconv descriptor, its state kept between pieces
  std::string unfinished_;  // the bytes of a character cut at the last piece's end
};

// Strict whole-string conversions: they THROW std::range_error on malformed UTF-8, on an
// overlong form or surrogate, and on a wide character outside U+0000..U+10FFFF or a
// surrogate. Game text is outside input: engine code calls the Safe forms below, which
// never throw; the strict forms are for callers that catch the exception themselves.
std::wstring Utf8ToWstring(const std::string& utf8);   // throws std::range_error on bad input
std::string WstringToUtf8(const std::wstring& wide);   // throws std::range_error on bad input
// Never throw: each malformed byte (or bad wide character) becomes U+FFFD.
std::wstring Utf8ToWstringSafe(const std::string& utf8);
std::string WstringToUtf8Safe(const std::wstring& wide);

// Whether every lead byte has its continuation bytes; the text ends at its first zero byte.
bool IsValidUtf8(const char* text);
bool IsValidUtf8(std::string_view text);
std::wstring ReplaceAllW(std::wstring text, std::wstring search, std::wstring replacement);
