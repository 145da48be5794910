// The text-code language: the written codes of message texts, the scanner that finds them,
// and the encoded form in which drawing codes reach the text renderer.
//
// Written codes begin with a backslash (plus the tags "<L>", "<C>", "<R>" and a carriage
// return). Insertion codes (TextCodeId 1 to 57 and 150 to 152) are replaced by a value
// when a text is expanded (text/text_expand.h); drawing codes (100 to 149, 153 to 155) are
// encoded: 0x01, a length byte L (2 to 6: the bytes that follow the 0x01), the code byte
// (DrawCodeByte, 1 to 44), then the argument bytes and, for some codes, a filler 0x01.
//
// Argument encodings of a stored value v (never negative):
//   one byte    v
//   two bytes   v / 64 + 14, v % 64 + 14            decoded b1*64 + b2 - 910
//   three bytes v / 4096 + 14, v / 64 % 64 + 14, v % 64 + 14
//                                                   decoded (b1*64 + b2)*64 + b3 - 58254
// The stored value is the written value plus the row's offset, so a decoder subtracts both
// the 14s and the offset (the row's decodeConstant).
//
// The escape byte and the literal-backslash sequence live with the foundation's string
// helpers (foundation/text_codes.h), which step over encoded codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text_codes.h"

// The scanner's number of a written code.
namespace TextCodeId {
enum : int {
  kBackslashPair = 1,  // "\\"
  kLoneBackslash = 2,  // a backslash before a character that begins no code
  kVariable = 10,      // "\v[" ; "\v1[" .. "\v9[" are 11 .. 19
  kVariableSet1 = 11,
  kVariableSet9 = 19,
  kStringVariable = 20,   // "\s["
  kSelf = 30,             // "\self["
  kCommonSelf = 31,       // "\cself["
  kSystemVariable = 40,   // "\sys["
  kSystemString = 41,     // "\sysS["
  kUserDb = 50,           // "\udb["
  kVariableDb = 51,       // "\cdb["
  kSystemDb = 52,         // "\sdb["
  kSelfAll = 53,          // "\selfALL"
  kCommonSelfAll = 54,    // "\cselfALL"
  kUserDbAll = 55,        // "\udbALL["
  kVariableDbAll = 56,    // "\cdbALL["
  kSystemDbAll = 57,      // "\sdbALL["
  kCarriageReturn = 100,
  kColor = 101,           // "\c["
  kFont = 102,            // "\font["
  kFontSize = 103,        // "\f["
  kLineHeight = 104,      // "\m["
  kEraseAll = 105,        // "\E"
  kNewPage = 106,         // "\N"
  kLetterSpacing = 107,   // "\-["
  kRuby = 108,            // "\r["
  kInstantOff = 112,      // "\>"
  kInstantOn = 113,       // "\<"
  kSpeed = 114,           // "\sp["
  kWait = 116,            // "\."
  kPause = 117,           // "\!"
  kAutoClose = 120,       // "\^"
  kSpace = 122,           // "\space["
  kAlignLeft = 123,       // "<L>"
  kAlignCenter = 124,     // "<C>"
  kAlignRight = 125,      // "<R>"
  kIcon = 126,            // "\i["
  kImage = 127,           // "\img["
  kMoveX = 130,           // "\mx["
  kMoveY = 131,           // "\my["
  kAntialiasOn = 132,     // "\A+"
  kAntialiasOff = 133,    // "\A-"
  kAbsoluteX = 135,       // "\ax["
  kAbsoluteY = 136,       // "\ay["
  kIconSized = 137,       // "\iS["
  kEdgeColor = 141,       // "\cE["
  kImageSized = 142,      // "\imgS["
  kEdgeWidth = 143,       // "\wE["
  kShadowColor = 144,     // "\cS["
  kIconSize = 145,        // "\isize["
  kBoxX = 146,            // "\bx["
  kFontSizeStep = 147,    // "\f+["
  kShadowOn = 148,        // "\sh+"
  kShadowOff = 149,       // "\sh-"
  kPicture = 150,         // "\pic["
  kXYArray = 151,         // "\xy["
  kXYArrayByName = 152,   // "\xyN["
  kSound = 153,           // "\se["
  kRubyColor = 154,       // "\cR["
  kRubySize = 155,        // "\fR["
};
}  // namespace TextCodeId

