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

TEST(KeyScriptTest, BadLinesAreReportedWithTheirNumber) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"2 RETURN\nx UP\n", "line 2: \"x\" is not a count of passes"},
      {"-1 UP\n", "line 1: \"-1\" is not a count of passes"},
      {"99999999 UP\n", "line 1: \"99999999\" is not a count of passes"},
      {"1 ENTER\n", "line 1: unknown key \"ENTER\""},
  };
  for (const auto& c : cases) {
    std::vector<KeyScriptLine> lines;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(c.text, &lines, &error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
  std::vector<KeyScriptLine> lines;
  std::string error;
  EXPECT_FALSE(LoadKeyScript("/nonexistent/keys.txt", &lines, &error));
  EXPECT_EQ(KeyScriptCode("F5"), DX_KEY_F5);
  EXPECT_EQ(KeyScriptCode("NUMPAD2"), DX_KEY_NUMPAD2);
}

TEST(KeyScriptTest, HeldKeysStandForTheKeyboardUntilCleared) {
  dxtest::HoldKeys({DX_KEY_LEFT});
  uint8_t keys[DX_KEY_COUNT];
  DxGetKeyboardState(keys);
  EXPECT_EQ(keys[DX_KEY_LEFT], 1);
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
  ASSERT_TRUE(ParsePlayerArguments({"game", "--keys", "run.keys"}, "/cur", &o, &error)) << error;
  EXPECT_EQ(o.keysFile, "run.keys");
  EXPECT_FALSE(ParsePlayerArguments({"game", "--keys"}, "/cur", &o, &error));
  EXPECT_EQ(error, "--keys needs a file name");
}

// --keys takes only a regular file of at most the key scripts' limit; anything else is a
// clear error at once (a FIFO never blocks, a device is never read).
TEST(KeyScriptTest, OnlyRegularFilesWithinTheLimitAreRead) {
  char pattern[] = "/tmp/keys_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0644), 0);
  const int fd = ::open((folder + "/big.txt").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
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
    EXPECT_EQ(LoadKeyScript(c.path, &lines, &error), c.read) << c.path;
    EXPECT_EQ(error, c.error);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
