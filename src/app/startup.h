// The player's start-up: command line, game folder, and the ordered start-up steps.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/variable_presets.h"

struct PlayerOptions {
  std::string gameFolder;   // absolute, UTF-8, ends with "/"
  int frames = -1;          // quit after this many frames (-1: run until closed)
  std::string screenshot;   // save the last frame as PNG here when not empty
  bool testPlay = false;    // the editor's test play
  bool hiddenWindow = false;
  bool unpaced = false;      // frames one after another, no wait between them (DxSkipWaits)
  uint32_t seed = 0;         // --seed: the random numbers' start (0: the clock)
  std::string audioOut;     // render the sound into this WAV file when not empty
  std::string keysFile;     // scripted keys for a headless run (app/key_script.h)
  std::vector<VariablePreset> variables;  // --variable ID=VALUE, set before the first scene
  bool showHelp = false;    // --help: print the usage and start nothing
};

// The usage text `--help` prints: the command line and every option on a line of its own.
const char* PlayerUsage();

// Parses the command line PlayerUsage() describes.
// `currentFolder` stands in for the process's current folder (never changed).
// False with *error set on bad arguments.
bool ParsePlayerArguments(const std::vector<std::string>& args, const std::string& currentFolder,
                          PlayerOptions* options, std::string* error);

// The folder as an absolute, lexically normal path with one trailing "/".
std::string MakeGameFolderPath(const std::string& folder, const std::string& currentFolder);

// The language of the engine's own texts for a game's language byte (basic settings): 0
// Japanese for a Japanese game (0 or 1 after the remainder by 100, negative bytes
// included, as the font choice reads it), 1 English for every other.
int EngineTextLanguage(int32_t languageByte);

// One step of the start-up; a false result stops the start-up.
struct StartupStep {
  const char* name;
  std::function<bool(const PlayerOptions&)> run;
};

// The steps in the order they run.
std::vector<StartupStep> StartupSteps();

// Runs the steps; false (and the failed step's name in *failedStep) when one fails.
bool RunStartup(const PlayerOptions& options, std::string* failedStep);

// Back to the title: the play state starts afresh, and the databases, common events and
// tile sets are read again from the data folder, so the new game starts from the state a
// start-up gives (a new variable store sized from those databases). What start-up set for
// the whole run (game folder, settings, window, archives) and the title-return cause stay,
// and so do the live replay and a playback under way, with the random seed it plays from.
void ReturnToTitle();
