// The information overlay's share of a drawn frame on a 640 x 480 game in test play: the
// overlay alone (the frame-rate title is built on every fifth frame), and with the debug
// data panel held open over 100 pictures, 100 cached images and 20 loaded sounds.
#include <benchmark/benchmark.h>

#include <string>

#include "app/subsystem_hooks.h"
#include "bench_support.h"
#include "gamedata/screen_sound.h"
#include "picture/picture_image_cache.h"
#include "picture/picture_list.h"
#include "display/screen.h"
#include "scene/info_overlay.h"
#include "display/scene_requests.h"
#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"
#include "gamedata/basic_settings.h"
#include "gamedata/database.h"
#include "gamedata/screen_size.h"
#include "sound_input/input.h"
#include "sound_input/sound_manager.h"
#include "text/font_settings.h"

namespace {

constexpr int kPictures = 100;
constexpr int kCachedImages = 100;
constexpr int kSounds = 20;

void StartOverlayWorld() {
  RegisterSubsystemHooks();
  ResetGameState();
  ScreenWidth = 640;
  ScreenHeight = 480;
  ScreenScale = 1;
  TestPlayFlag = 1;
  SceneNumber = 1;
  SetInfoMode(1);
  SetupFontsForLanguage();
  DxSetRenderTarget(0);
}

// The lists the panel reads, filled without files: picture records, the image caches'
// names and sound handles (never played).
void FillPanelLists() {
  PictureShowRequest r;
  r.source = "";
  r.show.opacity = 255;
  GamePictures.Show(1, kPictures, r, false);
  for (int i = 0; i < kCachedImages; ++i) {
    ImageCache.index["Graphics/cached_" + std::to_string(i) + ".png"] = i;
    PictureImageEntry e;
    e.name = "Picture/loaded_" + std::to_string(i) + ".png";
    PictureImageCache.push_back(e);
  }
  SystemDatabase.SetTypeCount(4);
  SystemDatabase.SetDataCount(3, kSounds);
  GameRuntimeSettings.seListCount = kSounds;
  for (int i = 0; i < kSounds; ++i) LiveSoundManager.handleByNumber[2][i] = 1000 + i;
}

void BM_DrawInfoOverlay(benchmark::State& state) {
  if (!benchsupport::Started(state, benchsupport::StartHeadlessKit(640, 480))) return;
  StartOverlayWorld();
  InputState.F8 = 0;
  for (auto _ : state) {
    info_overlay::ResetCount();
    info_overlay::Draw();
  }
  ResetGameState();
}
BENCHMARK(BM_DrawInfoOverlay);

void BM_DrawInfoOverlayWithPanel(benchmark::State& state) {
  if (!benchsupport::Started(state, benchsupport::StartHeadlessKit(640, 480))) return;
  StartOverlayWorld();
  FillPanelLists();
  InputState.F8 = 1;
  for (auto _ : state) {
    info_overlay::ResetCount();
    info_overlay::Draw();
    DxFlushTextBatch();
  }
  PictureImageCache.clear();
  LiveSoundManager.handleByNumber[2].clear();
  ImageCache.index.clear();
  ResetGameState();
}
BENCHMARK(BM_DrawInfoOverlayWithPanel)->Unit(benchmark::kMicrosecond);

}  // namespace
