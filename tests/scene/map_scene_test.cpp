// The map scene's frame order through spies on its seams, and the loop's pacing on the
// kit's test clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/modal_screen.h"
#include "display/scene_requests.h"
#include "display/screen.h"
#include "foundation/error_report.h"
#include "foundation/game_state_reset.h"
#include "gamedata/frame_state.h"
#include "gamedata/game_data_version.h"
#include "gamedata/replay.h"
#include "gamedata/screen_sound.h"
#include "interpreter/event_interpreter.h"
#include "map/map_test_support.h"
#include "platform/dx.h"
#include "platform/dx_retained_region.h"
#include "scene/map_scene.h"
#include "scene/map_scene_seams.h"
#include "scene/scene.h"
#include "sound_input/input.h"
#include "support/headless_kit.h"

namespace {

class MapSceneTest : public MapTest {
 protected:
  static void SetUpTestSuite() { testsupport::StartHeadlessKit(64, 64); }
  static void TearDownTestSuite() { DxShutdown(); }
  void SetUp() override {
    MapTest::SetUp();
    MakeMap(4, 4, 1);
    SceneNumber = 1;
    savedVersion_ = GameDataVersion;
    dxtest::UseManualClock(true, 1000);
  }
  void TearDown() override {
    SetSeamSpy(nullptr);
    PassHooks.passEnded = nullptr;
    GameDataVersion = savedVersion_;
    dxtest::UseManualClock(false);
    MapSceneView().tilemap.reset();
    MapTest::TearDown();
  }
  // Records the seam calls; `act` may react to one.
  void Spy(std::function<void(const std::string&)> act = nullptr) {
    SetSeamSpy([this, act](const char* name) {
      calls_.push_back(name);
      if (act) act(name);
    });
  }
  std::vector<std::string> Only(std::initializer_list<const char*> names) const {
    std::vector<std::string> out;
    for (const auto& c : calls_)
      if (std::find(names.begin(), names.end(), c) != names.end()) out.push_back(c);
    return out;
  }
  bool Called(const char* name) const { return std::count(calls_.begin(), calls_.end(), name) > 0; }