inline bool IsDrawingTextCode(int id) { return (id >= 100 && id <= 149) || (id >= 153 && id <= 155); }

// The code byte of an encoded drawing code.
namespace DrawCodeByte {
enum : unsigned char {
  kLiteralBackslash = 1, kColor = 2, kFontSize = 3, kLineHeight = 4, kEraseAll = 5,
  kNewPage = 6, kLetterSpacing = 7, kRuby = 9, kInstantOn = 11, kSpeed = 12, kWait = 14,
  kPause = 15, kAutoClose = 16, kFont = 17, kSpace = 18, kAlignLeft = 19, kAlignCenter = 20,
  kAlignRight = 21, kIcon = 22, kImage = 23, kMoveX = 24, kMoveY = 25, kAntialiasOn = 26,
  kAntialiasOff = 27, kAbsoluteX = 29, kAbsoluteY = 30, kIconSized = 31, kInstantOff = 32,
  kEdgeColor = 33, kImageSized = 34, kEdgeWidth = 35, kShadowColor = 36, kIconSize = 37,
  kBoxX = 38, kFontSizeStep = 39, kShadowOn = 40, kShadowOff = 41, kSound = 42,
  kRubyColor = 43, kRubySize = 44,
};
}  // namespace DrawCodeByte

// How the encoder limits a written value before it adds the offset.
enum class DrawClamp : unsigned char {
  kNone,          // no argument
  kRange,         // minimum..maximum
  kScreenHeight,  // minimum..the game screen's height (within the two-byte range)
  kSpeed,         // above maximum: maximum; 0 or below: 65535
  kByteWrap,      // not clamped; n + offset taken modulo 256
};

// One code byte: what the encoder writes, the decoders read and the renderer acts on.
struct DrawCodeInfo {
  unsigned char code;         // DrawCodeByte
  int textCodeId;             // the written code's TextCodeId
  const char* head;           // the written head, "\\c[" ...
  unsigned char length;       // L
  unsigned char argumentBytes;  // 0 (none, or a text argument), 1, 2 or 3
  bool filler;                // a 0x01 after the argument bytes
  bool textArgument;          // the argument stays as plain text up to "]"
  DrawClamp clamp;
  int minimum, maximum;       // of the written value
  int offset;                 // stored value = written value (clamped) + offset
  int decodeConstant;         // subtracted from the argument bytes' combined value
  const wchar_t* missingBracket;  // message key when no "]" follows; null for none
};

namespace drawcodes_detail {
constexpr int Base(int bytes) { return bytes == 1 ? 0 : bytes == 2 ? 910 : bytes == 3 ? 58254 : 0; }
constexpr DrawCodeInfo Plain(unsigned char code, int id, const char* head) {
  return {code, id, head, 2, 0, false, false, DrawClamp::kNone, 0, 0, 0, 0, nullptr};
}
constexpr DrawCodeInfo TextArg(unsigned char code, int id, const char* head) {
  return {code, id, head, 2, 0, false, true, DrawClamp::kNone, 0, 0, 0, 0, nullptr};
}
constexpr DrawCodeInfo Number(unsigned char code, int id, const char* head, int bytes, bool filler,
                              DrawClamp clamp, int minimum, int maximum, int offset,
                              const wchar_t* missing) {
  return {code, id, head, static_cast<unsigned char>(2 + bytes + (filler ? 1 : 0)),
          static_cast<unsigned char>(bytes), filler, false, clamp, minimum, maximum, offset,
          Base(bytes) + offset, missing};
}
}  // namespace drawcodes_detail

