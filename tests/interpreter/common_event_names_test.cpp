// The common-event name index as the call by name (300) and the name lookup code meet it:
// built at start-up and at the reload from the named events in list order, and extended
// the same way by a ".common" import.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/game_files.h"
#include "gamedata/common_events.h"
#include "gamedata/data_loader.h"
#include "interpreter/event_runner.h"
#include "script_fixture.h"

namespace {

using testsupport::Commands;
using testsupport::Var;

constexpr int32_t kExpandName = 1 << 8;

struct NameCase {
  const char* what;
  std::vector<std::string> names;      // the common events, by number
  std::vector<std::string> imported;   // the events of "extra.common", imported first when not empty
  std::string called;                  // the name command 300 calls (expanded when it holds a code)
  int expected;                        // the event it reaches, -1 none
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

class CommonEventNames : public ScriptTest, public ::testing::WithParamInterface<NameCase> {
 protected:
  // Each event records its own number plus one in Var(1).
  static CommonEvent Recorder(int number, const std::string& name) {
    CommonEvent e;
    e.name = name;
    e.commands = Commands().Add({121, Var(1), number + 1, 0, VarFlags(0, 0, kLitAB)}).List();
    return e;
  }
  // The events in memory, indexed as start-up indexes them.
  void BuildAtStartUp(const std::vector<std::string>& names) {
    GameCommonEvents.SetCount(static_cast<int>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) GameCommonEvents.events[i] = Recorder(static_cast<int>(i), names[i]);
    RebuildCommonEventIndexes();
  }
  // The events written to "CommonEvent.dat" and read again by the data reload.
  void BuildByReload(const std::vector<std::string>& names) {
    CommonEventList file;
    file.SetCount(static_cast<int>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) file.events[i] = Recorder(static_cast<int>(i), names[i]);
    WriteBytes(BasicDataPath("CommonEvent.dat"), WriteCommonEventData(file, true));
    GameCommonEvents.SetCount(1);
    GameCommonEvents.events[0].name = "stale";
    RebuildCommonEventIndexes();
    ReloadCommonEvents();
    ASSERT_EQ(GameCommonEvents.Size(), names.size());
  }
  static void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    ClearFolderListingCache();
  }
  // Runs the list on the root interpreter (an import is refused elsewhere).
  static void RunOnRoot(const EventCommandList& list) {
    Game_EventInterpreter& root = RootInterpreter();
    root.ownCommands = list;
    root.Start(root.ownCommands, -1, -1, -1, -1);
    Drive(root, 10);
  }
  // Imports "extra.common" (its events numbered after the list's) without calling on.
  void Import(const std::vector<std::string>& names) {
    const int first = static_cast<int>(GameCommonEvents.Size());
    std::vector<CommonEvent> events;
    for (size_t i = 0; i < names.size(); ++i) events.push_back(Recorder(first + static_cast<int>(i), names[i]));
    WriteBytes(std::filesystem::path(GameFolder) / "extra.common", WriteCommonFile(events, true));
    RunOnRoot(Commands().Add({300, 0, 0}, 0, {"extra.common"}).List());
    ASSERT_EQ(GameCommonEvents.Size(), static_cast<size_t>(first) + names.size());
    Put(Var(1), 0);
  }
  // Calls by name and answers the number of the event reached (-1 none).
  int CallByName(const std::string& name) {
    const int32_t flags = name.find('\\') == std::string::npos ? 0 : kExpandName;
    RunOnRoot(Commands().Add({300, 0, flags}, 0, {name}).List());
    return Get(Var(1)) - 1;
  }
  static std::string IdOf(const std::string& name) {
    std::string code = "<<GET_COMMONEVENT_ID_FROM_NAME>>" + name;
    return RootInterpreter().EvaluateSpecialStringCode(code);
  }
};

TEST_P(CommonEventNames, TheLaterOfEqualNamesHoldsItAndUnnamedEventsAreNotIndexed) {
  const NameCase& c = GetParam();
  for (const bool byReload : {false, true}) {
    SCOPED_TRACE(byReload ? "read again by the reload" : "indexed at start-up");
    if (byReload) BuildByReload(c.names);
    else BuildAtStartUp(c.names);
    StartWorld();  // the root interpreter, reset as root
    if (!c.imported.empty()) Import(c.imported);
    Put(Var(1), 0);
    EXPECT_EQ(CallByName(c.called), c.expected);
    if (c.called.find('\\') == std::string::npos) {
      EXPECT_EQ(IdOf(c.called), std::to_string(c.expected));
    }
    EXPECT_EQ(IdOf(""), "-1") << "an unnamed event is never found by name";
    EXPECT_TRUE(Reports().empty()) << (Reports().empty() ? std::string() : Reports().front());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, CommonEventNames,
    ::testing::Values(
        NameCase{"a unique name", {"", "menu", "shop"}, {}, "shop", 2},
        NameCase{"two events of a name: the later", {"menu", "shop", "menu"}, {}, "menu", 2},
        NameCase{"three of a name among unnamed", {"x", "", "x", "", "x", ""}, {}, "x", 4},
        NameCase{"an empty name calls nothing", {"", "menu", ""}, {}, "", -1},
        NameCase{"a name expanding to nothing calls nothing", {"", "menu"}, {}, "\\s[1]", -1},
        NameCase{"a name not there", {"menu"}, {}, "Menu", -1},
        NameCase{"an import takes an existing name", {"menu", "shop"}, {"shop", ""}, "shop", 2},
        NameCase{"an import's duplicates: the later", {"menu"}, {"item", "", "item"}, "item", 3},
        NameCase{"an import's unnamed event is not indexed", {"", "menu"}, {""}, "", -1},
        NameCase{"an import leaves other names alone", {"menu", "shop"}, {"item"}, "menu", 0}));

}  // namespace
