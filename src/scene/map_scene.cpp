/*
 * Runs one pass of the map scene. UpdateMapScene first handles a pending map transfer, a pending
 * reload and any tileset or sprite rebuild. It then updates the events, player input, interpreters
 * and services in one of two orders chosen by GameDataVersion, and calls DrawFrame when
 * SceneTiming.drawThisFrame is set. DrawFrame clears the screen and draws the map (DrawMapScene or
 * the frozen image), then pictures, windows and flash, unless a transition covers the map. Each
 * stage stops when MapFrameEndedEarly reports the frame ended, or when TakeAskedScene answers -1.
 */
#include "scene/map_scene.h"

#include <algorithm>

#include "display/display_state.h"
#include "display/event_screen_seams.h"
#include "display/scene_requests.h"
#include "foundation/debug_text.h"
#include "foundation/debug_window.h"
#include "foundation/game_files.h"
#include "foundation/save_buffer.h"
#include "gamedata/frame_state.h"
#include "gamedata/game_data_version.h"
#include "gamedata/screen_sound.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/event_runner.h"
#include "interpreter/processing_context.h"
#include "map/game_map.h"
#include "map/map_transfer.h"
#include "map/map_units.h"
#include "map/path_following.h"
#include "picture/picture_image_cache.h"
#include "picture/picture_list.h"
#include "platform/dx.h"
#include "platform/dx_retained_region.h"
#include "scene/map_scene_seams.h"
#include "scene/scene.h"
#include "sound_input/sound_manager.h"

namespace {

bool EarlyEnd() { return MapFrameEndedEarly(); }

// The auto-run counts are cleared only after the root has run. UpdateMapScene calls this once a
// pass in either update order.
void RunInterpreters() {
  Game_EventInterpreter& root = RootInterpreter();
  root.Run();
  root.ClearAutoRunCounts();
  RunParallelCommonEvents();
}

void UpdateServices() {
  UpdateChoiceWindow();
  UpdateMessageWindow();
  GamePictures.Update();
  LiveSoundManager.Update();
}

// Runs from UpdateMapScene while SceneRequests.reloadPending is set, and clears that flag itself,
// so each request rebuilds the scene once. The window images and skin are loaded after the image
// cache has been cleared.
void ReloadBlock() {
  ClearTextInputState();
  CloseChoiceWindow();
  ClearImageCache();
  MapSceneView().Rebuild(true);  // a loaded save's fog keeps its parallax
  LoadChoiceWindowImages();
  CloseMessageWindow();
  LoadMessageWindowSkin();
  ReapplyScaledFullScreen();  // the scaled full screen, when the game shows in it
  SceneRequests.reloadPending = false;
  LoadedThisFrame = false;
  RestoreSavedMusic();
  ReloadCommonEventsForReload();
  if (GameMap.layersFromMapFile) GameMap.SetMapId(GameMap.mapId);
  RootInterpreter().Reset(true);
  {
    // The events' pages were chosen when the map file was read, before the saved variables
    // were back: they are chosen again now, so that an erased event or one whose page has
    // turned stays so (a load never starts an event its save had left behind). The pages
    // chosen again keep what the save restored on the characters.
    GameMap.refreshRequested = true;
    const ReloadPageRefreshScope keepRestored;
    LiveEventRunner().UpdateMap();
  }
  FinishReloadPresent();
}

void DrawFrame() {
  auto& t = SceneTiming;
  // Before data version 331 a screen with updates off leaves hasDrawn untouched. From 331 on
  // hasDrawn is set, and PaceMapSceneFrame reads it to choose whether lateness accumulates.
  if (GameDataVersion < 331 && ScreenUpdatesOff()) return;
  t.hasDrawn = true;
  const ProcessingContextAside aside;
  if (ScreenUpdatesOff()) return;
  // This is set only once drawing starts, so RunMapSceneLoop presents at its next pass only when a
  // frame was drawn. UpdateMapScene cleared it just before calling here.
  t.framePending = true;
  const int64_t start = DxGetTickUs();
  // When a transition covers the map, only the transition, text inputs and overlay are drawn on
  // the cleared screen.
  const bool covered = TransitionCoversMap();
  if (!covered) SelectDrawTargetKeep(0);
  DxClearDrawScreen();
  // A drawn frame spends the accumulator that PaceMapSceneFrame adds the quality factor to. With a
  // factor of 0.5, passes give 0.5 then 1.0, so every second pass draws.
  t.frameAccumulator = 0;
  DxSetSampling(0);
  if (!covered) {
    NegativeToneTint();
    if (!MapDrawingFrozen()) {
      DrawMapScene();
    } else {
      DxSetBlendMode(DX_BLEND_NONE, 255);
      DxDrawImage(0, 0, FrozenMapImage(), 1);
    }
    // An early end skips the tone, pictures and windows, but framePending stays set, so the
    // partial frame is still presented.
    if (EarlyEnd()) return;
    ApplyScreenTone(1, 0, 0);
    DxSetDrawTint(255, 255, 255);
    DxSetSampling(0);
    DxSetBlendMode(DX_BLEND_NONE, 255);
    SelectDrawTargetKeep(1);
    // The capture is taken after the tone and before any picture band or window, so it holds only
    // the toned map.
    if (CaptureScreen(1)) LoadPictureImage("<MAP_SCREENSHOT>");  // pictures showing it take the new capture
    // Band 0 is drawn before the message and choice windows and band 1 after them, so the windows
    // lie between the two bands.
    DrawPictureBand(0);
    DxSetDrawTint(255, 255, 255);
    DrawMessageWindow();
    DrawChoiceWindow();
    DrawPictureBand(1);
    DxSetSampling(0);
    DrawScreenFlash();
  }
  DrawScreenTransition();
  DrawTextInputs();
  DrawInfoOverlay();
  if (!covered) SelectDrawTargetKeep(2);
  FrameClock.drawTimeUs = DxGetTickUs() - start;
}

}  // namespace

