// Texts read where they lie: the string and variable commands copying a slot into itself,
// into a slot past the table and onto the end of itself; conditions reading both sides
// from slots; a set from a stored text into each kind of target; the downloaded text read
// and set while it arrives.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "gamedata/database.h"
#include "gamedata/game_data_version.h"
#include "gamedata/system_values.h"
#include "interpreter/string_set_form.h"
#include "script_fixture.h"
#include "sound_input/download_state.h"

namespace {

using testsupport::Commands;
using testsupport::Var;

constexpr int32_t kS1 = 3000001;
constexpr int32_t kS2 = 3000002;
constexpr int32_t kPastTable = 3000090;
constexpr int32_t kCommonSelfPastRows = 15000000 + 40 * 100 + 9;
constexpr int32_t kDownloadedText = 9900022;

class StringReadTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    RegisterStringCommands();
    GameDataVersion = 360;
  }
  void TearDown() override {
    {
      std::lock_guard<std::mutex> hold(Download.receivedLock);
      Download.ClearReceived();
      Download.hasBuffer = false;
    }
    ScriptTest::TearDown();
  }
  static void Receive(const std::string& bytes) {
    std::lock_guard<std::mutex> hold(Download.receivedLock);
    Download.received += bytes;
    Download.hasBuffer = true;
  }
  static EventCommand Make(std::vector<int32_t> args, std::vector<std::string> strings = {}) {
    EventCommand e;
    e.args = std::move(args);
    e.strings = std::move(strings);
    return e;
  }
  // One command and the end of the list.
  void RunOne(std::vector<int32_t> args, std::vector<std::string> strings = {}) {
    EventCommandList list{Make(std::move(args), std::move(strings))};
    for (const EventCommand& e : Commands().List()) list.push_back(e);
    RunGeneral(list);
  }
  // A branch of one condition: Var(0) is 1 when it holds, 99 when not.
  void RunCondition(std::vector<int32_t> args, std::vector<std::string> strings = {}) {
    EventCommandList list{Make(std::move(args), std::move(strings))};
    Commands c;
    c.Add({401, 1}, 0)
        .Add({121, Var(0), 1, 0, VarFlags(0, 0, kLitAB)}, 1)
        .Add({420, 0}, 0)
        .Add({121, Var(0), 99, 0, VarFlags(0, 0, kLitAB)}, 1)
        .Add({499}, 0);
    for (const EventCommand& e : c.List()) list.push_back(e);
    Put(Var(0), 0);
    RunGeneral(list);
  }
};

// A text long enough to live outside the string object, so that a moved or freed slot is
// noticed.
const std::string kLong = std::string(200, 'a') + "b";

// No strings, two numbers, and a user database of one text field and one row.
void EmptyStores() {
  LiveVariables.stringVariables.clear();
  LiveVariables.commonSelfStrings.clear();
  UserDatabase.SetTypeCount(0);
  UserDatabase.SetTypeCount(1);
  UserDatabase.AppendFields(0, ByteList{2}, 1, IntList(1, 0));
  UserDatabase.SetDataCount(0, 1);
  LiveVariables.variableSets[0].assign(2, 0);
}

// Holds the table at its size, so that the next growth moves every text in it.
void Tighten() {
  LiveVariables.stringVariables.shrink_to_fit();
  for (auto& row : LiveVariables.commonSelfStrings) row.shrink_to_fit();
  LiveVariables.commonSelfStrings.shrink_to_fit();
}

struct CopyCase {
  const char* name;
  std::vector<int32_t> command;
  int32_t target;
  std::string expected;
};

