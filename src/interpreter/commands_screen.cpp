// The screen commands: the tone and flash (151), the transition's choice, capture and start
// (160, 161, 162), the shake (280), the scroll (281) and the effects on pictures, the map
// zoom and the mask (290). The state lives with the screen-and-sound record, the screen
// record, the map, the pictures and the mask; these handlers decode the arguments.
// Operands are clamped to what the 16-bit counters and the colour ranges hold.
#include <algorithm>
#include <cstdint>

#include "display/game_screen_sound.h"
#include "display/picture_list.h"
#include "display/screen.h"
#include "display/screen_mask.h"
#include "display/screen_seams.h"
#include "gamedata/records.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_units.h"
#include "text/text_expand.h"

namespace {

size_t IntArgCount(const Game_EventInterpreter& in) {
  return in.currentCommand ? in.currentCommand->args.size() : 0;
}

// A percentage (100 unchanged) as a tone step: (p - 100) x 255 / 100, cut toward zero.
int64_t ToneOfPercent(int64_t p) { return (p - 100) * 255 / 100; }

bool CommandScreenColor(Game_EventInterpreter& in) {
  const int32_t word = in.Arg(1);
  const int16_t frames = ClampFrames(int64_t{in.GetVariable(in.Arg(2))} + 1);
  int64_t percent[3];
  for (size_t i = 0; i < 3; ++i)
    percent[i] = IntArgCount(in) < 4 ? (word >> (8 * i)) & 0xFF : in.GetVariable(in.Arg(3 + i));
  Game_ScreenSound& rec = LiveScreenSound;
  if ((word & (1 << 24)) != 0) {
    for (size_t i = 0; i < 3; ++i) rec.FlashColour[i] = ClampFlash(ToneOfPercent(percent[i]) + 255);
    rec.FlashFramesTotal = rec.FlashFramesLeft = frames;
  } else {
    rec.ToneStart = rec.ToneCurrent;
    for (size_t i = 0; i < 3; ++i) rec.ToneTarget[i] = ClampTone(ToneOfPercent(percent[i]));
    rec.ToneFramesTotal = rec.ToneFramesLeft = frames;
  }
  return true;
}

bool CommandTransitionSettings(Game_EventInterpreter& in) {
  const int32_t number = in.Arg(1);
  const int32_t word = in.Arg(2);
  const int32_t frames = ClampTransition(IntArgCount(in) < 4 ? word & 0xFFFF : in.GetVariable(in.Arg(3)));
  const bool wait = (word & 0x10000) != 0;
  Game_ScreenSound& rec = LiveScreenSound;
  rec.TransitionImageNumber = number;
  rec.TransitionFrames = frames;
  rec.TransitionByImage = wait ? 1 : 0;
  Screen.SetTransition(number, frames, wait);
  return true;
}

bool CommandPrepareTransition(Game_EventInterpreter&) {
  if (ScreenSeamMessageWindowOpen() || Screen.TransitionRunning) return false;
  Screen.PrepareTransition();
  return true;
}

bool CommandExecuteTransition(Game_EventInterpreter&) {
  if (!Screen.TransitionPrepared) Screen.PrepareTransition();
  if (Screen.TransitionRunning) return false;
  Screen.StartTransition();
  return true;
}

bool CommandScreenShake(Game_EventInterpreter& in) {
  const int32_t word = in.Arg(1);
  const int strength = word & 15, speed = (word >> 4) & 15, mode = (word >> 8) & 15;
  if (mode == 0 || mode == 1) {
    GameMap.StartShake(strength, speed, mode, in.GetVariable(in.Arg(2)));
  } else if (mode == 2) {
    // Both channels wind down to rest instead of stopping where they are.
    for (ShakeChannel& channel : GameMap.shake) channel.duration = 0;
  }
  return true;
}

int32_t ClampInt(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

bool CommandScrollScreen(Game_EventInterpreter& in) {
  const int32_t word = in.Arg(1);
  const int mode = word & 15, speed = (word >> 4) & 15;
  const int64_t chip = ChipSize;
  Game_ScreenSound& rec = LiveScreenSound;
  switch (mode) {
    case 0: {
      const int64_t unit = (word & 0x200) != 0 ? std::max<int64_t>(chip, 1) : 1;
      const int64_t dx = int64_t{in.GetVariable(in.Arg(2))} * chip * 2 / unit * 2;
      const int64_t dy = int64_t{in.GetVariable(in.Arg(3))} * chip * 2 / unit * 2;
      GameMap.StartScroll(ClampInt(dx), ClampInt(dy), speed);
      in.waitScroll = (word & 0x100) != 0;
      return true;
    }
    case 1: {
      const int64_t scale = std::max(ScreenScale, 1);
      const int64_t ox = rec.systemSlots.value[61], oy = rec.systemSlots.value[62];
      int64_t tx = ((int64_t{GamePlayer.x} + 1) * chip - ScreenWidth / scale - 2 * ox) * 2;
      int64_t ty = ((int64_t{GamePlayer.y} + 1) * chip - ScreenHeight / scale - 2 * oy) * 2;
      if (!GameMap.loopHorizontal) tx = std::clamp<int64_t>(tx, 0, std::max<int64_t>(0, (GameMap.GetWidth() - 20) * chip * 4));
      if (!GameMap.loopVertical) ty = std::clamp<int64_t>(ty, 0, std::max<int64_t>(0, (GameMap.GetHeight() - 15) * chip * 4));
      GameMap.StartScroll(ClampInt(tx - GameMap.displayX), ClampInt(ty - GameMap.displayY), speed);
      in.waitScroll = (word & 0x100) != 0;
      return true;
    }
    case 2: rec.ScrollMode = 3; return true;
    case 3: rec.ScrollMode = 0; return true;
    case 4: rec.ScrollMode |= 1; return true;
    case 5: rec.ScrollMode |= 2; return true;
    default: return true;
  }
}

bool CommandEffect(Game_EventInterpreter& in) {
  const int32_t word = in.Arg(1);
  const int target = word & 15, kind = (word >> 4) & 0xFF;
  auto ordered = [&in](size_t a, size_t b) {
    int32_t lo = in.GetVariable(in.Arg(a)), hi = in.GetVariable(in.Arg(b));
    if (lo > hi) std::swap(lo, hi);
    return std::pair{lo, hi};
  };
  switch (target) {
    case 0: {
      const auto [first, last] = ordered(3, 4);
      const int32_t delay = IntArgCount(in) >= 9 ? in.GetVariable(in.Arg(8)) : 0;
      GamePictures.ApplyEffect(first, last, kind, in.GetVariable(in.Arg(5)), in.GetVariable(in.Arg(6)),
                               in.GetVariable(in.Arg(7)), in.GetVariable(in.Arg(2)), delay);
      return true;
    }
    case 2:
      if (kind == 0) {
        const int32_t percent = in.GetVariable(in.Arg(7));
        GameMap.SetZoomEffect(in.GetVariable(in.Arg(5)), in.GetVariable(in.Arg(6)), percent < 1 ? 1 : percent,
                              in.GetVariable(in.Arg(2)));
      }
      return true;
    case 3:
      switch (kind) {
        case 0:
          GamePictures.ApplyEffect(-2147483647, 2147483646, 1002, in.GetVariable(in.Arg(5)),
                                   in.GetVariable(in.Arg(6)), in.GetVariable(in.Arg(7)), in.GetVariable(in.Arg(2)), 0);
          ScreenMask.ReleaseAll();
          return true;
        case 1: case 2: {
          const auto [first, last] = ordered(3, 4);
          GamePictures.ApplyEffect(first, last, kind == 1 ? 1001 : 1002, in.GetVariable(in.Arg(5)),
                                   in.GetVariable(in.Arg(6)), in.GetVariable(in.Arg(7)), in.GetVariable(in.Arg(2)), 0);
          return true;
        }
        case 3: case 4:
          ScreenMask.Fill(kind == 3 ? 0 : 1);
          return true;
        case 5: case 6:
          ScreenMask.DrawImage(in.GetVariable(in.Arg(5)), in.GetVariable(in.Arg(6)), kind - 5, in.Arg(7),
                               ExpandTextCodes(in.StringArg(0), in.mapEventId, in.commonEventId, in.mapId, true));
          return true;
        case 9: case 10:
          LiveScreenSound.MapEffectSetting = kind == 9 ? 1 : 0;
          return true;
        default:
          return true;  // 7, 8: the characters' mask flags come with the characters
      }
    default:
      return true;  // 1: the character effects come with the characters
  }
}

}  // namespace

void RegisterScreenCommands() {
  RegisterCommandHandler(151, CommandScreenColor);
  RegisterCommandHandler(160, CommandTransitionSettings);
  RegisterCommandHandler(161, CommandPrepareTransition);
  RegisterCommandHandler(162, CommandExecuteTransition);
  RegisterCommandHandler(280, CommandScreenShake);
  RegisterCommandHandler(281, CommandScrollScreen);
  RegisterCommandHandler(290, CommandEffect);
}