// Every code byte, in code-byte order (8, 10, 13 and 28 have no code).
inline constexpr DrawCodeInfo kDrawCodeTable[] = {
    drawcodes_detail::Plain(1, TextCodeId::kBackslashPair, "\\"),
    drawcodes_detail::Number(2, TextCodeId::kColor, "\\c[", 3, true, DrawClamp::kRange, 0, 9999, 0,
                             L"エラー：\\cの「]」が見つかりません"),
    drawcodes_detail::Number(3, TextCodeId::kFontSize, "\\f[", 2, true, DrawClamp::kRange, 2, 999, 0,
                             L"エラー：\\fの「]」が見つかりません"),
    drawcodes_detail::Number(4, TextCodeId::kLineHeight, "\\m[", 2, true, DrawClamp::kScreenHeight, 1, 0, 0,
                             L"エラー：\\mの「]」が見つかりません"),
    drawcodes_detail::Plain(5, TextCodeId::kEraseAll, "\\E"),
    drawcodes_detail::Plain(6, TextCodeId::kNewPage, "\\N"),
    {7, TextCodeId::kLetterSpacing, "\\-[", 3, 1, false, false, DrawClamp::kRange, -100, 100, 120, 120,
     L"エラー：\\-の「]」が見つかりません"},
    drawcodes_detail::TextArg(9, TextCodeId::kRuby, "\\r["),
    drawcodes_detail::Plain(11, TextCodeId::kInstantOn, "\\<"),
    drawcodes_detail::Number(12, TextCodeId::kSpeed, "\\sp[", 3, true, DrawClamp::kSpeed, 1, 60000, 0,
                             L"エラー：\\spの「]」が見つかりません"),
    drawcodes_detail::Plain(14, TextCodeId::kWait, "\\."),
    drawcodes_detail::Plain(15, TextCodeId::kPause, "\\!"),
    drawcodes_detail::Plain(16, TextCodeId::kAutoClose, "\\^"),
    {17, TextCodeId::kFont, "\\font[", 4, 1, true, false, DrawClamp::kByteWrap, 0, 3, 14, 14,
     L"エラー：\\fontの「]」が見つかりません"},
    drawcodes_detail::Number(18, TextCodeId::kSpace, "\\space[", 2, false, DrawClamp::kRange, -1000, 1000,
                             1000, L"エラー：\\spaceの「]」が見つかりません"),
    drawcodes_detail::Plain(19, TextCodeId::kAlignLeft, "<L>"),
    drawcodes_detail::Plain(20, TextCodeId::kAlignCenter, "<C>"),
    drawcodes_detail::Plain(21, TextCodeId::kAlignRight, "<R>"),
    drawcodes_detail::Number(22, TextCodeId::kIcon, "\\i[", 3, false, DrawClamp::kRange, 0, 9999, 0,
                             L"エラー：\\iの「]」が見つかりません"),
    drawcodes_detail::TextArg(23, TextCodeId::kImage, "\\img["),
    drawcodes_detail::Number(24, TextCodeId::kMoveX, "\\mx[", 2, true, DrawClamp::kRange, -5000, 5000, 5000,
                             L"エラー：\\mxの「]」が見つかりません"),
    drawcodes_detail::Number(25, TextCodeId::kMoveY, "\\my[", 2, true, DrawClamp::kRange, -5000, 5000, 5000,
                             L"エラー：\\myの「]」が見つかりません"),
    drawcodes_detail::Plain(26, TextCodeId::kAntialiasOn, "\\A+"),
    drawcodes_detail::Plain(27, TextCodeId::kAntialiasOff, "\\A-"),
    drawcodes_detail::Number(29, TextCodeId::kAbsoluteX, "\\ax[", 2, true, DrawClamp::kRange, -5000, 5000,
                             5000, L"エラー：\\axの「]」が見つかりません"),
    drawcodes_detail::Number(30, TextCodeId::kAbsoluteY, "\\ay[", 2, true, DrawClamp::kRange, -5000, 5000,
                             5000, L"エラー：\\ayの「]」が見つかりません"),
    drawcodes_detail::Number(31, TextCodeId::kIconSized, "\\iS[", 3, false, DrawClamp::kRange, 0, 9999, 0,
                             L"エラー：\\iの「]」が見つかりません"),
    drawcodes_detail::Plain(32, TextCodeId::kInstantOff, "\\>"),
    drawcodes_detail::Number(33, TextCodeId::kEdgeColor, "\\cE[", 3, false, DrawClamp::kRange, -1, 9999, 1,
                             L"エラー：\\cE[の「]」が見つかりません"),
    drawcodes_detail::TextArg(34, TextCodeId::kImageSized, "\\imgS["),
    drawcodes_detail::Number(35, TextCodeId::kEdgeWidth, "\\wE[", 2, true, DrawClamp::kRange, 1, 5, 0,
                             L"エラー：\\wE[の「]」が見つかりません"),
    drawcodes_detail::Number(36, TextCodeId::kShadowColor, "\\cS[", 3, false, DrawClamp::kRange, -1, 9999, 1,
                             L"エラー：\\cS[の「]」が見つかりません"),
    drawcodes_detail::Number(37, TextCodeId::kIconSize, "\\isize[", 3, false, DrawClamp::kRange, 0, 999, 0,
                             L"エラー：\\isize[の「]」が見つかりません"),
    drawcodes_detail::Number(38, TextCodeId::kBoxX, "\\bx[", 2, true, DrawClamp::kRange, -5000, 5000, 5000,
                             L"エラー：\\bx[の「]」が見つかりません"),
    drawcodes_detail::Number(39, TextCodeId::kFontSizeStep, "\\f+[", 2, true, DrawClamp::kRange, -5000, 5000,
                             5000, L"エラー：\\f+[の「]」が見つかりません"),
    drawcodes_detail::Plain(40, TextCodeId::kShadowOn, "\\sh+"),
    drawcodes_detail::Plain(41, TextCodeId::kShadowOff, "\\sh-"),
    drawcodes_detail::TextArg(42, TextCodeId::kSound, "\\se["),
    drawcodes_detail::Number(43, TextCodeId::kRubyColor, "\\cR[", 3, false, DrawClamp::kRange, 0, 9999, 0,
                             L"エラー：\\rcの「]」が見つかりません"),
    drawcodes_detail::Number(44, TextCodeId::kRubySize, "\\fR[", 2, true, DrawClamp::kRange, 2, 999, 0,
                             L"エラー：\\rfの「]」が見つかりません"),
};

