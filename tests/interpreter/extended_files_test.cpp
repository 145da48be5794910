// The extended command's folders and copies: names stay inside the game folder (a refusal
// is reported and touches nothing), existing folders are found without regard to case,
// and a copy replaces its destination in one step or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "foundation/atomic_file.h"
#include "foundation/message_lookup.h"
#include "gamedata/variables.h"
#include "interpreter/command_dispatch.h"
#include "support/event_world.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kNoSplit = "[Copy Error] Not found \">>\"";

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// Every file and folder under root with its contents (folders: "<dir>").
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    out[fs::relative(e.path(), root).string()] = e.is_directory() ? "<dir>" : ReadAll(e.path());
  return out;
}

class ExtendedFilesTest : public EventWorldTest {
 protected:
  void SetUp() override {
    EventWorldTest::SetUp();
    folder_ = testsupport::MakeScratchFolder("extended-files");
    game_ = folder_ / "game";
    fs::create_directories(game_);
    GameFolder = game_.string() + "/";
    WriteAll(folder_ / "outside" / "keep.txt", "keep");
  }
  void Run(int32_t sub, const std::string& operand) {
    command_.args = {10001, sub};
    command_.strings = {operand};
    in_.currentCommand = &command_;
    const CommandRow& row = FindCommandRow(10001);
    ASSERT_NE(row.handler, nullptr);
    EXPECT_TRUE(row.handler(in_));
  }
  void TearDown() override {
    EventWorldTest::TearDown();
    testsupport::RemoveScratchFolder(folder_);
  }
  // Whether exactly the reports given were logged since the last call (each holding its text).
  bool ReportedSince(std::vector<std::string> texts) {
    const std::vector<std::string> all = Reports();
    const size_t from = seen_;
    seen_ = all.size();
    if (all.size() - from != texts.size()) return false;
    for (size_t i = 0; i < texts.size(); ++i)
      if (all[from + i].find(texts[i]) == std::string::npos) return false;
    return true;
  }
  // Every file under the test's folder but the error log.
  std::map<std::string, std::string> Files() {
    auto all = Snapshot(folder_);
    all.erase(fs::relative(ErrorLogPath(), folder_).string());
    return all;
  }
  size_t seen_ = 0;
  fs::path folder_;
  fs::path game_;
  Game_EventInterpreter in_;
  EventCommand command_;
};

TEST_F(ExtendedFilesTest, CopiesSplitAtTheFirstArrows) {
  WriteAll(game_ / "a.txt", "alpha");
  WriteAll(game_ / "b.txt", "old b");
  WriteAll(game_ / "a", "plain a");
  struct Case {
    const char* operand;
    const char* destination;
    const char* expected;  // the destination's contents afterwards
    bool reported;
  } cases[] = {
      {"a.txt>>b.txt", "b.txt", "alpha", false},     // an existing destination is replaced
      {"a>>b>>c", "b>>c", "plain a", false},          // the rest after the first ">>" is the name
      {"missing.txt>>b.txt", "b.txt", "alpha", false}, // no source: the destination stays whole
      {"Save>>b.txt", "b.txt", "alpha", false},        // a folder is no source either
      {"a.txt b.txt", "b.txt", "alpha", true},         // no ">>": reported, nothing copied
  };
  fs::create_directories(game_ / "Save");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand);
    Run(18, c.operand);
    EXPECT_EQ(ReadAll(game_ / c.destination), c.expected);
    EXPECT_TRUE(ReportedSince(c.reported ? std::vector<std::string>{kNoSplit} : std::vector<std::string>{}));
    for (const auto& e : fs::directory_iterator((game_ / c.destination).parent_path()))
      EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  }
}

TEST_F(ExtendedFilesTest, CopiesFindFoldersWithoutRegardToCase) {
  WriteAll(game_ / "Save" / "SaveData01.sav", "slot one");
  fs::create_directories(game_ / "Save" / "Album");
  Run(18, "save/savedata01.sav>>SAVE/album/backup.sav");
  EXPECT_EQ(ReadAll(game_ / "Save" / "Album" / "backup.sav"), "slot one");
  EXPECT_TRUE(ReportedSince({}));
}

TEST_F(ExtendedFilesTest, NamesOutsideTheGameFolderAreRefused) {
  WriteAll(game_ / "a.txt", "alpha");
  SetStringVariable(3000001, "../x");
  const std::string absolute = (folder_ / "x").string();
  struct Case {
    int32_t sub;
    std::string operand;
    std::string reportedName;
  } cases[] = {
      {16, "../x", "../x"},
      {16, absolute, absolute},
      {16, "C:\\x", "C:"},
      {16, "", ""},
      {17, "../x.png", "../x.png"},
      {17, absolute + ".png", absolute + ".png"},
      {17, "C:\\x.bmp", "C:"},
      {17, "\\s[1]", "../x"},  // the name a string variable gives passes the rules as well
      {18, "a.txt>>../../b", "../../b"},
      {18, "a.txt>>" + absolute, absolute},
      {18, "a.txt>>C:\\x", "C:"},
      {18, "a.txt>>", ""},
      {18, "../outside/keep.txt>>b.txt", "../outside/keep.txt"},
      {18, "a.txt>>\\s[1]", "../x"},
  };
  const auto before = Files();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operand);
    Run(c.sub, c.operand);
    // The refusal in the current language, as the other file commands show it.
    EXPECT_TRUE(ReportedSince({LookUpMessage(L"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)")}));
    EXPECT_NE(Reports().back().find(c.reportedName), std::string::npos) << "the report names the refused name";
  }
  EXPECT_EQ(Files(), before) << "nothing inside or outside the game folder changed";
}

TEST_F(ExtendedFilesTest, FoldersAreMadeOneLevelAtATime) {
  fs::create_directories(game_ / "Save");
  struct Case {
    const char* name;
    const char* madeAt;  // empty: nothing new
  } cases[] = {
      {"Save/Album", "Save/Album"},
      {"Save/Album", ""},          // an existing folder is silent
      {"save/Photos", "Save/Photos"},  // a folder differing in case is used
      {"SAVE/album", ""},
      {"New/Deep", ""},            // one level only: the parent is missing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = Snapshot(game_);
    Run(16, c.name);
    auto after = Snapshot(game_);
    if (*c.madeAt) {
      EXPECT_EQ(after.erase(c.madeAt), 1u);
      EXPECT_TRUE(fs::is_directory(game_ / c.madeAt));
    }
    EXPECT_EQ(after, before);
    EXPECT_TRUE(ReportedSince({}));
  }
}

}  // namespace