void TransferMap() {
  const int target = MapTransfer.mapId;
  bool changed = false;
  // Only a change of map loads a file, plays its sounds and rebuilds the view; a transfer within
  // the same map only moves the player.
  if (target != GameMap.mapId) {
    LiveSoundManager.ReleaseUnused(false);
    GameMap.Load(target);
    LiveEventRunner().TakeMapChanges();  // the old map's interpreters end, the new pages' begin
    if (TakeAskedScene() == -1) return;  // the request stays pending
    GameMap.PlayMapSounds();
    changed = true;
  }
  GamePlayer.x = MapTransfer.x;
  GamePlayer.y = MapTransfer.y;
  // A direction of 0 keeps the player's current facing.
  if (MapTransfer.direction != 0) GamePlayer.direction = static_cast<int16_t>(MapTransfer.direction);
  MovePlayerTo(MapTransfer.x, MapTransfer.y);
  CenterScreenOn(MapTransfer.x, MapTransfer.y);
  ResetPlayerAnimation();
  GameMap.refreshRequested = true;
  LiveEventRunner().UpdateMap();
  if (changed) {
    ClearImageCache();
    MapSceneView().Rebuild();
  }
  GatherParty();
  // This is cleared last, so a transfer that returned early is still pending.
  MapTransfer.pending = false;
}

