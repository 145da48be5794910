#include "foundation/string_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

using std::string;
const size_t npos = string::npos;

TEST(StringHelpers, FindSkippingEscapes) {
  const string text = string("a\x01\x03\x09,") + ",b";  // the first comma is inside a code
  EXPECT_EQ(FindSkippingEscapes(text, 0, ","), 5u);
  EXPECT_EQ(FindSkippingEscapes(text, 0, "\x01"), 1u);
  EXPECT_EQ(FindSkippingEscapes(text, 0, ""), npos);
  EXPECT_EQ(FindSkippingEscapes(text, 6, ","), npos);
  EXPECT_EQ(FindSkippingEscapes(text, 100, ","), npos);
  EXPECT_EQ(FindSkippingEscapes(text, npos, ","), npos);
  // Longer patterns are searched plainly, code bytes and all.
  EXPECT_EQ(FindSkippingEscapes(string("x\x01\x04" "abcd"), 0, "abcd"), 3u);
  EXPECT_EQ(FindSkippingEscapes(string("x\x01\x04" "abcd"), 0, "abc"), npos);  // inside the code
  // A sequence whose length runs past the end is skipped without reading beyond it.
  EXPECT_EQ(FindSkippingEscapes(string("a\x01\x7F,"), 0, ","), npos);
}

// The search walks the text a byte at a time, stepping over each encoded sequence: the
// stretch-wise search finds what that walk finds, on texts of codes of every length, cut
// short, back to back, and of patterns that run into a code or hold code bytes.
TEST(StringHelpers, FindSkippingEscapesFindsWhatAByteWalkFinds) {
  auto walk = [](const string& text, size_t start, const string& pattern) {
    if (pattern.empty()) return npos;
    if (pattern.size() > 3 || pattern[0] == '\x01') return text.find(pattern, start);
    size_t i = start;
    while (i < text.size() && pattern.size() <= text.size() - i) {
      if (text[i] == '\x01') {
        i = std::min(text.size(), i + static_cast<unsigned char>(i + 1 < text.size() ? text[i + 1] : 0) + 1);
        continue;
      }
      if (text.compare(i, pattern.size(), pattern) == 0) return i;
      ++i;
    }
    return npos;
  };
  const char alphabet[] = {'a', 'b', ',', '\x01', '\x02', '\x03', '\0'};
  const string patterns[] = {"a", ",", "ab", "b,", "a\x01", ",\x02", "\x01\x02", "aba", "\x03a,"};
  uint32_t seed = 7;
  for (int round = 0; round < 3000; ++round) {
    string text;
    const int length = static_cast<int>(seed % 24);
    for (int k = 0; k < length; ++k) {
      seed = seed * 1103515245u + 12345u;
      text += alphabet[(seed >> 16) % sizeof alphabet];
    }
    seed = seed * 1103515245u + 12345u;
    for (const string& pattern : patterns)
      for (size_t start : {size_t{0}, size_t{1}, size_t{seed % 8}})
        ASSERT_EQ(FindSkippingEscapes(text, start, pattern), walk(text, start, pattern))
            << testing::PrintToString(text) << " " << testing::PrintToString(pattern) << " from " << start;
  }
}

