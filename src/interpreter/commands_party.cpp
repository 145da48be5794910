// The party graphics command (270): the graphics of the player and the five party members
// removed, inserted, replaced, closed up, backed up and restored; gathering, lockstep,
// following, hiding and showing the party.
#include <map>
#include <string>
#include <vector>

#include "foundation/error_report.h"
#include "gamedata/processing_location.h"
#include "gamedata/screen_sound.h"
#include "gamedata/string_variables.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"
#include "map/game_player.h"
#include "messages/message_table.h"

namespace {

// Carries out the party graphics command on six character slots: the player and up to five party
// members. The flags' low four bits pick the operation, and the next four bits pick a
// sub-operation of operation 4. Operations 0 to 2 read a slot number from a variable, and
// operations 1 to 3 read a graphic name from the command's text or from a string variable. Every
// member's sprite state is reset before the slot number is checked. Graphics move between slots
// through MoveGraphics, and the backup that sub-operation 7 takes is kept in LiveScreenSound's
// name and layer lists, which sub-operation 8 reads back.
constexpr int kSlots = 6;

// Slot 1 the player, 2 to 6 party members 1 to 5 (a save may hold fewer members: those
// slots stand for a spare character that nobody sees).
Game_Character& Slot(int n) {
  // A slot number past the current party size returns this one shared object, so writes to absent
  // members land here and are never shown.
  static Game_Character missing;
  // Zero and negative numbers also map to the player.
  if (n <= 1) return GamePlayer;
  const size_t m = static_cast<size_t>(n - 2);
  return m < GamePlayer.party.size() ? GamePlayer.party[m] : missing;
}

// Name, layers and links are copied before `to` is cleared, because both slots can be the same
// object (two absent members both return `missing`), and clearing first would wipe the source.
void MoveGraphics(const Game_Character& from, Game_Character& to) {
  const std::string name = from.graphicName;
  const std::map<int, std::string> layers = from.layerGraphics;
  const auto links = from.pictureLinks;
  to.SetGraphicByName(-1, "<CLEAR>");
  to.SetGraphic(name);
  for (const auto& [layer, file] : layers) to.SetGraphicByName(layer, file);
  to.pictureLinks = links;
}

// Empties both the main graphic and every layer, and applies the same picture binding that the
// insert uses.
void ClearSlot(Game_Character& c) {
  c.SetGraphic("");
  c.SetGraphicByName(-1, "<CLEAR>");
  c.BindPicture(0, -100, 0);
}

// Each three-byte marker becomes one backslash, and then each doubled backslash is collapsed; the
// search resumes just past the kept backslash, so four backslashes become two.
std::string CleanName(std::string s) {
  const std::string encoded("\x01\x02\x01", 3);
  for (size_t at; (at = s.find(encoded)) != std::string::npos;) s.replace(at, 3, 1, '\\');
  for (size_t at = 0; (at = s.find("\\\\", at)) != std::string::npos; ++at) s.replace(at, 2, 1, '\\');
  return s;
}

bool CommandPartyGraphics(Game_EventInterpreter& in) {
  const uint32_t flags = static_cast<uint32_t>(in.Arg(1));
  const int operation = static_cast<int>(flags & 0xF);
  const int sub = static_cast<int>((flags >> 4) & 0xF);
  // The members' sprites load again, with the player's stored item 5 (-1, nothing stored,
  // as the byte 255).
  for (Game_Character& m : GamePlayer.party) {
    m.spriteState = -1;
    // Gives index 0 a place to hold the image number's low byte when the flags list is empty.
    if (m.pageFlags.empty()) m.pageFlags.resize(1);
    m.pageFlags[0] = static_cast<uint8_t>(LiveScreenSound.playerImageNumber & 0xFF);
  }
  int n = 0;
  // Only the remove, insert and replace operations need a slot, and a slot outside 1 to 6 is
  // reported and the command ends with nothing changed.
  if (operation <= 2) {
    n = in.GetVariable(in.Arg(2));
    if (n < 1) {
      ReportError(true, GetMessageText(L"キャラ操作エラー：「0」人目以下の値が指定されました"),
                  GetMessageText(L"この指定は「1」人目以上でなければなりません"), FormatProcessingLocation(false));
      return true;
    }
    if (n > kSlots) {
      ReportError(true, GetMessageText(L"キャラ操作エラー：「7」人目以上の値が指定されました"),
                  GetMessageText(L"この指定は「6」人目以下でなければなりません"), FormatProcessingLocation(false));
      return true;
    }
  }
  std::string name;
  if (operation >= 1 && operation <= 3) {
    // Flag bit 8 takes the name from the string variable coded in argument 3 instead of from the
    // command's text.
    if (flags & 0x100) {
      const int32_t code = in.Arg(3);
      std::string text = in.GetString(code);
      if (text == kStringVariableError) text = in.GetString(in.GetVariable(code));  // a number naming the code
      name = CleanName(text);
    } else {
      name = in.StringArg(0);
    }
  }
  // The backup lives in the screen-and-sound record, so a save keeps it: one name and
  // one layer map per slot once taken, none before.
  std::vector<std::string>& backupNames = LiveScreenSound.PartyGraphicNames;
  std::vector<std::map<int32_t, std::string>>& backupLayers = LiveScreenSound.PartyGraphicTables;
  const auto backupLayersOf = [&](int s) -> const std::map<int32_t, std::string>* {
    const size_t i = static_cast<size_t>(s - 1);
    return i < backupLayers.size() ? &backupLayers[i] : nullptr;
  };
  switch (operation) {
    case 0: ClearSlot(Slot(n)); break;
    case 1:
      // Shifts slots n to 5 down by one, from the end backwards so that nothing is overwritten
      // before it is copied; whatever slot 6 held is lost. With n = 2, slot 5 goes to 6, 4 to 5, 3
      // to 4 and 2 to 3.
      for (int k = kSlots; k >= n + 1; --k) MoveGraphics(Slot(k - 1), Slot(k));
      Slot(n).SetGraphicByName(-1, "<CLEAR>");
      Slot(n).SetGraphic(name);
      Slot(n).BindPicture(0, -100, 0);
      break;
    case 2:
      Slot(n).SetGraphicByName(-1, "<CLEAR>");
      Slot(n).SetGraphic(name);
      break;
    case 3:
      for (int s = 1; s <= kSlots; ++s) {
        Game_Character& c = Slot(s);
        if (c.graphicName == name) {
          c.SetGraphic("");
          c.BindPicture(0, -100, 0);
        }
        // The layer files are matched against this slot's backup layer table, not its live layers;
        // a slot with no backup entry keeps its layers.
        if (const auto* layers = backupLayersOf(s))
          for (const auto& [layer, file] : *layers)
            if (file == name) c.SetGraphicByName(layer, "");
      }
      break;
    case 4:
      switch (sub) {
        case 0: {
          int count = 0;
          // Only the main graphic name counts as occupied.
          for (int s = 1; s <= kSlots; ++s) count += Slot(s).graphicName.empty() ? 0 : 1;
          // With no occupied slot, nothing is moved or cleared.
          if (count == 0) break;
          int t = 1;
          // Packs the occupied slots toward slot 1, keeping their order. With slots 1, 3 and 5
          // occupied, slot 3 moves to 2 and slot 5 moves to 3, and each source slot is cleared.
          for (int s = 1; s <= kSlots; ++s) {
            if (Slot(s).graphicName.empty()) continue;
            if (s != t) {
              MoveGraphics(Slot(s), Slot(t));
              ClearSlot(Slot(s));
            }
            ++t;
          }
          for (int s = count + 2; s <= kSlots; ++s) ClearSlot(Slot(s));
          break;
        }
        case 1:
          for (int s = 1; s <= kSlots; ++s) ClearSlot(Slot(s));
          break;
        case 2: GamePlayer.GatherParty(); break;
        case 3: GamePlayer.partyLockstep = true, GamePlayer.lockstepDirection = 0; break;
        case 4: GamePlayer.partyLockstep = false, GamePlayer.lockstepDirection = 0; break;
        case 5:
        case 6:
          for (int s = 1; s <= kSlots; ++s) Slot(s).opacity = sub == 5 ? 0 : 255;
          break;
        case 7:
          backupNames.clear();
          backupLayers.clear();
          // Replaces any earlier backup whole, always one entry for each of the six slots.
          for (int s = 1; s <= kSlots; ++s) {
            backupNames.push_back(Slot(s).graphicName);
            backupLayers.emplace_back(Slot(s).layerGraphics.begin(), Slot(s).layerGraphics.end());
          }
          break;
        case 8:
          for (int s = 1; s <= kSlots; ++s) {
            Game_Character& c = Slot(s);
            const size_t i = static_cast<size_t>(s - 1);
            // Slots beyond the backup, or all slots when no backup has been taken, are emptied
            // instead of restored.
            if (i < backupNames.size()) {
              c.SetGraphic(backupNames[i]);
              c.SetGraphicByName(-1, "<CLEAR>");
              if (const auto* layers = backupLayersOf(s))
                for (const auto& [layer, file] : *layers) c.SetGraphicByName(layer, file);
            } else {
              c.SetGraphic("");
              c.SetGraphicByName(-1, "<CLEAR>");
            }
          }
          break;
        case 9: PartyFollowing = true; break;
        case 10: PartyFollowing = false; break;
        default: break;
      }
      break;
    default: break;
  }
  return true;
}

}  // namespace

void RegisterPartyCommands() { RegisterCommandHandler(270, CommandPartyGraphics); }
