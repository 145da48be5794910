/*
 * Exercises text-code expansion inside the texttest world. Drawing codes become encoded bytes,
 * with reports for bad or unclosed arguments. Insertion codes pull in variables, strings, database
 * cells and XY arrays, and a leading "@" line sets system variable 9000000. Later tests check that
 * a SlicedTextExpansion stepped with small budgets, and the message path of TakeAtLine, WrapText
 * and then sliced steps, give the same text and reports as one ExpandTextCodes call. Reports are
 * cleared before a case wherever a count or exact list is compared.
 */
#include "text/text_expand.h"

#include <climits>
#include <cstdint>

#include "gamedata/string_variables.h"
#include "picture/picture_list.h"
#include "text_test_world.h"

namespace {

using texttest::M;
using texttest::Reports;

std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}
// A backslash that is written out as text becomes this run, so later decoding shows it as a
// backslash instead of starting a code.
const std::string kLiteral = B({1, 2, 1});

class TextExpandTest : public texttest::TextWorldTest {};

TEST_F(TextExpandTest, DrawingCodesEncode) {
  struct Case {
    const char* text;
    std::string out;
    const wchar_t* report;  // null: none
  };
  // A value past its limit is encoded clamped and the written "[...]" is left after the code: 10
  // 2A 1D is 2*4096 + 28*64 + 15 = 9999. A code missing its "]", like "\\f[12", encodes 12 and
  // keeps "[12" with one report. "\r\n" collapses to "\n".
  const Case cases[] = {
      {"\\c[12]", B({1, 6, 2, 0x0E, 0x0E, 0x1A, 1}), nullptr},
      {"\\mx[-5000]", B({1, 5, 24, 0x0E, 0x0E, 1}), nullptr},
      {"\\mx[9999]", B({1, 5, 24, 0xAA, 0x1E, 1}), nullptr},
      {"\\sp[0]", B({1, 6, 12, 0x1D, 0x4D, 0x4D, 1}), nullptr},
      {"\\sp[70000]", B({1, 6, 12, 0x1C, 0x37, 0x2E, 1}), nullptr},
      {"\\cE[-1]", B({1, 5, 33, 0x0E, 0x0E, 0x0E}), nullptr},
      {"\\c[12000]", B({1, 6, 2, 0x10, 0x2A, 0x1D, 1}) + "[12000]",
       L"エラー：\\cの[]内は9999以下までしか受け付けません"},
      {"\\-[-150]", B({1, 3, 7, 20}), nullptr},  // reported only in test play
      {"\\font[7]", B({1, 4, 17, 21, 1}), L"エラー：\\fontの[ ]内の値が0～3の範囲を超えています"},
      {"\\f[12", B({1, 5, 3, 0x0E, 0x1A, 1}) + "[12", L"エラー：\\fの「]」が見つかりません"},
      {"\\E<C>\\r[a,b]", B({1, 2, 5, 1, 2, 20, 1, 2, 9}) + "a,b]", nullptr},
      {"\\i[99999999999]", B({1, 5, 22, 0x10, 0x2A, 0x1D}), nullptr},  // saturated, clamped
      {"a\r\nb", "a\nb", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Reports.clear();
    EXPECT_EQ(Expand(c.text), c.out);
    if (c.report) {
      EXPECT_TRUE(ReportedOnce(M(c.report)));
    } else {
      EXPECT_TRUE(Reports.empty());
    }
  }
  // Decoding the expansion gives back the written code, except \cE[-5], which returns as its kept
  // value -1.
  EXPECT_EQ(DecodeTextCodes(Expand("\\c[12]")), "\\c[12]");
  EXPECT_EQ(DecodeTextCodes(Expand("\\cE[-5]")), "\\cE[-1]");

  // With TestPlayFlag set, the out-of-range \- value is reported with the written number as the
  // detail; the bytes stay the same as before.
  TestPlayFlag = 1;
  Reports.clear();
  EXPECT_EQ(Expand("\\-[-150]"), B({1, 3, 7, 20}));
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Reports[0].message, M(L"エラー：\\-の数値が-100～100の範囲を超えています"));
  EXPECT_EQ(Reports[0].detail, "-150");
}

