// Text encodings: UTF-8 inside, wide text at the edges, the game-data code pages.
// The ring operations return a pointer into a per-thread ring of ten results: use it at once.
#pragma once

#include <string>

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

const char* IntToText(int value);
const wchar_t* Utf8ToWide(const char* utf8);
const char* WideToUtf8(const wchar_t* wide);
const char* WideToCodePage(const wchar_t* wide, std::string localeName);
const char* Utf8ToCodePage(const char* utf8, std::string localeName);
std::string CodePageToUtf8(const char* text, std::string localeName, int* byteLength = nullptr);
std::string CodePageToUtf8KeepingEscapes(std::string text, std::string localeName);
std::wstring Utf8ToWstring(const std::string& utf8);   // throws std::range_error on bad input
std::string WstringToUtf8(const std::wstring& wide);   // throws std::range_error on bad input
bool IsValidUtf8(const char* text);
std::wstring ReplaceAllW(std::wstring text, std::wstring search, std::wstring replacement);
