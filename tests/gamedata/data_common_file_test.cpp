/*
 * Tests LoadCommonFile, which reads a file made by WriteCommonFile and puts its events into
 * GameCommonEvents from a given index on. Before each test the fixture makes a scratch game folder
 * holding ten events named old0 to old9 with list tag 55, and it resets the game state after.
 * Files are written as raw bytes, so cut, oversized or misplaced ones can be tried. A good load
 * returns the number of events read. A refused file returns -1 and leaves the list as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/game_state_fixture.h"
#include "foundation/error_report.h"
#include "gamedata/common_events.h"
#include "gamedata/data_file.h"

namespace fs = std::filesystem;

class CommonFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    dir = testsupport::MakeScratchFolder("common_file_test");
    fs::create_directories(dir / "ev");
    GameFolder = dir.string() + "/";
    GameCommonEvents.SetCount(10);
    GameCommonEvents.tag = 55;
    for (int i = 0; i < 10; ++i) GameCommonEvents[i].name = "old" + std::to_string(i);
  }
  void TearDown() override {
    testsupport::RemoveScratchFolder(dir);
    ResetGameState();
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  std::vector<uint8_t> TwoEvents() {
    std::vector<CommonEvent> events(2);
    events[0].name = "new0";
    events[1].name = "new1";
    events[1].commands.front().args[0] = -1;
    // The flag passed here, true, and the false in EmptyFileAnswersZero show up after the load as
    // DataTextIsUtf8 being 1 and 0.
    return WriteCommonFile(events, true);
  }
  fs::path dir;
  GameStateGuard keep;
};

TEST_F(CommonFileTest, AppendsAtTheGivenIndex) {
  Write("ev/two.common", TwoEvents());
  CommandFormatRevision = 3;
  // Index 10 is one past the ten events, so the load appends and the list grows to 12. The new
  // events get ids 10 and 11 from their slots and take the list's tag 55. The backslash path still
  // finds the file under ev/.
  EXPECT_EQ(LoadCommonFile("ev\\two.common", 10, 0), 2);
  // Loading does not leave the file's command revision in the global.
  EXPECT_EQ(CommandFormatRevision, 3);
  ASSERT_EQ(GameCommonEvents.Size(), 12u);
  EXPECT_EQ(GameCommonEvents[10].id, 10);
  EXPECT_EQ(GameCommonEvents[11].id, 11);
  EXPECT_EQ(GameCommonEvents[11].name, "new1");
  EXPECT_EQ(GameCommonEvents[11].listTag, 55);
  EXPECT_EQ(DataTextIsUtf8, 1);
}

TEST_F(CommonFileTest, OverwritesInsideTheList) {
  Write("two.common", TwoEvents());
  // Index 3 lies inside the list, so slots 3 and 4 are overwritten and the size stays 10.
  EXPECT_EQ(LoadCommonFile("two.common", 3, 0), 2);
  EXPECT_EQ(GameCommonEvents.Size(), 10u);
  EXPECT_EQ(GameCommonEvents[3].name, "new0");
  EXPECT_EQ(GameCommonEvents[5].name, "old5");
}

TEST_F(CommonFileTest, RefusedFilesLeaveTheListAlone) {
  Write("zero.common", std::vector<uint8_t>(8, 0));
  std::vector<uint8_t> cut = TwoEvents();
  cut.resize(cut.size() - 10);
  Write("cut.common", cut);
  std::vector<uint8_t> huge = TwoEvents();
  // Bytes 4 to 7 are read as the event count; setting the low byte to 0xFF and the high byte to
  // 0x7F claims far more events than the file holds.
  huge[4] = 0xFF;
  huge[7] = 0x7F;  // count far beyond the bytes
  Write("huge.common", huge);
  Write("../outside.common", TwoEvents());
  Write("two.common", TwoEvents());
  EXPECT_EQ(LoadCommonFile("zero.common", 10, 0), -1);
  EXPECT_EQ(LoadCommonFile("missing.common", 10, 0), -1);
  EXPECT_EQ(LoadCommonFile("cut.common", 10, 0), -1);
  EXPECT_EQ(LoadCommonFile("huge.common", 10, 0), -1);
  // A path that climbs out of the game folder is refused even though the file exists.
  EXPECT_EQ(LoadCommonFile("../outside.common", 10, 0), -1);
  // A name that already carries the game folder in front is refused too.
  EXPECT_EQ(LoadCommonFile(GameFolder + "two.common", 10, 0), -1);
  EXPECT_EQ(LoadCommonFile("two.common", -1, 0), -1);
  EXPECT_EQ(GameCommonEvents.Size(), 10u);
  EXPECT_EQ(GameCommonEvents[9].name, "old9");
  // Removes the file written next to the scratch folder.
  fs::remove(dir.parent_path() / "outside.common");
}

TEST_F(CommonFileTest, EmptyFileAnswersZero) {
  Write("none.common", WriteCommonFile({}, false));
  EXPECT_EQ(LoadCommonFile("none.common", 10, 0), 0);
  EXPECT_EQ(GameCommonEvents.Size(), 10u);
  EXPECT_EQ(DataTextIsUtf8, 0);
}