TEST_F(TextExpandTest, InsertionCodes) {
  SetVariable(2000001, 5);
  SetVariable(2000005, 42);
  SetVariable(2000002, 7);
  SetVariable(2300004, 34);
  SetVariable(2000003, 9);
  SetStringVariable(3000001, "\\v[2]");
  SetVariable(9000001, 11);
  LiveVariables.mapOverride = 2;
  SetVariable(1000000 + 5 * 10 + 3, 8);
  LiveVariables.commonSelfVariables.assign(1, std::vector<int32_t>(100, 0));
  LiveVariables.commonSelfVariables[0][1] = 4;
  LiveVariables.commonSelfStrings.assign(1, std::vector<std::string>(5));
  LiveVariables.commonSelfStrings[0][1] = "c\nd";
  struct Case {
    const char* text;
    std::string out;
  };
  // "\\v[\\v[1]]" reads 2000001 = 5 first, then 2000005 = 42. "\\s[1]" inserts "\\v[2]", which a
  // second pass turns into 7. Unknown codes like \q and \vx keep their backslash as kLiteral.
  // "\\v[3 abc" lacks its "]" yet still inserts 9, keeping the rest of the text.
  const Case cases[] = {
      {"\\v[\\v[1]]", "42"},
      {"\\v3[4]", "34"},
      {"\\s[1]", "7"},                 // the string's own code, in the second pass
      {"\\sysS[3]/\\sys[1]", GetStringVariable(9900003).Take() + "/11"},
      {"\\self[3]", "8"},
      {"\\selfALL", "0 0 0 8 0 0 0 0 0 0"},
      {"\\cself[1]\\cself[6]", "4c\nd"},
      {"\\pic[4]", "<<NotFound>>"},
      {"\\q\\\\", kLiteral + "q" + kLiteral},
      {"\\vx[1]", kLiteral + "vx[1]"},
      {"\\v[3 abc", "9[3 abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Expand(c.text), c.out);
  }
  // With the second argument true, the drawing code \c[1] stays as escaped text and only the
  // insertion expands.
  EXPECT_EQ(Expand("\\c[1]\\v[1]", true), kLiteral + "c[1]5");
  // The missing-bracket report comes from the "\\v[3 abc" case above and shows exactly once.
  EXPECT_TRUE(ReportedOnce(M(L"エラー：\\v[の「]」が見つかりません")));

  const std::string all = Expand("\\cselfALL");
  // Empty strings are listed as "", and a newline inside a string is written as kLiteral plus 'n',
  // so every one of the nine newlines counted comes from the listing's own separators.
  EXPECT_EQ(all.substr(0, 25), "0 4 0 0 0 \"\" \"c" + kLiteral + "nd\" \"\" ");
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 9);

  // Only codes inside "<<" and ">>" expand: the bare \v[1] and the empty "<<>>" stay, and
  // "<<<\\v[2]>>" keeps its extra '<'.
  EXPECT_EQ(ExpandBracketedCodes("a \\v[1] <<\\v[1]>> <<>> <<<\\v[2]>> b", 5, 0, 2, false, GetPictureFileName),
            "a \\v[1] 5 <<>> <7 b");
}

