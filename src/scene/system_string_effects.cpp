// System strings 9900000 + n: key names, graphic file names of the player and the
// party, the proxy settings, the downloaded text, the message and choice texts, the
// last error, the call chain of the running events and the connected pad.
#include "scene/system_value_effects.h"

#include <string>

#include "display/screen.h"
#include "foundation/error_report.h"
#include "gamedata/system_links.h"
#include "gamedata/system_slots.h"
#include "gamedata/system_values.h"
#include "interpreter/event_interpreter.h"
#include "map/game_event.h"
#include "map/game_player.h"
#include "platform/dx.h"
#include "sound_input/download_state.h"
#include "sound_input/game_ini_settings.h"
#include "sound_input/input.h"
#include "sound_input/key_config.h"
#include "text/window_requests.h"

namespace {

// The settings file's proxy texts (system strings 20 and 21).
std::string SystemProxy(bool port) { return port ? GameIni.ProxyPort : GameIni.ProxyHost; }
void SetSystemProxy(bool port, const std::string& text) { (port ? GameIni.ProxyPort : GameIni.ProxyHost) = text; }

// The running interpreters, outermost first.
std::string SystemCallChain() { return FormatEventCallStack(CurrentInterpreter, false); }

// Graphic file names: every encoded literal backslash becomes "/", then every run of
// slashes becomes one. One pass each, so a long text costs no more than its length.
std::string NormaliseGraphicName(const std::string& name) {
  static const std::string kEncodedBackslash("\x01\x02\x01", 3);
  std::string slashed;
  slashed.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    if (name.compare(i, kEncodedBackslash.size(), kEncodedBackslash) == 0) {
      slashed += '/';
      i += kEncodedBackslash.size();
    } else {
      slashed += name[i++];
    }
  }
  std::string out;
  out.reserve(slashed.size());
  for (char c : slashed) {
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out += c;
  }
  return out;
}

// The settings file holds one setting per line, so a proxy text keeps no line break.
std::string WithoutLineBreaks(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\r' && c != '\n') out += c;
  }
  return out;
}

// The player (0) or party member 1 to 5; null when the party list is shorter.
Game_Character* GraphicOwner(int n) {
  if (n == 10) return &GamePlayer;
  size_t member = static_cast<size_t>(n - 11);
  return member < GamePlayer.party.size() ? &GamePlayer.party[member] : nullptr;
}

const char* PadKindName(int kind) {
  static const char* const kNames[] = {
      "UNKNOWN",         "XBOX_360",         "XBOX_ONE",         "PS_DUAL_SHOCK_3",
      "PS_DUAL_SHOCK_4", "PS_DUAL_SENSE",    "SWITCH_JOY_CON_L", "SWITCH_JOY_CON_R",
      "SWITCH_PRO_CON",  "SWITCH_HORI_PAD",
  };
  if (kind < 0 || kind >= static_cast<int>(sizeof(kNames) / sizeof(kNames[0]))) return "?????";
  return kNames[kind];
}

std::string ChannelFileName() {
  const SystemSlots& live = LiveSystemSlots;
  auto it = live.bgsFileNames.find(live.value[SystemSlots::kSelectedBgsChannel]);
  return it == live.bgsFileNames.end() ? std::string() : it->second;
}

}  // namespace

StringRead ReadSystemString(int n) {
  const SystemSlots& live = LiveSystemSlots;
  switch (n) {
    case 1: case 2: case 3: return GetKeyConfigName(n - 1, true);
    case 4: case 5: case 6: return GetKeyConfigName(n - 4, false);
    case 10: case 11: case 12: case 13: case 14: case 15: {
      Game_Character* owner = GraphicOwner(n);
      return owner != nullptr ? owner->graphicName : std::string();
    }
    case 20: return SystemProxy(false);
    case 21: return SystemProxy(true);
    case 22: return GetDownloadedText();
    case 25: return WindowRequests.message.LastText;
    case 26: case 27: return live.messageTexts[n - 26];
    case 30: return live.panoramaFileName;
    case 31: return live.fogFileName;
    case 33: return live.bgmFileName;
    case 34: return ChannelFileName();
    case 40: case 41: case 42: case 43: case 44: case 45: case 46: case 47: case 48: case 49:
      return WindowRequests.choice.ChoiceTexts[size_t(n - 40)];
    case 52: return SystemDataFolderName();
    case 54: return LastErrorText;
    case 55: return SystemCallChain();
    case 70: return DxGetPadCount() > 0 ? DxGetPadNames(0) : std::string();
    case 71: return DxGetPadCount() > 0 ? std::string(PadKindName(DxGetPadKind(0))) : std::string();
    case 73: {
      std::string name = SystemBasicDataFolderName();
      if (!name.empty()) name.pop_back();
      return name;
    }
    case 75: return RestartParameterText;
    case 76: return MainRoutineText;
    default: return std::string();
  }
}

void WriteSystemString(int n, const std::string& text) {
  SystemSlots& live = LiveSystemSlots;
  switch (n) {
    case 10: case 11: case 12: case 13: case 14: case 15:
      if (Game_Character* owner = GraphicOwner(n)) owner->SetGraphic(NormaliseGraphicName(text));
      break;
    case 20: case 21:
      SetSystemProxy(n == 21, WithoutLineBreaks(text));
      break;
    case 26: case 27:
      live.messageTexts[n - 26] = text;
      break;
    case 30:
      Screen.sys.panoramaByName = 1;
      live.panoramaFileName = text;
      break;
    case 31:
      Screen.sys.fogByName = 1;
      live.fogFileName = text;
      break;
    default:
      break;  // read-only or not a system string
  }
}
