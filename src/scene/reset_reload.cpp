#include "scene/reset_reload.h"

#include "display/present.h"
#include "display/scene_requests.h"
#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"
#include "gamedata/screen_size.h"
#include "gamedata/screen_sound.h"
#include "gamedata/system_links.h"
#include "interpreter/event_runner.h"
#include "map/game_map.h"
#include "messages/message_table.h"
#include "picture/picture_list.h"
#include "platform/dx.h"
#include "scene/scene.h"
#include "sound_input/download_state.h"
#include "text/choice_window.h"
#include "text/game_fonts.h"

namespace {

bool afterReloadPresent = false;
const GameStateRegistrar kReloadPresentReset{"reload present", [] { afterReloadPresent = false; }};

// The game screen's rectangle, its size rounded down to whole pixels of the scale.
void FillScreenBlack() {
  const int scale = ScreenScale > 0 ? ScreenScale : 1;
  DxDrawRect(0, 0, ScreenWidth / scale * scale, ScreenHeight / scale * scale, DxPackColor(0, 0, 0), 1);
}

void DrawReloadNotice() {
  DxSetBlendMode(DX_BLEND_ALPHA, 180);
  DxSetDefaultFontSize(10);
  FillScreenBlack();
  DxSetBlendMode(DX_BLEND_ALPHA, 255);
  struct Line {
    int y;
    const wchar_t* key;
  };
  static constexpr Line kLines[] = {
      {150, L"【注意】テストプレイ時はShiftを押しながらF11で全画面化になります（【非テストプレイ時】ならF11だけで全画面化です！）"},
      {168, L"・マップファイル"},
      {186, L"・タイルセット設定"},
      {204, L"・ユーザデータベース・システムデータベース"},
      {222, L"・コモンイベント"},
      {249, L"以上のファイルを最新版に更新しています。"},
      {294, L"※可変データベースは更新されませんのでご注意下さい。"},
  };
  const uint32_t colour = DxPackColor(200, 200, 255);
  for (const Line& line : kLines) DxDrawText(50, line.y, GetMessageText(line.key), colour);
  PresentFrame();
}

}  // namespace

void ReloadDataFiles() {
  DrawReloadNotice();
  // A running download expands its text with the events and databases being replaced.
  AbortDownload();
  ReloadGameData();
  LiveEventRunner().TakeMapChanges();  // the parallel common events built anew
  SceneRequests.reloadPending = true;
  SceneRequests.reloadCharacterGraphics = 1;
  afterReloadPresent = true;
  DxSetDefaultFontSize(LiveScreenSound.messageFontSize);
}

void ResetToTitle() {
  SetTitleReturnCause(kTitleReturnByResetKey);
  FillScreenBlack();
  PresentFrame();
  AbortDownload();
  ClearImageCache();
  GamePictures.Clear(true);
  // The fonts and icons made again; the choice window reads its colour table from the system
  // database again at its next draw.
  ReloadTextResources();
  LiveChoiceWindow.Renderer.ColourTableStale = 1;
  EnterTitleScene();
  SceneRequests.reloadPending = true;
}

void CarryOutModalRequests() {
  if (SceneRequests.resetRequested) {
    SceneRequests.resetRequested = 0;
    ResetToTitle();
  }
  if (SceneRequests.reloadRequested) {
    SceneRequests.reloadRequested = 0;
    // A reset recorded in the same wait wins: the title starts the game afresh anyway.
    if (TakeAskedScene() != 0) ReloadDataFiles();
  }
}

bool TakeAfterReloadPresent() {
  const bool pending = afterReloadPresent;
  afterReloadPresent = false;
  return pending;
}
