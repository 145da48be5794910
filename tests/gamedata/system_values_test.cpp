/*
 * Tests numbered system variables and system strings, read and written through a Game_Variables
 * store and the free functions GetSystemString and SetSystemString. Some numbers live in the
 * record and slots a store is bound to, so a snapshot keeps them apart. Other numbers reach shared
 * game state, whatever the store: the sound manager, map scroll, display, input, clock, random
 * generator and glyph cache. Values are clamped or narrowed to each number's width on write, and
 * unknown numbers answer -1. SetUp registers the subsystem hooks, resets the game and pins the
 * window mode, data version and window scale. Tests that switch on a fake clock, desktop or
 * calendar switch it off again, and TearDown also switches off the fake desktop and calendar.
 */
#include <gtest/gtest.h>

#include "support/game_state_fixture.h"

#include <cstdint>
#include <ctime>
#include <limits>
#include <string>

#include "app/subsystem_hooks.h"
#include "display/display_state.h"
#include "display/screen.h"
#include "foundation/frame_counters.h"
#include "gamedata/basic_settings.h"
#include "gamedata/frame_state.h"
#include "gamedata/game_data_version.h"
#include "gamedata/random.h"
#include "gamedata/screen_size.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_slots.h"
#include "gamedata/system_links.h"
#include "gamedata/system_values.h"
#include "interpreter/event_interpreter.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_view.h"
#include "messages/message_table.h"
#include "platform/dx.h"
#include "platform/dx_system.h"
#include "sound_input/download_state.h"
#include "sound_input/game_ini_settings.h"
#include "sound_input/input.h"
#include "sound_input/key_config.h"
#include "sound_input/sound_manager.h"
#include "text/glyph_cache.h"

namespace {

// Written to volumes, speeds and seeds to check that 64-bit arithmetic and clamping keep results
// from overflowing.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

class SystemValues : public ::testing::Test {
 protected:
  // live reads the live record, as its reads of LiveScreenSound below show. snapshot is bound here
  // to its own copy of the record and slots, so writes through it that hit slot numbers stay out
  // of the running game.
  void SetUp() override {
    RegisterSubsystemHooks();
    ResetGameState();
    GameIni.WindowModeFlag = 1;
    GameDataVersion = 10000;
    DxSetWindowScale(1.0);
    snapshot.screenSound.Bind(&snapshotRecord, &snapshotSlots);
  }
  void TearDown() override {
    dxtest::UseFakeDesktop(false);
    dxtest::UseFixedCalendar(false);
    ResetGameState();
  }

