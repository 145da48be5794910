// A save loaded for its replay (command 220, operation 2), played through the title and the
// map scene on the demo in process: the title keeps the playback and the save's seed, the
// replayed keys (not the player's) move the game, and at the end of the entries the end
// report comes once and the game goes back to the title a second time.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/message_lookup.h"
#include "gamedata/database.h"
#include "gamedata/random.h"
#include "gamedata/replay.h"
#include "gamedata/variables.h"
#include "interpreter/event_interpreter.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "save/save_file_format.h"
#include "save/save_manager.h"
#include "support/demo_run.h"
#include "text/window_requests.h"

namespace {

constexpr int32_t kMarkVariable = 2000005;  // normal variable 5

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct ReplayRun {
  int frames;
  uint8_t flags;
};

// The replay section of a save: present, the entry count, a seed marker, then the runs.
std::vector<uint8_t> ReplaySection(const std::vector<ReplayRun>& runs) {
  std::vector<uint8_t> out{1};
  const uint32_t count = static_cast<uint32_t>(runs.size() + 1);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(count >> (8 * i)));
  out.push_back(kReplaySeedMarker);
  for (int i = 0; i < 4; ++i) out.push_back(0x2A >> (8 * i));
  for (const ReplayRun& r : runs) {
    out.push_back(static_cast<uint8_t>(r.frames));
    out.push_back(r.flags);
  }
  return out;
}

// The command as an event runs it.
void RunCommand(std::vector<int32_t> args) {
  Game_EventInterpreter in;
  EventCommand command;
  command.args = std::move(args);
  in.ownCommands = {command};
  in.Start(in.ownCommands, -1, -1, -1, -1);
  in.Run();
}

class ReplayPlaybackTest : public testsupport::DemoRun {
 protected:
  void SetUp() override {
    DemoRun::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    titleMap_ = *SystemDatabase.IntCell(7, 0, 0);
    savePath_ = GameFolder + "Save/SaveData01.sav";
  }
  // A game saved in the village, to slot 1, as the player's own saves are: its replay section
  // is the single 0 byte. Answers the seed the save holds.
  uint32_t SaveInTheVillage() {
    Passes(20);
    NewGame();
    EXPECT_EQ(GameMap.mapId, 0) << "the village";
    for (int i = 0; i < 5; ++i) Random(0);
    const uint32_t seed = Random(1);
    EXPECT_TRUE(SaveGame(1, "Save/SaveData"));
    // The game goes on drawing: the live seed is another one by the time of the load.
    for (int i = 0; i < 5; ++i) Random(0);
    return seed;
  }
  // Puts a replay section in place of the save's empty one.
  void GiveTheSaveAReplay(const std::vector<ReplayRun>& runs) {
    std::vector<uint8_t> file = ReadFile(savePath_);
    DecodedSave decoded;
    ASSERT_EQ(DecodeSaveFile(file, decoded), SaveDecodeResult::kOk);
    std::vector<uint8_t> image(decoded.bytes.begin() + static_cast<std::ptrdiff_t>(decoded.imageStart),
                               decoded.bytes.end());
    ASSERT_GE(image.size(), 2u);
    ASSERT_EQ(image[image.size() - 2], 0) << "the player's own save holds no replay";
    ASSERT_EQ(image.back(), kSaveImageMarker);
    image.pop_back();
    image.pop_back();
    const std::vector<uint8_t> section = ReplaySection(runs);
    image.insert(image.end(), section.begin(), section.end());
    image.push_back(kSaveImageMarker);
    std::vector<uint8_t> encoded;
    ASSERT_TRUE(EncodeSaveFile(image, kSaveModeChecked3, [] { return uint8_t{0x3D}; }, encoded));
    WriteFile(savePath_, encoded);
  }
  // Command 220, operation 2, slot 1; then the pass of the title scene it asks for.
  void LoadTheReplay(uint32_t savedSeed) {
    RunCommand({220, 2, 1});
    ASSERT_TRUE(ReplayPlaying);
    Passes(1);
    EXPECT_TRUE(ReplayPlaying) << "the title keeps the playback";
    EXPECT_FALSE(ReplayEnded);
    EXPECT_EQ(Random(1), savedSeed) << "the playback starts from the save's seed";
  }
  // The pass in which the entries run out: the end report, shown once, answered by the
  // player's decide key; then the second return to the title.
  void PlayToTheEnd() {
    LastErrorText.clear();
    SetVariable(kMarkVariable, 123);  // the game in play since the first title
    Passes(1, {{1, {DX_KEY_RETURN}}});
    const std::string end = LookUpMessage(L"リプレイデータが終了しました");
    const size_t at = LastErrorText.find(end);
    EXPECT_NE(at, std::string::npos) << LastErrorText;
    EXPECT_EQ(LastErrorText.find(end, at + 1), std::string::npos) << "one report";
    EXPECT_FALSE(ReplayPlaying);
    EXPECT_FALSE(ReplayEnded);
    EXPECT_EQ(GetVariable(kMarkVariable), 0) << "a new game began at the title";
    // The title map and its choice, and the player's own keys move the game again.
    Passes(20);
    EXPECT_EQ(GameMap.mapId, titleMap_);
    EXPECT_EQ(WindowRequests.choice.Count, 3);
    const size_t recorded = LiveReplay.List().size();
    Passes(3, {{1, {DX_KEY_DOWN}}, {2, {}}});
    EXPECT_GT(LiveReplay.List().size() + static_cast<size_t>(LiveReplay.runLength), recorded)
        << "the input poll records again";
  }