TEST_F(StringReadTest, ASlotCopiedIntoItselfOrPastTheTable) {
  const CopyCase cases[] = {
      {"string set onto itself", {122, kS1, 1, kS1}, kS1, kLong},
      {"string append onto itself", {122, kS1, 0x101, kS1}, kS1, kLong + kLong},
      {"string set past the table", {122, kPastTable, 1, kS1}, kPastTable, kLong},
      {"string append past the table", {122, kPastTable, 0x101, kS1}, kPastTable, kLong},
      {"string set into common self rows that grow", {122, kCommonSelfPastRows, 1, kS1}, kCommonSelfPastRows, kLong},
      {"variable set onto itself", {121, kS1, kS1, 0, VarFlags(0, 0)}, kS1, kLong},
      {"variable append onto itself", {121, kS1, kS1, 0, VarFlags(1, 0)}, kS1, kLong + kLong},
      {"variable append of itself twice", {121, kS1, kS1, kS1, VarFlags(1, 0)}, kS1, kLong + kLong + kLong},
      {"variable set of two slots past the table", {121, kPastTable, kS1, kS2, VarFlags(0, 0)}, kPastTable, kLong + "cd"},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    LiveVariables.stringVariables.clear();
    LiveVariables.commonSelfStrings.clear();
    PutText(kS1, kLong);
    PutText(kS2, "cd");
    Tighten();
    RunOne(c.command);
    EXPECT_EQ(Text(c.target), c.expected);
    if (c.target != kS1) {
      EXPECT_EQ(Text(kS1), kLong);
    }
  }
}

TEST_F(StringReadTest, WritesPastTheTableFromAHeldRead) {
  const int32_t kCommonSelf = 15000000 + 2 * 100 + 5;
  const int32_t sources[] = {kS1, kCommonSelf};
  for (int32_t source : sources) {
    SCOPED_TRACE(source);
    LiveVariables.stringVariables.clear();
    LiveVariables.commonSelfStrings.clear();
    PutText(source, kLong);
    Tighten();
    const StringRead held = LiveVariables.GetStringVariable(source);
    ASSERT_TRUE(held.IsStored());
    // An empty text past the table reads empty already: nothing grows under the read.
    PutText(kPastTable, "");
    PutText(kCommonSelfPastRows, "");
    EXPECT_EQ(Text(kPastTable), "");
    EXPECT_EQ(Text(kCommonSelfPastRows), "");
    EXPECT_EQ(held.Text(), kLong);
    // The held text itself written past the table: the table grows and the text arrives.
    PutText(kPastTable, held.Text());
    EXPECT_EQ(Text(kPastTable), kLong);
    Tighten();
    const StringRead again = LiveVariables.GetStringVariable(source);
    PutText(kCommonSelfPastRows, again.Text());
    EXPECT_EQ(Text(kCommonSelfPastRows), kLong);
  }
}

struct ConditionCase {
  const char* name;
  int32_t right;       // a string variable, or 0 for the literal "\s[1]"
  int op;
  bool raw;            // system variable 150 set: codes written back before comparing
  std::string left;    // the text of S1
  std::string second;  // the text of S2
  bool holds;
};

TEST_F(StringReadTest, ConditionSidesReadFromSlots) {
  const std::string colour("\x01\x03\x05\x01", 4);  // an encoded colour code
  const ConditionCase cases[] = {
      {"same slot both sides", kS1, 0, false, kLong, "", true},
      {"right side holds a code that expands", kS2, 0, false, "x" + kLong, "x\\s[1]", false},
      {"right side expands to the left", kS2, 0, false, kLong, "\\s[1]", true},
      {"right side contained", kS2, 2, false, kLong + "zz", "bz", true},
      {"literal right side expands", 0, 0, false, kLong, "", true},
      {"raw mode decodes both sides", kS2, 0, true, "a" + colour, "a" + colour, true},
      {"raw mode, no code on either side", kS2, 5, true, kLong, "ab", true},
      {"right side past the table reads empty", kPastTable, 4, false, kLong, "", true},
  };
  for (const ConditionCase& c : cases) {
    SCOPED_TRACE(c.name);
    PutText(kS1, c.left);
    PutText(kS2, c.second);
    LiveVariables.SetSystemVariable(150, c.raw ? 1 : 0);
    const bool literal = c.right == 0;
    const uint32_t word = static_cast<uint32_t>(kS1) | (literal ? 0u : 1u << 24) | (static_cast<uint32_t>(c.op) << 28);
    if (literal) RunCondition({112, 1, static_cast<int32_t>(word)}, {"\\s[1]"});
    else RunCondition({112, 1, static_cast<int32_t>(word), c.right});
    EXPECT_EQ(Get(Var(0)), c.holds ? 1 : 99);
    LiveVariables.SetSystemVariable(150, 0);
  }
}

