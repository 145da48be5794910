// The screen commands: the tone and flash (151), the transition's choice, capture and start
// (160, 161, 162), the shake (280), the scroll (281) and the effects on pictures, the map
// zoom, one character and the mask (290). The state lives with the screen-and-sound record, the screen
// record, the map, the pictures and the mask; these handlers decode the arguments.
// Operands are clamped to what the 16-bit counters and the colour ranges hold.
#include <algorithm>
#include <cstdint>

#include "display/screen.h"
#include "display/screen_mask.h"
#include "gamedata/game_data_version.h"
#include "gamedata/records.h"
#include "gamedata/screen_size.h"
#include "gamedata/system_slots.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"
#include "map/character_sprite.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/map_units.h"
#include "picture/picture_list.h"
#include "text/message_window.h"
#include "text/text_expand.h"

namespace {

// The count of integer arguments of the running command, or 0 when there is no current command.
// The handlers use a count below 4 to pick the short form, where argument 1 packs the values
// itself.
size_t IntArgCount(const Game_EventInterpreter& in) {
  return in.currentCommand ? in.currentCommand->args.size() : 0;
}

// A percentage (100 unchanged) as a tone step: (p - 100) x 255 / 100, cut toward zero.
int64_t ToneOfPercent(int64_t p) { return (p - 100) * 255 / 100; }

// Bit 24 of argument 1 picks a flash over a tone. The frame count is the variable named by
// argument 2, plus one. A percentage of 0 gives tone -255 and flash base 0. A percentage of 100
// gives tone 0 and flash base 255.
bool CommandScreenColor(Game_EventInterpreter& in) {
  const int32_t word = in.Arg(1);
  // The +1 is done in 64 bits, so a variable at INT32_MAX cannot overflow before ClampFrames.
  const int16_t frames = ClampFrames(int64_t{in.GetVariable(in.Arg(2))} + 1);
  int64_t percent[3];
  for (size_t i = 0; i < 3; ++i)
    percent[i] = IntArgCount(in) < 4 ? (word >> (8 * i)) & 0xFF : in.GetVariable(in.Arg(3 + i));
  ToneRgb rgb;
  // For a flash, 255 is added to each step before ClampFlash. So 100 percent becomes 255 and 0
  // percent becomes 0.
  if ((word & (1 << 24)) != 0) {
    for (size_t i = 0; i < 3; ++i) rgb[i] = ClampFlash(ToneOfPercent(percent[i]) + 255);
    Screen.tone.StartFlash(rgb, frames);
  } else {
    for (size_t i = 0; i < 3; ++i) rgb[i] = ClampTone(ToneOfPercent(percent[i]));
    Screen.tone.StartTone(rgb, frames);
  }
  return true;
}

// Argument 1 is the transition number. In the short form, the low 16 bits of argument 2 give the
// frames, and bit 16 is always the wait flag.
bool CommandTransitionSettings(Game_EventInterpreter& in) {
  const int32_t number = in.Arg(1);
  const int32_t word = in.Arg(2);
  const int32_t frames = ClampTransition(IntArgCount(in) < 4 ? word & 0xFFFF : in.GetVariable(in.Arg(3)));
  const bool wait = (word & 0x10000) != 0;
  Screen.ChooseTransition(number, frames, wait);
  return true;
}

bool CommandPrepareTransition(Game_EventInterpreter&) {
  // Returns false and prepares nothing while a message window is showing or a transition is
  // running.
  if (LiveMessageWindow.Showing != 0 || Screen.TransitionRunning) return false;
  Screen.PrepareTransition();
  return true;
}

// The result of ExecuteTransition is the handler's result unchanged.
bool CommandExecuteTransition(Game_EventInterpreter&) { return Screen.ExecuteTransition(); }

// Saturates a 64-bit value to the int32 range instead of wrapping.
int32_t ClampInt(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A colour of three operands, each held to -100..100, packed as (R+100, G+100, B+100).
int32_t PackedCharacterColour(Game_EventInterpreter& in) {
  // Each component becomes 0..200 and fits one byte, with R in the highest. For example, R -100, G
  // 0, B 100 gives 0, then 100, then 100×256+200 = 25800.
  int32_t packed = 0;
  for (size_t i = 0; i < 3; ++i)
    packed = packed * 256 + std::clamp(in.GetVariable(in.Arg(5 + i)), -100, 100) + 100;
  return packed;
}

// A flag as written in the command, held to 0..1.
int32_t RawFlag(const Game_EventInterpreter& in, size_t i) { return std::clamp(in.Arg(i), 0, 1); }

// The effect command's character kinds on one character.
void ApplyCharacterEffect(Game_EventInterpreter& in, Game_Character& c, int kind) {
  // value(i) reads the variable named by argument i. speed() holds argument 5's variable to 0..6.
  auto value = [&in](size_t i) { return in.GetVariable(in.Arg(i)); };
  auto speed = [&value] { return static_cast<int16_t>(std::clamp(value(5), 0, 6)); };
  switch (kind) {
    case 0:
      c.toneColor = PackedCharacterColour(in);
      // The total and the remaining frames are set together, so the fade always starts from its
      // beginning.
      c.toneFrames = c.toneFramesLeft = value(2);
      break;
    case 1:
      c.shakeAmplitudeX = value(5);
      c.shakeAmplitudeY = value(6);
      c.shakeCount = value(7);
      // The period is held to at least 1.
      c.shakePeriod = std::max(value(2), 1);
      // The phase runs over two periods; a huge period keeps it in range.
      c.shakePhase = static_cast<int32_t>(std::min<int64_t>(int64_t{c.shakePeriod} * 2, INT32_MAX));
      break;
    case 2: case 3:
      c.flashColor = PackedCharacterColour(in);
      c.flashPeriod = value(2);
      c.flashPhase = 0;
      c.flashMode = kind == 3 ? 1 : 0;
      break;
    case 4: {
      // The transition goes on from where the running one stands (64-bit: no overflow).
      const int64_t now = int64_t{c.effectTarget} -
                          (int64_t{c.effectTarget} - c.effectStart) * c.effectFramesLeft / std::max(1, c.effectFrames);
      c.effectStart = ClampInt(now);
      c.effectTarget = value(5);
      c.effectFramesLeft = c.effectFrames = value(2);
      break;
    }
    case 5: c.effectValue = value(5); break;
    case 6: c.altitude = value(5); break;
    case 7: c.MoveByPixels(value(5), value(6)); break;
    case 8: c.animateAlways = RawFlag(in, 5); break;
    case 9: {
      const int32_t d = value(5);
      // Only 1 to 4 and 6 to 9 are taken. Any other value leaves the direction as it was.
      if (d >= 1 && d <= 9 && d != 5) c.direction = static_cast<int16_t>(d);
      break;
    }
    case 10: c.stepAnimation = RawFlag(in, 5) != 0; break;
    case 11: c.walkAnimation = RawFlag(in, 5) != 0; break;
    case 12: c.directionFix = RawFlag(in, 5) != 0; break;
    case 13: c.through = RawFlag(in, 5) != 0; break;
    case 14: c.aboveOthers = RawFlag(in, 5) != 0; break;
    case 15: c.moveSpeed = speed(); break;
    case 16: c.moveFrequency = speed(); break;
    case 17: c.animSpeed = speed(); break;
    // Uses argument 5 raw, not through a variable, plus one, held to 1..2. So 0 gives 1, any
    // positive value gives 2, and a negative value gives 1.
    case 18: c.stepLength = std::clamp(int64_t{in.Arg(5)} + 1, int64_t{1}, int64_t{2}); break;
    case 50: case 51: {
      // dynamic_cast yields null for a character that is not a Game_Event, so only events refresh
      // their page.
      if (auto* event = dynamic_cast<Game_Event*>(&c)) event->RefreshPage(1);
      const std::string name = ExpandTextCodes(in.StringArg(0), in.mapEventId, in.commonEventId, in.mapId, false, GetPictureFileName);
      if (kind == 50) {
        // From data version 340 on, the graphic number is reset to -1 before the graphic is set by
        // name.
        if (GameDataVersion >= 340) c.graphicNumber = -1;
        c.SetGraphic(name);
      } else {
        c.SetGraphicByName(value(5), name);
      }
      // The sprite, when the character has one, shows the new graphic at once.
      if (CharacterSprite* sprite = MapSprites().ForCharacter(c)) sprite->LoadGraphic(false);
      break;
    }
    // Arguments 6 and 7 go in as written, not through variables.
    case 52: c.BindPicture(value(5), in.Arg(6), in.Arg(7)); break;
    default: break;
  }
}

// Characters whose codes lie in lo..hi use the mask or not: party members (-3 to -7), the
// player (-2), the running map event (-1) and the map events by ID.
void SetCharacterMaskUse(const Game_EventInterpreter& in, int32_t lo, int32_t hi, bool on) {
  // The codes are compared in 64 bits, so -3 - m cannot overflow for any party size.
  auto inRange = [lo, hi](int64_t code) { return code >= lo && code <= hi; };
  for (size_t m = 0; m < GamePlayer.party.size(); ++m)
    if (inRange(-3 - static_cast<int64_t>(m))) GamePlayer.party[m].spriteReady = on;
  if (inRange(-2)) GamePlayer.spriteReady = on;
  for (Game_Event& e : GameMap.events)
    if (inRange(e.id) || (inRange(-1) && in.mapEventId >= 0 && e.id == in.mapEventId)) e.spriteReady = on;
}

// Argument 1 holds the strength in bits 0–3, the speed in bits 4–7 and the mode in bits 8–11. For
// example, 0x125 gives strength 5, speed 2 and mode 1. Modes above 2 do nothing.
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


// Argument 1 holds the mode in bits 0–3 and the speed in bits 4–7. Modes 0 and 1 set waitScroll
// from bit 8.
bool CommandScrollScreen(Game_EventInterpreter& in) {
  const int32_t word = in.Arg(1);
  const int mode = word & 15, speed = (word >> 4) & 15;
  const int64_t chip = ChipSize;
  switch (mode) {
    case 0: {
      const int64_t unit = (word & 0x200) != 0 ? std::max<int64_t>(chip, 1) : 1;
      // The division comes before the last ×2. With chip 16 and bit 9 clear, a variable of 3 gives
      // 3×16×2×2 = 192. With bit 9 set, it gives 3×16×2/16×2 = 12.
      const int64_t dx = int64_t{in.GetVariable(in.Arg(2))} * chip * 2 / unit * 2;
      const int64_t dy = int64_t{in.GetVariable(in.Arg(3))} * chip * 2 / unit * 2;
      GameMap.StartScroll(ClampInt(dx), ClampInt(dy), speed);
      in.waitScroll = (word & 0x100) != 0;
      return true;
    }
    case 1: {
      const int64_t scale = std::max(ScreenScale, 1);
      const int64_t ox = LiveSystemSlots.value[SystemSlots::kCameraOffsetX], oy = LiveSystemSlots.value[SystemSlots::kCameraOffsetY];
      // The camera-offset slots shift the target the player is scrolled to.
      int64_t tx = ((int64_t{GamePlayer.x} + 1) * chip - ScreenWidth / scale - 2 * ox) * 2;
      int64_t ty = ((int64_t{GamePlayer.y} + 1) * chip - ScreenHeight / scale - 2 * oy) * 2;
      // A map that does not loop clamps the target to 0..(width − 20)×chip×4. For example, width
      // 30 and chip 16 give at most 640, and a map 20 or fewer wide always gives 0.
      if (!GameMap.loopHorizontal) tx = std::clamp<int64_t>(tx, 0, std::max<int64_t>(0, (GameMap.GetWidth() - 20) * chip * 4));
      if (!GameMap.loopVertical) ty = std::clamp<int64_t>(ty, 0, std::max<int64_t>(0, (GameMap.GetHeight() - 15) * chip * 4));
      // StartScroll takes the distance from the current display position, not the absolute target.
      GameMap.StartScroll(ClampInt(tx - GameMap.displayX), ClampInt(ty - GameMap.displayY), speed);
      in.waitScroll = (word & 0x100) != 0;
      return true;
    }
    // Modes 2, 4 and 5 lock with 3, 1 and 2. Mode 3 unlocks.
    case 2: GameMap.motion.LockScroll(3); return true;
    case 3: GameMap.motion.UnlockScroll(); return true;
    case 4: GameMap.motion.LockScroll(1); return true;
    case 5: GameMap.motion.LockScroll(2); return true;
    default: return true;
  }
}

// Argument 1 holds the target in bits 0–3 and the kind in bits 4–11. ordered() reads two variables
// and swaps them, so the range always runs low to high.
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
      // The delay is read only when the command has 9 or more arguments, and is 0 otherwise.
      const int32_t delay = IntArgCount(in) >= 9 ? in.GetVariable(in.Arg(8)) : 0;
      GamePictures.ApplyEffect(first, last, kind, in.GetVariable(in.Arg(5)), in.GetVariable(in.Arg(6)),
                               in.GetVariable(in.Arg(7)), in.GetVariable(in.Arg(2)), delay);
      return true;
    }
    case 2:
      if (kind == 0) {
        const int32_t percent = in.GetVariable(in.Arg(7));
        // On the map zoom, only kind 0 acts. A percentage below 1 is raised to 1.
        GameMap.SetZoomEffect(in.GetVariable(in.Arg(5)), in.GetVariable(in.Arg(6)), percent < 1 ? 1 : percent,
                              in.GetVariable(in.Arg(2)));
      }
      return true;
    case 3:
      switch (kind) {
        case 0:
          // Kind 0 applies effect 1002 to the whole picture-number range with no delay, then
          // releases every mask.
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
                               ExpandTextCodes(in.StringArg(0), in.mapEventId, in.commonEventId, in.mapId, true, GetPictureFileName));
          return true;
        case 9: case 10:
          Screen.mapEffects.SetMapEffectSetting(kind == 9);
          return true;
        case 7: case 8: {
          const auto [lo, hi] = ordered(3, 4);
          SetCharacterMaskUse(in, lo, hi, kind == 7);
          return true;
        }
        default:
          return true;
      }
    case 1:
      // The character code is argument 3 as written. A code that names no character does nothing.
      if (Game_Character* c = in.CharacterByCode(in.Arg(3))) ApplyCharacterEffect(in, *c, kind);
      return true;
    default:
      return true;
  }
}

}  // namespace

// Binds each command code to its handler in the dispatch table.
void RegisterScreenCommands() {
  RegisterCommandHandler(151, CommandScreenColor);
  RegisterCommandHandler(160, CommandTransitionSettings);
  RegisterCommandHandler(161, CommandPrepareTransition);
  RegisterCommandHandler(162, CommandExecuteTransition);
  RegisterCommandHandler(280, CommandScreenShake);
  RegisterCommandHandler(281, CommandScrollScreen);
  RegisterCommandHandler(290, CommandEffect);
}