  int titleMap_ = -1;
  std::string savePath_;
};

TEST_F(ReplayPlaybackTest, AReplayPlaysThroughTheMapSceneToItsEndAndTheTitle) {
  const uint32_t seed = SaveInTheVillage();
  // From the title: the new game chosen, then a walk to the right.
  const std::vector<ReplayRun> runs = {
      {40, 0}, {2, kReplayDecide}, {40, 0}, {30, kReplayRight}, {10, 0}};
  int frames = 0;
  for (const ReplayRun& r : runs) frames += r.frames;
  GiveTheSaveAReplay(runs);
  if (HasFatalFailure()) return;
  LoadTheReplay(seed);
  EXPECT_EQ(LiveReplay.List().size(), runs.size() + 1);

  // The player holds the left arrow the whole time: only the replay moves the game.
  Passes(frames, {{frames, {DX_KEY_LEFT}}});
  EXPECT_TRUE(ReplayPlaying);
  EXPECT_FALSE(ReplayEnded);
  EXPECT_EQ(LiveReplay.playedFrames, frames);
  EXPECT_EQ(GameMap.mapId, 0) << "the replayed decide began the new game";
  EXPECT_GT(GamePlayer.x, 20) << "the replayed right arrow walked the player right of (10, 8)";
  PlayToTheEnd();
}

TEST_F(ReplayPlaybackTest, ASaveWithoutAReplayEndsAtOnceWithTheReportAndTheTitle) {
  const uint32_t seed = SaveInTheVillage();
  LoadTheReplay(seed);
  ASSERT_EQ(LiveReplay.List().size(), 1u) << "no entry but the new recording's seed marker";
  PlayToTheEnd();
}

// The player's own cancel key stops a playback at the next pass, without the end report.
TEST_F(ReplayPlaybackTest, ThePlayersCancelKeyStopsThePlayback) {
  const uint32_t seed = SaveInTheVillage();
  GiveTheSaveAReplay({{200, 0}});
  if (HasFatalFailure()) return;
  LoadTheReplay(seed);
  Passes(10);
  ASSERT_TRUE(ReplayPlaying);
  LastErrorText.clear();
  Passes(3, {{1, {DX_KEY_ESCAPE}}, {2, {}}});
  EXPECT_FALSE(ReplayPlaying);
  EXPECT_FALSE(ReplayEnded);
  EXPECT_EQ(LastErrorText, "");
  EXPECT_LT(LiveReplay.playedFrames, 200);
}

}  // namespace
