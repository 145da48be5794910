// The one backup of the six party graphics that command 270 keeps. It belongs in the
// screen-and-sound record (and so in saves) once its owner adds the field; until then it
// is held here and is not saved.
#pragma once

#include <array>
#include <map>
#include <string>

struct PartyGraphicsSlot {
  std::string graphicName;
  std::map<int, std::string> layers;
};
struct PartyGraphicsBackupRecord {
  bool taken = false;
  std::array<PartyGraphicsSlot, 6> slots;  // slot 1 the player, 2 to 6 party members 1 to 5
};
PartyGraphicsBackupRecord& PartyGraphicsBackup();
