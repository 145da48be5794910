// The variable-plus command's game, screen and process readings (category 3) and its
// picture readings (category 4). Sounds are asked of the kit or the MIDI player, the
// process's memory of the operating system, the frame times from the frame's clock
// (gamedata/frame_state.h, measured by the map scene); the mouse's map point is defined
// without a map and with a zoom of 0 or less.
#include <algorithm>
#include <array>
#include <cstdint>

#include "display/display_state.h"
#include "gamedata/basic_settings.h"
#include "gamedata/frame_state.h"
#include "gamedata/game_data_version.h"
#include "gamedata/screen_size.h"
#include "gamedata/system_slots.h"
#include "gamedata/system_links.h"
#include "interpreter/commands_variable_plus.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/variable_math.h"
#include "map/character_sprite.h"
#include "map/game_map.h"
#include "map/map_transfer.h"
#include "map/map_units.h"
#include "picture/picture_list.h"
#include "platform/dx.h"
#include "platform/dx_sound.h"
#include "platform/process_memory.h"
#include "sound_input/ggs4.h"
#include "sound_input/input.h"
#include "sound_input/pad_bits.h"
#include "sound_input/playing_music.h"
#include "sound_input/sound_manager.h"

namespace variable_plus {
namespace {

using variable_math::Limit;
using variable_math::LimitReal;

constexpr int32_t kNoEvent = -1;
// DeepestEvent adds this to a common event's ID so it cannot be confused with a map event ID; e.g.
// common event 12 reads 500012.
constexpr int32_t kCommonEventMark = 500000;
// Index of the basic-settings byte that LanguageNumber reads.
constexpr int kLanguageByte = 17;
// LanguageNumber indexes this table by the byte's value modulo 100, and values outside 0 to 9
// answer 0; e.g. a byte of 103 gives 3, which reads the fourth entry, 5.
constexpr std::array<int32_t, 10> kLanguageNumbers{1, 1, 6, 5, 4, 2, 3, 0, 0, 0};

// The BGS channel held in a system slot; both lookups below key their maps by it.
int32_t SelectedBgsChannel() { return LiveSystemSlots.value[SystemSlots::kSelectedBgsChannel]; }

// The BGS number on the selected channel; -1 when none is recorded.
int32_t SelectedBgsNumber() {
  const auto& numbers = LiveSystemSlots.bgsNumbers;
  auto it = numbers.find(SelectedBgsChannel());
  return it == numbers.end() ? -1 : it->second;
}

// The selected channel's sound handle; 0 when none is recorded, which BgsReading answers with 0.
int32_t SelectedBgsHandle() {
  const auto& handles = LiveSoundManager.bgsHandle;
  auto it = handles.find(SelectedBgsChannel());
  return it == handles.end() ? 0 : it->second;
}

// A BgmNumber of -1 means no BGM, and the position and length readings then answer 0.
bool BgmCurrent() { return LiveSoundManager.music.BgmNumber != -1; }

// A kit answer in milliseconds; a stale handle's -1 counts as 0.
int32_t Milliseconds(int64_t ms) { return ms < 0 ? 0 : Limit(ms); }

// A MIDI BGM answers the player's current tick, not milliseconds; an audio BGM asks the kit for
// its position, and a handle of 0 answers 0.
int32_t BgmPosition() {
  if (!BgmCurrent()) return 0;
  if (LiveSoundManager.currentBgmIsMidi) return Ggs4::Instance().CurrentTick();
  const int32_t handle = LiveSoundManager.currentBgmHandle;
  return handle != 0 ? Milliseconds(DxGetSoundPositionMs(handle)) : 0;
}

// Same units as BgmPosition: the MIDI list entry's total ticks, or the audio handle's length in
// milliseconds.
int32_t BgmLength() {
  if (!BgmCurrent()) return 0;
  if (LiveSoundManager.currentBgmIsMidi) return Ggs4::Instance().TotalTicks(LiveSoundManager.midiListId);
  const int32_t handle = LiveSoundManager.currentBgmHandle;
  return handle != 0 ? Milliseconds(DxGetSoundLengthMs(handle)) : 0;
}

// Serves readings 4 (position) and 6 (length) of the selected BGS; 0 when the channel has no
// number or no handle.
int32_t BgsReading(bool length) {
  if (SelectedBgsNumber() == -1) return 0;
  const int32_t handle = SelectedBgsHandle();
  if (handle == 0) return 0;
  return Milliseconds(length ? DxGetSoundLengthMs(handle) : DxGetSoundPositionMs(handle));
}

// A press in this frame outranks holding: 2 pressed, 1 held, 0 up.
int32_t MouseButton(uint8_t held, uint8_t pressed) { return pressed ? 2 : held ? 1 : 0; }

// The mouse pointer as a point of the map in map pixels; false without a map or with a
// zoom of 0 or less.
bool MouseMapPoint(int64_t& mx, int64_t& my) {
  const Game_Map& m = GameMap;
  // A negative width or height counts as 0, so a missing map returns false before any modulo by
  // zero.
  const int64_t mapW = int64_t{std::max(0, m.GetWidth())} * ChipSize;
  const int64_t mapH = int64_t{std::max(0, m.GetHeight())} * ChipSize;
  if (mapW <= 0 || mapH <= 0) return false;
  const int64_t mouseX = InputState.MouseX, mouseY = InputState.MouseY;
  // Below data version 340 no zoom applies: displayX/4 plus the mouse point, wrapped into the map;
  // e.g. displayX 800, mouse 50, width 640 gives (200 + 50 + 640) % 640 = 250.
  if (GameDataVersion < 340) {
    mx = (m.displayX / 4 + mouseX + mapW) % mapW;
    my = (m.displayY / 4 + mouseY + mapH) % mapH;
    return true;
  }
  // The divisions below need a positive zoom.
  if (m.zoomPercent <= 0) return false;
  const double z = m.zoomPercent / 100.0;
  // Undoes the zoom about its centre; e.g. zoom 200, centre 160, mouse 260 gives (260 - 160) / 2 +
  // 160 = 210.
  const int64_t px = LimitReal((static_cast<double>(mouseX) - m.zoomCenterX) / z + m.zoomCenterX);
  const int64_t py = LimitReal((static_cast<double>(mouseY) - m.zoomCenterY) / z + m.zoomCenterY);
  // The display origin is also scaled by 100 / zoom before the sum is wrapped into the map.
  mx = (int64_t{m.displayX / 4} * 100 / m.zoomPercent + px + mapW) % mapW;
  my = (int64_t{m.displayY / 4} * 100 / m.zoomPercent + py + mapH) % mapH;
  return true;
}

// Readings 13 and 30; -1 when the mouse has no map point.
int32_t EventUnderMouse(bool widened) {
  int64_t mx = 0, my = 0;
  return MouseMapPoint(mx, my) ? EventAtMapPoint(mx, my, widened) : kNoEvent;
}

// Descends through child interpreters while each is running and returns the deepest; null when the
// root has no command list.
const Game_EventInterpreter* InnermostRunning() {
  const Game_EventInterpreter* in = &RootInterpreter();
  if (in->Commands() == nullptr) return nullptr;
  while (in->child && in->child->Running()) in = in->child.get();
  return in;
}

int32_t DeepestEvent() {
  const Game_EventInterpreter* in = InnermostRunning();
  if (in == nullptr) return -1;
  // A common event answers its ID plus 500000; otherwise the map event ID, which may be -1.
  return in->commonEventId != -1 ? in->commonEventId + kCommonEventMark : in->mapEventId;
}

int32_t DeepestLine() {
  const Game_EventInterpreter* in = InnermostRunning();
  // -1 also when the innermost interpreter runs neither a common nor a map event.
  if (in == nullptr || (in->commonEventId == -1 && in->mapEventId == -1)) return -1;
  return in->line;
}

int32_t LanguageNumber() {
  const int32_t r = SystemBasicByte(kLanguageByte) % 100;
  return r >= 0 && r < static_cast<int32_t>(kLanguageNumbers.size()) ? kLanguageNumbers[static_cast<size_t>(r)] : 0;
}

int32_t MouseOnScreen() {
  int x = 0, y = 0;
  GameDisplay.MapMousePoint(&x, &y);
  // The scale is at least 1, and the screen size is cut to a whole multiple of it; e.g. width 641
  // at scale 2 accepts x up to 640. Both edges count as on screen.
  const int s = std::max(1, ScreenScale);
  return x >= 0 && x <= (ScreenWidth / s) * s && y >= 0 && y <= (ScreenHeight / s) * s ? 1 : 0;
}

// A microsecond count's low 32 bits in tenths of a millisecond.
int32_t Tenths(int64_t us) { return static_cast<int32_t>(static_cast<uint32_t>(us)) / 100; }

}  // namespace

// Each kind is read from live state at call time; kinds outside 0 to 35 answer 0.
int32_t OtherInfo(Game_EventInterpreter& in, int32_t kind) {
  const InputStateRecord& input = InputState;
  switch (kind) {
    // The destination of a pending transfer takes precedence over the map in play.
    case 0: return MapTransfer.pending ? MapTransfer.mapId : GameMap.mapId;
    case 1: {
      const int32_t n = LiveSoundManager.music.BgmNumber;
      // A number at or past the list count reads -1, and no BGM (-1) stays -1.
      return n < GameRuntimeSettings.bgmListCount ? n : -1;
    }
    case 2: {
      const int32_t n = SelectedBgsNumber();
      // No BGS reads 0 here, unlike the -1 of reading 1.
      if (n == -1) return 0;
      return n < GameRuntimeSettings.bgsListCount ? n : -1;
    }
    case 3: return BgmPosition();
    case 4: return BgsReading(false);
    case 5: return BgmLength();
    case 6: return BgsReading(true);
    case 7: return MouseButton(input.MouseLeft, input.MouseLeftPressed);
    case 8: return MouseButton(input.MouseRight, input.MouseRightPressed);
    case 9: return MouseButton(input.MouseMiddle, input.MouseMiddlePressed);
    case 10: return input.Wheel;
    case 11: return input.MouseDeltaX;
    case 12: return input.MouseDeltaY;
    case 13: return EventUnderMouse(false);
    case 14: return in.mapEventId;
    case 15: return std::max(0, GameMap.GetWidth());
    case 16: return std::max(0, GameMap.GetHeight());
    case 17: return in.commonEventId;
    case 18: return DeepestEvent();
    case 19: return DeepestLine();
    case 20: return input.MouseX;
    case 21: return input.MouseY;
    // Resident memory in units of 2^20 bytes.
    case 22: return static_cast<int32_t>(ProcessResidentBytes() >> 20);
    // Available memory is shifted to 2^20-byte units, then only its low 32 bits are kept.
    case 23: return static_cast<int32_t>(static_cast<uint32_t>(SystemAvailableMemoryBytes() >> 20));
    case 24: return LanguageNumber();
    case 25: return GameMap.mapData.header.tilesetNumber;
    case 26: return static_cast<int32_t>(GameMap.events.size());
    case 27: return static_cast<int32_t>(PadInputBitsById(kPadInputKeyboardAndPad1));
    case 28: return LastPlayerStartedEvent;
    case 29: return MouseOnScreen();
    case 30: return EventUnderMouse(true);
    case 31: return GameMap.zoomPercent;
    case 32: return GameMap.zoomCenterX;
    case 33: return GameMap.zoomCenterY;
    case 34: return Tenths(FrameClock.updateTimesUs[1]);  // the last finished map update
    case 35: return Tenths(FrameClock.drawTimeUs);
    default: return 0;
  }
}

// FindIndex's result is handled as a list position: the matching picture's index or, when absent,
// the index of the first picture after it, up to count.
int32_t PictureInfo(int32_t id, int32_t item) {
  const std::vector<Game_Picture>& pictures = GamePictures.pictures;
  const int32_t count = static_cast<int32_t>(pictures.size());
  const int32_t i = GamePictures.FindIndex(id);
  // Item 9 of a missing picture reads 0, and every other item reads -1.
  const int32_t missing = item == 9 ? 0 : -1;
  auto idAt = [&](int32_t at) { return pictures[static_cast<size_t>(at)].id; };
  switch (item) {
    // Item 36, the ID before `id`, or `id` itself when nothing precedes it; e.g. IDs 3, 7, 9 and
    // id 8 (i = 2) give 7.
    case 36: return i <= 0 ? id : idAt(std::min(i, count) - 1);
    case 37: {
      // Item 37, the ID after `id`; `id` itself past the end, and the last ID when `id` is last.
      // E.g. IDs 3, 7, 9 and id 7 (i = 1): found 1, answer 9.
      if (i >= count) return id;
      const int32_t found = idAt(i) == id ? i : i - 1;
      return idAt(std::min(found + 1, count - 1));
    }
    default: {
      if (count == 0) return missing;
      // A past-the-end position is clamped to the last picture, and its ID then decides whether
      // the item is read.
      const int32_t at = std::min(i, count - 1);
      return idAt(at) == id ? pictures[static_cast<size_t>(at)].GetProperty(item, MeasureSpritePicture) : missing;
    }
  }
}

int32_t ScreenPixelChannel(int32_t x, int32_t y, int channel) {
  const int64_t s = std::max(1, ScreenScale);
  // Game pixels are scaled to buffer pixels in 64 bits, so a point that is negative or past
  // INT32_MAX reads 0.
  const int64_t px = int64_t{x} * s, py = int64_t{y} * s;
  if (px < 0 || py < 0 || px > INT32_MAX || py > INT32_MAX) return 0;
  // A GameBuffer of 0 or less reads from screen 0.
  const int screen = GameDisplay.GameBuffer > 0 ? GameDisplay.GameBuffer : 0;
  int rgb[3] = {};
  DxUnpackColor(DxGetScreenPixel(screen, static_cast<int>(px), static_cast<int>(py)), &rgb[0], &rgb[1], &rgb[2]);
  // A channel other than 0 to 2 reads 0.
  return channel >= 0 && channel < 3 ? rgb[channel] : 0;
}

}  // namespace variable_plus
