// The music that plays and its pieces of a save body. The writer writes the newest layout;
// the reader follows the format of the save being read and stops at the first read past
// the end.
#include "sound_input/playing_music.h"

#include <string>
#include <utility>
#include <vector>

#include "gamedata/database.h"
#include "gamedata/screen_sound_save.h"
#include "gamedata/system_slots.h"

namespace {

// The number as saved: numbers from the list's last ten entries on (or any number while
// the system database lacks the list) are written as played by file name.
int32_t SavedSoundNumber(int32_t number, int type) {
  const int limit = (SystemDatabase.TypeCount() > type ? SystemDatabase.DataCount(type) : -1) - 10;
  return number < limit ? number : -3;
}

template <typename T>
T Lookup(const std::map<int32_t, T>& m, int32_t key) {
  auto it = m.find(key);
  return it == m.end() ? T{} : it->second;
}

void ShortText(SaveSync& s, std::string& text) { SyncSaveShortText(s, text); }

}  // namespace

void PlayingMusic::Silence() {
  BgmNumber = -1;
  BgmFrequency = 100;
  BgmField3 = 0;
  BgsFrequencies.clear();
  BgsField3.clear();
}

void PlayingMusic::KeepForReload(SavedMusic saved) {
  savedMusic = std::move(saved);
  BgmNumber = -1;
}

void PlayingMusic::SyncNumbers(SaveSync& s, SystemSlots& slots) {
  s.Field(BgmNumber, SavedSoundNumber(BgmNumber, 1));
  if (s.Before(147)) {
    s.Field(slots.bgsNumbers[0]);
    return;
  }
  // The channels that play, each with its number; a read replaces the list.
  int32_t count = static_cast<int32_t>(slots.bgsNumbers.size());
  if (!s.Count(count, 8)) return;
  if (s.Writing()) {
    for (auto& [channel, number] : slots.bgsNumbers) {
      int32_t c = channel;
      s.Field(c);
      s.Field(number, SavedSoundNumber(number, 2));
    }
    return;
  }
  slots.bgsNumbers.clear();
  for (int32_t i = 0; i < count && s.Ok(); ++i) {
    int32_t channel = 0, number = 0;
    s.Field(channel);
    s.Field(number, SavedSoundNumber(number, 2));
    if (s.Ok()) slots.bgsNumbers[channel] = number;
  }
}

void PlayingMusic::SyncFiles(SaveSync& s, SystemSlots& slots) {
  ShortText(s, slots.bgmFileName);
  s.Field(slots.value[SystemSlots::kBgmVolume]);
  s.Fields(BgmFrequency, BgmField3);
  if (s.Since(147)) s.Field(slots.value[SystemSlots::kBgmPan]);
  // The BGS channels: one before format 147, any number since.
  if (s.Before(147)) {
    ShortText(s, slots.bgsFileNames[0]);
    s.Fields(slots.bgsVolumes[0], BgsFrequencies[0], BgsField3[0]);
    return;
  }
  int32_t count = static_cast<int32_t>(slots.bgsNumbers.size());
  if (!s.Count(count, 4 + 2 + 16)) return;
  std::vector<int32_t> channels;
  for (const auto& entry : slots.bgsNumbers) channels.push_back(entry.first);
  if (s.Reading()) {
    channels.assign(static_cast<size_t>(count), 0);
    slots.bgsFileNames.clear();
    slots.bgsVolumes.clear();
    BgsFrequencies.clear();
    BgsField3.clear();
    slots.bgsPans.clear();
  }
  for (int32_t& c : channels) {
    std::string name = Lookup(slots.bgsFileNames, c);
    int32_t volume = Lookup(slots.bgsVolumes, c), frequency = Lookup(BgsFrequencies, c),
            field3 = Lookup(BgsField3, c), pan = Lookup(slots.bgsPans, c);
    s.Field(c);
    ShortText(s, name);
    s.Fields(volume, frequency, field3, pan);
    if (s.Writing() || !s.Ok()) continue;
    slots.bgsFileNames[c] = name;
    slots.bgsVolumes[c] = volume;
    BgsFrequencies[c] = frequency;
    BgsField3[c] = field3;
    slots.bgsPans[c] = pan;
  }
}
