// Small text operations on UTF-8 strings shared by the whole engine. All are pure: they
// return a new value and report nothing. Encoded text codes (0x01, L, L-1 bytes; see
// foundation/text_codes.h) are read only as far as the text goes.
#pragma once

#include <string>

// First match of the pattern at or after start that does not lie inside an encoded text
// code, or std::string::npos. An empty pattern is never found. Patterns longer than 3
// bytes are searched plainly; a pattern starting with 0x01 finds the sequences themselves.
size_t FindSkippingEscapes(const std::string& text, size_t start, std::string pattern);
// Every match FindSkippingEscapes finds from the start replaced, each search going on behind
// the replacement it made (a match's end is plain text to the next search, even inside a
// code). An empty pattern changes nothing. One pass over the text.
std::string ReplaceSkippingEscapes(std::string text, const std::string& pattern, const std::string& replacement);
// The text once FindSkippingEscapes, searching from the start again after each removal, finds
// the pattern no more: bytes brought together by a removal may form a new match. An empty
// pattern changes nothing. One pass over the text.
std::string EraseSkippingEscapes(std::string text, const std::string& pattern);
// The text without its encoded codes: an escaped backslash becomes "\", a ruby keeps its
// base text, an inline image loses its argument text; other codes are dropped.
std::string StripEscapes(std::string text);
// Every occurrence replaced; replaced text is never searched again. An empty search text
// returns the text unchanged.
std::string ReplaceAll(std::string text, std::string search, std::string replacement);
// Standard Base64 on one line; empty for a null pointer or a count below 1.
std::string Base64Encode(const char* bytes, int count);
// HTML form encoding: letters, digits and "&*-.=_" stay, a space becomes "+", every other
// byte "%XX" (upper-case hexadecimal).
std::string UrlFormEncode(std::string text);
// The name ends in ".avi", ".mp4", ".mpg" or ".ogv" in any case.
bool IsVideoFileName(std::string name);
// Display width in columns: U+FF66..U+FFDF count 1, other multi-byte characters 2,
// printable ASCII 1, control and stray bytes 0.
int Utf8DisplayWidth(const char* text);
// The leading characters that fit the width (U+FF61..U+FF9F count 1 here, line feed and
// carriage return 0); ".." is appended when dots are asked and text was left over.
std::string TruncateToWidth(const std::string& text, unsigned int widthLimit, bool appendDots);
// Only the ASCII letters change case; every other byte (UTF-8 included) stays.
std::string ToLowerAscii(const std::string& text);
std::string ToUpperAscii(const std::string& text);
// Bytes begin..end, both moved forward so that no UTF-8 character is split.
std::string Utf8Substr(const std::string& text, int begin, int end);
// Lines first..last (counted from 0, separated by "\n"), without the final line feed.
std::string ExtractLines(const std::string& text, int first, int last);
std::string StripTrailingSlashes(const std::string& path);
