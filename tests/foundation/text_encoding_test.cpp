#include "foundation/text_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

const std::string kJapanese = "jpn_jpn.932";

TEST(TextEncoding, IntToTextExtremes) {
  EXPECT_STREQ(IntToText(-2147483647 - 1), "-2147483648");
  EXPECT_STREQ(IntToText(0), "0");
}

TEST(TextEncoding, RingPointerStaysValidForTenFurtherCallsOnly) {
  std::vector<const wchar_t*> p;
  for (int i = 0; i < 11; ++i) p.push_back(Utf8ToWide(IntToText(i)));
  EXPECT_EQ(p[0], p[10]);  // the first slot was reused by the eleventh call
  EXPECT_STREQ(p[0], L"10");
  for (int i = 1; i < 10; ++i) EXPECT_EQ(std::wstring(p[i]), std::to_wstring(i)) << i;
}

TEST(TextEncoding, EveryPointerRingHoldsTenSlots) {
  // Each operation: the first result survives nine further calls and goes with the tenth.
  auto check = [](auto convert, const char* name) {
    auto first = convert(0);
    auto expected = std::basic_string<std::remove_cv_t<std::remove_pointer_t<decltype(first)>>>(first);
    for (int i = 1; i < 10; ++i) convert(i);
    EXPECT_EQ(expected, first) << name;
    convert(10);
    EXPECT_NE(expected, first) << name;
  };
  check([](int i) { return IntToText(i); }, "IntToText");
  check([](int i) { return Utf8ToWide(IntToText(i)); }, "Utf8ToWide");
  check([](int i) { return WideToUtf8(std::to_wstring(i).c_str()); }, "WideToUtf8");
  check([](int i) { return WideToCodePage(std::to_wstring(i).c_str(), kJapanese); },
        "WideToCodePage");
  check([](int i) { return Utf8ToCodePage(std::to_string(i).c_str(), kJapanese); },
        "Utf8ToCodePage");
}

TEST(TextEncoding, RingsArePerThread) {
  // Another thread's conversions never touch this thread's slots.
  const char* mine = WideToUtf8(L"main");
  const wchar_t* mineWide = Utf8ToWide("main");
  std::string seen;
  std::thread worker([&] {
    const char* first = WideToUtf8(L"worker");
    for (int i = 0; i < 25; ++i) WideToUtf8(L"x"), Utf8ToWide("x"), IntToText(i);
    seen = first;  // overwritten after ten calls of its own thread...
    const char* kept = WideToUtf8(L"kept");
    for (int i = 0; i < 9; ++i) WideToUtf8(L"y");
    seen += std::string("|") + kept;  // ...but valid for nine more
  });
  worker.join();
  EXPECT_STREQ(mine, "main");
  EXPECT_STREQ(mineWide, L"main");
  EXPECT_EQ(seen, "x|kept");
}

TEST(TextEncoding, Utf8AndWideRoundTrip) {
  const char* text = "a\xC3\xA9\xE6\xBC\xA2\xF0\x9F\x98\x80";  // a é 漢 😀
  const wchar_t* wide = Utf8ToWide(text);
  EXPECT_EQ(std::wstring(wide), std::wstring(L"a\u00E9\u6F22\U0001F600"));
  EXPECT_EQ(std::wcslen(wide), 4u);  // code points, not UTF-16 units
  EXPECT_STREQ(WideToUtf8(wide), text);
}

TEST(TextEncoding, MalformedUtf8BecomesReplacementCharacter) {
  struct Case { const char* in; std::wstring out; };
  const Case cases[] = {
      {"a\x80" "b", L"a\uFFFDb"},
      {"\xC3", L"\uFFFD"},                      // cut short
      {"\xC0\xAF", L"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xE6\xBC" "x", L"\uFFFDx"},             // two bytes of three
  };
  for (const Case& c : cases) EXPECT_EQ(std::wstring(Utf8ToWide(c.in)), c.out) << c.in;
}

