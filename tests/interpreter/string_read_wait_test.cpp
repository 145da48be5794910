// The string command's read of a large text file waits over frames (the text made ready on a
// worker, its codes expanded a slice per frame) and leaves what the read done at once leaves:
// each file below is a line repeated past the size that waits, and the read must give the
// line's own read (a small file, read at once) repeated. An interpreter cleared or destroyed
// while a read waits drops it safely.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "foundation/error_report.h"
#include "foundation/text_encoding.h"
#include "gamedata/data_file.h"
#include "gamedata/game_data_version.h"
#include "interpreter/string_read_wait.h"
#include "script_fixture.h"

namespace {

using testsupport::Var;

constexpr int32_t kTarget = 3000001;
const std::string kMark = "\xEF\xBB\xBF";

EventCommand Cmd(IntList args, StringList strings = {}) {
  EventCommand c;
  c.args = std::move(args);
  c.strings = std::move(strings);
  return c;
}

class StringReadWaitTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    RegisterStringCommands();
    GameDataVersion = 360;
    DataTextIsUtf8 = 1;
  }
  void TearDown() override {
    LiveVariables.SetSystemVariable(150, 0);
    ScriptTest::TearDown();
  }

  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(GameFolder + name, std::ios::binary) << bytes;
  }

  // Runs the read on an interpreter of its own, frame after frame until its list ends;
  // answers the frames it took.
  static int ReadAcrossFrames(const std::string& name, int32_t target, int32_t encoding) {
    return RunAcrossFrames(Cmd({122, target, 0x500, 0, encoding}, {name}));
  }
};

TEST_F(StringReadWaitTest, LargeReadsOverFramesMatchTheReadsDoneAtOnce) {
  struct Case {
    const char* name;
    std::string line;
    int32_t encoding;
    bool mark;
    int version;
    bool raw;
    std::string after;  // written behind the repeated lines
  };
  const std::string kana = "\xE3\x81\x82\xE3\x81\x84 text of the day\r\n";
  const std::string codePageKana = Utf8ToCodePage(kana.c_str(), DataLocaleName());
  const Case cases[] = {
      {"plain words", "the quick brown fox\n", 1, false, 360, false, ""},
      {"codes to expand", "\\v[1] and \\c[2]colour\\c[0] \\\\ back\r\n", 0, false, 360, false, ""},
      {"codes, expanded by the store below version 340", "\\v[1]\\c[3]x\r\n", 0, false, 330, false, ""},
      {"codes in raw-text mode", "\\v[1]\\c[3]x\r\n", 0, false, 360, true, ""},
      {"a byte-order mark", "\\v[1] marked\n", 0, true, 360, false, ""},
      {"the code page by argument", codePageKana, 2, false, 360, false, ""},
      {"the code page by content", codePageKana, 0, false, 360, false, ""},
      {"up to a zero byte", "words\n", 1, false, 360, false, std::string("\0\\v[1]tail", 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameDataVersion = c.version;
    LiveVariables.SetSystemVariable(150, c.raw ? 1 : 0);
    const std::string head = c.mark ? kMark : "";
    Write("line.txt", head + c.line);
    ASSERT_EQ(ReadAcrossFrames("line.txt", kTarget, c.encoding), 1);
    const std::string once = Text(kTarget);
    ASSERT_FALSE(once.empty());
    std::string big = head;
    std::string expected;
    while (big.size() < kStringReadWaitBytes + 1000) {
      big += c.line;
      expected += once;
    }
    Write("big.txt", big + c.after);
    PutText(kTarget, "old");
    EXPECT_GT(ReadAcrossFrames("big.txt", kTarget, c.encoding), 1);  // it waited
    EXPECT_EQ(Text(kTarget), expected);
  }
}

// A numeric target receives the number the text starts with, as from a read done at once.
TEST_F(StringReadWaitTest, NumericTargetTakesTheLeadingNumber) {
  const std::string head = "427\\c[2] and more\n";
  Write("line.txt", head);
  ASSERT_EQ(ReadAcrossFrames("line.txt", Var(3), 1), 1);
  const int32_t once = Get(Var(3));
  EXPECT_EQ(once, 427);
  std::string big = head;
  while (big.size() < kStringReadWaitBytes) big += "lines of words\n";
  Write("big.txt", big);
  Put(Var(3), -1);
  EXPECT_GT(ReadAcrossFrames("big.txt", Var(3), 1), 1);
  EXPECT_EQ(Get(Var(3)), once);
}

// The interpreter let go (cleared, or destroyed) in the middle of a wait: the worker's text is
// dropped with it, and the target keeps its text.
TEST_F(StringReadWaitTest, ReadDroppedWithItsInterpreter) {
  std::string big;
  while (big.size() < 4 * kStringReadWaitBytes) big += "\\v[1] \\c[2]words\\c[0]\r\n";
  Write("big.txt", big);
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "cleared");
    PutText(kTarget, "old");
    auto in = std::make_unique<Game_EventInterpreter>();
    in->ownCommands = {Cmd({122, kTarget, 0x500, 0, 1}, {"big.txt"}), Cmd({kEndOfListCode})};
    in->Start(in->ownCommands, -1, 7, -1, -1);
    CommandsThisFrame = 0;
    in->Run();
    ASSERT_TRUE(in->Running());
    ASSERT_NE(in->stringRead, nullptr);
    if (destroy) in.reset();
    else in->ClearState();
    EXPECT_EQ(Text(kTarget), "old");
  }
}

}  // namespace