// A text marked as stored unexpanded is expanded when first read. A mark on a slot past the
// table (as a damaged save may hold) expands the empty text it reads: the table does not grow
// under the other side's read.
TEST_F(StringReadTest, UnexpandedMarkPastTheTableLeavesTheOtherSide) {
  PutText(kS1, kLong);
  Tighten();
  LiveVariables.unexpandedStrings[kPastTable] = 1;
  const uint32_t word = static_cast<uint32_t>(kS1) | (1u << 24) | (4u << 28);  // does not contain
  RunCondition({112, 1, static_cast<int32_t>(word), kPastTable});
  EXPECT_EQ(Get(Var(0)), 1);
  EXPECT_EQ(LiveVariables.unexpandedStrings.count(kPastTable), 0u);
}

TEST_F(StringReadTest, DownloadedTextReadWhileItArrives) {
  Receive("first part ");
  const StringRead held = GetStringVariable(kDownloadedText);
  EXPECT_TRUE(held.IsStored());
  EXPECT_EQ(held.Text(), "first part ");
  EXPECT_EQ(GetSystemString(22), GetDownloadedText());

  // A condition and a copy in the frames after more arrived see all of it.
  Receive("second part");
  const uint32_t contains = static_cast<uint32_t>(kDownloadedText) | (2u << 28);
  RunCondition({112, 1, static_cast<int32_t>(contains)}, {"part second"});
  EXPECT_EQ(Get(Var(0)), 1);
  EXPECT_EQ(held.Text(), "first part second part");  // the read names the text, not a copy of it
  RunOne({122, kS1, 1, kDownloadedText});
  EXPECT_EQ(Text(kS1), "first part second part");

  // The leading number of the text, read by the variable command.
  {
    std::lock_guard<std::mutex> hold(Download.receivedLock);
    Download.ClearReceived();
  }
  Receive("  42 apples");
  RunOne({121, Var(1), kDownloadedText, 0, VarFlags(0, 0, kLitB)});
  EXPECT_EQ(Get(Var(1)), 42);
}

struct StoredSetCase {
  const char* name;
  int version;
  int raw;             // system variable 150
  int32_t flags;       // of the string command: source 1 and the operation
  int32_t target;      // argument 1: a variable, or one naming the target (flags 0x10)
  std::string source;  // the text of S2
  int32_t readBack;    // where the result lands
  std::string expected;
};

// A set from a stored text, with the codes in it kept or expanded as the game's version and
// the raw-text mode ask, into each kind of target.
TEST_F(StringReadTest, SetFromAStoredText) {
  constexpr int32_t kV1 = 2000001;  // the variable that "\\v[1]" shows
  constexpr int32_t kUserCell = 1000000000 + 0 * 1000000 + 30 * 100 + 0;  // a row past the type's
  const std::string backslash("\x01\x02\x01", 3);  // an encoded literal backslash
  const std::string rightAligned("\x01\x02\x15", 3);  // "<R>" encoded
  const StoredSetCase cases[] = {
      {"code kept", 360, 0, 1, kS1, "a\\v[1]b", kS1, "a\\v[1]b"},
      {"code expanded again by old game data", 330, 0, 1, kS1, "a\\v[1]b", kS1, "a7b"},
      {"old game data, no code", 330, 0, 1, kS1, kLong + "<L", kS1, kLong + "<L"},
      {"old game data, an alignment code", 330, 0, 1, kS1, "<R>" + kLong, kS1, rightAligned + kLong},
      {"raw mode decodes an encoded code", 360, 1, 1, kS1, "a" + backslash + "b", kS1, "a\\b"},
      {"encoded code kept", 360, 0, 1, kS1, "a" + backslash + "b", kS1, "a" + backslash + "b"},
      {"unlisted operation sets", 360, 0, 0xC01, kS1, kLong, kS1, kLong},
      {"numeric target takes the leading number", 360, 0, 1, kV1, "  42 apples", kV1, "42"},
      {"target named by a variable", 360, 0, 0x11, kV1, kLong, kS1, kLong},
      {"string variable past the table", 360, 0, 1, kPastTable, kLong, kPastTable, kLong},
      {"common self rows that grow", 360, 0, 1, kCommonSelfPastRows, kLong, kCommonSelfPastRows, kLong},
      {"database rows that grow", 360, 0, 1, kUserCell, kLong, kUserCell, kLong},
  };
  for (const StoredSetCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameDataVersion = c.version;
    EmptyStores();
    Put(kV1, c.flags & 0x10 ? kS1 : 7);
    PutText(kS2, c.source);
    Tighten();
    LiveVariables.SetSystemVariable(150, c.raw);
    RunOne({122, c.target, c.flags, kS2});
    LiveVariables.SetSystemVariable(150, 0);
    if (c.readBack == kV1) {
      EXPECT_EQ(std::to_string(Get(kV1)), c.expected);
    } else {
      EXPECT_EQ(Text(c.readBack), c.expected);
    }
    EXPECT_EQ(Text(kS2), c.source);
  }
}