// Texts whose only codes are "\\v[" with digits take a one-walk way; every other text,
// however close to it, ends as the passes end it.
TEST_F(TextExpandTest, VariableCodesWithDigitsOnly) {
  SetVariable(2000001, 5);
  SetVariable(2000002, -7);
  SetVariable(2000012, 1234567);
  struct Case {
    const char* text;
    std::string out;
  };
  const Case cases[] = {
      {"HP \\v[1]/\\v[2]", "HP 5/-7"},
      {"\\v[1]\\v[12]", "51234567"},
      {"体力\\v[1]", "体力5"},
      {"\\v[01]]", "5]"},
      {"\\v[ 1]", "5"},
      {"\\v[1]\\\\", "5" + kLiteral},
      {"a<b \\v[1]", "a<b 5"},
      {"\xE3\\v[1]", "\xE3" + kLiteral + "v[1]"},  // the lead byte steps over the backslash
      {"\xE3\\v[1]\\v[2]", "\xE3" + kLiteral + "v[1]-7"},
      {"no codes", "no codes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Expand(c.text), c.out);
    // The insertion-only mode gives the same text, since these cases hold no drawing codes.
    EXPECT_EQ(Expand(c.text, true), c.out);
  }
  EXPECT_TRUE(Reports.empty());
}

TEST_F(TextExpandTest, AtLineWrapAndRawText) {
  const std::string prefix = "[", suffix = "]";
  struct Case {
    const char* text;
    std::string out;
    int systemVariable0;
    bool reported;
  };
  const Case cases[] = {
      {"@12\nHello", "[Hello]", 12, false},
      {"@1234567890\nX", "[X]", 0, true},
      {"@12", "[]", -1, false},
      {"a@1\nb", "[a@1\nb]", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Reports.clear();
    SetVariable(9000000, -1);
    // "@12\nHello" sets the variable to 12 and drops the line. A number too long writes 0 and
    // reports. "@12" alone leaves the variable at -1 with an empty body. An "@" that does not
    // start the text is left as written.
    EXPECT_EQ(ExpandTextCodes(c.text, 0, 0, 0, false, GetPictureFileName, true, &prefix, &suffix, true), c.out);
    EXPECT_EQ(GetVariable(9000000), c.systemVariable0);
    EXPECT_EQ(ReportedOnce(M(L"＠後に数字だけでなく、文字が入っている可能性があります")), c.reported);
  }
  // With system variable 150 at 1 the codes stay as written and only the "\r" goes.
  SetVariable(9000150, 1);
  EXPECT_EQ(Expand("\\v[1]\\c[2]\r\\\\"), "\\v[1]\\c[2]\\\\");
}

TEST_F(TextExpandTest, RunawayInsertionsStop) {
  // Inserting itself once: one more pass each time, up to 100 passes.
  SetStringVariable(3000001, "x\\s[1]");
  // Each pass inserts one 'x' and a fresh \s[1]; after 100 passes the last \s[1] is left escaped.
  EXPECT_EQ(Expand("\\s[1]"), std::string(100, 'x') + kLiteral + "s[1]");
  EXPECT_TRUE(Reports.empty());

  // Inserting itself twice doubles every pass: the cap stops it with one report.
  SetStringVariable(3000002, std::string(4000, 'a') + "\\s[2]\\s[2]");
  // A 4000-byte string that inserts itself twice doubles each pass, so the size cap, not the pass
  // count, stops it; the bounds allow slack around the cap.
  const std::string out = Expand("\\s[2]");
  EXPECT_LE(out.size(), 3 * kMaxExpandedTextBytes);
  EXPECT_GT(out.size(), kMaxExpandedTextBytes / 4);
  EXPECT_TRUE(ReportedOnce(M(L"エラー：文字列の展開結果が長すぎるため、これ以上の挿入を中止しました")));
}

// The expansion done a slice at a time, with budgets from one byte of work to all of it,
// gives the one-shot text and the one-shot reports, in order: codes closing on a later
// line, codes that insert codes, missing brackets, the cap, raw-text mode.
TEST_F(TextExpandTest, SlicedExpansionGivesTheOneShotText) {
  SetVariable(2000001, 5);
  SetVariable(2000002, -7);
  SetStringVariable(3000001, "x\\s[1]");
  SetStringVariable(3000003, "<\\v[1]\\c[2]>");
  std::string lines;
  // Each line opens a \v[ code whose "]" comes on the next line, with ids cycling 0, 1, 2, so the
  // slices must carry an open code across line ends.
  for (int i = 0; i < 300; ++i) lines += "Line \\v[" + std::to_string(i % 3) + "\r\n] and \\s[3]\r\n";
  const std::vector<size_t> everyBudget = {1, 7, 300, size_t{1} << 16, SIZE_MAX};
  // A text at the cap takes millions of bytes of work: one budget that still cuts it.
  const std::vector<size_t> capBudget = {size_t{1} << 20};
  struct Case {
    std::string text;
    const std::vector<size_t>& budgets;
    bool raw = false;  // system variable 150 set
  };
  const Case cases[] = {
      {"HP \\v[1]/\\v[2]", everyBudget},
      {lines, everyBudget},
      {lines + "\\v[1", everyBudget},                        // the last code has no bracket
      {"\\s[1]\r\n\\c[12000]\\f[12 \\\\ \xE3\\v[1]", everyBudget},
      {"\\udb[3:1:1]\\udbALL[3]\\xy[1]\\xyN[ab:0:1]\\E<C>", everyBudget},
      {std::string(kMaxExpandedTextBytes, 'b') + "\\s[1]\\v[1]", capBudget},
      {lines, everyBudget, true},
      {"", everyBudget},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    SetVariable(9000150, c.raw ? 1 : 0);
    // The one-shot run also follows a different report, so its first report is not damped as a
    // repeat of the previous case's last.
    ReportError(true, "one shot", "", "");
    Reports.clear();
    const std::string expected = Expand(c.text);
    std::vector<std::string> expectedReports;
    for (const texttest::Report& r : Reports) expectedReports.push_back(r.message + "|" + r.detail + "|" + r.location);
    for (size_t budget : c.budgets) {
      SCOPED_TRACE(budget);
      // Another report between the runs, so the reporter never damps theirs as repeats.
      ReportError(true, "run " + std::to_string(budget), "", "");
      Reports.clear();
      SlicedTextExpansion sliced(c.text, 5, 0, 2);
      size_t steps = 1;
      while (!sliced.Step(budget, GetPictureFileName)) ++steps;
      EXPECT_EQ(sliced.Take(), expected);
      std::vector<std::string> reports;
      for (const texttest::Report& r : Reports) reports.push_back(r.message + "|" + r.detail + "|" + r.location);
      EXPECT_EQ(reports, expectedReports);
      // A whole budget must finish in one step, and a budget under a quarter of the text must take
      // more than four steps.
      if (budget == SIZE_MAX) {
        EXPECT_EQ(steps, 1u);
      } else if (c.text.size() > budget * 4) {
        EXPECT_GT(steps, 4u);
      }
    }
  }
}

// A message's text as the message command expands it (the "@" line, then the wrap, then the
// codes) gives the same text, system variable 0 and reports in one call as in the message's
// steps with the codes a slice at a time: codes split between the wrap and the text, nested
// codes, an "@" line too long and one that takes the whole text (the cap: the test above).
TEST_F(TextExpandTest, MessageStepsWithSlicedCodesGiveTheOneCallText) {
  SetVariable(2000001, 5);
  SetVariable(2000005, 42);
  SetStringVariable(3000001, "\\v[\\v[1]]<\\c[3]>");
  struct Case {
    std::string text, prefix, suffix;
  };
  const Case cases[] = {
      {"@12\nHello \\v[1]", "\\c[2]", "\\c[0]"},
      {"@7\r\nA\\v[\\v[1]]\\s[1]", "", ""},
      {"@1234567890\nX\\f[30]Y", "[", "]"},
      {"@12", "\\v[1]", "!"},
      {"1]-\\v[", "\\v[", "5]"},            // the wrap's codes close in the text and after it
      {"a@1\n\\s[9", "", "\\E<R>"},          // no bracket before the end
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix + "|" + c.text.substr(0, 40) + "|" + c.suffix);
    ReportError(true, "one call", "", "");
    Reports.clear();
    SetVariable(9000000, -1);
    const std::string expected =
        ExpandTextCodes(c.text, 5, 0, 2, false, GetPictureFileName, true, &c.prefix, &c.suffix, true);
    const int32_t expectedVariable0 = GetVariable(9000000);
    std::vector<std::string> expectedReports;
    for (const texttest::Report& r : Reports) expectedReports.push_back(r.message + "|" + r.detail);
    for (size_t budget : {size_t{1}, size_t{9}, SIZE_MAX}) {
      SCOPED_TRACE(budget);
      ReportError(true, "steps " + std::to_string(budget), "", "");
      Reports.clear();
      SetVariable(9000000, -1);
      std::string text = c.text;
      // Same order as the one-call path: TakeAtLine removes the "@" line and sets the variable,
      // then WrapText adds the prefix and suffix before the codes are expanded in slices.
      TakeAtLine(text);
      SlicedTextExpansion sliced(WrapText(text, &c.prefix, &c.suffix), 5, 0, 2);
      while (!sliced.Step(budget, GetPictureFileName)) {
      }
      EXPECT_EQ(sliced.Take(), expected);
      EXPECT_EQ(GetVariable(9000000), expectedVariable0);
      std::vector<std::string> reports;
      for (const texttest::Report& r : Reports) reports.push_back(r.message + "|" + r.detail);
      EXPECT_EQ(reports, expectedReports);
    }
  }
}

TEST_F(TextExpandTest, IdsOutsideThe32BitRange) {
  const std::string invalid = M(L"「変数」呼び出し時の呼び出しIDが不適切です => ID %d");
  // Only the message text before "%d" is compared, so the id printed in each report does not
  // matter.
  const std::string head = invalid.substr(0, invalid.find("%d"));
  struct Case {
    const char* text;
    std::string out;
  };
  const Case cases[] = {
      {"\\v[2147483647]", "0"},
      {"\\v[99999999999999999999]", "0"},
      {"\\s[2147483647]", kStringVariableError},
      {"\\self[2147483647]", "0"},
      {"\\cself[2147483647]", "0"},
      {"\\sys[2147483647]", "0"},
      {"\\udb[3000:1:0]", "0"},
      {"\\udb[3:2147483647:0]", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Reports.clear();
    // Each out-of-range id gives 0, or kStringVariableError for a string, with exactly one report.
    EXPECT_EQ(Expand(c.text), c.out);
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0].message.substr(0, head.size()), head);
  }
}