TEST(StringHelpers, StripEscapes) {
  struct Case { string in; string out; };
  const Case cases[] = {
      {string("x\x01\x02\x01y"), "x\\y"},
      {string("\x01\x02\x09") + "漢字,かんじ]後", "漢字後"},
      {string("\x01\x02\x17") + "pic.png]z", "z"},   // code 23
      {string("\x01\x02\x22") + "pic.png]z", "z"},   // code 34
      {string("a\x01\x04\x05\x07\x08" "b"), "ab"},   // any other code is dropped whole
      {string("\x01\x02\x09") + "base only", "base only"},
      {string("\x01\x02\x09") + "base,reading", "base"},
      {string("\x01\x02\x17") + "no bracket", ""},
      {string("a\x01"), "a"},                        // cut short
      {string("a\x01\x09"), "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(StripEscapes(c.in), c.out);
}

TEST(StringHelpers, ReplaceAll) {
  EXPECT_EQ(ReplaceAll("abcabc", "b", "bb"), "abbcabbc");
  EXPECT_EQ(ReplaceAll("aaa", "aa", ""), "a");
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceAll("abc", "b", string("X\0Y", 3)), "aXc");  // replacement up to its NUL
}

TEST(StringHelpers, Base64) {
  struct Case { string in; string out; };
  const Case cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
      {string("\xFF\xFE\x00", 3), "//4A"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Base64Encode(c.in.data(), static_cast<int>(c.in.size())), c.out);
  const string longText(100, 'x');
  EXPECT_EQ(Base64Encode(longText.data(), 100).find('\n'), npos);  // one line
  EXPECT_EQ(Base64Encode(nullptr, 5), "");
  EXPECT_EQ(Base64Encode("abc", -1), "");
}

TEST(StringHelpers, UrlFormEncode) {
  EXPECT_EQ(UrlFormEncode("a b&c/\xC3\xA9"), "a+b&c%2F%C3%A9");
  EXPECT_EQ(UrlFormEncode("AZaz09&*-.=_~%+"), "AZaz09&*-.=_%7E%25%2B");
}

TEST(StringHelpers, IsVideoFileName) {
  struct Case { const char* name; bool video; };
  const Case cases[] = {{"movie.OgV", true}, {"a.mp3", false}, {".avi", true}, {"avi", false},
                        {"x.avi2", false},   {"b.MPG", true},  {"c.mp4", true}, {"dmp4", false}};
  for (const Case& c : cases) EXPECT_EQ(IsVideoFileName(c.name), c.video) << c.name;
}

TEST(StringHelpers, DisplayWidthHalfWidthRange) {
  struct Case { const char* text; int width; };
  const Case cases[] = {
      {"a\xEF\xBD\xB1\xE6\xBC\xA2", 4},  // aｱ漢: 1 + 1 + 2
      {"a\tb", 2},                        // control bytes count nothing
      {"\xEF\xBD\xA1", 2},                // ｡ U+FF61 is below this function's range
      {"\xEF\xBD\xA5", 2},                // U+FF65
      {"\xEF\xBD\xA6", 1},                // U+FF66 ｦ
      {"\xEF\xBE\x9F", 1},                // U+FF9F ﾟ
      {"\xEF\xBF\x9F", 1},                // U+FFDF
      {"\xEF\xBF\xA0", 2},                // U+FFE0 ￠ full width
      {"\xC3\xA9", 2},
      {"\xF0\x9F\x98\x80", 2},
      {"\x80\xC1\xF5" "a", 1},            // stray bytes start no character
      {"\xE6\xBC", 2},                    // cut short by the end: counted, not read past
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8DisplayWidth(c.text), c.width) << c.text;
  EXPECT_EQ(Utf8DisplayWidth(nullptr), 0);
}

TEST(StringHelpers, TruncateToWidth) {
  struct Case { string text; unsigned limit; bool dots; string out; };
  const Case cases[] = {
      {"ab漢c", 3, true, "ab.."},
      {"ab漢c", 4, true, "ab漢.."},
      {"ab漢", 3, true, "ab"},           // the scan reached the end: no dots
      {"ab漢c", 3, false, "ab"},
      {"xyz", 0, true, ".."},
      {"", 0, true, ""},
      {"abc", 10, true, "abc"},
      {"a\r\nb", 2, true, "a\r\nb"},      // line breaks take no width
      {"\xEF\xBD\xA1\xEF\xBD\xA1", 2, true, "\xEF\xBD\xA1\xEF\xBD\xA1"},  // ｡ is 1 column here
      {"\xEF\xBE\x9F\xEF\xBE\xA0" "x", 2, true, "\xEF\xBE\x9F.."},       // U+FFA0 is 2
      {"\xE6\xBC", 5, false, "\xE6\xBC"},  // cut short: copied as far as the text goes
  };
  for (const Case& c : cases)
    EXPECT_EQ(TruncateToWidth(c.text, c.limit, c.dots), c.out) << c.text << " " << c.limit;
}

TEST(StringHelpers, ToLowerAsciiLeavesOtherBytes) {
  EXPECT_EQ(ToLowerAscii("AbZ\xC3\x89@["), "abz\xC3\x89@[");
}

TEST(StringHelpers, Utf8SubstrNeverSplitsCharacters) {
  const string text = "a\xE6\xBC\xA2" "b";  // a漢b
  struct Case { int begin, end; string out; };
  const Case cases[] = {
      {1, 2, "\xE6\xBC\xA2"},
      {0, 2, "a\xE6\xBC\xA2"},
      {2, 5, "b"},
      {2, 3, ""},   // begin and end inside the same character
      {2, 2, ""},
      {-5, 1, "a"},
      {3, 1, ""},
      {0, 100, text},
      {9, 12, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Utf8Substr(text, c.begin, c.end), c.out) << c.begin << ".." << c.end;
}

TEST(StringHelpers, ExtractLines) {
  const string text = "l0\nl1\nl2";
  struct Case { int first, last; string out; };
  const Case cases[] = {
      {1, 1, "l1"}, {1, 5, "l1\nl2"}, {3, 3, ""}, {2, 2, "l2"}, {0, 0, "l0"},
      {-4, 0, "l0"}, {1, 0, "l1"}, {0, 2147483647, text},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExtractLines(text, c.first, c.last), c.out) << c.first << ".." << c.last;
  EXPECT_EQ(ExtractLines("a\n", 1, 1), "");
}

TEST(StringHelpers, StripTrailingSlashes) {
  EXPECT_EQ(StripTrailingSlashes("dir/sub\\/"), "dir/sub");
  EXPECT_EQ(StripTrailingSlashes("/"), "");
  EXPECT_EQ(StripTrailingSlashes(""), "");
  EXPECT_EQ(StripTrailingSlashes("a/b"), "a/b");
}

}  // namespace
