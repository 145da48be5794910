// gamebuild DESCRIPTION.json GAME_FOLDER
// Builds a game folder (Data/BasicData, maps, tile sets, images, databases) from a
// JSON description.
#include <fstream>
#include <iostream>

#include "game_builder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: gamebuild DESCRIPTION.json GAME_FOLDER\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "gamebuild: cannot open " << argv[1] << "\n";
    return 1;
  }
  nlohmann::json description;
  try {
    description = nlohmann::json::parse(in);
  } catch (const std::exception& e) {
    std::cerr << "gamebuild: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  std::string error;
  if (!BuildGameFolder(description, argv[2], error)) {
    std::cerr << "gamebuild: " << error << "\n";
    return 1;
  }
  return 0;
}