TEST_F(TextExpandTest, DatabaseCodes) {
  struct Case {
    const char* text;
    std::string out;
  };
  const Case cases[] = {
      {"\\udb[3:1:0]", "Sword"},
      {"\\udb[3:1:1]", "15"},
      {"\\udb[3:1]", "Sword"},
      {"\\udb[3:0]", "Herb"},
      {"\\udb[3]", "Items"},
      {"\\udb[3]:00", "Items:00"},
      {"\\udb[3:1]:5", "Sword:5"},
      {"\\udbALL[3]", "Data 0: leaf 0 0 0\nData 1: Sword 15 0 0\nData 2: two" + kLiteral + "nlines 0 0 0\n"},
      {"\\udbALL[3:1]", "Sword 15 0 0\n"},
      {"\\udbALL[4:0]",
       "0 1 2 3 4 5 6 7 8 9\n10 11 12 13 14 15 16 17 18 19\n20 21 22 23 24\n"},
      {"\\udbALL[40]", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Expand(c.text), c.out);
  }
  Reports.clear();
  // A database code without "]" is left escaped and reported with the shared \?db message.
  EXPECT_EQ(Expand("\\udb[3:1"), kLiteral + "udb[3:1");
  EXPECT_TRUE(ReportedOnce(M(L"エラー：\\?dbの「]」が見つかりません")));
}

