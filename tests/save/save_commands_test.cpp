/*
 * Checks how save-file names are cleaned and how a save or load command is started. A save is
 * written on its own thread and must be settled before the file is checked. A load is refused
 * inside a parallel event and changes nothing, and otherwise runs in two steps: the start only
 * checks, and the finish loads. Names outside the game folder are refused, and queued
 * single-variable writes reach their file before a save command acts.
 */
#include "save/save_commands.h"
#include "display/scene_requests.h"
#include "save_fixture.h"

using namespace savetest;

namespace {

TEST(SaveCommandNames, BackslashesAreCleaned) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Save\\\\Keep.sav", "Save\\Keep.sav"},
      {std::string("Save\x01\x02\x01Keep.sav"), "Save\\Keep.sav"},
      {std::string("Save\x01\x02\x01\x01\x02\x01Keep.sav"), "Save\\Keep.sav"},
      {"Save\\\\\\\\\\Keep.sav", "Save\\Keep.sav"},
      {"plain.sav", "plain.sav"},
  };
  // Every expected output has one backslash or none, so each run of separators must collapse to a
  // single one.
  for (const Case& c : cases) EXPECT_EQ(CleanSaveFileName(c.in), c.out) << c.in;
}

class SaveCommandTest : public SaveTest {};

TEST_F(SaveCommandTest, SaveLoadAndRefusals) {
  MakeLiveState(12);
  SaveLoadRequest save;
  save.slot = 3;
  EXPECT_FALSE(StartSaveLoadCommand(save));
  LiveSaveManager.SettleAllWrites();  // the command's save is written on its own thread
  EXPECT_TRUE(Exists("Save/SaveData03.sav"));
  MakeLiveState(1);

  SaveLoadRequest load = save;
  load.operation = kLoadOperation;
  load.inParallelEvent = true;
  EXPECT_FALSE(StartSaveLoadCommand(load));
  EXPECT_TRUE(Reported(M(L"【エラー】クラッシュの危険があるため、並列実行イベント内でのロードはできません！")));
  ExpectLiveState(1);
  load.inParallelEvent = false;
  EXPECT_TRUE(StartSaveLoadCommand(load));
  ExpectLiveState(1);  // only checked: the caller closes its windows before the load
  // The live state changes only here, which is why it is checked after the start and again after
  // the finish.
  EXPECT_TRUE(FinishLoadCommand(load));
  ExpectLiveState(12);
  SceneRequests.reloadPending = false;  // the scene loop completes the load

  SaveLoadRequest outside;
  outside.name = "../outside.sav";
  EXPECT_FALSE(StartSaveLoadCommand(outside));
  EXPECT_TRUE(Reported(M(L"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)")));
  EXPECT_FALSE(std::filesystem::exists(folder_.parent_path() / "outside.sav"));

  // Queued variable writes reach their file before the command acts.
  WriteSaveVariable(4, kVar + 1, 77, "Save/SaveData");
  WriteSaveVariable(4, kVar + 2, 78, "Save/SaveData");
  EXPECT_FALSE(StartSaveLoadCommand(save));
  // Every pending count is zero, so the read after Clear comes from disk and finds 78.
  for (const auto& [path, pending] : LiveSaveManager.pendingSaveWrites) EXPECT_EQ(pending, 0) << path;
  LiveSaveManager.Clear();
  EXPECT_EQ(ReadSaveVariable(4, kVar + 2, "Save/SaveData"), 78);
}

}  // namespace