  std::vector<std::string> calls_;
  int savedVersion_ = 0;
};

TEST_F(MapSceneTest, UpdateOrderFollowsTheGameDataVersion) {
  struct Case {
    int version;
    std::vector<std::string> order;
  } cases[] = {
      {231, {"UpdatePlayerInput", "PollDownload", "UpdatePlayerInput", "UpdateChoiceWindow", "UpdateMessageWindow",
             "UpdateScreenEffects"}},
      {230, {"UpdatePlayerInput", "UpdateChoiceWindow", "UpdateMessageWindow", "UpdateScreenEffects",
             "PollDownload"}},
  };
  for (const Case& c : cases) {
    GameDataVersion = c.version;
    calls_.clear();
    Spy();
    UpdateMapScene();
    EXPECT_EQ(Only({"UpdatePlayerInput", "PollDownload", "UpdateChoiceWindow", "UpdateMessageWindow",
                    "UpdateScreenEffects"}),
              c.order)
        << c.version;
  }
}

TEST_F(MapSceneTest, NothingIsDrawnAfterALoad) {
  GameDataVersion = 231;
  SceneTiming.drawThisFrame = true;
  Spy([](const std::string& name) {
    if (name == "PollDownload") LoadedThisFrame = true;  // as a load command would
  });
  UpdateMapScene();
  EXPECT_FALSE(Called("UpdateChoiceWindow"));
  EXPECT_FALSE(Called("DrawMessageWindow"));
  EXPECT_FALSE(SceneTiming.framePending);
}

TEST_F(MapSceneTest, DrawingOrderOfTheBands) {
  SceneTiming.drawThisFrame = true;
  Spy();
  UpdateMapScene();
  EXPECT_EQ(Only({"DrawPictureBand", "DrawMessageWindow", "DrawChoiceWindow", "DrawScreenTransition"}),
            (std::vector<std::string>{"DrawPictureBand", "DrawPictureBand", "DrawPictureBand", "DrawPictureBand",
                                      "DrawPictureBand", "DrawPictureBand", "DrawMessageWindow", "DrawChoiceWindow",
                                      "DrawPictureBand", "DrawScreenTransition"}));
  EXPECT_TRUE(SceneTiming.framePending);
}

// What lies below the characters (the pictures of bands 6 and 5, the panorama, the lower
// tile layer) is drawn inside a retained region; the characters and everything above are not.
TEST_F(MapSceneTest, OnlyTheDrawsBelowTheCharactersAreKeptBetweenFrames) {
  const bool wasOn = dxtest::RetainedRegionsOn();
  dxtest::SetRetainedRegions(true);
  SceneTiming.drawThisFrame = true;
  std::vector<std::string> recorded;
  Spy([&recorded](const std::string& name) {
    if (name == "DrawPictureBand" || name == "DrawMessageWindow")
      recorded.push_back(name + (dxtest::RetainedRegionRecording() ? " kept" : ""));
  });
  UpdateMapScene();
  EXPECT_FALSE(dxtest::RetainedRegionRecording());
  EXPECT_EQ(recorded, (std::vector<std::string>{"DrawPictureBand kept", "DrawPictureBand kept", "DrawPictureBand",
                                                "DrawPictureBand", "DrawPictureBand", "DrawPictureBand",
                                                "DrawMessageWindow", "DrawPictureBand"}));
  dxtest::SetRetainedRegions(wasOn);
}

// Reports made while the map is drawn name no event: the location is cleared and the
// running interpreter put aside, and the interpreter is back once the frame is drawn.
TEST_F(MapSceneTest, DrawingPutsTheProcessingLocationAside) {
  SceneTiming.drawThisFrame = true;
  Game_EventInterpreter running;
  int seenLine = 0;
  const Game_EventInterpreter* seenInterpreter = &running;
  Spy([&](const std::string& name) {
    if (name == "DrawMessageWindow") {
      seenLine = ProcessingLine;
      seenInterpreter = CurrentInterpreter;
    } else if (name == "UpdateScreenEffects") {
      CurrentInterpreter = &running;  // as if a command were being run when the drawing starts
      ProcessingMapEventId = 3;
      ProcessingLine = 12;
    }
  });
  UpdateMapScene();
  EXPECT_EQ(seenLine, -1);
  EXPECT_EQ(seenInterpreter, nullptr);
  EXPECT_EQ(CurrentInterpreter, &running);
  EXPECT_EQ(ProcessingMapEventId, -1);
  CurrentInterpreter = nullptr;
}

// Runs the map-scene loop for `passes` passes; counts the passes that drew.
int RunPasses(int passes, int* drawn) {
  int left = passes;
  *drawn = 0;
  static int* counter = nullptr;
  static int* remaining = nullptr;
  counter = drawn;
  remaining = &left;
  PassHooks.passEnded = [] {
    if (SceneTiming.framePending) ++*counter;
    return --*remaining <= 0;
  };
  RunMapSceneLoop();
  return passes - left;
}

TEST_F(MapSceneTest, QualityQuarterDrawsEveryFourthPass) {
  LiveScreenSound.QualityFactor = 0.25f;
  int drawn = 0;
  EXPECT_EQ(RunPasses(16, &drawn), 16);
  EXPECT_EQ(drawn, 4);
  LiveScreenSound.QualityFactor = 1.0f;
  EXPECT_EQ(RunPasses(6, &drawn), 6);
  EXPECT_EQ(drawn, 6);
}

TEST_F(MapSceneTest, SixtyPassesTakeOneSecondOnTheClock) {
  for (int fps : {60, 30}) {
    LiveScreenSound.InternalFps = fps;
    SceneTiming = MapSceneTiming{};
    SceneTiming.lastFrameMs = DxGetTickMs64();
    SceneTiming.lastFrameUs = DxGetTickUs();
    SceneTiming.hasDrawn = true;
    const int64_t start = DxGetTickUs();
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(PaceMapSceneFrame(1.0f, fps));
    const int64_t took = DxGetTickUs() - start;
    EXPECT_GE(took, 975000) << fps;
    EXPECT_LE(took, 1010000) << fps;
  }
}

// At 60 frames a second the passes keep to their rate however long each frame's own work
// takes, as long as it fits the pass, and however late the sleeps wake: the waits end on
// the pass's due time, and the time a wait overruns it is taken from the next pass instead
// of being lost. A pass whose work takes longer than a whole pass starts the timing afresh:
// the game does not rush through the passes it missed.
TEST_F(MapSceneTest, PassesKeepSixtyASecondOnAverage) {
  struct Case {
    const char* name;
    int64_t workUs;         // each pass's own work, on the clock, before it is paced
    int64_t wakeLateUs;     // how much longer than asked each sleep takes
    int passes;
    int64_t expectedUs;     // the time the passes take, to within a pass
  } cases[] = {
      {"no work", 0, 0, 600, 600 * 16650},
      {"work of odd lengths", 4321, 0, 600, 600 * 16650},
      {"sleeps that wake a little late", 2000, 80, 600, 600 * 16650},
      {"sleeps that wake late", 700, 400, 600, 600 * 16650},
      {"work of two passes", 33300, 0, 60, 60 * 33300},
  };
  LiveScreenSound.InternalFps = 60;
  for (const Case& c : cases) {
    SceneTiming = MapSceneTiming{};
    SceneTiming.lastFrameMs = DxGetTickMs64();
    SceneTiming.lastFrameUs = DxGetTickUs();
    SceneTiming.hasDrawn = true;
    const int64_t start = DxGetTickUs();
    for (int i = 0; i < c.passes; ++i) {
      dxtest::AdvanceClockUs(c.workUs);
      dxtest::SetManualWaitOverrun(c.wakeLateUs);
      const bool paced = PaceMapSceneFrame(1.0f, 60);
      dxtest::SetManualWaitOverrun(0);
      ASSERT_TRUE(paced);
    }
    const int64_t took = DxGetTickUs() - start;
    EXPECT_GE(took, c.expectedUs - 16650) << c.name;
    EXPECT_LE(took, c.expectedUs + 16650) << c.name;
  }
}

// The player's own keys set the pace of a playback and stop it; the replayed keys (what the
// game obeys) do neither.
TEST_F(MapSceneTest, ReplayKeysSetThePassLength) {
  struct Case {
    bool playing, decide, sub, cancel;
    uint8_t replayed;  // the same keys as the replay holds them
    int budget;
    bool ends;
  } cases[] = {{true, true, false, false, 0, 5, false},
               {true, true, true, false, 0, 1, false},
               {true, false, false, false, 0, 16, false},
               {true, false, false, true, 0, 16, true},
               {true, false, false, false, 1, 16, false},
               {false, true, true, true, 0, 16, false}};
  for (const Case& c : cases) {
    ReplayPlaying = c.playing;
    ReplayEnded = false;
    InputState.DecideRaw = c.decide;
    InputState.SubRaw = c.sub;
    InputState.CancelRaw = c.cancel;
    InputState.Decide = InputState.Sub = InputState.Cancel = c.replayed;
    ApplyReplaySpeed();
    EXPECT_EQ(SceneTiming.frameBudgetMs, c.budget) << c.playing << c.decide << c.sub << int(c.replayed);
    EXPECT_EQ(ReplayEnded, c.ends) << c.playing << c.cancel << int(c.replayed);
  }
  ReplayPlaying = ReplayEnded = false;
}

TEST_F(MapSceneTest, ReturnToTitleClosesWindowsFirst) {
  Spy([](const std::string& name) {
    if (name == "UpdateScreenEffects") AskScene(0);  // the return-to-title command
  });
  RunMapSceneLoop();
  EXPECT_EQ(SceneNumber, 0);
  const auto tail = Only({"UpdateScreenEffects", "CloseMessageWindow", "CloseChoiceWindow"});
  EXPECT_EQ(tail, (std::vector<std::string>{"UpdateScreenEffects", "CloseMessageWindow", "CloseChoiceWindow"}));
}

// A scene asked from below is what every reader below sees at once; the scene loop takes it
// into SceneNumber where it looks at the scene, and its own change drops it, as does the reset.
TEST_F(MapSceneTest, AnAskedSceneIsSeenTakenAndDroppedByTheLoopsOwnChange) {
  struct Case {
    const char* name;
    void (*ask)();
    int asked;
  };
  const Case cases[] = {
      {"the return-to-title command", [] { AskScene(0); }, 0},
      {"the window closed in a modal screen", [] { EndGameFromModal(); }, -1},
      {"a later ask replaces an earlier one", [] {
         AskScene(-1);
         AskScene(1);
       }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnterMapScene();
    SceneNumber = -1;  // the loop's own scene, apart from the ask
    c.ask();
    EXPECT_EQ(SceneNumber, -1) << "nothing below writes the scene";
    EXPECT_EQ(SceneInEffect(), c.asked);
    EXPECT_EQ(ReportHooks.reportsDropped(false), c.asked <= 0);
    EXPECT_EQ(TakeAskedScene(), c.asked);
    EXPECT_EQ(SceneNumber, c.asked);
    EXPECT_FALSE(SceneRequests.sceneAsked.has_value());
    c.ask();
    EnterTitleScene();
    EXPECT_EQ(SceneInEffect(), 0) << "the loop's own change drops the ask";
    EXPECT_FALSE(SceneRequests.sceneAsked.has_value());
    c.ask();
    ResetGameState(true);
    EXPECT_EQ(SceneInEffect(), 0) << "the reset drops the ask";
    EXPECT_FALSE(SceneRequests.sceneAsked.has_value());
  }
}

TEST_F(MapSceneTest, DispatchRunsTheSceneOfItsNumber) {
  static int titles;
  titles = 0;
  SetTitleScene([] {
    ++titles;
    SceneNumber = -1;
  });
  SceneNumber = 0;
  DispatchScene();
  EXPECT_EQ(titles, 1);
  SceneNumber = -1;
  DispatchScene();
  EXPECT_EQ(titles, 1);
  SetTitleScene(nullptr);
}

}  // namespace
