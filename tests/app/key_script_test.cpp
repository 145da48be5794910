// Scripted keys for headless runs: the file format and which keys each pass holds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/key_script.h"
#include "app/startup.h"
#include "foundation/read_limits.h"
#include "platform/dx.h"

namespace {

TEST(KeyScriptTest, LinesHoldTheirKeysForTheirPassesThenNothing) {
  std::vector<KeyScriptLine> lines;
  std::string error;
  // The script gives 20 idle passes (0 to 19), RETURN for passes 20 and 21, then DOWN and Z
  // together for passes 22 to 24; the comment line and the blank line make no entry, so three
  // lines remain and every pass from 25 on holds nothing.
  ASSERT_TRUE(ParseKeyScript("# title\n20\n2 RETURN   # New game\n\n3 DOWN Z\n", &lines, &error)) << error;
  ASSERT_EQ(lines.size(), 3u);
  const struct {
    long long pass;
    std::vector<int> keys;
  } cases[] = {
      {0, {}}, {19, {}}, {20, {DX_KEY_RETURN}}, {21, {DX_KEY_RETURN}},
      {22, {DX_KEY_DOWN, DX_KEY_Z}}, {24, {DX_KEY_DOWN, DX_KEY_Z}}, {25, {}}, {1000000, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(KeysForPass(lines, c.pass), c.keys) << "pass " << c.pass;
}

// A text line types the rest of its line (after one blank, '#' included) at its first pass
// and holds no key; its escapes become the keys the field reads.
TEST(KeyScriptTest, TextLinesTypeTheRestOfTheirLine) {
  // Only one blank after TEXT is dropped, so a second blank is typed; a tab may stand for that
  // blank; a raw carriage return ending the line is dropped while an escaped \r is kept; a bare
  // TEXT types the empty string.
  const struct {
    const char* line;
    const char* typed;
  } cases[] = {
      {"1 TEXT ユウキ\\r", "ユウキ\r"},
      {"1 TEXT ユウx\\bキ\\r\r", "ユウx\bキ\r"},
      {"3   TEXT  two blanks", " two blanks"},
      {"1 TEXT # not a comment ", "# not a comment "},
      {"1 TEXT a\\\\b\\e", "a\\b\x1b"},
      {"1 TEXT", ""},
      {"1\tTEXT\tx", "x"},
  };
  for (const auto& c : cases) {
    std::vector<KeyScriptLine> lines;
    std::string error;
    ASSERT_TRUE(ParseKeyScript(c.line, &lines, &error)) << c.line << ": " << error;
    ASSERT_EQ(lines.size(), 1u) << c.line;
    EXPECT_TRUE(lines[0].typesText) << c.line;
    EXPECT_EQ(lines[0].text, c.typed) << c.line;
    EXPECT_TRUE(lines[0].keys.empty()) << c.line;
  }
  std::vector<KeyScriptLine> lines;
  std::string error;
  // A text of exactly kKeyScriptTextBytes bytes is accepted and one byte more fails, so the limit
  // includes its own value.
  const std::string longest = "1 TEXT " + std::string(kKeyScriptTextBytes, 'a');
  EXPECT_TRUE(ParseKeyScript(longest, &lines, &error)) << error;
  EXPECT_FALSE(ParseKeyScript(longest + "a", &lines, &error));
  EXPECT_EQ(error, "line 1: the text is longer than " + std::to_string(kKeyScriptTextBytes) + " bytes");
}

TEST(KeyScriptTest, TextIsTypedOnceAtItsLinesFirstPass) {
  std::vector<KeyScriptLine> lines;
  std::string error;
  // Lines run back to back: RETURN holds passes 0 and 1, "ab" is typed at pass 2 only while passes
  // 2 to 4 hold no key, "c" is typed at pass 5, Z holds passes 6 and 7, and from pass 8 on there
  // is neither text nor key.
  ASSERT_TRUE(ParseKeyScript("2 RETURN\n3 TEXT ab\n1 TEXT c\n2 Z\n", &lines, &error)) << error;
  const struct {
    long long pass;
    const char* typed;  // nullptr: nothing typed
    std::vector<int> keys;
  } cases[] = {
      {0, nullptr, {DX_KEY_RETURN}}, {1, nullptr, {DX_KEY_RETURN}}, {2, "ab", {}}, {3, nullptr, {}},
      {4, nullptr, {}}, {5, "c", {}}, {6, nullptr, {DX_KEY_Z}}, {8, nullptr, {}}, {1000000, nullptr, {}},
  };
  for (const auto& c : cases) {
    const std::string* typed = TextForPass(lines, c.pass);
    if (c.typed) {
      ASSERT_NE(typed, nullptr) << "pass " << c.pass;
      EXPECT_EQ(*typed, c.typed) << "pass " << c.pass;
    } else {
      EXPECT_EQ(typed, nullptr) << "pass " << c.pass;
    }
    EXPECT_EQ(KeysForPass(lines, c.pass), c.keys) << "pass " << c.pass;
  }
}

TEST(KeyScriptTest, BadLinesAreReportedWithTheirNumber) {
  // Each bad line fails the whole parse, and the message names its line counted from 1; a count
  // that is not digits, a negative count and one with too many digits are all rejected, as is a
  // key word that only begins with TEXT.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"2 RETURN\nx UP\n", "line 2: \"x\" is not a count of passes"},
      {"-1 UP\n", "line 1: \"-1\" is not a count of passes"},
      {"99999999 UP\n", "line 1: \"99999999\" is not a count of passes"},
      {"1 ENTER\n", "line 1: unknown key \"ENTER\""},
      {"0 TEXT abc\n", "line 1: a text line needs at least one pass"},
      {"1 Z\n1 TEXT a\\qb\n", "line 2: unknown escape \"\\q\" in the text"},
      {"1 TEXT ab\\\n", "line 1: the text ends in a lone backslash"},
      {"1 TEXT a\tb\n", "line 1: a control character in the text (write \\r, \\e or \\b)"},
      {"1 TEXT \xE3\x81\n", "line 1: the text is not UTF-8"},
      {"1 TEXT a\xFF" "b\n", "line 1: the text is not UTF-8"},
      {"1 TEXTS\n", "line 1: unknown key \"TEXTS\""},
  };
  for (const auto& c : cases) {
    std::vector<KeyScriptLine> lines;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(c.text, &lines, &error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
  std::vector<KeyScriptLine> lines;
  std::string error;
  // A file that does not exist fails to load; KeyScriptCode turns a key's script name into its DX
  // key code.
  EXPECT_FALSE(LoadKeyScript("/nonexistent/keys.txt", &lines, &error));
  EXPECT_EQ(KeyScriptCode("F5"), DX_KEY_F5);
  EXPECT_EQ(KeyScriptCode("NUMPAD2"), DX_KEY_NUMPAD2);
}

TEST(KeyScriptTest, HeldKeysStandForTheKeyboardUntilCleared) {
  dxtest::HoldKeys({DX_KEY_LEFT});
  uint8_t keys[DX_KEY_COUNT];
  DxGetKeyboardState(keys);
  EXPECT_EQ(keys[DX_KEY_LEFT], 1);
  // A pushed state serves only the next single read; the held keys stand again from the read after
  // it until ClearScriptedInput drops them.
  dxtest::PushKeyState({DX_KEY_X});  // a queued state still goes first
  DxGetKeyboardState(keys);
  EXPECT_EQ(keys[DX_KEY_X], 1);
  EXPECT_EQ(keys[DX_KEY_LEFT], 0);
  DxGetKeyboardState(keys);
  EXPECT_EQ(keys[DX_KEY_LEFT], 1);
  dxtest::ClearScriptedInput();
  DxGetKeyboardState(keys);
  EXPECT_EQ(keys[DX_KEY_LEFT], 0);
}

TEST(KeyScriptTest, TheKeysOptionTakesAFileName) {
  PlayerOptions o;
  std::string error;
  // The file name is kept as written, not joined with the "/cur" argument; --keys given as the
  // last argument, with no name after it, is an error.
  ASSERT_TRUE(ParsePlayerArguments({"game", "--keys", "run.keys"}, "/cur", &o, &error)) << error;
  EXPECT_EQ(o.keysFile, "run.keys");
  EXPECT_FALSE(ParsePlayerArguments({"game", "--keys"}, "/cur", &o, &error));
  EXPECT_EQ(error, "--keys needs a file name");
}

// --keys takes only a regular file of at most the key scripts' limit; anything else is a
// clear error at once (a FIFO never blocks, a device is never read).
TEST(KeyScriptTest, OnlyRegularFilesWithinTheLimitAreRead) {
  // The folder gets a FIFO, a file one byte over the key-script limit and a small valid script, so
  // each kind of path can be tried against LoadKeyScript.
  char pattern[] = "/tmp/keys_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0644), 0);
  const int fd = ::open((folder + "/big.txt").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // Truncating to one byte past the limit makes the file just too large without writing any of its
  // contents.
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(ReadLimitOf(ReadKind::kKeyScript).maxBytes + 1)), 0);
  ::close(fd);
  {
    FILE* f = std::fopen((folder + "/keys.txt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("2 Z\n", f);
    std::fclose(f);
  }
  struct Case {
    std::string path;
    bool read;
    std::string error;
  };
  const std::string limit = std::to_string(ReadLimitOf(ReadKind::kKeyScript).maxBytes);
  // The folder itself and /dev/zero fail as not regular files, the oversized file names the limit
  // in bytes, and a missing file reports only that it cannot be read.
  const Case cases[] = {
      {folder + "/keys.txt", true, ""},
      {folder + "/fifo", false, folder + "/fifo is not a regular file"},
      {folder, false, folder + " is not a regular file"},
      {"/dev/zero", false, "/dev/zero is not a regular file"},
      {folder + "/big.txt", false, folder + "/big.txt is larger than " + limit + " bytes"},
      {folder + "/none.txt", false, "cannot read " + folder + "/none.txt"},
  };
  for (const Case& c : cases) {
    std::vector<KeyScriptLine> lines;
    std::string error;
    // Each case starts from fresh lines and an empty error, so a success must leave the error text
    // empty.
    EXPECT_EQ(LoadKeyScript(c.path, &lines, &error), c.read) << c.path;
    EXPECT_EQ(error, c.error);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
