#include "app/startup.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "app/title_scene.h"
#include "display/screen.h"
#include "foundation/error_report.h"
#include "gamedata/variables.h"
#include "platform/dx.h"

namespace {

PlayerOptions g_options;

bool ParseFrameCount(const std::string& text, int* out) {
  if (text.empty() || text.size() > 10) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < 0 || v > INT_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}

// ---- The steps ----------------------------------------------------------------------

bool StepGameFolder(const PlayerOptions& o) {
  GameFolder = o.gameFolder;
  // Lead: StartFoundation({o.gameFolder, o.testPlay}) (foundation/foundation_startup.h) sets
  // GameFolder again with DataFolderPath and TestPlayFlag; call it here or in the next step.
  return true;
}

bool StepFoundation(const PlayerOptions&) {
  // Lead: foundation start-up goes here (DataEncodingIndex, DeleteErrorLog, the
  // "Game.ini" settings, SystemLanguage, InfoMode).
  return true;
}

bool StepWindow(const PlayerOptions& o) {
  DxInitOptions init;
  init.width = ScreenWidth > 0 ? ScreenWidth : 640;
  init.height = ScreenHeight > 0 ? ScreenHeight : 480;
  init.title = "player";
  init.hidden = o.hiddenWindow;
  if (DxInit(init) != 0) return false;
  int dw = 0, dh = 0;
  DxGetDesktopSize(&dw, &dh);
  DesktopWidth = dw;
  // Lead: the run-while-inactive setting from "Game.ini" goes here.
  DxSetRunWhileInactive(1);
  return true;
}

bool StepGameData(const PlayerOptions&) {
  // Lead: game data start-up goes here (LoadStartupGameData, BasicSettings::BindFields,
  // the game-data version, ScreenWidth / ScreenHeight / ScreenScale from the basic
  // settings, then DxSetScreenSize when they differ from the window's).
  return true;
}

bool StepDatabases(const PlayerOptions&) {
  // Lead: LoadDatabases(false), BuildDatabaseNameIndex(), the common events,
  // RuntimeSettings::InitSoundListCounts.
  return true;
}

bool StepVariables(const PlayerOptions&) {
  // After the databases and common events: the set sizes and common self rows follow them.
  ResetVariableStore();
  return true;
}

bool StepStartScreen(const PlayerOptions&) { return LoadStartScreen(); }

}  // namespace

std::string MakeGameFolderPath(const std::string& folder, const std::string& currentFolder) {
  namespace fs = std::filesystem;
  fs::path p = folder.empty() ? fs::path(currentFolder) : fs::path(folder);
  if (p.is_relative()) p = fs::path(currentFolder) / p;
  std::string s = p.lexically_normal().generic_string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  if (s.empty() || s.back() != '/') s.push_back('/');
  return s;
}

bool ParsePlayerArguments(const std::vector<std::string>& args, const std::string& currentFolder,
                          PlayerOptions* options, std::string* error) {
  PlayerOptions o;
  std::string folder;
  bool haveFolder = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--frames" || a == "--screenshot") {
      if (i + 1 >= args.size()) {
        *error = a + " needs a value";
        return false;
      }
      const std::string& v = args[++i];
      if (a == "--frames") {
        if (!ParseFrameCount(v, &o.frames)) {
          *error = "--frames needs a whole number from 0 up";
          return false;
        }
      } else {
        if (v.empty()) {
          *error = "--screenshot needs a file name";
          return false;
        }
        o.screenshot = v;
      }
    } else if (a == "--test-play") {
      o.testPlay = true;
    } else if (a == "--hidden") {
      o.hiddenWindow = true;
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      *error = "unknown option " + a;
      return false;
    } else if (!haveFolder) {
      folder = a;
      haveFolder = true;
    } else {
      *error = "more than one game folder given";
      return false;
    }
  }
  o.gameFolder = MakeGameFolderPath(folder, currentFolder);
  *options = o;
  return true;
}

std::vector<StartupStep> StartupSteps() {
  return {
      {"game folder", StepGameFolder},
      {"foundation", StepFoundation},
      {"window", StepWindow},
      {"game data", StepGameData},
      {"databases", StepDatabases},
      {"variables", StepVariables},
      {"start screen", StepStartScreen},
  };
}

bool RunStartup(const PlayerOptions& options, std::string* failedStep) {
  g_options = options;
  for (const StartupStep& step : StartupSteps()) {
    if (!step.run(g_options)) {
      if (failedStep) *failedStep = step.name;
      return false;
    }
  }
  return true;
}

const PlayerOptions& CurrentPlayerOptions() { return g_options; }