struct VariableSetCase {
  const char* name;
  int raw;              // system variable 150
  int assign;           // 0 set, 1 append
  int32_t b;            // the second operand, 0: none
  int32_t target;
  std::string before;   // the target's text before
  std::string source;   // the text of S2
  std::string expected;
};

// The variable command setting a string variable from a stored text: the text's codes are
// expanded in every game version, the raw-text mode only drops carriage returns, and a text
// without codes arrives as it is, into each kind of target.
TEST_F(StringReadTest, VariableCommandSetFromAStoredText) {
  constexpr int32_t kS3 = 3000003;
  constexpr int32_t kUserCell = 1000000000 + 0 * 1000000 + 30 * 100 + 0;  // a row past the type's
  const std::string backslash("\x01\x02\x01", 3);  // an encoded literal backslash
  const std::string rightAligned("\x01\x02\x15", 3);  // "<R>" encoded
  const VariableSetCase cases[] = {
      {"no code", 0, 0, 0, kS1, "", kLong, kLong},
      {"a code expanded", 0, 0, 0, kS1, "", "a\\v[1]b", "a7b"},
      {"an alignment code", 0, 0, 0, kS1, "", "<R>" + kLong, rightAligned + kLong},
      {"a carriage return", 0, 0, 0, kS1, "", kLong + "\r\n", kLong + "\n"},
      {"an encoded code kept", 0, 0, 0, kS1, "", "a" + backslash + "b", "a" + backslash + "b"},
      {"raw mode keeps the code", 1, 0, 0, kS1, "", "a\\v[1]\r\nb", "a\\v[1]\nb"},
      {"raw mode keeps an encoded code", 1, 0, 0, kS1, "", "a" + backslash + "b", "a" + backslash + "b"},
      {"an error mark stores nothing", 0, 0, 0, kS1, "old", "<<ERROR>>", ""},
      {"appended to an empty text", 0, 1, 0, kS1, "", kLong, kLong},
      {"appended to a text", 0, 1, 0, kS1, "x", kLong, "x" + kLong},
      {"joined with B", 0, 0, kS3, kS1, "", kLong, kLong + "cd"},
      {"into itself", 0, 0, 0, kS2, "", kLong, kLong},
      {"string variable past the table", 0, 0, 0, kPastTable, "", kLong, kLong},
      {"common self rows that grow", 0, 0, 0, kCommonSelfPastRows, "", kLong, kLong},
      {"database rows that grow", 0, 0, 0, kUserCell, "", kLong, kLong},
  };
  for (const int version : {330, 360}) {
    GameDataVersion = version;
    for (const VariableSetCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(version));
      EmptyStores();
      Put(2000001, 7);
      PutText(kS3, "cd");
      if (c.target != kS2) PutText(c.target, c.before);
      PutText(kS2, c.source);
      Tighten();
      LiveVariables.SetSystemVariable(150, c.raw);
      RunOne({121, c.target, kS2, c.b, VarFlags(c.assign, 0)});
      LiveVariables.SetSystemVariable(150, 0);
      EXPECT_EQ(Text(c.target), c.expected);
      if (c.target != kS2) {
        EXPECT_EQ(Text(kS2), c.source);
      }
    }
  }
}

