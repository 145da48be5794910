/*
 * Checks the text-code helpers on fixed tables of cases. It covers the backslash escape 01 02 01
 * in both directions and the quick test for texts that may hold codes. It also covers the scan
 * that lists code ids with their byte offsets, the encode and decode of every drawing code, and
 * the upgrade of older encoded codes. Each case names itself through its input or SCOPED_TRACE, so
 * a failure points at the row.
 */
#include "text/text_codes.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCodes, DecodeBackslashes) {
  struct Case { std::string in; std::string out; };
  // Only the whole run 01 02 01 becomes a backslash; other middle bytes and a 01 02 cut off at the
  // end pass through. In the last case the first three bytes decode and the scan resumes at offset
  // 3, so the trailing 02 01 stay as plain bytes.
  const Case cases[] = {
      {"", ""},
      {"plain", "plain"},
      {std::string("a\x01\x02\x01" "b\x01\x02\x01"), "a\\b\\"},
      {std::string("\x01\x03\x05\x07x"), std::string("\x01\x03\x05\x07x")},  // other codes stay
      {std::string("\x01\x02"), std::string("\x01\x02")},                    // cut short
      {std::string("\x01\x02\x01\x02\x01"), std::string("\\\x02\x01")},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeBackslashes(c.in), c.out);
}

// Yes for a backslash, a carriage return or an alignment code wherever they stand, also after
// many "<" that start none; no for texts without them.
TEST(TextCodes, MayHoldTextCodes) {
  struct Case { std::string text; bool codes; };
  const std::string manyAngles(1000, '<');
  const Case cases[] = {
      {"", false},
      {"plain text", false},
      {"a\\v[1]", true},
      {"line\r", true},
      {"end\\", true},
      {"<L>left", true},
      {"x<C>", true},
      {"<R>", true},
      {"<R", false},
      {"<X>", false},
      {"<<L>", true},
      {"<>L>", false},
      {manyAngles + "L>", true},
      {manyAngles + "x>", false},
      {manyAngles + "\r", true},
  };
  // Only the first 20 bytes go into the failure message, so the thousand-'<' cases stay readable.
  for (const Case& c : cases) EXPECT_EQ(MayHoldTextCodes(c.text), c.codes) << c.text.substr(0, 20);
}

}  // namespace