TEST(TextEncoding, WideOutsideUnicodeBecomesReplacementCharacter) {
  const wchar_t bad[] = {L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), 0};
  EXPECT_STREQ(WideToUtf8(bad), "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(TextEncoding, StrictFormsThrowAndSafeFormsDoNot) {
  EXPECT_THROW(Utf8ToWstring("a\xFF"), std::range_error);
  EXPECT_THROW(Utf8ToWstring("\xE6\xBC"), std::range_error);
  EXPECT_THROW(WstringToUtf8(std::wstring(1, static_cast<wchar_t>(0xDC00))), std::range_error);
  EXPECT_EQ(Utf8ToWstring("\xE6\x97\xA5"), L"\u65E5");
  EXPECT_EQ(WstringToUtf8(L"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToWstringSafe("a\xFF"), L"a\uFFFD");
  EXPECT_EQ(WstringToUtf8Safe(std::wstring(1, static_cast<wchar_t>(0x7FFFFFFF))), "\xEF\xBF\xBD");
}

TEST(TextEncoding, LocaleNamesGiveCodePages) {
  EXPECT_EQ(CodePageOfLocaleName("jpn_jpn.932"), 932);
  EXPECT_EQ(CodePageOfLocaleName("KOR_KOR.949"), 949);
  EXPECT_EQ(CodePageOfLocaleName("DEU_DEU.1252x"), 1252);
  EXPECT_EQ(CodePageOfLocaleName("936"), 936);    // no ".": the whole name
  EXPECT_EQ(CodePageOfLocaleName(""), 0);
  EXPECT_EQ(CodePageOfLocaleName("abc.x"), 0);
  EXPECT_EQ(IconvNameOfCodePage(0), "CP1252");    // default ANSI code page
  for (int i = 7; i < 10; ++i)
    EXPECT_EQ(IconvNameOfCodePage(CodePageOfLocaleName(LanguageTable[i].localeName)), "CP1252");
}

TEST(TextEncoding, ShiftJisDecodes) {
  int length = -1;
  EXPECT_EQ(CodePageToUtf8("\x93\xFA", kJapanese, &length), "\xE6\x97\xA5");  // 日
  EXPECT_EQ(length, 3);
  EXPECT_EQ(CodePageToUtf8("", kJapanese, &length), "");
  EXPECT_EQ(length, 0);
  EXPECT_EQ(CodePageToUtf8(nullptr, kJapanese, &length), "");
  // Half-width katakana (single byte) and ASCII together.
  EXPECT_EQ(CodePageToUtf8("A\xB1", kJapanese), "A\xEF\xBD\xB1");
}

TEST(TextEncoding, EveryTableCodePageConverts) {
  struct Case { int index; const char* bytes; const char* utf8; };
  const Case cases[] = {
      {1, "\x93\xFA\x96\x7B", "\xE6\x97\xA5\xE6\x9C\xAC"},  // 日本
      {2, "\xC7\xD1", "\xED\x95\x9C"},                      // 한
      {3, "\xA4\xA4", "\xE4\xB8\xAD"},                      // 中
      {4, "\xD6\xD0", "\xE4\xB8\xAD"},                      // 中
      {5, "\x80\xE9", "\xE2\x82\xAC\xC3\xA9"},              // €é
      {6, "\xFC", "\xC3\xBC"},                              // ü
      {8, "\xE9", "\xC3\xA9"},                              // default code page
  };
  for (const Case& c : cases) {
    std::string locale = LanguageTable[c.index].localeName;
    EXPECT_EQ(CodePageToUtf8(c.bytes, locale), c.utf8) << c.index;
    EXPECT_STREQ(Utf8ToCodePage(c.utf8, locale), c.bytes) << c.index;
  }
}

// Long texts: the output grows past its first guess (each 0x80 of code page 1252 takes
// three bytes), and bad bytes are replaced wherever they fall.
TEST(TextEncoding, LongCodePageTextsConvertWhole) {
  struct Case {
    int index;
    std::string piece;
    std::string utf8;
  } cases[] = {
      {5, "\x80", "\xE2\x82\xAC"},
      {1, "\x93\xFA" "a", "\xE6\x97\xA5" "a"},
      {1, "\x81 ", "\xEF\xBF\xBD "},
  };
  for (const Case& c : cases) {
    std::string text, expected;
    for (int i = 0; i < 100000; ++i) {
      text += c.piece;
      expected += c.utf8;
    }
    EXPECT_EQ(CodePageToUtf8(text.c_str(), LanguageTable[c.index].localeName), expected) << c.index;
  }
}

// A character cut short is found wherever it falls against the eight-byte steps, and the
// view's end is its end even without a zero byte behind it.
TEST(TextEncoding, IsValidUtf8OfAViewAtEveryOffset) {
  for (size_t at = 0; at < 20; ++at) {
    const std::string valid = std::string(at, 'a') + "\xE3\x81\x82" + std::string(5, 'b');
    EXPECT_TRUE(IsValidUtf8(std::string_view(valid))) << at;
    EXPECT_TRUE(IsValidUtf8(valid.c_str())) << at;
    const std::string cut = std::string(at, 'a') + "\xE3\x81\x82";
    EXPECT_FALSE(IsValidUtf8(std::string_view(cut.data(), cut.size() - 1))) << at;
    const std::string stray = std::string(at, 'a') + "\x82" + std::string(9, 'b');
    EXPECT_FALSE(IsValidUtf8(std::string_view(stray))) << at;
  }
  EXPECT_TRUE(IsValidUtf8(std::string_view("ab\0\xFF", 4)));  // ends at the zero byte
}

TEST(TextEncoding, UnknownCodePageOrUnmappableGivesEmpty) {
  EXPECT_EQ(CodePageToUtf8("abc", "xx.99999"), "");
  EXPECT_STREQ(WideToCodePage(L"abc", "xx.99999"), "");
  EXPECT_STREQ(Utf8ToCodePage("abc", "xx.4294967296"), "");
  EXPECT_STREQ(WideToCodePage(L"a\u65E5", "ENU_USA.1252"), "");  // 日 has no CP1252 byte
}

TEST(TextEncoding, InvalidCodePageBytesBecomeReplacementCharacter) {
  // 0x81 opens a Shift-JIS pair; 0x20 cannot end it; a lead byte at the end is cut short.
  EXPECT_EQ(CodePageToUtf8("\x81 a\x93", kJapanese), "\xEF\xBF\xBD a\xEF\xBF\xBD");
}

// Text converted as it arrives, in pieces of every small size: after each piece the
// converted text with its end is the whole received so far converted at once, wherever a
// double-byte character or a bad byte falls against the cuts.
TEST(TextEncoding, CodePageStreamEqualsTheWholeAfterEachPiece) {
  struct Case { int index; std::string bytes; };
  const Case cases[] = {
      {1, "a\x93\xFA\x96\x7B" "b\x81 c\xB1\x93\xFA" "d\x93"},  // 日本, a bad pair, ｱ, a cut lead
      {2, "\xC7\xD1x\xC7\xD1\xC7"},
      {3, "\xA4\xA4y\xA4\xA4\xA4"},
      {4, "\xD6\xD0z\xD6"},
      {5, "\x80\xE9q\x80"},
  };
  for (const Case& c : cases) {
    const std::string locale = LanguageTable[c.index].localeName;
    for (size_t piece = 1; piece <= 4; ++piece) {
      CodePageStreamToUtf8 stream(CodePageOfLocaleName(locale));
      std::string text;
      for (size_t at = 0; at < c.bytes.size(); at += piece) {
        const size_t n = std::min(piece, c.bytes.size() - at);
        stream.Append(c.bytes.data() + at, n, text);
        const std::string prefix = c.bytes.substr(0, at + n);
        EXPECT_EQ(text + stream.End(), CodePageToUtf8(prefix.c_str(), locale))
            << c.index << " piece " << piece << " at " << at;
      }
    }
  }
  CodePageStreamToUtf8 unknown(99999);
  std::string text;
  unknown.Append("abc", 3, text);
  EXPECT_EQ(text + unknown.End(), "");
}

TEST(TextEncoding, WideToCodePageDropsByteOrderMarkOfLongerTexts) {
  EXPECT_STREQ(WideToCodePage(L"\uFEFFabc", kJapanese), "abc");
  EXPECT_STREQ(WideToCodePage(L"\uFFFEab", "ENU_USA.1252"), "ab");
  EXPECT_STREQ(WideToCodePage(L"\u65E5", kJapanese), "\x93\xFA");
  // A lone mark stays: it has no Shift-JIS form, so the conversion fails as a whole.
  EXPECT_STREQ(WideToCodePage(L"\uFEFF", kJapanese), "");
  EXPECT_STREQ(WideToCodePage(L"\uFEFF", "65001"), "\xEF\xBB\xBF");
  // Utf8ToCodePage keeps every mark.
  EXPECT_STREQ(Utf8ToCodePage("\xEF\xBB\xBF" "ab", "65001"), "\xEF\xBB\xBF" "ab");
}

TEST(TextEncoding, KeepingEscapes) {
  const std::string sjis = "A\x93\xFA";
  EXPECT_EQ(CodePageToUtf8KeepingEscapes(sjis, kJapanese), CodePageToUtf8(sjis.c_str(), kJapanese));
  struct Case { std::string in; std::string out; };
  const Case cases[] = {
      {std::string("A\x01\x02\x01" "B"), std::string("A\x01\x02\x01" "B")},
      // The escape bytes are copied even where they are no valid Shift-JIS.
      {std::string("\x93\xFA\x01\x03\x05\x81" "\x93\xFA"),
       std::string("\xE6\x97\xA5\x01\x03\x05\x81\xE6\x97\xA5")},
      // Length 0x0F is kept...
      {std::string("\x01\x0F") + std::string(14, 'z') + "\x93\xFA",
       std::string("\x01\x0F") + std::string(14, 'z') + "\xE6\x97\xA5"},
      // ...a sequence running past the end is copied as far as the text goes.
      {std::string("a\x01\x09\x05"), std::string("a\x01\x09\x05")},
  };
  for (const Case& c : cases) EXPECT_EQ(CodePageToUtf8KeepingEscapes(c.in, kJapanese), c.out);
  // Length 0x10 or more abandons the escape walk: the whole text converts plainly, and
  // its Shift-JIS pair 0x81 0x40 (full-width blank) is read as text.
  const std::string longSeq = std::string("\x01\x10\x81\x40") + "\x93\xFA";
  EXPECT_EQ(CodePageToUtf8KeepingEscapes(longSeq, kJapanese),
            CodePageToUtf8(longSeq.c_str(), kJapanese));
  EXPECT_EQ(CodePageToUtf8KeepingEscapes(longSeq, kJapanese),
            "\x01\x10\xE3\x80\x80\xE6\x97\xA5");
  const std::string maxLength = "\x01\xFF\x93\xFA";
  EXPECT_EQ(CodePageToUtf8KeepingEscapes(maxLength, kJapanese),
            CodePageToUtf8(maxLength.c_str(), kJapanese));
}

TEST(TextEncoding, IsValidUtf8Table) {
  struct Case { const char* text; bool valid; };
  const Case cases[] = {
      {"", true},
      {"plain", true},
      {"\xC3", false},                 // cut short
      {"\x80", false},                 // stray continuation byte
      {"\xF0\x9F\x98\x80", true},
      {"\xC0\xAF", true},              // overlong forms pass
      {"\xED\xA0\x80", true},          // so do encoded surrogates
      {"\xE6\xBC", false},
      {"\xE6\x41\xA2", false},         // wrong continuation byte
      {"\xF8\x80\x80\x80\x80", false},
      {"\xFF", false},
      {"a\xE6\xBC\xA2z", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
  EXPECT_FALSE(IsValidUtf8(nullptr));
}

TEST(TextEncoding, ReplaceAllW) {
  EXPECT_EQ(ReplaceAllW(L"aaa", L"a", L"aa"), L"aaaaaa");
  EXPECT_EQ(ReplaceAllW(L"abc", L"", L"x"), L"abc");
  EXPECT_EQ(ReplaceAllW(L"a-b-c", L"-", L""), L"abc");
}

}  // namespace
