// Encoded text codes: the compact form in which drawing codes stand inside UTF-8 text.
//
// A sequence is the byte 0x01, a length byte L, then L-1 bytes beginning with the code
// byte: L+1 bytes in all. The encoder writes L from 2 to 6. Code 1 is an escaped
// backslash (01 02 01). A ruby sequence (code 9) is followed in the text by the base
// text, ",", the reading and "]"; an inline-image sequence (codes 23 and 34) by its
// argument text up to "]".
#pragma once

#include <string>
#include <string_view>

namespace TextCode {
inline constexpr unsigned char kEscapeByte = 0x01;      // opens every sequence
inline constexpr unsigned char kMinLength = 2;          // smallest length byte written
inline constexpr unsigned char kMaxLength = 6;          // largest length byte written
inline constexpr unsigned char kFirstCode = 1;
inline constexpr unsigned char kLastCode = 44;
inline constexpr unsigned char kEscapedBackslash = 1;   // 01 02 01 stands for "\"
inline constexpr unsigned char kRuby = 9;               // base text "," reading "]"
inline constexpr unsigned char kInlineImage = 23;       // argument text up to "]"
inline constexpr unsigned char kInlineImageAlt = 34;    // argument text up to "]"
inline constexpr char kEscapedBackslashBytes[] = "\x01\x02\x01";
}  // namespace TextCode

// The text with every escaped backslash (01 02 01) turned back into one "\"; every other
// byte unchanged.
std::string DecodeBackslashes(const std::string& text);

// Whether expanding the text's codes could change it: it holds a backslash, a carriage
// return or an alignment code ("<L>", "<C>", "<R>"). A text without any of them expands to
// itself, so a caller may leave such a text as it is.
bool MayHoldTextCodes(std::string_view text);