// The variable command setting a string variable to the downloaded text while it arrives:
// the text as it stands, its codes expanded, also those that came after a read found none.
TEST_F(StringReadTest, VariableCommandSetFromTheDownloadedText) {
  LiveVariables.variableSets[0].assign(2, 0);
  Put(2000001, 7);
  Receive(kLong);
  RunOne({121, kS1, kDownloadedText, 0, VarFlags(0, 0)});
  EXPECT_EQ(Text(kS1), kLong);
  Receive("<");
  RunOne({121, kS1, kDownloadedText, 0, VarFlags(0, 0)});
  EXPECT_EQ(Text(kS1), kLong + "<");
  Receive("L>\\v[1]");
  RunOne({121, kS1, kDownloadedText, 0, VarFlags(0, 0)});
  EXPECT_EQ(Text(kS1), kLong + std::string("\x01\x02\x13", 3) + "7");
  EXPECT_EQ(GetDownloadedText(), kLong + "<L>\\v[1]");
}

// The downloaded text set into a string variable while it arrives: each set copies the text
// as it stands, and a later set over the earlier copy brings all of it. Set into itself it
// stays as it is. Its codes are kept, or expanded again by old game data.
TEST_F(StringReadTest, DownloadedTextSetWhileItArrives) {
  Receive("first ");
  RunOne({122, kS1, 1, kDownloadedText});
  EXPECT_EQ(Text(kS1), "first ");
  Receive(kLong + "\\v[1]");
  EXPECT_EQ(Text(kS1), "first ");
  RunOne({122, kS1, 1, kDownloadedText});
  EXPECT_EQ(Text(kS1), "first " + kLong + "\\v[1]");
  Receive("end");
  RunOne({122, kS1, 1, kDownloadedText});
  EXPECT_EQ(Text(kS1), "first " + kLong + "\\v[1]end");

  RunOne({122, kDownloadedText, 1, kDownloadedText});
  EXPECT_EQ(GetDownloadedText(), "first " + kLong + "\\v[1]end");
  RunOne({122, kDownloadedText, 0x101, kDownloadedText});
  EXPECT_EQ(GetDownloadedText(), "first " + kLong + "\\v[1]end");

  GameDataVersion = 330;
  LiveVariables.variableSets[0].assign(2, 0);
  Put(2000001, 7);
  RunOne({122, kS2, 1, kDownloadedText});
  EXPECT_EQ(Text(kS2), "first " + kLong + "7end");

  // A text found without codes is looked at again once more bytes came.
  {
    std::lock_guard<std::mutex> hold(Download.receivedLock);
    Download.ClearReceived();
  }
  Receive(kLong + "<");
  RunOne({122, kS2, 1, kDownloadedText});
  EXPECT_EQ(Text(kS2), kLong + "<");
  Receive("L>\\v[1]");
  RunOne({122, kS2, 1, kDownloadedText});
  EXPECT_EQ(Text(kS2), kLong + std::string("\x01\x02\x13", 3) + "7");
}

// A set of a short text over a long one, by the command or in place as a loop performs it:
// the variable keeps no more room than twice its text.
TEST_F(StringReadTest, ASetOverALongTextLetsItsMemoryGo) {
  struct Case { const char* name; bool inPlace; std::string text; std::string expected; };
  const Case cases[] = {
      {"from a variable", false, "x", "x"},
      {"from a variable, beyond the string object", false, std::string(40, 'c'), std::string(40, 'c')},
      {"a literal in place", true, "x\\v[1]", "x7"},
      {"an empty literal in place", true, "", ""},
      {"a literal of the old size in place", true, std::string(3000, 'd') + "\\v[1]", std::string(3000, 'd') + "7"},
  };
  LiveVariables.variableSets[0].assign(2, 0);
  Put(2000001, 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutText(kS1, std::string(4000, 'a'));
    if (c.inPlace) {
      EventCommand command = Make({122, kS1, 0}, {c.text});
      StringSetForm form;
      ASSERT_TRUE(DecodeStringSetForm(command, form));
      ASSERT_TRUE(PerformStringSetForm(form));
    } else {
      PutText(kS2, c.text);
      RunOne({122, kS1, 1, kS2});
    }
    EXPECT_EQ(Text(kS1), c.expected);
    EXPECT_LE(LiveVariables.stringVariables[1].capacity(), std::max<size_t>(2 * c.expected.size(), 15));
  }
}

}  // namespace
