/*
 * Carries the music of a loaded save across the reload. TakeSavedMusic moves the BGM and every BGS
 * channel out of the system slots into a SavedMusic kept by PlayingMusic, then clears the slots.
 * RestoreMusic later plays each sound again and marks its saved number as taken, so a second call
 * changes nothing. A sound played by name gets a spare list number after the lists.
 * StopMusicForLoad silences both kinds beforehand.
 */
#include "map/music_restore.h"

#include "foundation/text_encoding.h"
#include "gamedata/basic_settings.h"
#include "gamedata/database.h"
#include "gamedata/system_slots.h"
#include "sound_input/playing_music.h"
#include "sound_input/sound_manager.h"

namespace {

constexpr int32_t kTakenSound = -100;

int32_t ListCount(int kind) {
  return kind == kSoundBgm ? GameRuntimeSettings.bgmListCount : GameRuntimeSettings.bgsListCount;
}

// The number the saved sound plays under: its own, or the spare entry `spare` it is
// written into; -1 for silence.
int32_t TakeNumber(SavedSound& saved, int kind, int channel, int32_t spare, SoundManager& sound,
                   bool* renumbered) {
  int32_t number = saved.number;
  // Marked as taken before anything else, so a repeated restore skips this sound.
  saved.number = kTakenSound;
  *renumbered = false;
  // A number other than −3 and below the list length plays as it stands, negative numbers
  // included.
  if (number != -3 && number < ListCount(kind)) return number;
  if (saved.name.empty()) return -1;
  int type = kind + 1;
  if (spare < 0) return -1;
  if (spare < SystemDatabase.DataCount(type)) {
    SystemDatabase.WriteString(type, spare, 0, saved.name);
    // The name goes into field 0 and the three values into fields 1–3 of the spare row, and any
    // manager entry kept under that number is dropped.
    for (int field = 0; field < 3; ++field) SystemDatabase.WriteInt(type, spare, field + 1, saved.values[size_t(field)]);
    sound.unlistedEntries[kind].erase(spare);
  } else {
    // The database has no such row: the manager keeps the entry, the database stays as it is.
    sound.unlistedEntries[kind][spare] = SoundManager::UnlistedEntry{saved.name, saved.values};
  }
  sound.LoadFile(kind, spare, channel, saved.name);
  std::string key = DataFolderName + saved.name;
  // The handle is looked up under the data-folder name, with a channel suffix for BGS, and is 0
  // when nothing is cached.
  if (kind == kSoundBgs) key += "/ch" + std::to_string(channel);
  auto found = sound.nameCache[0].find(key);
  sound.handleByNumber[kind][spare] = found == sound.nameCache[0].end() ? 0 : found->second;
  int32_t& byName = GameRuntimeSettings.soundListExtras[size_t(kind)];
  byName = (byName + 1) % 10;
  *renumbered = true;
  return spare;
}

template <typename Value>
Value ChannelValue(const std::map<int32_t, Value>& values, int32_t channel) {
  auto it = values.find(channel);
  return it == values.end() ? Value{} : it->second;
}

}  // namespace

void RestoreMusic(SavedMusic& saved, SoundManager& sound) {
  bool renumbered = false;
  // A sound already taken (or never saved) leaves what plays alone.
  if (saved.bgm.number != kTakenSound) {
    int32_t bgm = TakeNumber(saved.bgm, kSoundBgm, 0, ListCount(kSoundBgm), sound, &renumbered);
    sound.Play(kSoundBgm, bgm, 20, 0, 0, saved.bgm.position);
  }
  int32_t k = 0;
  for (auto& [channel, bgs] : saved.bgs) {
    if (bgs.number == kTakenSound) continue;
    // Each renumbered BGS takes the next spare number: with 10 listed BGS, two channels played by
    // name get 10 and 11.
    int32_t number = TakeNumber(bgs, kSoundBgs, channel, ListCount(kSoundBgs) + k, sound, &renumbered);
    if (renumbered) ++k;
    sound.Play(kSoundBgs, number, 20, 0, channel, bgs.position);
  }
}

void TakeSavedMusic(SystemSlots& slots, PlayingMusic& music) {
  SavedMusic saved;
  saved.bgm.number = music.BgmNumber;
  saved.bgm.name = slots.bgmFileName;
  saved.bgm.values = {slots.value[SystemSlots::kBgmVolume], music.BgmFrequency, music.BgmField3};
  for (const auto& [channel, number] : slots.bgsNumbers) {
    SavedSound& bgs = saved.bgs[channel];
    bgs.number = number;
    // A channel missing from a map reads as the value type's default.
    bgs.name = ChannelValue(slots.bgsFileNames, channel);
    bgs.values = {ChannelValue(slots.bgsVolumes, channel), ChannelValue(music.BgsFrequencies, channel),
                  ChannelValue(music.BgsField3, channel)};
  }
  // Nothing plays yet, so that the reload starts it.
  music.KeepForReload(std::move(saved));
  slots.bgmFileName.clear();
  slots.bgsNumbers.clear();
  slots.bgsFileNames.clear();
}

void StopMusicForLoad() {
  LiveSoundManager.Play(kSoundBgm, -1, 0, 0, -1, 0);
  LiveSoundManager.Play(kSoundBgs, -1, 0, 0, -1, 0);
}
