#include "text/text_codes.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCodes, DecodeBackslashes) {
  struct Case { std::string in; std::string out; };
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

}  // namespace