// The row of a code byte, or null for a byte without code.
const DrawCodeInfo* FindDrawCode(int code);
// The row of a drawing code's TextCodeId, or null (the carriage return has none).
const DrawCodeInfo* FindDrawCodeForTextCode(int id);
// The written value stored in the argument bytes (info.argumentBytes of them), or 0 for a
// code without numeric argument. The caller has checked that the bytes lie in the text.
int DecodeDrawArgument(const DrawCodeInfo& info, const unsigned char* argumentBytes);
// The written value clamped by the row's rule (the screen height for "\m["), before the
// offset. For kByteWrap the value stays as given.
int64_t ClampDrawValue(const DrawCodeInfo& info, int64_t written);
// The whole encoded sequence (L + 1 bytes) of a code with its written value.
std::string EncodeDrawCode(const DrawCodeInfo& info, int64_t written);

// Appends the TextCodeId and the byte position of every code of the text, in position
// order. With insertionOnly only ids 10 to 57, 151, 152 and 153 are recorded. Encoded
// sequences are stepped over whole; codes inside another code's brackets are found too.
void ScanTextCodes(const std::string& text, std::vector<int>& ids, std::vector<int>& positions,
                   bool insertionOnly);
// The same scan from the position `from`, stopping at the first position at or after
// `until` where a new character would begin; answers that position (the text's size once the
// scan is whole). Scans continued from each answer record what one scan records.
size_t ScanTextCodesFrom(const std::string& text, std::vector<int>& ids, std::vector<int>& positions,
                         bool insertionOnly, size_t from, size_t until);

// Texts of saves before format 125 hold the older form 01 code; answers the current form.
std::string UpgradeTextCodes(std::string text);
// Every encoded code written back as its written code; sequences cut short stay.
std::string DecodeTextCodes(std::string text);
// DecodeTextCodes, then every line feed as the two characters "\n".
std::string DecodeTextCodesEscaped(std::string text);
// Every plain backslash as the literal-backslash code 01 02 01; encoded sequences are
// stepped over whole, so argument bytes that read as "\" stay.
std::string EncodeBackslashes(std::string text);
