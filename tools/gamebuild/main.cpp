// gamebuild DESCRIPTION.json GAME_FOLDER [PART.json ...]
// Builds a game folder (Data/BasicData, maps, tile sets, images, databases) from a
// JSON description, with the part files added to it in the order given.
#include <fstream>
#include <iostream>

#include "description_parts.h"
#include "game_builder.h"

namespace {
bool ReadJson(const char* path, nlohmann::json& out) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "gamebuild: cannot open " << path << "\n";
    return false;
  }
  try {
    out = nlohmann::json::parse(in);
  } catch (const std::exception& e) {
    std::cerr << "gamebuild: " << path << ": " << e.what() << "\n";
    return false;
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: gamebuild DESCRIPTION.json GAME_FOLDER [PART.json ...]\n";
    return 2;
  }
  nlohmann::json description;
  if (!ReadJson(argv[1], description)) return 1;
  for (int i = 3; i < argc; ++i) {
    nlohmann::json part;
    if (!ReadJson(argv[i], part)) return 1;
    std::string error;
    if (!MergeDescriptionPart(description, part, error)) {
      std::cerr << "gamebuild: " << argv[i] << ": " << error << "\n";
      return 1;
    }
  }
  std::string error;
  if (!BuildGameFolder(description, argv[2], error)) {
    std::cerr << "gamebuild: " << error << "\n";
    return 1;
  }
  return 0;
}