void UpdateMapScene() {
  auto& t = SceneTiming;
  const int64_t updateStart = DxGetTickUs();
  // While the map ID is -1, a transfer runs before anything else and loads MapTransfer's target,
  // unless that is -1 too.
  if (GameMap.mapId == -1) TransferMap();
  if (TakeAskedScene() == -1) return;
  if (SceneRequests.reloadPending) ReloadBlock();
  if (TilesetChanged) {
    TilesetChanged = false;
    MapView& view = MapSceneView();
    // The tilemap is created on first need here as well as in DrawMapScene, since a tileset change
    // can come before the first draw.
    if (!view.tilemap) view.tilemap = std::make_unique<Tilemap>();
    view.tilemap->BuildAttributes();
    GameMap.BuildPassageGrid(false, 0, 0, kWholeMap, kWholeMap);
  }
  if (ReloadSprites) {
    RebuildCharacterSprites();
    ReloadSprites = false;
  }
  ClearPictureFrameLists();
  FrameClock.startUs = DxGetTickUs();
  LoadedThisFrame = false;
  // From data version 231 on, the player step is split around the interpreters, with (0, 1) before
  // them and (1, 0) after. Older data does a single (1, 1) step after them, and updates the
  // background layers and the download later in the pass.
  if (GameDataVersion >= 231) {
    LiveEventRunner().UpdateMap();
    UpdatePlayerInput(0, 1);
    UpdateBackgroundLayers();
    PollDownload();
    RunInterpreters();
    if (EarlyEnd()) return;
    UpdatePlayerInput(1, 0);
    // A transfer asked by this pass's interpreters is carried out in the same pass, before the
    // windows and pictures update.
    if (MapTransfer.pending) TransferMap();
  } else {
    LiveEventRunner().UpdateMap();
    RunInterpreters();
    if (EarlyEnd()) return;
    UpdatePlayerInput(1, 1);
    if (MapTransfer.pending) TransferMap();
  }
  UpdateServices();
  if (DxIsWindowActive()) ClipMouse(-1);
  UpdateScreenEffects();
  if (GameDataVersion < 231) {
    UpdateBackgroundLayers();
    PollDownload();
  }
  ClearOccupancyGrid();
  GameMap.UpdateLinkedObjects();
  UpdatePictureBindings();
  FlushSaveFileWrites();
  FrameClock.updateTimesUs[0] = DxGetTickUs() - updateStart;
  // The view is the map's display position divided by 4: a displayX of 640 gives a SceneViewX of
  // 160, which DrawMapScene hands to the tilemap.
  SceneViewX = GameMap.displayX / 4;
  SceneViewY = GameMap.displayY / 4;
  if (SceneRequests.reloadCharacterGraphics) FlagEventGraphicsChanged();
  if (EarlyEnd()) return;
  t.framePending = false;
  // drawThisFrame was decided by PaceMapSceneFrame before this pass began.
  if (t.drawThisFrame) DrawFrame();
  if (DebugTextChanged) DebugWindow::Refresh();
}

// Bands 6 to 2 interleave with the map. The panorama lies between bands 6 and 5, and the first
// tilemap pass below band 4. The characters lie between bands 4 and 3, the second tilemap pass
// between 3 and 2, and the fog on top.
void DrawMapScene() {
  MapView& view = MapSceneView();
  if (!view.tilemap) view.tilemap = std::make_unique<Tilemap>();
  Tilemap& tm = *view.tilemap;
  {
    // What lies below the characters is mostly the same from frame to frame: kept between
    // frames while its draws are the same.
    const DxRetainedRegionScope below;
    NegativeToneTint();
    DrawPictureBand(6);
    view.panorama.Draw();
    DrawPictureBand(5);
    NegativeToneTint();
    DxSetSampling(TileSmoothing() ? 2 : 0);
    tm.viewX = SceneViewX;
    tm.viewY = SceneViewY;
    ResetTilemapDrawing();
    tm.DrawLayers(0, -1);
  }
  // A scene change made during the retained draws stops the frame here, before the characters.
  if (TakeAskedScene() == -1) return;
  DxSetSampling(0);
  DrawPictureBand(4);
  UpdateCharacterPictures(-1);
  DxSetSampling(TileSmoothing() ? 1 : 0);
  NegativeToneTint();
  DrawCharacterRows(view);
  if (EarlyEnd()) return;
  DrawPictureBand(3);
  tm.DrawLayers(2, -1);
  if (TakeAskedScene() == -1) return;
  DrawPictureBand(2);
  view.fog.Draw();
}