TEST_F(TextExpandTest, XYArrayCodes) {
  struct Case {
    const char* text;
    std::string out;
  };
  const Case cases[] = {
      {"\\xy[1]", "1 3 6 \n2 4 0 \n0 5 0 \n"},
      {"\\xy[1:1]", "3\n4\n5\n"},
      {"\\xy[1:2]", "6\n0\n0\n"},
      {"\\xy[1:9]", "0\n0\n0\n"},
      {"\\xy[1:-1]", "0\n0\n0\n"},
      {"\\xy[1:1:2]", "5"},
      {"\\xy[]", "7 \n"},
      {"\\xy[9]", ""},
      {"\\xy[9:0]", ""},
      {"\\xy[9:0:0]", "0"},
      {"\\xyN[ab:0:1]", "9"},
      {"\\xyN[ab]", "8 \n9 \n"},
      {"\\xy[1:1]:2", "3\n4\n5\n:2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Expand(c.text), c.out);
  }
  Reports.clear();
  // A non-numeric first argument to \xy[ is left escaped, with one report whose detail is the text
  // read, "ab".
  EXPECT_EQ(Expand("\\xy[ab:1]"), kLiteral + "xy[ab:1]");
  ASSERT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Reports[0].detail, "ab");
}

TEST(TextExpandMessages, EveryKeyResolves) {
  GameStateGuard guard;
  std::vector<const wchar_t*> keys = {
      L"＠後に数字だけでなく、文字が入っている可能性があります",
      L"エラー：\\v[の「]」が見つかりません",
      L"エラー：\\v?の「]」が見つかりません",
      L"エラー：\\sの「]」が見つかりません",
      L"エラー：\\selfの「]」が見つかりません",
      L"エラー：\\cselfの「]」が見つかりません",
      L"エラー：\\sysの「]」が見つかりません",
      L"エラー：\\sysSの「]」が見つかりません",
      L"エラー：\\pic[の「]」が見つかりません",
      L"エラー：\\?dbの「]」が見つかりません",
      L"エラー：\\xy[の「]」が見つかりません",
      L"エラー：\\xyN[の「]」が見つかりません",
      L"エラー：\\xy[ の後の最初の内容が数値でないため読めません！　XY配列を「名前」で呼出する場合は\\xyN[ を使ってください。",
      L"エラー：\\cの[]内は9999以下までしか受け付けません",
      L"指定色 > %d",
      L"エラー：\\fontの[ ]内の値が0～3の範囲を超えています",
      L"エラー：\\-の数値が-100～100の範囲を超えています",
      L"エラー：文字列の展開結果が長すぎるため、これ以上の挿入を中止しました",
  };
  // Every drawing code that names a missing-bracket message is checked too.
  for (const DrawCodeInfo& info : kDrawCodeTable)
    if (info.missingBracket) keys.push_back(info.missingBracket);
  for (int language : {0, 1}) {
    SystemLanguage = language;
    // A key that does not resolve comes back as "<ERROR STRING>", so each key is checked in both
    // languages 0 and 1.
    for (const wchar_t* key : keys) EXPECT_STRNE(GetMessageText(key), "<ERROR STRING>");
  }
}

}  // namespace