  Game_Variables live{Game_Variables::BeforeStartUp{}};
  Game_ScreenSound snapshotRecord;
  SystemSlots snapshotSlots;
  Game_Variables snapshot{Game_Variables::BeforeStartUp{}};
};

// One row of the width table: the system number, the value written, and the value read back
// afterwards.
struct WriteCase {
  int n;
  int32_t written;
  int32_t read;
};

TEST_F(SystemValues, WritesAreClampedAndStoredAtTheirWidth) {
  // The cases show clamping and narrowing. 125 clamps 20 to 10 and 0 to 1. 5 keeps 16 bits, so
  // 70000 - 65536 = 4464. 36 also keeps 16 bits, so 40000 - 65536 = -25536. 14 keeps a signed
  // 8-bit value, so 200 - 256 = -56. 131 and 132 stop at ±99999.
  const WriteCase cases[] = {
      {15, 0, 1},         {16, -7, 1},        {22, 7, 3},           {22, -1, 0},
      {23, -5, 0},        {42, 9, 3},         {99, -3, 0},          {100, -1, 0},
      {102, -9, 0},       {122, 5, 1},        {123, -5, 0},         {127, 2, 1},
      {125, 20, 10},      {125, 0, 1},        {129, 20000, 10000},  {130, -1, 0},
      {131, -200000, -99999}, {132, 200000, 99999}, {134, 5, 1},    {135, -5, 0},
      {140, 9, 1},        {146, -2, 0},       {148, 9999, 5000},    {148, -9, -1},
      {150, 3, 1},        {120, 5, 2},        {120, -1, 0},         {93, 999, 255},
      {93, -999, -255},   {5, 70000, 4464},   {36, 40000, -25536},  {14, 200, -56},
      {74, 5, 1},         {74, 0, 0},         {0, kMax, kMax},      {9, -77, -77},
      {87, 12, 12},       {91, -4, -4},
  };
  for (const WriteCase& c : cases) {
    live.SetSystemVariable(c.n, c.written);
    EXPECT_EQ(live.GetSystemVariable(c.n), c.read) << "system variable " << c.n << " := " << c.written;
  }
}

TEST_F(SystemValues, IgnoredAndUnknownNumbers) {
  // Unknown numbers and ignored slots answer -1 whatever was written. 113 and 143 accept no write
  // and answer 0.
  const int readsMinusOne[] = {34, 38, 58, 86, 92, 103, 106, 107, 109, 124, 126, 128, 133, 139,
                               141, 142, 144, 145, 147, 149, 151, 154, 160, 200, 99999, -1};
  for (int n : readsMinusOne) {
    live.SetSystemVariable(n, 5);
    EXPECT_EQ(live.GetSystemVariable(n), -1) << n;
  }
  live.SetSystemVariable(113, 5);
  live.SetSystemVariable(143, 5);
  EXPECT_EQ(live.GetSystemVariable(113), 0);
  EXPECT_EQ(live.GetSystemVariable(143), 0);
  // Read-only numbers keep their values.
  LiveScreenSound.InternalFps = 58;
  // 31 reads the record's InternalFps, and writing to it changes nothing.
  live.SetSystemVariable(31, 5);
  EXPECT_EQ(live.GetSystemVariable(31), 58);
  // 44 reports the total published by the download state, so it follows Download rather than any
  // write.
  Download.Publish(DownloadState::kTotalBytes, 900);
  live.SetSystemVariable(44, 5);
  EXPECT_EQ(live.GetSystemVariable(44), 900);
  live.SetSystemVariable(48, 3);            // only -1 aborts
  EXPECT_EQ(live.GetSystemVariable(44), 900);
  live.SetSystemVariable(48, -1);           // no download runs: nothing to stop
  EXPECT_EQ(live.GetSystemVariable(44), 900);
  // A store without a record answers 0 everywhere and ignores writes.
  Game_Variables none{Game_Variables::BeforeStartUp{}};
  // With no record bound, every read answers 0, even for numbers such as 34 that a bound store
  // answers with -1.
  none.screenSound.Bind(nullptr, nullptr);
  none.SetSystemVariable(0, 5);
  EXPECT_EQ(none.GetSystemVariable(34), 0);
  EXPECT_EQ(none.GetSystemVariable(0), 0);
}

TEST_F(SystemValues, LiveValuesOfInputAndQuality) {
  live.SetSystemVariable(71, 123);
  live.SetSystemVariable(72, 45);
  EXPECT_EQ(live.GetSystemVariable(71), 123);
  EXPECT_EQ(live.GetSystemVariable(72), 45);
  live.SetSystemVariable(33, 7);
  // 33 is clamped to 0..2. Writing 7 stores 2 and sets the live QualityFactor to 0.25, per the
  // check below.
  EXPECT_EQ(live.GetSystemVariable(33), 2);
  EXPECT_FLOAT_EQ(LiveScreenSound.QualityFactor, 0.25f);
  live.SetSystemVariable(33, -5);
  EXPECT_EQ(live.GetSystemVariable(33), 0);
  live.SetSystemVariable(29, 3600);
  EXPECT_EQ(snapshot.GetSystemVariable(29), 3600);   // the play clock is the running game's
}

// 13 answers whether the root interpreter runs a list, at every read; a write changes nothing.
TEST_F(SystemValues, EventRunningFollowsTheRootInterpreter) {
  const struct {
    bool running;
    int32_t want;
  } cases[] = {{false, 0}, {true, 1}, {false, 0}};
  for (const auto& c : cases) {
    // The unary plus turns each captureless lambda into a plain function pointer, which gives both
    // branches of the conditional the same type.
    SetEventRunningQuery(c.running ? +[] { return true; } : +[] { return false; });
    live.SetSystemVariable(13, 5);
    EXPECT_EQ(live.GetSystemVariable(13), c.want) << c.running;
  }
  // Registering the hooks again puts the real event-running query back in place of the test's
  // lambda.
  RegisterSubsystemHooks();
}

TEST_F(SystemValues, MillisecondsIntoTheSecondFollowTheWrittenStart) {
  ResetFrameCounters();
  // The manual clock starts at 100000 ms. The first update marks that moment as the start of the
  // current second.
  dxtest::UseManualClock(true, 100000);
  UpdateFrameCounters(false);
  dxtest::AdvanceClock(300);
  EXPECT_EQ(live.GetSystemVariable(30), 300);
  live.SetSystemVariable(30, 100250);           // the second began 50 ms ago
  EXPECT_EQ(live.GetSystemVariable(30), 50);
  live.SetSystemVariable(29, 10);
  live.SetSystemVariable(30, 100300 - 2500);    // two and a half seconds ago
  // Until a frame update runs, the reading is held at 1999. Here the second started 2500 ms ago,
  // which would otherwise give 2500.
  EXPECT_EQ(live.GetSystemVariable(30), 1999);
  UpdateFrameCounters(false);                   // the clock takes the two whole seconds
  EXPECT_EQ(live.GetSystemVariable(29), 12);
  // The update moves the two whole seconds into 29 (10 → 12), leaving 2500 - 2000 = 500 ms into
  // the new second.
  EXPECT_EQ(live.GetSystemVariable(30), 500);
  dxtest::UseManualClock(false);
  ResetFrameCounters();
}

// A reload starts the layer's scroll afresh: a scroll offset left standing shows that no
// reload ran.
TEST_F(SystemValues, FogAndPanoramaReloadWhileTheirLayerExists) {
  MapView& view = MapSceneView();
  view.fog.scrollX8 = view.panorama.scrollX8 = 7;
  // layersBuilt is still false here, so neither write reloads a layer, and both offsets stay at 7.
  live.SetSystemVariable(61, 4);
  live.SetSystemVariable(66, 4);
  EXPECT_EQ(view.fog.scrollX8, 7);
  EXPECT_EQ(view.panorama.scrollX8, 7);
  view.layersBuilt = true;
  // Once the layers exist, 61 reloads only the fog and 66 reloads only the panorama. Each reload
  // resets that layer's scrollX8 to 0.
  live.SetSystemVariable(61, 5);
  EXPECT_EQ(view.fog.scrollX8, 0);
  EXPECT_EQ(view.panorama.scrollX8, 7);
  live.SetSystemVariable(66, 6);
  EXPECT_EQ(view.panorama.scrollX8, 0);
  EXPECT_EQ(live.GetSystemVariable(61), 5);
  EXPECT_EQ(live.GetSystemVariable(66), 6);
  // Passing true to the reset also clears layersBuilt, so the next test starts with no map layers
  // built.
  ResetGameState(true);
  EXPECT_FALSE(view.layersBuilt);
}

TEST_F(SystemValues, MouseCursorFlagIsPassedOnForDisplayChanges) {
  // Any nonzero value is stored as 1, and only a write through the live store reaches InputState.
  live.SetSystemVariable(74, 0);
  EXPECT_EQ(InputState.mouseVisibleOption, 0);
  snapshot.SetSystemVariable(74, 1);            // a snapshot's flag is its own
  EXPECT_EQ(InputState.mouseVisibleOption, 0);
  EXPECT_EQ(snapshot.GetSystemVariable(74), 1);
  live.SetSystemVariable(74, 7);
  EXPECT_EQ(InputState.mouseVisibleOption, 1);
  EXPECT_EQ(live.GetSystemVariable(74), 1);
}

// A clear starts the count of the handles created since afresh.
TEST_F(SystemValues, GlyphCacheIsClearedWhenTheFontWeightChanges) {
  GlyphCache.GlyphCacheCreated = 5;
  // The cache is cleared when the written value differs from the one the slot holds. Because the
  // comparison uses the value before clamping, the third write clears again even though 10 is
  // stored once more.
  live.SetSystemVariable(125, 20);  // stored as 10, cleared
  EXPECT_EQ(GlyphCache.GlyphCacheCreated, 0);
  GlyphCache.GlyphCacheCreated = 5;
  live.SetSystemVariable(125, 10);  // the same value: kept
  EXPECT_EQ(GlyphCache.GlyphCacheCreated, 5);
  live.SetSystemVariable(125, 20);  // the slot holds 10, not 20: cleared again
  EXPECT_EQ(GlyphCache.GlyphCacheCreated, 0);
}

TEST_F(SystemValues, MessageWindowDefaultsFollowTheScreen) {
  // The default layout follows the screen size: 640 / 40.
  live.SetSystemVariable(1, -1);
  EXPECT_EQ(live.GetSystemVariable(1), 16);
  live.SetSystemVariable(2, -1);
  EXPECT_EQ(live.GetSystemVariable(2), 304);   // 480 * 9.5 / 15
  live.SetSystemVariable(3, -1);
  EXPECT_EQ(live.GetSystemVariable(3), 320);
  ScreenScale = 2;
  live.SetSystemVariable(4, -1);
  EXPECT_EQ(live.GetSystemVariable(4), 48);    // 480 / 5 / 2
  // Any value other than -1 is stored as written.
  live.SetSystemVariable(1, 7);
  EXPECT_EQ(live.GetSystemVariable(1), 7);

  // Layout by cells: half a 32-pixel tile, and so on.
  *GameBasicSettings.byteFields[35] = 0;
  live.SetSystemVariable(1, -1);
  EXPECT_EQ(live.GetSystemVariable(1), 16);
  live.SetSystemVariable(2, -1);
  EXPECT_EQ(live.GetSystemVariable(2), 304);   // 32 * 9.5
  live.SetSystemVariable(3, -1);
  EXPECT_EQ(live.GetSystemVariable(3), 320);
  live.SetSystemVariable(4, -1);
  EXPECT_EQ(live.GetSystemVariable(4), 85);    // 170 / 2
}

TEST_F(SystemValues, BasicSettingsAnsweredAsTheyStand) {
  // 84 answers 1 for 640 x 480 and 2 for 800 x 600. It answers -1 for any other size, such as 800
  // x 601.
  EXPECT_EQ(live.GetSystemVariable(84), 1);    // 640 x 480
  *GameBasicSettings.BasicScreenWidth = 800;
  *GameBasicSettings.BasicScreenHeight = 600;
  EXPECT_EQ(live.GetSystemVariable(84), 2);
  *GameBasicSettings.BasicScreenHeight = 601;
  EXPECT_EQ(live.GetSystemVariable(84), -1);
  EXPECT_EQ(live.GetSystemVariable(118), 32);  // the tile size
  *GameBasicSettings.byteFields[2] = 4;
  *GameBasicSettings.byteFields[12] = -3;      // signed
  EXPECT_EQ(live.GetSystemVariable(155), 4);
  EXPECT_EQ(live.GetSystemVariable(156), 0);
  EXPECT_EQ(live.GetSystemVariable(158), 6);
  EXPECT_EQ(live.GetSystemVariable(159), -3);
  // 116 reads ScreenWidth divided by ScreenScale, so 1280 / 2 = 640. 119 reads the scale itself.
  ScreenWidth = 1280;
  ScreenScale = 2;
  EXPECT_EQ(live.GetSystemVariable(116), 640);
  EXPECT_EQ(live.GetSystemVariable(119), 2);
}

TEST_F(SystemValues, VersionThresholds) {
  // At data version 229, writes to 26 and 27 are ignored. From 230 they are accepted, and 114
  // reports the version.
  GameDataVersion = 229;
  int32_t before = live.GetSystemVariable(26);
  live.SetSystemVariable(26, 55);
  live.SetSystemVariable(27, 55);
  EXPECT_EQ(live.GetSystemVariable(26), before);
  GameDataVersion = 230;
  live.SetSystemVariable(26, 55);
  EXPECT_EQ(live.GetSystemVariable(26), 55);
  EXPECT_EQ(live.GetSystemVariable(114), 230);
}

TEST_F(SystemValues, SnapshotWritesStayInTheSnapshotUnlessTheNumberIsLive) {
  // Slot numbers change only the snapshot.
  snapshot.SetSystemVariable(100, 40);
  EXPECT_EQ(snapshot.GetSystemVariable(100), 40);
  EXPECT_EQ(live.GetSystemVariable(100), 100);
  EXPECT_EQ(LiveSoundManager.bgmFadeFramesLeft, -1);  // no live volume change
  snapshot.SetSystemVariable(0, 9);
  EXPECT_EQ(live.GetSystemVariable(0), 0);
  // Live-record numbers change the running game through any store.
  snapshot.SetSystemVariable(21, 3);
  EXPECT_EQ(live.GetSystemVariable(21), 3);
  snapshot.SetSystemVariable(99, 2);
  EXPECT_EQ(live.GetSystemVariable(99), 2);
  snapshot.SetSystemVariable(95, 60);
  EXPECT_EQ(live.GetSystemVariable(95), 60);
  EXPECT_EQ(LiveSoundManager.bgmTargetVolume, 60);
  // The map scroll moves only through the live store.
  GameMap.mapWidth = GameMap.mapHeight = 100;
  // In this check 104 counts in pixels, and displayX holds four times that value: 64 becomes 256.
  // The snapshot write leaves displayX at 0.
  snapshot.SetSystemVariable(104, 64);
  EXPECT_EQ(GameMap.displayX, 0);
  live.SetSystemVariable(104, 64);
  EXPECT_EQ(GameMap.displayX, 64 * 4);
  // The screen-copy option follows only the live record.
  DxSetScreenCopyOption(1);
  snapshot.SetSystemVariable(140, 1);
  EXPECT_EQ(DxGetScreenCopyOption(), 1);
  live.SetSystemVariable(140, 1);
  EXPECT_EQ(DxGetScreenCopyOption(), 0);
}

TEST_F(SystemValues, VolumesArePercentOfTheirBaseWithoutOverflow) {
  // The effective volume is the 95 percent applied to the 100 base, so writing 70 then 80 gives 70
  // * 80 / 100 = 56, and writing 50 gives 50 * 80 / 100 = 40.
  live.SetSystemVariable(95, 70);         // idle: a three-frame change
  EXPECT_EQ(LiveSoundManager.bgmFadeFramesLeft, 3);
  EXPECT_EQ(LiveSoundManager.bgmFadeFramesTotal, 3);
  LiveSoundManager.bgmFadeFramesLeft = -1;
  live.SetSystemVariable(100, 80);        // idle: applied at the next update
  EXPECT_EQ(LiveSoundManager.bgmFadeFramesLeft, 0);
  EXPECT_EQ(LiveSoundManager.bgmFadeFramesTotal, 1);
  EXPECT_EQ(LiveSoundManager.bgmTargetVolume, 56);
  live.SetSystemVariable(95, 50);
  EXPECT_EQ(LiveSoundManager.bgmTargetVolume, 40);
  EXPECT_EQ(live.GetSystemVariable(95), 50);

  // kMax * kMax / 100 is computed in 64 bits and then clamped, so the target stays at kMax rather
  // than wrapping around.
  live.SetSystemVariable(100, kMax);
  live.SetSystemVariable(95, kMax);
  EXPECT_EQ(LiveSoundManager.bgmTargetVolume, kMax);
  live.SetSystemVariable(100, kMax);     // last volume × base in 64 bits
  EXPECT_EQ(LiveSoundManager.bgmTargetVolume, kMax);

  // BGS channel 1 with a sound: 97 and 101 work on that channel.
  live.SetSystemVariable(99, 1);
  LiveSystemSlots.bgsNumbers[1] = 3;
  LiveSoundManager.bgsHandle[1] = 7;
  live.SetSystemVariable(101, 50);        // a channel never faded is idle: next update
  EXPECT_EQ(LiveSoundManager.bgsFadeFramesLeft[1], 0);
  EXPECT_EQ(LiveSoundManager.bgsFadeFramesTotal[1], 1);
  LiveSoundManager.bgsFadeFramesLeft.erase(1);
  LiveSoundManager.bgsFadeFramesTotal.erase(1);
  // The BGS target is 60 percent of the 50 base, so 30. Likewise, kMax times INT32_MIN is clamped
  // at the low end.
  live.SetSystemVariable(97, 60);         // idle again: a three-frame change
  EXPECT_EQ(LiveSoundManager.bgsFadeFramesLeft[1], 3);
  EXPECT_EQ(LiveSoundManager.bgsFadeFramesTotal[1], 3);
  EXPECT_EQ(LiveSoundManager.bgsTargetVolume[1], 30);
  EXPECT_EQ(live.GetSystemVariable(97), 60);
  live.SetSystemVariable(101, kMax);
  live.SetSystemVariable(97, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(LiveSoundManager.bgsTargetVolume[1], std::numeric_limits<int32_t>::min());

  // Speeds: base frequency × percent, also in 64 bits.
  LiveSoundManager.currentBgmHandle = 5;
  LiveSoundManager.baseFrequency[5] = 44100;
  // The applied speed is the base frequency times the percent: 44100 * 150 / 100 = 66150. kMax is
  // clamped in the same way.
  live.SetSystemVariable(96, 150);
  EXPECT_EQ(LiveSoundManager.appliedFrequency[5], 66150);
  live.SetSystemVariable(96, kMax);
  EXPECT_EQ(LiveSoundManager.appliedFrequency[5], kMax);
  live.SetSystemVariable(98, 50);
  EXPECT_EQ(LiveSoundManager.appliedFrequency[7], 22050);
  EXPECT_EQ(live.GetSystemVariable(98), 50);
  // A channel without a sound keeps its speed.
  live.SetSystemVariable(99, 4);
  live.SetSystemVariable(98, 70);
  EXPECT_EQ(live.GetSystemVariable(98), 0);
}

TEST_F(SystemValues, PansGoToTheSoundManagerAndTheSelectedChannel) {
  LiveSoundManager.currentBgmHandle = 5;
  // 93 is clamped to ±255, so 300 becomes 255. The pan goes to the sound manager and to the handle
  // of the current BGM.
  live.SetSystemVariable(93, 300);
  EXPECT_EQ(LiveSoundManager.bgmPan, 255);
  EXPECT_EQ(LiveSoundManager.appliedPan[5], 255);
  live.SetSystemVariable(99, 2);
  EXPECT_EQ(live.GetSystemVariable(94), 0);  // the channel has no pan yet
  // 94 works on the channel selected through 99. It reads 0 until a pan is written, and the
  // written pan is kept as that channel's previous pan.
  live.SetSystemVariable(94, -40);
  EXPECT_EQ(live.GetSystemVariable(94), -40);
  EXPECT_EQ(LiveSoundManager.bgsPreviousPan[2], -40);
}

TEST_F(SystemValues, TimeSourceAndOffsetAreTheirOwnValues) {
  LiveScreenSound.partyImageNumbers[0] = 21;
  // 75 picks the time source and 83 holds an offset in seconds. 87 still reads
  // partyImageNumbers[0], so these numbers do not overlap the party slots.
  live.SetSystemVariable(75, 1);
  live.SetSystemVariable(83, 3600);
  EXPECT_EQ(live.GetSystemVariable(75), 1);
  EXPECT_EQ(live.GetSystemVariable(83), 3600);
  EXPECT_EQ(live.GetSystemVariable(87), 21);  // party member 1 untouched
  // Only 0 and 1 are accepted for 75, so writing 9 keeps 1.
  live.SetSystemVariable(75, 9);
  EXPECT_EQ(live.GetSystemVariable(75), 1);

  // 2021-03-04 05:06:07 universal time, one hour on.
  dxtest::UseFixedCalendar(true, 1614834367);
  // With source 1 and the 3600-second offset, the fixed time of 05:06:07 reads as hour 6, minute
  // 6, second 7.
  EXPECT_EQ(live.GetSystemVariable(77), 2021);
  EXPECT_EQ(live.GetSystemVariable(78), 3);
  EXPECT_EQ(live.GetSystemVariable(79), 4);
  EXPECT_EQ(live.GetSystemVariable(80), 6);
  EXPECT_EQ(live.GetSystemVariable(81), 6);
  EXPECT_EQ(live.GetSystemVariable(82), 7);
  // Source 0 with no offset reads the local calendar, so the expected values come from localtime_r
  // on the same instant. 76 reports that instant's daylight-saving flag.
  live.SetSystemVariable(75, 0);
  live.SetSystemVariable(83, 0);
  std::time_t t = 1614834367;
  std::tm local{};
  localtime_r(&t, &local);
  EXPECT_EQ(live.GetSystemVariable(80), local.tm_hour);
  EXPECT_EQ(live.GetSystemVariable(76), local.tm_isdst > 0 ? 1 : 0);
  dxtest::UseFixedCalendar(false);
}

TEST_F(SystemValues, MapDisplayPosition) {
  // No map: nothing to fold the position into.
  EXPECT_EQ(live.GetSystemVariable(104), 0);
  EXPECT_EQ(live.GetSystemVariable(105), 0);
  live.SetSystemVariable(104, 500);
  EXPECT_EQ(live.GetSystemVariable(104), 0);

  const int tile = SystemTileSize();
  ScreenWidth = 10 * tile;
  ScreenHeight = 8 * tile;
  // The map is exactly one screen wide, so there is no horizontal scroll, and 500 leaves displayX
  // at 0.
  GameMap.mapWidth = 10;        // exactly one screen wide
  GameMap.mapHeight = 30;
  live.SetSystemVariable(104, 500);
  EXPECT_EQ(GameMap.displayX, 0);
  live.SetSystemVariable(105, 100000);
  // Vertical scroll is capped at the map height minus the screen height plus one pixel: (30 - 8) *
  // tile + 1, kept in the same ×4 units.
  EXPECT_EQ(GameMap.displayY, (30 * tile - 8 * tile + 1) * 4);
  GameMap.displayY = 5 * tile * 4;
  EXPECT_EQ(live.GetSystemVariable(105), 5 * tile);

  GameMap.mapWidth = 40;
  GameMap.loopHorizontal = true;
  // On a looping map the floor is 1 pixel minus half the 10-tile screen: (1 - 5 * tile) * 4.
  live.SetSystemVariable(104, -100000);
  EXPECT_EQ(GameMap.displayX, (1 - 5 * tile) * 4);
  // A position of 35 tiles on the 40-tile loop is answered as 35 - 40 = -5 tiles.
  GameMap.displayX = 35 * tile * 4;   // beyond 30 tiles: answered as negative
  EXPECT_EQ(live.GetSystemVariable(104), -5 * tile);
}

TEST_F(SystemValues, SeedReproducesTheRandomNumbers) {
  live.SetSystemVariable(110, 1);
  EXPECT_EQ(live.GetSystemVariable(110), 1);
  // 8000000 + 100000 draws a number in 0..100000. With seed 1, the first draw is expected to be
  // 16807 % 100001.
  int32_t first = live.GetVariable(8000000 + 100000);
  EXPECT_EQ(first, 16807 % 100001);
  int32_t second = live.GetVariable(8000000 + 100000);
  // Seeding 1 again replays the same sequence, so both draws match the earlier ones.
  live.SetSystemVariable(110, 1);
  EXPECT_EQ(live.GetVariable(8000000 + 100000), first);
  EXPECT_EQ(live.GetVariable(8000000 + 100000), second);
  // Through a snapshot the seed is still the one generator's.
  snapshot.SetSystemVariable(110, 1);
  EXPECT_EQ(live.GetSystemVariable(110), 1);
}

TEST_F(SystemValues, WindowScaleIsClampedToTheDesktop) {
  ScreenWidth = 640;
  ScreenHeight = 480;
  dxtest::UseFakeDesktop(true, 1280, 960);
  // 136 counts in thousandths and 137 counts in percent. The 1280 x 960 desktop over a 640 x 480
  // screen caps them at 2.0, giving 2000 and 200. The floors are 100 and 25.
  live.SetSystemVariable(136, 50);
  EXPECT_EQ(live.GetSystemVariable(136), 100);  // raised to 0.1
  live.SetSystemVariable(136, 1000000);
  EXPECT_EQ(live.GetSystemVariable(136), 2000);
  live.SetSystemVariable(137, 1000000);
  EXPECT_EQ(live.GetSystemVariable(137), 200);
  live.SetSystemVariable(137, 150);
  EXPECT_EQ(live.GetSystemVariable(137), 150);
  live.SetSystemVariable(137, 1);
  EXPECT_EQ(live.GetSystemVariable(137), 25);

  // The window magnifies the draw screen, which is the game's pixels times ScreenScale.
  ScreenWidth = 1280;
  ScreenHeight = 960;
  ScreenScale = 2;
  // With ScreenWidth 1280 on the 1280-wide desktop, the cap falls to 1.0, giving 1000 and 100.
  live.SetSystemVariable(136, 1000000);
  EXPECT_EQ(live.GetSystemVariable(136), 1000);
  live.SetSystemVariable(137, 1000000);
  EXPECT_EQ(live.GetSystemVariable(137), 100);

  // A small screen on a very large desktop: no further than the kit magnifies (16x).
  ScreenWidth = 320;
  ScreenHeight = 240;
  ScreenScale = 1;
  dxtest::UseFakeDesktop(true, 7680, 4320);
  // 7680 / 320 = 24, but the cap is 16, so 16000 and 1600.
  live.SetSystemVariable(136, 1000000);
  EXPECT_EQ(live.GetSystemVariable(136), 16000);
  live.SetSystemVariable(137, 1000000);
  EXPECT_EQ(live.GetSystemVariable(137), 1600);
}

TEST_F(SystemValues, DisplayMode) {
  // Writing 3 leaves mode 0 and WindowModeFlag at 1. Modes 0, 1 and 2 set the flag to 1, 0 and -1
  // in turn.
  live.SetSystemVariable(138, 3);
  EXPECT_EQ(live.GetSystemVariable(138), 0);
  EXPECT_EQ(GameIni.WindowModeFlag, 1);
  live.SetSystemVariable(138, 2);
  EXPECT_EQ(live.GetSystemVariable(138), 2);
  EXPECT_EQ(GameIni.WindowModeFlag, -1);
  live.SetSystemVariable(138, 1);
  EXPECT_EQ(live.GetSystemVariable(138), 1);
  EXPECT_EQ(GameIni.WindowModeFlag, 0);
  live.SetSystemVariable(138, 0);
  EXPECT_EQ(live.GetSystemVariable(138), 0);
  EXPECT_EQ(GameIni.WindowModeFlag, 1);

  // Back to a window: the scale is kept after exclusive full screen, and 1.0 after the
  // scaled full screen.
  dxtest::UseFakeDesktop(true, 1920, 1440);
  // 150 percent is kept after returning from mode 2. After mode 1 the scale is reset to 100 and
  // scaled full screen is switched off.
  live.SetSystemVariable(137, 150);
  live.SetSystemVariable(138, 2);
  live.SetSystemVariable(138, 0);
  EXPECT_EQ(live.GetSystemVariable(137), 150);
  live.SetSystemVariable(138, 1);
  live.SetSystemVariable(138, 0);
  EXPECT_EQ(live.GetSystemVariable(137), 100);
  EXPECT_EQ(GameDisplay.ScaledFullScreenOn, 0);
}

TEST_F(SystemValues, KeyConfigurationSwapsSlots) {
  EXPECT_EQ(live.GetSystemVariable(52), 144);
  // Writing cancel's key, 145, into 52 moves 52's old key, 144, into 53, so no key ends up
  // assigned twice.
  live.SetSystemVariable(52, 145);   // cancel's key: the two swap
  EXPECT_EQ(live.GetSystemVariable(52), 145);
  EXPECT_EQ(live.GetSystemVariable(53), 144);
  live.SetSystemVariable(52, 99);    // out of range: nothing changes
  EXPECT_EQ(live.GetSystemVariable(52), 145);
  live.SetSystemVariable(57, 320);
  EXPECT_EQ(live.GetSystemVariable(57), 320);
  EXPECT_EQ(GetSystemString(1), "X");
  EXPECT_EQ(GetSystemString(2), "Z");
  EXPECT_EQ(GetSystemString(6), std::string(GetMessageText(L"ボタン20")));
  EXPECT_EQ(KeyName(2), "1");
  EXPECT_EQ(KeyName(11), "0");
  EXPECT_EQ(KeyName(0), "???");
  EXPECT_EQ(KeyName(212), "???");
  // A snapshot's key configuration is its own.
  snapshot.SetSystemVariable(54, 150);
  EXPECT_EQ(snapshot.GetSystemVariable(54), 150);
  EXPECT_EQ(live.GetSystemVariable(54), 146);
}

TEST_F(SystemValues, SystemStrings) {
  EXPECT_EQ(GetSystemString(7), "");
  // 22 refuses writes and reads "<<NoData>>".
  SetSystemString(22, "x");
  EXPECT_EQ(GetSystemString(22), "<<NoData>>");

  // Graphic names: encoded backslashes and doubled slashes become single slashes.
  SetSystemString(10, std::string("Chara\x01\x02\x01hero.png", 16));
  EXPECT_EQ(GetSystemString(10), "Chara/hero.png");
  SetSystemString(11, "a//b///c.png");
  EXPECT_EQ(GetSystemString(11), "a/b/c.png");
  // Each complete sequence becomes a slash, runs of slashes collapse, and a trailing incomplete
  // sequence is kept as it is.
  SetSystemString(11, std::string("a\x01\x02\x01/b\x01\x02\x01\x02\x01.png", 15));
  EXPECT_EQ(GetSystemString(11), std::string("a/b/\x02\x01.png", 10));
  // A run of a million slashes still collapses to a single slash.
  SetSystemString(12, "x" + std::string(1 << 20, '/') + "y.png");   // long texts too
  EXPECT_EQ(GetSystemString(12), "x/y.png");
  // With only two party members, the write to 14 finds no target and reads back empty.
  GamePlayer.party.resize(2);        // a save with two party members
  SetSystemString(14, "x.png");
  EXPECT_EQ(GetSystemString(14), "");

  // The proxy goes into the settings file line by line: no line breaks.
  SetSystemString(20, "proxy.example\r\nStart=1");
  EXPECT_EQ(GetSystemString(20), "proxy.exampleStart=1");
  SetSystemString(21, "80\n");
  EXPECT_EQ(GetSystemString(21), "80");

  // Writing a name to 30 or 31 also sets the matching byName flag on Screen.
  SetSystemString(30, "pano.png");
  EXPECT_EQ(Screen.sys.panoramaByName, 1);
  EXPECT_EQ(GetSystemString(30), "pano.png");
  SetSystemString(31, "fog.png");
  EXPECT_EQ(Screen.sys.fogByName, 1);
  EXPECT_EQ(GetSystemString(31), "fog.png");
  SetSystemString(26, "<<");
  EXPECT_EQ(GetSystemString(26), "<<");
  // Writes to 27 return an empty string.
  EXPECT_EQ(SetSystemString(27, "y"), "");

  LiveSystemSlots.bgsFileNames[2] = "rain.ogg";
  // 34 reads the BGS file name of the channel chosen through 99. Before channel 2 is selected, it
  // reads empty.
  EXPECT_EQ(GetSystemString(34), "");
  live.SetSystemVariable(99, 2);
  EXPECT_EQ(GetSystemString(34), "rain.ogg");
  EXPECT_EQ(GetSystemString(73), "BasicData");
  // The 71 check is made only when no pad is connected, because otherwise its answer depends on
  // the machine.
  if (DxGetPadCount() == 0) {
    EXPECT_EQ(GetSystemString(71), "");
  }
}

TEST_F(SystemValues, CallChainRunsOutermostFirst) {
  // 55 reads empty while no interpreter is current.
  EXPECT_EQ(GetSystemString(55), "");
  Game_EventInterpreter root;
  root.mapEventId = 5;
  root.line = 12;
  Game_EventInterpreter& child = root.CallChild();
  child.commonEventId = 30;
  child.line = 3;
  CurrentInterpreter = &child;
  EXPECT_EQ(GetSystemString(55), "Ev5  line11 -> \r\nCommon30 line3");
  // root and child are locals, so clearing CurrentInterpreter keeps it from pointing at them once
  // the test returns.
  CurrentInterpreter = nullptr;
}

}  // namespace
