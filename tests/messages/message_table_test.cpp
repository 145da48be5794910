/*
 * Checks the message lookups against the global SystemLanguage. A value of 0 answers the Japanese
 * text and 1 the English one. Any other value makes both GetMessageText and GetMessageTextW answer
 * "<ERROR STRING>". The narrow and wide lookups each follow a language switch only on their own
 * next call. Narrow answers sit in a ring of reused buffers, so a pointer kept across many lookups
 * can change under the caller. Each test sets SystemLanguage itself before it looks anything up,
 * and copies into std::string any text that must outlive later lookups. FormatMessageText and
 * MessageF are checked for how they fill values into a text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "messages/message_rows.h"
#include "messages/message_table.h"
#include "support/game_state_fixture.h"

namespace {

const int kStartLanguage = SystemLanguage;  // constant-initialised: the value at program start

using MessageTableTest = GameStateTest;

// Copies the answer at once, because the returned buffer is reused by later lookups, as
// RingKeepsThirtyAnswers shows.
std::string Text(const wchar_t* key) { return GetMessageText(key); }

}  // namespace

// kStartLanguage is read before any fixture or test runs, so this pins the language the program
// starts in rather than one a test left behind.
TEST_F(MessageTableTest, StartsInEnglish) {
  EXPECT_EQ(kStartLanguage, 1);
  SystemLanguage = kStartLanguage;
  EXPECT_EQ(Text(L"エラー"), "Error");
}

// The narrow and wide lookups are switched one at a time, so the test can see that each table is
// rebuilt only when it is next looked up, not when SystemLanguage changes.
TEST_F(MessageTableTest, LanguageSwitchRebuildsEachTableOnItsNextLookup) {
  SystemLanguage = 1;
  EXPECT_EQ(Text(L"エラー"), "Error");
  const wchar_t* wideBefore = GetMessageTextW(L"エラー");
  EXPECT_EQ(std::wstring(wideBefore), L"Error");

  SystemLanguage = 0;
  EXPECT_EQ(Text(L"エラー"), "エラー");
  // The wide table is untouched until its own next lookup.
  EXPECT_EQ(std::wstring(wideBefore), L"Error");
  EXPECT_EQ(std::wstring(GetMessageTextW(L"エラー")), L"エラー");

  SystemLanguage = 1;
  EXPECT_EQ(std::wstring(GetMessageTextW(L"デバッグ")), L"Debug Mode");
  EXPECT_EQ(Text(L"デバッグ"), "Debug Mode");
  SystemLanguage = 0;
  EXPECT_EQ(Text(L"デバッグ"), "デバッグ");
}

// The values tried are one past English, a negative value and a large value. None of them selects
// a table, and switching back to 1 must bring the real text back.
TEST_F(MessageTableTest, OtherLanguagesAnswerErrorStringUntilSwitchedBack) {
  for (int language : {2, -1, 100}) {
    SystemLanguage = language;
    EXPECT_STREQ(GetMessageText(L"エラー"), "<ERROR STRING>");
    EXPECT_STREQ(GetMessageTextW(L"エラー"), L"<ERROR STRING>");
  }
  SystemLanguage = 1;
  EXPECT_EQ(Text(L"エラー"), "Error");
  EXPECT_STREQ(GetMessageTextW(L"エラー"), L"Error");
}

// One key with its expected narrow answer per language. Where the table leaves a text
// untranslated, the English column repeats the Japanese one.
struct Answer {
  const wchar_t* key;
  const char* japanese;
  const char* english;
};

// Symbols, font face names and log lines are mixed here. Some keep their text in English and some
// change it, so a row that maps a symbol to ASCII is checked as well as one that keeps it.
TEST_F(MessageTableTest, KeysAnswerTheirTextInBothLanguages) {
  const Answer answers[] = {
      {L"ｺﾓﾝ%d/", "ｺﾓﾝ%d/", "Common%d/"},
      {L"%d行]", "%d行]", "%dline]"},
      {L"←", "←", "←"},
      {L"↑", "↑", "↑"},
      {L"→", "→", "→"},
      {L"↓", "↓", "↓"},
      {L"□ ", "□ ", "|"},
      {L"■ ", "■ ", "/"},
      {L"■", "■", "@"},
      {L"★", "★", "*"},
      {L"Meiryo", "Meiryo", "MS Gothic"},
      {L"ＭＳ ゴシック", "ＭＳ ゴシック", "MS UI Gothic"},
      {L"Delay Reset", "Delay Reset", "Reset Delay"},
      {L"New", "New", "New"},
      {L"D", "D", "D"},
      {L"# ValWatch=>  %d = %s", "# ValWatch=>  %d = %s", "# ValWatch=> %d=%s"},
      {L"×NoData", "×NoData", "X NoData"},
      {L"×LoopError", "×LoopError", "X LoopError"},
      {L"；", "；", ";"},
      {L"＼", "＼", "\\"},
      {L";", ";", ";"},
      {L"Start_Window_Scale[x0.1%]=%d\n", "Start_Window_Scale[x0.1%]=%d\n",
       "Start_Window_Scale[x0.1]=%d\n"},
      {L"■ファイル %s (分割 %d,%d)が見つかりません\n", "■ファイル %s (分割 %d,%d)が見つかりません\n",
       "* File %s (split %d,%d) not found\n"},
      {L"圧縮に失敗しました", "圧縮に失敗しました", "圧縮に失敗しました"},
  };
  // The language flips before every lookup, so each answer comes from a freshly rebuilt table
  // rather than one left over from the other language.
  for (const Answer& a : answers) {
    SystemLanguage = 0;
    EXPECT_EQ(Text(a.key), a.japanese);
    SystemLanguage = 1;
    EXPECT_EQ(Text(a.key), a.english);
  }
}

// Keys are compared whole: a missing or extra trailing space, "\r\n" where the key has "\n", an
// already formatted text, or an empty string each find nothing.
TEST_F(MessageTableTest, KeysAreMatchedExactly) {
  SystemLanguage = 1;
  const wchar_t* missing[] = {
      L"□",  // "□ " is the key
      L"ファイル %s が改竄されたか、破損している可能性があります。\r\nロードを中止します。",
      L"マップファイル map.mps がありません",  // a formatted text is no key
      L"エラー ",
      L"",
  };
  for (const wchar_t* key : missing) {
    EXPECT_STREQ(GetMessageText(key), "<ERROR STRING>");
    EXPECT_STREQ(GetMessageTextW(key), L"<ERROR STRING>");
  }
  // The same sentences with a bare "\n" are keys, so the "\r\n" variant above failed only on its
  // line break, not on its words.
  EXPECT_STRNE(GetMessageText(L"ファイル %s が改竄されたか、破損している可能性があります。\nロードを中止します。"),
               "<ERROR STRING>");
  EXPECT_STRNE(GetMessageText(L"ファイル %s が改竄されたか、破損している可能性があります。\nファイル名を変更しました。"),
               "<ERROR STRING>");
  EXPECT_STRNE(GetMessageText(L"マップファイル %s がありません"), "<ERROR STRING>");
  // Keys that differ in one character inside the brackets must give different answers, so no
  // prefix or fuzzy matching is in play.
  EXPECT_NE(Text(L"エラー：\\?dbの「:」が見つかりません"), Text(L"エラー：\\?dbの「]」が見つかりません"));
}

// The settings text written to Game.ini differs between the languages only in the comment on
// the SEandBGM line.
TEST_F(MessageTableTest, SettingsTextDiffersOnlyInTheSoundComment) {
  // This key is the whole settings template with its printf fields. Its only Japanese part is the
  // comment on the SEandBGM line.
  const wchar_t* key =
      L"[DEFAULT]\nStart=%d\nSoftModeFlag=%d\nWindowModeFlag=%d\nSEandBGM=%d  # 0:SE･BGMなし 1:SEのみ "
      L"2:BGMのみ 3:SE+BGMあり\nFrameSkip=%d\nProxy=%s\nProxyPort=%s\nScreenShotFlag=%d\nF12_Reset=%d\n"
      L"Display_Number=%d\nOld_DirectX_Use=%d\nClipBoard_Use=%d\nMainText_to_ClipBoard=%d\n"
      L"SelectedText_to_ClipBoard_F2=%d\n";
  SystemLanguage = 0;
  std::string japanese = Text(key);
  SystemLanguage = 1;
  std::string english = Text(key);
  const std::string jaComment = "# 0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり";
  const std::string enComment = "# 0:No Sound 1:Only SE 2:Only BGM 3:SE+BGM ON";
  // Both comments must be present before the replace below, because find returning npos would make
  // replace throw.
  ASSERT_NE(japanese.find(jaComment), std::string::npos);
  ASSERT_NE(english.find(enComment), std::string::npos);
  // After the Japanese comment is swapped for the English one, the two answers must be identical
  // byte for byte, which proves nothing else differs.
  japanese.replace(japanese.find(jaComment), jaComment.size(), enComment);
  EXPECT_EQ(japanese, english);
}

TEST_F(MessageTableTest, RingKeepsThirtyAnswers) {
  SystemLanguage = 1;
  // 30 distinct answers; the first is long, so the 31st fits in its slot's buffer.
  std::vector<const wchar_t*> keys;
  // Collects 29 row keys whose English text is longer than three characters. Together with longKey
  // they give the 30 answers the ring is expected to hold.
  for (size_t i = 0; i < MessageRowCount && keys.size() < 29; ++i) {
    if (std::wstring(MessageRows[i].english).size() > 3) keys.push_back(MessageRows[i].key);
  }
  const wchar_t* longKey =
      L"起動に失敗しました。\r\nすでにOstik.exeが実行されている可能性があります。\r\n\r\n※タスクバー上にも"
      L"Gameを確認できない場合は、\r\n　Ctrl+Alt+Delの「タスクマネージャ」からGameプロセスを切ってください。";
  const char* first = GetMessageText(longKey);
  const std::string firstText = first;
  ASSERT_STRNE(first, "<ERROR STRING>");

  std::vector<const char*> answers;
  std::vector<std::string> texts;
  for (const wchar_t* key : keys) {
    answers.push_back(GetMessageText(key));
    texts.push_back(answers.back());
    // A missing key leaves the ring alone.
    EXPECT_STREQ(GetMessageText(L"no such key"), "<ERROR STRING>");
  }
  EXPECT_EQ(std::string(first), firstText);  // 29 more answers: still there
  for (size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(std::string(answers[i]), texts[i]);

  // The 31st answer takes the oldest slot. The pointer equals first, and first's text now reads
  // "Error" while the other 29 answers stay intact.
  const char* thirtyFirst = GetMessageText(L"エラー");
  EXPECT_EQ(thirtyFirst, first);  // the slot of the first answer
  EXPECT_STREQ(first, "Error");
  for (size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(std::string(answers[i]), texts[i]);
  // The 32nd answer reuses the next oldest slot, the first key of the loop, which shows the slots
  // are taken in the order they were filled.
  const char* next = GetMessageText(L"デバッグ");
  EXPECT_EQ(next, answers[0]);
}

// A worker thread's answer stays unchanged while the main thread makes many lookups and
// switches the language.
TEST_F(MessageTableTest, WorkerAnswersSurviveMainThreadLookups) {
  // The worker makes one lookup and signals stage 1, then waits for stage 2. Meanwhile the main
  // thread makes 100 lookups and switches the language each time, which rebuilds both tables. The
  // worker then re-reads its old pointer, which can only match if neither the main thread's
  // lookups nor its rebuilds reuse the worker's buffer. Both threads then look up 200 times at
  // once.
  SystemLanguage = 1;
  std::mutex m;
  std::condition_variable cv;
  int stage = 0;
  std::string workerSaw;
  std::string workerAfter;
  std::thread worker([&] {
    const char* answer = GetMessageText(L"ファイル %s のダウンロードに失敗しました");
    workerSaw = answer;
    {
      std::unique_lock<std::mutex> lock(m);
      stage = 1;
      cv.notify_all();
      cv.wait(lock, [&] { return stage == 2; });
    }
    workerAfter = answer;
    for (int i = 0; i < 200; ++i) GetMessageText(L"回線状態を確認してください");
  });
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return stage == 1; });
  }
  for (int i = 0; i < 100; ++i) {
    SystemLanguage = i % 2;
    GetMessageText(L"エラー");
    GetMessageTextW(L"エラー");
  }
  SystemLanguage = 1;
  {
    std::lock_guard<std::mutex> lock(m);
    stage = 2;
  }
  cv.notify_all();
  for (int i = 0; i < 200; ++i) GetMessageText(L"確認");
  worker.join();
  EXPECT_EQ(workerAfter, workerSaw);
  EXPECT_EQ(workerSaw.find("<ERROR STRING>"), std::string::npos);
}

// "%I64d" and its width and flag forms take 64-bit values here. 9000000000 does not fit in 32
// bits, so a conversion read as 32-bit would print something else.
TEST(FormatMessageText, FillsValuesAndMaps64BitConversions) {
  const int64_t big = INT64_C(9000000000);
  EXPECT_EQ(FormatMessageText("%I64d.%I64dms", big, INT64_C(-5)), "9000000000.-5ms");
  EXPECT_EQ(FormatMessageText("%5I64d|%-3I64u|%I64x", INT64_C(42), UINT64_C(7), UINT64_C(255)),
            "   42|7  |ff");
  EXPECT_EQ(FormatMessageText("100%% %d", 3), "100% 3");
  EXPECT_EQ(FormatMessageText("%%I64d"), "%I64d");
  // A '%' that no conversion letter completes, as in the "[%]" labels, is copied as text. "%n" is
  // copied too and never writes through a pointer.
  EXPECT_EQ(FormatMessageText("[%]"), "[%]");  // value labels: a lone % stays text
  EXPECT_EQ(FormatMessageText("%n|%"), "%n|%");
  // A null format gives an empty string rather than failing.
  EXPECT_EQ(FormatMessageText(nullptr), "");
  // Outside text goes in as a %s value: its own '%' signs stay text.
  EXPECT_EQ(FormatMessageText("<%s>", "50%s %n %d"), "<50%s %n %d>");
}

// MessageF looks the key up in the current language and fills the values into that text. A %s
// value keeps its own '%' signs. A missing key answers "<ERROR STRING>" and the values are not
// used.
TEST_F(MessageTableTest, MessageFLooksUpAndFills) {
  SystemLanguage = 1;
  EXPECT_EQ(MessageF(L"ｺﾓﾝ%d/", 12), "Common12/");
  EXPECT_EQ(MessageF(L"%d行]", 5), "5line]");
  SystemLanguage = 0;
  EXPECT_EQ(MessageF(L"マップファイル %s がありません", "a%s.mps"), "マップファイル a%s.mps がありません");
  EXPECT_EQ(MessageF(L"no such key", 1, "x"), "<ERROR STRING>");
}
