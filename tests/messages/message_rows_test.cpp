#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "messages/message_rows.h"
#include "printf_conversions.h"

using message_test::PrintfConversions;

TEST(PrintfConversions, FindsConversionsAndSkipsLabels) {
  using V = std::vector<std::wstring>;
  EXPECT_EQ(PrintfConversions<wchar_t>(L"■V%d-%.2i:%5d(%s)"), (V{L"%d", L"%.2i", L"%5d", L"%s"}));
  EXPECT_EQ(PrintfConversions<wchar_t>(L"FPS[%I64d.%I64dms] %.2f %2dms"),
            (V{L"%I64d", L"%I64d", L"%.2f", L"%2d"}));
  EXPECT_EQ(PrintfConversions<wchar_t>(L"BGM音量補正[%]"), V{});
  EXPECT_EQ(PrintfConversions<wchar_t>(L"Start_Window_Scale[x0.1%]=%d\n"), V{L"%d"});
  EXPECT_EQ(PrintfConversions<wchar_t>(L"100%% %-5lld"), V{L"%-5lld"});
  EXPECT_EQ(PrintfConversions<wchar_t>(L"ends with %"), V{});
}

TEST(MessageRows, TableHoldsEveryKeyOnce) {
  std::set<std::wstring> keys;
  for (size_t i = 0; i < MessageRowCount; ++i) {
    ASSERT_NE(MessageRows[i].key, nullptr);
    ASSERT_NE(MessageRows[i].english, nullptr);
    EXPECT_TRUE(keys.insert(MessageRows[i].key).second) << "row " << i << " repeats a key";
  }
  EXPECT_EQ(keys.size(), 832u);
}

// Every English text takes the values its key takes, in the same order with the same
// conversions. One fixed English text leaves trailing values out: it must still take the
// leading ones in order (printf ignores values left over).
TEST(MessageRows, EnglishTextsKeepTheKeysConversions) {
  const std::set<std::wstring> shorterFixedTexts = {
      L"コモンイベントファイル \"%s\"が破損しています。\r\nコモンイベント %d 番まで復旧できました。\r\n\r\n"
      L"破損ファイルは\"%s.bak\"にファイル名変更されました。\r\n\r\n手動で再起動して下さい。",
  };
  for (size_t i = 0; i < MessageRowCount; ++i) {
    const std::wstring key = MessageRows[i].key;
    const auto keyConversions = PrintfConversions(key);
    const auto englishConversions = PrintfConversions(std::wstring(MessageRows[i].english));
    if (shorterFixedTexts.count(key)) {
      ASSERT_LE(englishConversions.size(), keyConversions.size()) << "row " << i;
      EXPECT_TRUE(std::equal(englishConversions.begin(), englishConversions.end(),
                             keyConversions.begin()))
          << "row " << i;
    } else {
      EXPECT_EQ(englishConversions, keyConversions) << "row " << i;
    }
  }
  EXPECT_EQ(shorterFixedTexts.size(), 1u);
}

// Line breaks are kept: each English text has the key's count of "\n" and of "\r", and a key
// ending in a line feed (a log line) keeps it.
TEST(MessageRows, EnglishTextsKeepTheKeysLineBreaks) {
  const std::set<std::wstring> fixedWithoutBreaks = {
      L"コモンイベントファイル \"%s\"が破損しています。\r\nコモンイベント %d 番まで復旧できました。\r\n\r\n"
      L"破損ファイルは\"%s.bak\"にファイル名変更されました。\r\n\r\n手動で再起動して下さい。",
  };
  for (size_t i = 0; i < MessageRowCount; ++i) {
    const std::wstring key = MessageRows[i].key;
    if (fixedWithoutBreaks.count(key)) continue;
    const std::wstring english = MessageRows[i].english;
    EXPECT_EQ(std::count(key.begin(), key.end(), L'\n'), std::count(english.begin(), english.end(), L'\n'))
        << "row " << i;
    EXPECT_EQ(std::count(key.begin(), key.end(), L'\r'), std::count(english.begin(), english.end(), L'\r'))
        << "row " << i;
  }
}
