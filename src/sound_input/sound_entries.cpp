// The fields of a sound list entry as playing reads them.
#include "gamedata/database.h"
#include "sound_input/sound_manager.h"

namespace {

// A sound kind's database type is kind + 1; only a number within that type's rows is read from the
// database.
bool InDatabase(int kind, int number) { return number >= 0 && number < SystemDatabase.DataCount(kind + 1); }

}  // namespace

int32_t SoundManager::EntryInt(int kind, int number, int field) const {
  if (InDatabase(kind, number)) return SystemDatabase.ReadInt(kind + 1, number, field);
  if (kind != kSoundBgm && kind != kSoundBgs) return 0;
  auto it = unlistedEntries[kind].find(number);
  // Other numbers fall back to unlistedEntries, for BGM and BGS only. Fields 1 to 3 map to
  // values[0] to values[2]; any other field answers 0.
  if (it == unlistedEntries[kind].end() || field < 1 || field > 3) return 0;
  return it->second.values[size_t(field - 1)];
}

std::string SoundManager::EntryName(int kind, int number) const {
  if (InDatabase(kind, number)) return SystemDatabase.ReadString(kind + 1, number, 0);
  if (kind != kSoundBgm && kind != kSoundBgs) return std::string();
  auto it = unlistedEntries[kind].find(number);
  // An SE number past the database, or an unlisted number without an entry, gives an empty name.
  return it == unlistedEntries[kind].end() ? std::string() : it->second.file;
}
