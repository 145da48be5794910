// The one-pass replace and erase that step over encoded codes give, byte for byte, what the
// former loops gave: a search per match (the replace going on behind each replacement, the
// erase starting again from the start), with the former stretch-wise search. That search and
// both loops are kept here as the reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/string_helpers.h"

namespace {

using std::string;

// The former search: each stretch between codes searched whole.
size_t ReferenceFind(const string& text, size_t start, const string& pattern) {
  if (pattern.empty()) return string::npos;
  const size_t n = pattern.size();
  if (n > 3 || pattern[0] == '\x01') return text.find(pattern, start);
  const std::string_view all(text);
  size_t i = start;
  while (i < text.size() && n <= text.size() - i) {
    const size_t escape = text.find('\x01', i);
    const size_t stretchEnd = escape == string::npos ? text.size() : escape;
    const size_t windowEnd = std::min(text.size(), stretchEnd + n - 1);
    const size_t at = all.substr(i, windowEnd - i).find(pattern);
    if (at != std::string_view::npos) return i + at;
    if (escape == string::npos) break;
    const size_t length = escape + 1 < text.size() ? static_cast<unsigned char>(text[escape + 1]) : 0;
    i = std::min(text.size(), escape + length + 1);
  }
  return string::npos;
}

string ReferenceReplace(string t, const string& s, const string& r) {
  for (size_t p = ReferenceFind(t, 0, s); p != string::npos; p = ReferenceFind(t, p + r.size(), s))
    t.replace(p, s.size(), r);
  return t;
}

string ReferenceErase(string t, const string& s) {
  for (size_t p = ReferenceFind(t, 0, s); p != string::npos; p = ReferenceFind(t, 0, s)) t.erase(p, s.size());
  return t;
}

struct Case {
  const char* what;
  string text;
  string pattern;
  string replacement;
};

const Case kCases[] = {
    {"words", "the cat and the other", "the", "a"},
    {"a match just before a code", string("ab\x01\x03\x05" "ab"), "ab", "X"},
    {"a match right after a code", string("\x01\x03\x05" "ab" "\x01\x02\x01" "ab"), "ab", "XY"},
    {"a match inside a code is not one", string("x\x01\x04" "abc" "abc"), "abc", "-"},
    {"a match running into a code", string("xa\x01\x03\x05" "b"), "a\x01", "Z"},
    {"a match taking a code's length byte", string("xa\x01\x03" "bc" "b"), "a\x01\x03", ""},
    {"the replacement holds the pattern", "aaaa", "a", "aa"},
    {"the replacement holds the pattern twice", "abab", "ab", "abab"},
    {"an empty replacement", "abcabc", "b", ""},
    {"an empty pattern", "abc", "", "x"},
    {"a pattern that starts a code", string("a\x01\x02\x01" "b\x01\x02\x01"), "\x01\x02\x01", "\\"},
    {"a pattern that starts a code, plainly everywhere", string("\x01\x04\x01\x02\x01"), "\x01\x02", "+"},
    {"a long pattern is found inside codes too", string("x\x01\x06" "abcd" "abcd"), "abcd", "!"},
    {"a code cut short at the end", string("ab\x01\x7F" "ab"), "ab", "#"},
    {"a code of length 0 leaves its length byte plain", string("a\x01" "\0" "a", 4), string("\0", 1), "z"},
    {"a code of length 1", string("a\x01\x01" "a"), "a", "b"},
    {"removals that join into new matches", "aabbaabb", "ab", ""},
    {"nested removals", "aaabbb", "ab", ""},
    {"a long pattern removed to nothing", "abcdabcdeefgheefgh", "abcdefgh", ""},
    {"overlapping candidates", "aaaab", "aab", "c"},
    {"a replacement that ends in a code's opening", "ab", "a", "\x01"},
    {"kana around a code", "\xE3\x81\x82\x01\x03\x05\xE3\x81\x82", "\xE3\x81\x82", "x"},
};

TEST(EscapeSkippingEdit, ReplaceAndEraseGiveWhatTheFormerLoopsGave) {
  for (const Case& c : kCases) {
    EXPECT_EQ(ReplaceSkippingEscapes(c.text, c.pattern, c.replacement),
              ReferenceReplace(c.text, c.pattern, c.replacement))
        << c.what;
    EXPECT_EQ(EraseSkippingEscapes(c.text, c.pattern), ReferenceErase(c.text, c.pattern)) << c.what;
    EXPECT_EQ(FindSkippingEscapes(c.text, 0, c.pattern), ReferenceFind(c.text, 0, c.pattern)) << c.what;
  }
}

// A few results written out, so that a fault shared with the reference would show too.
TEST(EscapeSkippingEdit, KnownResults) {
  EXPECT_EQ(ReplaceSkippingEscapes("abcb", "b", "xy"), "axycxy");
  EXPECT_EQ(EraseSkippingEscapes("abcb", "b"), "ac");
  EXPECT_EQ(EraseSkippingEscapes("aabbaabb", "ab"), "");
  EXPECT_EQ(ReplaceSkippingEscapes(string("x\x01\x04" "abc" "abc"), "abc", "-"), string("x\x01\x04" "abc" "-"));
  // After a match that ran into a code, the rest of that code is plain text to the next search.
  EXPECT_EQ(ReplaceSkippingEscapes(string("xa\x01\x03" "bc" "b"), "a\x01\x03", ""), "xbc" "b");
  EXPECT_EQ(ReplaceSkippingEscapes(string("xa\x01\x03" "bcb"), "a\x01\x03", "").size(), 4u);
}

// Generated texts of plain bytes, codes of every length (cut short, back to back, of
// length 0 and 1) and pattern bytes, with patterns short (codes stepped over) and long.
TEST(EscapeSkippingEdit, GeneratedTextsGiveWhatTheFormerLoopsGave) {
  const char alphabet[] = {'a', 'b', 'a', 'b', ',', '\x01', '\x02', '\x03', '\x04', '\0'};
  const string patterns[] = {"a", "ab", "ba", "aba", "b,", "a\x01", ",\x02", "\x01\x02", "\x02", string("\0", 1),
                             "abab", "aabb", "a\x01\x02" "b"};
  const string replacements[] = {"", "a", "ab", "\x01", "xyz"};
  uint32_t seed = 11;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  for (int round = 0; round < 1500; ++round) {
    string text;
    const size_t length = next() % 40;
    for (size_t k = 0; k < length; ++k) text += alphabet[next() % sizeof alphabet];
    for (const string& pattern : patterns) {
      const string& replacement = replacements[next() % std::size(replacements)];
      ASSERT_EQ(ReplaceSkippingEscapes(text, pattern, replacement), ReferenceReplace(text, pattern, replacement))
          << testing::PrintToString(text) << " " << testing::PrintToString(pattern) << " by "
          << testing::PrintToString(replacement);
      ASSERT_EQ(EraseSkippingEscapes(text, pattern), ReferenceErase(text, pattern))
          << testing::PrintToString(text) << " " << testing::PrintToString(pattern);
      const size_t from = next() % (length + 2);
      ASSERT_EQ(FindSkippingEscapes(text, from, pattern), ReferenceFind(text, from, pattern))
          << testing::PrintToString(text) << " " << testing::PrintToString(pattern) << " from " << from;
    }
  }
}

// Long texts: words without a code over more than the stretch the search looks through at
// once, and words with codes here and there.
TEST(EscapeSkippingEdit, LongTextsGiveWhatTheFormerLoopsGave) {
  string words;
  for (int k = 0; k < 3300; ++k) words += "the theme then other ";
  string coded;
  for (int k = 0; k < 800; ++k) coded += k % 7 == 0 ? string("\x01\x03\x05the") : string("th\x01\x02\x01" "e the ");
  EXPECT_EQ(ReplaceSkippingEscapes(words, "the", "THE"), ReferenceReplace(words, "the", "THE"));
  EXPECT_EQ(EraseSkippingEscapes(words, "the"), ReferenceErase(words, "the"));
  for (const string& pattern : {string("the"), string("th"), string("the "), string("e")}) {
    EXPECT_EQ(ReplaceSkippingEscapes(coded, pattern, "THE"), ReferenceReplace(coded, pattern, "THE"));
    EXPECT_EQ(EraseSkippingEscapes(coded, pattern), ReferenceErase(coded, pattern));
  }
}

}  // namespace