namespace {

// Each int is cast to char, so values above 127, such as 200 or 0xE3, go in as single raw bytes.
std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// ScanTextCodes fills ids and positions in step, one entry per code, where the position is the
// byte offset of the code's backslash, '<' or carriage return.
TEST(TextCodes, ScanTextCodes) {
  struct Case {
    const char* what;
    std::string text;
    bool insertionOnly;
    std::vector<int> ids, positions;
  };
  // Inner codes are found too: "\\v[\\v[1]]" lists id 10 at offsets 0 and 3. With insertionOnly
  // set, \c[1] and a backslash pair yield nothing, so only \v and \se remain. Encoded codes are
  // stepped over by their length, so the 0x5C inside them is not read, while a stray 01 200 stops
  // the scan before the "\\E".
  const Case cases[] = {
      {"user listing with t:d", "\\udbALL[1:2]", false, {55}, {0}},
      {"variable listing", "\\cdbALL[1]\\sdbALL[1:2]", false, {56, 57}, {0, 10}},
      {"capital C", "\\C", false, {2}, {0}},
      {"c continuing no form", "\\cq", false, {}, {}},
      {"v inside v", "\\v[\\v[1]]", false, {10, 10}, {0, 3}},
      {"v then x[", "\\vx[1]", false, {}, {}},
      {"v then [[", "\\v[[1]", false, {}, {}},
      {"spare sets", "\\v1[2]\\v9[3]", false, {11, 19}, {0, 6}},
      {"ends in \\v[", "a\\v[", false, {}, {}},
      {"ends in \\pic[", "a\\pic[", false, {}, {}},
      {"ends in \\c[", "a\\c[", false, {101}, {1}},
      {"picture", "\\pic[1]", false, {150}, {0}},
      {"alignment tags", "<C><L><R><c><CC>", false, {124, 123, 125}, {0, 3, 6}},
      {"insertion only", "\\c[1]\\v[2]\\se[a]", true, {10, 153}, {5, 10}},
      {"backslash pair", "\\\\v[1]", false, {1}, {0}},
      {"backslash pair, insertion only", "\\\\v[1]", true, {}, {}},
      {"self forms", "\\self[1]\\selfALL\\se[x]", false, {30, 53, 153}, {0, 8, 16}},
      {"common self forms", "\\cself[1]\\cselfALL", false, {31, 54}, {0, 9}},
      {"s family", "\\s[1]\\sys[1]\\sysS[1]\\sp[1]\\space[1]\\sh+\\sh-\\sdb[1]", false,
       {20, 40, 41, 114, 122, 148, 149, 52}, {0, 5, 12, 20, 26, 35, 39, 43}},
      {"s at the end", "\\s", false, {}, {}},
      {"font forms", "\\f[1]\\fR[1]\\font[1]\\f+[1]", false, {103, 155, 102, 147}, {0, 5, 11, 19}},
      {"image forms", "\\i[1]\\img[a]\\iS[1]\\imgS[a]\\isize[1]", false, {126, 127, 137, 142, 145},
       {0, 5, 12, 18, 26}},
      {"japanese after a backslash", "\\\xE3\x81\x82\\E", false, {2, 105}, {0, 4}},
      {"backslash at the end", "a\\", false, {2}, {1}},
      {"carriage return", "a\rb", false, {100}, {1}},
      {"encoded arguments not examined", B({1, 5, 24, 0x5C, 0x45, 1}) + "\\E", false, {105}, {6}},
      {"stray escape ends the scan", B({1, 200}) + "\\E", false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> ids, positions;
    ScanTextCodes(c.text, ids, positions, c.insertionOnly);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(positions, c.positions);
  }
}

// For each table entry, FindDrawCode must return that same entry, and every value in `written`
// must encode and then decode back to its head and its kept value.
TEST(TextCodes, EveryCodeByteRoundTrips) {
  const int written[] = {-100000, -5000, -1, 0, 7, 123, 9999, 99999};
  for (const DrawCodeInfo& info : kDrawCodeTable) {
    SCOPED_TRACE(info.head);
    EXPECT_EQ(FindDrawCode(info.code), &info);
    for (int n : written) {
      const std::string encoded = EncodeDrawCode(info, n);
      // The length byte counts every byte after the leading 01, so the whole code is one longer:
      // \c[12] is 7 bytes with length 6.
      ASSERT_EQ(encoded.size(), info.length + 1u);
      // The literal-backslash entry decodes to a bare backslash rather than its head.
      std::string expected = info.code == DrawCodeByte::kLiteralBackslash ? "\\" : info.head;
      if (info.argumentBytes > 0) {
        // The double modulo keeps the C++ remainder of a negative sum non-negative. For example,
        // -5000 gives -4986 % 256 = -122, then +256 = 134, then -14 = 120, while -1 stays -1 and
        // 123 stays 123.
        const int64_t value = info.clamp == DrawClamp::kByteWrap ? ((n + 14) % 256 + 256) % 256 - 14
                                                                 : ClampDrawValue(info, n);
        expected += std::to_string(value) + "]";
      }
      // The surrounding "<" and ">" show that decoding neither eats nor adds a neighbouring byte.
      EXPECT_EQ(DecodeTextCodes("<" + encoded + ">"), "<" + expected + ">");
    }
  }
}

TEST(TextCodes, UpgradeTextCodes) {
  struct Case { std::string in, out; };
  // An older code gains a length byte after its 01, so 01 02 '123' 01 becomes 01 06 02 '123' 01.
  // Both 01 1F and 01 01 become the backslash run 01 02 01. Bytes behind a recognised head are
  // copied unread, and a code cut short still gets its length.
  const Case cases[] = {
      {"plain", "plain"},
      {B({1, 2, '1', '2', '3', 1}), B({1, 6, 2, '1', '2', '3', 1})},
      {B({'a', 1, 0x1F, 'b'}), B({'a', 1, 2, 1, 'b'})},
      {B({1, 1}) + "x", B({1, 2, 1}) + "x"},
      {B({1, 2, 1, 2, 9, 9}), B({1, 6, 2, 1, 2, 9, 9})},  // arguments behind a head not examined
      {B({1, 0x63, 'z'}), B({1, 0x63, 'z'})},   // not an old code
      {B({1, 2, '1'}), B({1, 6, 2, '1'})},      // cut short
      {B({'z', 1}), B({'z', 1})},
  };
  for (const Case& c : cases) EXPECT_EQ(UpgradeTextCodes(c.in), c.out);
}

TEST(TextCodes, DecodersAndBackslashes) {
  struct Case { std::string in, out; };
  // The three argument bytes are base-64 digits offset by 14, so 0E 0E 1A gives 0*4096 + 0*64 + 12
  // = 12. A known code whose length is wrong, or a code the table lacks, is dropped with its
  // bytes, and a length running past the end is kept as it is.
  const Case decode[] = {
      {B({1, 6, 2, 0x0E, 0x0E, 0x1A, 1}), "\\c[12]"},
      {B({1, 6, 2, 0x0E}), B({1, 6, 2, 0x0E})},  // cut short: stays
      {B({1, 2}), B({1, 2})},
      {B({1, 2, 0}) + "z", B({0}) + "z"},        // code 0: only 01 02 go
      {B({1, 2, 8}) + "z", "z"},                 // no code 8
      {B({1, 3, 2, 9}) + "z", "z"},              // length not the code's
      {B({1, 9, 2}) + "z", B({1, 9, 2}) + "z"},
      {B({1, 2, 9}) + "base,ruby]", "\\r[base,ruby]"},
      {B({1, 3, 7, 20}), "\\-[-100]"},
  };
  for (const Case& c : decode) EXPECT_EQ(DecodeTextCodes(c.in), c.out);
  // The escaped decoder also writes a newline as backslash-n.
  EXPECT_EQ(DecodeTextCodesEscaped("a\n" + B({1, 2, 5})), "a\\n\\E");
  EXPECT_EQ(EncodeBackslashes("a\\b\\"), B({'a', 1, 2, 1, 'b', 1, 2, 1}));
  // The argument byte 0x5C of an encoded "\mx[0]" is not a backslash.
  const std::string mx0 = B({1, 5, 24, 0x5C, 0x16, 1});
  // EncodeBackslashes steps over encoded codes by their length, so only the real trailing
  // backslash becomes 01 02 01 and the 0x5C argument byte stays.
  EXPECT_EQ(EncodeBackslashes(mx0 + "\\"), mx0 + B({1, 2, 1}));
  EXPECT_EQ(DecodeTextCodes(mx0), "\\mx[0]");
}

}  // namespace
