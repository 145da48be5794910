/*
 * Keeps the live sound state in the one LiveSoundManager: handles by list number, handles loaded
 * by file name, BGM and BGS fade, tempo and pan targets, and the MIDI flags. Sounds load either by
 * list number through Load, or by file name through PlayByName. PlayByName calls LoadFile, which
 * caches the handle under a data-folder name key, and then writes the name and values into one of
 * ten spare entries after the list. Release, ReleaseUnused and DropHandle delete handles, each
 * with its own rule about handles still in use. The device start and stop and the game-state reset
 * tie the manager to the kit's sound device and the MIDI player.
 */
#include "sound_input/sound_manager.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"
#include "foundation/paths.h"
#include "foundation/text_encoding.h"
#include "gamedata/basic_settings.h"
#include "gamedata/database.h"
#include "gamedata/processing_location.h"
#include "gamedata/system_slots.h"
#include "messages/message_table.h"
#include "platform/dx.h"
#include "platform/dx_sound.h"
#include "sound_input/game_ini_settings.h"
#include "sound_input/playing_music.h"
#include "sound_input/ggs4.h"

// The manager the game plays through; map_sound_seams and the reset at the end of this file use
// it.
SoundManager LiveSoundManager;
// Set by StartSoundDevice when the MIDI player both loads and opens its device.
bool MidiAvailable = false;

namespace {

// Latched once the device is found closed or without sources, so ProbeDirectSound answers 0 from
// then on; only StartSoundDevice clears it.
bool noSoundDevice = false;

// How many entries of each list belong to the game; PlayByName puts by-name sounds in the ten
// entries right after these.
int32_t ListCount(int kind) {
  switch (kind) {
    case kSoundBgm: return GameRuntimeSettings.bgmListCount;
    case kSoundBgs: return GameRuntimeSettings.bgsListCount;
    default: return GameRuntimeSettings.seListCount;
  }
}

// The offset past the list of the spare entry PlayByName uses next; a kind outside 0 to 2 is held
// to the nearest end.
int32_t& RingIndex(int kind) { return GameRuntimeSettings.soundListExtras[size_t(std::clamp(kind, 0, 2))]; }

bool EntryExists(int kind, int number) {
  return number >= 0 && number < SystemDatabase.DataCount(kind + 1);
}
// A number without a database row gives an empty name, which Load then reports as a blank file
// name.
std::string FileField(int kind, int number) {
  return EntryExists(kind, number) ? SystemDatabase.ReadString(kind + 1, number, 0) : std::string();
}

// Slot 100 + kind holds that kind's master volume, a percent that target volumes are scaled by.
int32_t MasterVolume(int kind) { return LiveSystemSlots.value[size_t(100 + kind)]; }
// What plays is recorded in the live music record, which saves it.
PlayingMusic& Rec() { return LiveSoundManager.music; }


// SEandBGM 1 or 3 allows SE, 2 or 3 allows BGM and BGS; 0 or any other value allows nothing.
bool SoundsAllowed(int kind) {
  int mode = GameIni.SEandBGM;
  return kind == kSoundSe ? (mode == 1 || mode == 3) : (mode == 2 || mode == 3);
}

// A name such as ".mid" (four characters) is searched whole; "a.midi" is searched only in its last
// five, ".midi".
bool HasMidiExtension(const std::string& name) {
  // ".mid" within the last five characters (".midi" counts, ".MID.ogg" does not).
  if (name.size() < 5) return name.find(".mid") != std::string::npos || name.find(".MID") != std::string::npos;
  std::string tail = name.substr(name.size() - 5);
  return tail.find(".mid") != std::string::npos || tail.find(".MID") != std::string::npos;
}
// Only the lower- or upper-case spelling is seen; ".Ogg" does not count.
bool HasOggExtension(const std::string& name) {
  std::string tail = name.size() < 5 ? name : name.substr(name.size() - 5);
  return tail.find(".ogg") != std::string::npos || tail.find(".OGG") != std::string::npos;
}

// A decimal number the way atoi reads it, saturating instead of overflowing.
int32_t SaturatingDecimal(const char* p, const char* end) {
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  int64_t v = 0;
  while (p < end && *p >= '0' && *p <= '9') {
    // Digits stop growing at one past INT32_MAX so negation can reach INT32_MIN exactly:
    // "-2147483648" gives INT32_MIN and "99999999999" clamps to INT32_MAX.
    v = std::min<int64_t>(v * 10 + (*p++ - '0'), int64_t(INT32_MAX) + 1);
  }
  if (negative) v = -v;
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Reads a whole sound file within the sounds' size limit; a file over the limit or damaged is
// reported by the read (ReportedByRead).
BoundedReadResult ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
  // A nonzero path-length answer ends the read as kFailed before the file is opened.
  if (CheckPathLength(path.c_str())) return BoundedReadResult::kFailed;
  return ReadGameFileResult(path, *bytes, ReadKind::kSound);
}

void SetKitOptions(int kind) {
  // SE gets creation option 1 and storage mode 0, BGM and BGS option 0 and mode 2. Load and
  // LoadFile set these just before their DxLoadSound calls.
  DxSetSoundCreationOption(kind == kSoundSe ? 1 : 0);
  DxSetSoundStorageMode(kind == kSoundSe ? 0 : 2);
}

// The reports' texts in the current language.
std::string LoadError() { return GetMessageText(L"音声ファイル読み込みエラー"); }
std::string ParentFolderError() { return GetMessageText(L"上位フォルダ(../)のファイルにはアクセスできません。"); }
std::string MidiKindError(int kind) {
  return kind == kSoundBgs ? GetMessageText(L"音声ファイル読み込みエラー  BGSにMIDIが設定されています")
                           : GetMessageText(L"音声ファイル読み込みエラー　SEにMIDIが設定されています");
}

// A file that was read but is no sound the player can decode (damaged, or of another kind).
// Without a sound device nothing decodes, and that is said once at start-up instead.
void ReportUndecodable(const std::string& path) {
  if (!DxSoundDeviceOpen()) return;
  ReportError(true, LoadError(), MessageF(L"ｻｳﾝﾄﾞ:ﾌｧｲﾙ「%s」が音声ファイルとして認識できませんでした\n", path.c_str()),
              FormatProcessingLocation(true));
}


}  // namespace

// ---- Values the system values change ------------------------------------------------

void SoundManager::SetHandlePan(int32_t handle, int32_t pan) {
  // Handles 0 and below (none, or the -1 of a failed load) are passed over; the pan last applied
  // is remembered per handle.
  if (handle <= 0) return;
  appliedPan[handle] = pan;
  DxSetSoundPan(handle, pan);
}

void SoundManager::SetHandleFrequency(int32_t handle, int32_t hz) {
  if (handle <= 0) return;
  appliedFrequency[handle] = hz;
  DxSetSoundFrequency(handle, hz);
}

int SoundManager::SetMidiMasterTempo(float tempo) {
  midiMasterTempo = tempo;
  // The tempo is kept even without the MIDI player; the answer is then 15.
  if (!MidiAvailable) return 15;
  Ggs4::Instance().SetMasterTempo(tempo);
  return 0;
}

int32_t SoundManager::BaseFrequency(int32_t handle) const {
  auto it = baseFrequency.find(handle);
  // A handle with no recorded frequency counts as 44100 Hz, so tempo scaling always has a base.
  return it == baseFrequency.end() ? 44100 : it->second;
}

// ---- Lists, loading and releasing ---------------------------------------------------

void SoundManager::CopyAssign(const SoundManager& other) {
  if (this != &other) *this = other;
}

bool SoundManager::ResizeLists() {
  // Each flag list gets twenty entries past its database type's rows; midiFlags follows the BGM
  // type, as bgmOggFlags does.
  midiFlags.assign(size_t(std::max(0, SystemDatabase.DataCount(1) + 20)), 0);
  bgmOggFlags.assign(size_t(std::max(0, SystemDatabase.DataCount(1) + 20)), 0);
  bgsOggFlags.assign(size_t(std::max(0, SystemDatabase.DataCount(2) + 20)), 0);
  volumeFactor = 2.5;
  return true;
}

// Returns the manager to no music. It deletes every sound through ReleaseUnused(true), drops the
// BGM and BGS handles, clears caches and queues, and puts channel 0's values back to their start;
// the music record is not touched.
bool SoundManager::Reset() {
  ResizeLists();
  ReleaseUnused(true);
  previousBgmHandle = currentBgmHandle = 0;
  bgsPreviousHandle.clear();
  bgsHandle.clear();
  // Channel 0 always keeps an entry: fade counters at -1, target volume and tempo at 100.
  bgsFadeFramesLeft = {{0, -1}};
  bgsFadeFramesTotal = {{0, -1}};
  bgsTargetVolume = {{0, 100}};
  bgsTempo = {{0, 100}};
  bgmFadeFramesLeft = bgmFadeFramesTotal = -1;
  bgmTargetVolume = bgmTempo = 100;
  currentBgmIsMidi = 0;
  listsScanned = 0;
  nameCache[0].clear();
  nameCache[1].clear();
  seQueue.clear();
  orphanedSe.clear();
  unlistedEntries[0].clear();
  unlistedEntries[1].clear();
  return true;
}

// Deletes every kit sound, then replaces the whole manager with a fresh one. Only music carries
// over, and Silence resets its BGM and BGS values.
void SoundManager::ResetAll() {
  DxDeleteAllSounds();
  // Nothing plays any more; the music a loaded save keeps for the reload stays.
  PlayingMusic kept = std::move(music);
  *this = SoundManager();
  music = std::move(kept);
  music.Silence();
}

// Loads one list entry's file into handleByNumber once. It answers true when there is nothing to
// do: number -1, the kind not allowed, a number outside the list, or a file already loaded. It
// answers false when the load fails, or for a BGM entry flagged MIDI, which the MIDI player holds
// instead.
bool SoundManager::Load(int kind, int number) {
  if (number == -1) return true;
  if (!SoundsAllowed(kind)) return true;
  // The MIDI check comes before the range check, so a flagged spare entry past the list still
  // answers false.
  if (kind == kSoundBgm && number >= 0 && size_t(number) < midiFlags.size() && midiFlags[size_t(number)] == 1)
    return false;
  if (number < 0 || number >= ListCount(kind)) return true;
  SetKitOptions(kind);
  if (handleByNumber[kind][number] != 0) return true;
  int type = kind + 1;
  std::string name = FileField(kind, number);
  // The name is checked before any read, so a path into a parent folder is reported and never
  // opened.
  if (!IsPathInsideGameFolder(name)) {
    ReportError(true, ParentFolderError(), name, FormatProcessingLocation(true));
    return false;
  }
  std::string path = DataFolderPath + name;
  std::vector<uint8_t> bytes;
  // An empty file name counts as missing without touching the disk, and gets its own report asking
  // for a name.
  if (const BoundedReadResult read = name.empty() ? BoundedReadResult::kMissing : ReadWholeFile(path, &bytes);
      read != BoundedReadResult::kRead) {
    if (ReportedByRead(read)) return false;
    std::string detail = name.empty()
        ? MessageF(L"ｼｽﾃﾑDBﾀｲﾌﾟ%d-%d のファイル名を読み込もうとしましたが空欄です。ファイル名を設定してください。", type, number)
        : MessageF(L"ｼｽﾃﾑDBﾀｲﾌﾟ%d-%d:%s が見つかりません", type, number, path.c_str());
    ReportError(true, LoadError(), detail, FormatProcessingLocation(true));
    return false;
  }
  // Only a BGM may be MIDI: an SE or BGS name holding ".mid" anywhere is refused after the read.
  if (kind != kSoundBgm && (name.find(".mid") != std::string::npos || name.find(".MID") != std::string::npos)) {
    ReportError(true, MidiKindError(kind), name, FormatProcessingLocation(true));
    return false;
  }
  int32_t h = DxLoadSound(bytes.data(), bytes.size());
  // DxLoadSound answers -1 for data it cannot decode; nothing is stored for the number then.
  if (h == -1) {
    ReportUndecodable(path);
    return false;
  }
  handleByNumber[kind][number] = h;
  // The frequency at load is the base that tempo percents scale: 44100 at tempo 50 plays at 22050.
  baseFrequency[h] = DxGetSoundFrequency(h);
  if (kind != kSoundSe) ReadLoopTags(h, bytes);
  return true;
}

// Frees one entry's handle unless it is the current BGM or plays on any BGS channel. It answers
// false when nothing was freed, including for a kind outside 0 to 2 or a negative number.
bool SoundManager::Release(int kind, int number) {
  if (number < 0 || kind < 0 || kind > 2) return false;
  int32_t h = handleByNumber[kind][number];
  if (h == 0 || h == currentBgmHandle) return false;
  for (const auto& [channel, handle] : bgsHandle)
    if (handle == h) return false;
  DxStopSound(h);
  DxDeleteSound(h);
  baseFrequency[h] = 0;
  handleByNumber[kind][number] = 0;
  // A number inside the list is done here. A spare entry past the list also drops its name-cache
  // key, and deletes the cached handle too when it differs; for a BGS only channel 0's key is
  // looked for.
  if (number < ListCount(kind)) return true;
  std::string key = DataFolderName + FileField(kind, number);
  if (kind == kSoundBgs) key += "/ch0";
  // kind / 2 is 0 for BGM and BGS and 1 for SE, matching the two name caches LoadFile fills.
  auto& cache = nameCache[kind / 2];
  auto it = cache.find(key);
  if (it != cache.end()) {
    int32_t other = it->second;
    cache.erase(it);
    if (other != h) {
      DxStopSound(other);
      DxDeleteSound(other);
    }
  }
  return true;
}

// With all false, deletes each listed handle that is not playing and, for SE, not waiting in
// seQueue. With all true it deletes every one of them, then every kit sound, and empties both name
// caches.
bool SoundManager::ReleaseUnused(bool all) {
  for (int kind = 0; kind < 3; ++kind) {
    auto& handles = handleByNumber[kind];
    // Every number of the list that holds a handle (the map holds only the numbers used).
    const int count = SystemDatabase.DataCount(kind + 1);
    for (auto& entry : handles) {
      const int32_t deleted = entry.second;
      // Numbers past the database's rows and empty entries are left as they are.
      if (entry.first < 0 || entry.first >= count || deleted == 0) continue;
      if (!all) {
        if (DxIsSoundPlaying(deleted) != 0) continue;
        if (kind == kSoundSe && std::any_of(seQueue.begin(), seQueue.end(),
                                            [deleted](const SeQueueEntry& e) { return e.handle == deleted; }))
          continue;
      }
      DxDeleteSound(deleted);
      baseFrequency[deleted] = 0;
      entry.second = 0;
      auto& cache = nameCache[kind / 2];
      // Every name-cache key that points at the deleted handle goes too, so a later LoadFile of
      // that name loads it again.
      std::erase_if(cache, [deleted](const auto& entry) { return entry.second == deleted; });
    }
  }
  if (all) {
    DxDeleteAllSounds();
    nameCache[0].clear();
    nameCache[1].clear();
  }
  return true;
}

void SoundManager::DropHandle(int kind, int32_t handle) {
  // Leaves the handle alone while a BGS channel plays it or an SE waits on it in seQueue.
  // Otherwise it clears the lowest list number holding the handle and deletes the handle. Whether
  // or not a number held it, the first name-cache key pointing at it is then removed.
  if (handle == 0) return;
  if (kind == kSoundBgs) {
    for (const auto& [channel, h] : bgsHandle)
      if (h == handle) return;
  }
  if (kind == kSoundSe &&
      std::any_of(seQueue.begin(), seQueue.end(), [handle](const SeQueueEntry& e) { return e.handle == handle; }))
    return;
  // The lowest number that holds the handle, also one past the database's rows (a sound a
  // loaded save plays by name in a spare entry the database lacks).
  auto holder = handleByNumber[kind].end();
  for (auto it = handleByNumber[kind].begin(); it != handleByNumber[kind].end(); ++it)
    if (it->first >= 0 && it->second == handle && (holder == handleByNumber[kind].end() || it->first < holder->first))
      holder = it;
  if (holder != handleByNumber[kind].end()) {
    baseFrequency[handle] = 0;
    holder->second = 0;
    DxStopSound(handle);
    DxDeleteSound(handle);
  }
  auto& cache = nameCache[kind / 2];
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->second == handle) {
      cache.erase(it);
      break;
    }
  }
}

void SoundManager::ReadLoopTags(int32_t handle, const std::vector<uint8_t>& bytes) {
  int64_t start = 0, length = 0;
  // Tags are looked for only where they start in the first 1000 bytes; the number after a tag may
  // run on to the file's end.
  size_t limit = std::min<size_t>(bytes.size(), 1000);
  const char* text = reinterpret_cast<const char*>(bytes.data());
  const char* end = text + bytes.size();
  for (size_t i = 0; i < limit; ++i) {
    if (text[i] != 'L') continue;
    // The size checks let a tag start near the buffer's end without reading past it; a later tag
    // of the same name replaces an earlier one.
    if (bytes.size() - i >= 10 && std::memcmp(text + i, "LOOPSTART=", 10) == 0)
      start = SaturatingDecimal(text + i + 10, end);
    if (bytes.size() - i >= 11 && std::memcmp(text + i, "LOOPLENGTH=", 11) == 0)
      length = SaturatingDecimal(text + i + 11, end);
  }
  // Nothing is recorded without a start above 0, and a length alone is dropped. LOOPSTART=44100
  // with LOOPLENGTH=88200 gives loopStart 44100 and loopEnd 132300, held to INT32_MAX.
  if (start > 0) {
    loopStart[handle] = int32_t(start);
    if (length > 0) loopEnd[handle] = int32_t(std::min<int64_t>(start + length, INT32_MAX));
  }
}

// Flags Ogg names for BGM and BGS. It then reads each BGM file whose name looks like MIDI, hands
// it to the MIDI player under list id number + 1, flags it MIDI, and marks the lists as scanned.
void SoundManager::ScanSoundLists() {
  if (midiFlags.empty()) ResizeLists();
  for (int kind : {kSoundBgm, kSoundBgs}) {
    std::vector<int32_t>& flags = kind == kSoundBgm ? bgmOggFlags : bgsOggFlags;
    int count = SystemDatabase.DataCount(kind + 1);
    for (int i = 0; i < count && size_t(i) < flags.size(); ++i)
      if (HasOggExtension(FileField(kind, i))) flags[size_t(i)] = 1;
  }
  for (int i = 0; i < ListCount(kSoundBgm) && size_t(i) < midiFlags.size(); ++i) {
    std::string name = FileField(kSoundBgm, i);
    // A name shorter than four characters is passed over before any read.
    if (!HasMidiExtension(name) || name.size() < 4) continue;
    if (!IsPathInsideGameFolder(name)) {
      ReportError(true, ParentFolderError(), name, "");
      continue;
    }
    std::vector<uint8_t> bytes;
    const BoundedReadResult read = ReadWholeFile(DataFolderPath + name, &bytes);
    if (read == BoundedReadResult::kRead) {
      if (MidiAvailable) AddMidi(i + 1, bytes, name);
      // The entry is flagged MIDI even without the MIDI player, so Load refuses it either way.
      midiFlags[size_t(i)] = 1;
    } else if (!name.empty() && !ReportedByRead(read)) {
      ReportError(true, GetMessageText(L"MIDI読み込みエラー"),
                  MessageF(L"[初期化]MIDIファイル Type%d-%d:%s が見つかりません\n", 1, i, name.c_str()), "");
    }
  }
  listsScanned = 1;
}

// ---- Sounds by file name -------------------------------------------------------------

int SoundManager::PlayByName(int kind, int fade, int loopMs, int volume, int tempo, int startMs, int pan,
                             int channel, const std::string& text) {
  // Plays a file by name. text holds the name, then optional lines for volume, tempo and loop
  // milliseconds, each replacing its argument. A file already on as the BGM, or on the same BGS
  // channel, only gets a new fade, volume, tempo, start position and pan, and the answer is -10.
  // Otherwise its handle goes into the next spare entry, the values are written to that database
  // row, and the row's number is answered. The answer is -1 for a bad kind, a bad text, or a file
  // that did not load.
  if (kind < 0 || kind > 2) return -1;
  // INITIALIZE stops the BGM and every BGS channel, then resets the manager.
  if (text == "INITIALIZE") {
    Play(kSoundBgm, -1, 0, 0, -1, 0);
    std::vector<int32_t> channels;
    for (const auto& [c, h] : bgsHandle) channels.push_back(c);
    for (int32_t c : channels) Play(kSoundBgs, -1, 0, 0, c, 0);
    Reset();
    return -10;
  }
  // n is the spare entry: with 30 listed BGM and ring 3, n is 33, and the database grows to hold
  // it.
  int32_t n = ListCount(kind) + RingIndex(kind);
  if (SystemDatabase.DataCount(kind + 1) <= n) SystemDatabase.SetDataCount(kind + 1, n + 1);
  std::string clean;
  for (char ch : text)
    if (ch != '\r') clean += ch;
  size_t firstBreak = clean.find('\n');
  // An empty text, or a name of zero or one character before the first line break, answers -1.
  if (clean.empty() || firstBreak == 0 || firstBreak == 1) return -1;
  std::vector<std::string> lines;
  size_t from = 0;
  // At most four lines are taken; the fourth keeps everything after the third break.
  for (int i = 0; i < 3; ++i) {
    size_t at = clean.find('\n', from);
    if (at == std::string::npos) break;
    lines.push_back(clean.substr(from, at - from));
    from = at + 1;
  }
  lines.push_back(clean.substr(from));
  auto number = [](const std::string& t) { return SaturatingDecimal(t.data(), t.data() + t.size()); };
  std::string name = lines[0];
  if (lines.size() >= 2) volume = number(lines[1]);
  if (lines.size() >= 3) tempo = number(lines[2]);
  if (lines.size() >= 4) loopMs = number(lines[3]);
  lastByNameVolume = volume;
  // LoadFile caches under the same key built next, so the lookup finds the new handle, or 0 if the
  // load failed.
  LoadFile(kind, n, channel, name);
  std::string key = DataFolderName + name;
  if (kind == kSoundBgs) key += "/ch" + std::to_string(channel);
  auto& cache = nameCache[kind / 2];
  auto found = cache.find(key);
  int32_t h = found == cache.end() ? 0 : found->second;
  // A MIDI BGM has no kit handle and goes on with h at 0.
  bool midi = kind == kSoundBgm && currentBgmIsMidi;
  if (!midi && h == 0) return -1;
  // The same BGM again: a MIDI file is matched by its name against the BGM slot, anything else by
  // its handle.
  if (kind == kSoundBgm && ((midi && name == LiveSystemSlots.bgmFileName) ||
                            (!midi && h == currentBgmHandle))) {
    // Fades run fade + 1 frames: fade 30 gives 31, and a negative fade gives 1.
    bgmFadeFramesLeft = bgmFadeFramesTotal = std::max(fade, 0) + 1;
    bgmFadeInStartVolume = bgmPreviousVolume = bgmTargetVolume;
    bgmTempo = tempo;
    // The target is scaled by the master volume: volume 80 with master 50 gives 40.
    bgmTargetVolume = volume * MasterVolume(kind) / 100;
    if (midi) {
      SetMidiMasterTempo(float(tempo * 0.01));
      if (startMs != 0 && MidiAvailable) {
        Ggs4::Instance().Stop();
        Ggs4::Instance().Play(midiListId, startMs, 0);
      }
    } else {
      if (startMs != 0) DxSetSoundPositionMs(h, startMs);
      // Tempo scales the base frequency: 44100 at tempo 120 gives 52920.
      SetHandleFrequency(h, int32_t(int64_t(BaseFrequency(h)) * tempo / 100));
      bgmPreviousPan = bgmPan;
      bgmPan = pan;
    }
    LiveSystemSlots.value[SystemSlots::kBgmVolume] = volume;
    Rec().BgmFrequency = tempo;
    LiveSystemSlots.value[SystemSlots::kBgmPan] = bgmPan;
    return -10;
  }
  // The same file on the same BGS channel gets the same update per channel; a channel without a
  // target starts its fade from 100.
  if (kind == kSoundBgs && h != 0 && bgsHandle.count(channel) && bgsHandle[channel] == h) {
    bgsFadeFramesLeft[channel] = bgsFadeFramesTotal[channel] = std::max(fade, 0) + 1;
    int32_t target = bgsTargetVolume.try_emplace(channel, 100).first->second;
    bgsFadeInStartVolume[channel] = bgsPreviousVolume[channel] = target;
    bgsTempo[channel] = tempo;
    bgsTargetVolume[channel] = volume * MasterVolume(kind) / 100;
    if (startMs != 0) DxSetSoundPositionMs(h, startMs);
    SetHandleFrequency(h, int32_t(int64_t(BaseFrequency(h)) * tempo / 100));
    bgsPreviousPan[channel] = bgsPan[channel];
    bgsPan[channel] = pan;
    LiveSystemSlots.bgsVolumes[channel] = volume;
    Rec().BgsFrequencies[channel] = tempo;
    LiveSystemSlots.bgsPans[channel] = pan;
    return -10;
  }
  if (kind == kSoundSe) {
    // An SE still playing on the handle this entry held is noted in orphanedSe, once, before the
    // entry takes the new handle.
    int32_t old = handleByNumber[kind][n];
    if (old != 0 && DxIsSoundPlaying(old) != 0 &&
        std::find(orphanedSe.begin(), orphanedSe.end(), old) == orphanedSe.end())
      orphanedSe.push_back(old);
  }
  handleByNumber[kind][n] = h;
  SystemDatabase.WriteString(kind + 1, n, 0, name);
  SystemDatabase.WriteInt(kind + 1, n, 1, volume);
  SystemDatabase.WriteInt(kind + 1, n, 2, tempo);
  if (kind != kSoundSe) SystemDatabase.WriteInt(kind + 1, n, 3, loopMs);
  int32_t& ring = RingIndex(kind);
  // The previous spare entry's name is emptied: with ring 3, entry list + 2. The ring then moves
  // to 4, wrapping from 9 to 0.
  SystemDatabase.WriteString(kind + 1, ListCount(kind) + (ring + 9) % 10, 0, "");
  ring = (ring + 1) % 10;
  return n;
}

void SoundManager::LoadFile(int kind, int number, int channel, const std::string& name) {
  // Without a sound device nothing is loaded or reported.
  if (ProbeDirectSound() < 1) return;
  std::string path = DataFolderName + name;
  // SE names are cached without a channel in nameCache[1]; a cached name is not loaded again.
  if (kind == kSoundSe && nameCache[1].count(path)) return;
  if (kind != kSoundSe) {
    std::string key = kind == kSoundBgs ? path + "/ch" + std::to_string(channel) : path;
    // Five characters at least, so a name that is only ".mid" is not taken as MIDI.
    if (HasMidiExtension(name) && name.size() >= 5) {
      if (kind == kSoundBgs) {
        // A BGS is never MIDI: refuse it the way a preload does.
        ReportError(true, MidiKindError(kSoundBgs), name, FormatProcessingLocation(true));
        return;
      }
      // The entry's MIDI flag follows the latest name, and Load later refuses or loads the entry
      // by it.
      if (number >= 0 && size_t(number) < midiFlags.size()) midiFlags[size_t(number)] = 1;
      currentBgmIsMidi = 1;
    } else {
      if (kind == kSoundBgm) {
        if (number >= 0 && size_t(number) < midiFlags.size()) midiFlags[size_t(number)] = 0;
        currentBgmIsMidi = 0;
      }
      std::vector<int32_t>& ogg = kind == kSoundBgm ? bgmOggFlags : bgsOggFlags;
      if (number >= 0 && size_t(number) < ogg.size()) ogg[size_t(number)] = HasOggExtension(name) ? 1 : 0;
      // Only a non-MIDI name stops here when cached; a MIDI BGM is read and handed over again each
      // time.
      if (nameCache[0].count(key)) return;
    }
  }
  if (!IsPathInsideGameFolder(name)) {
    ReportError(true, ParentFolderError(), name, FormatProcessingLocation(true));
    return;
  }
  const bool imageName = name.find(".png") != std::string::npos || name.find(".PNG") != std::string::npos ||
                         name.find(".jpg") != std::string::npos || name.find(".JPG") != std::string::npos;
  // An image name is only warned of; it is still read and tried.
  if (imageName) {
    ReportError(true, GetMessageText(L"音声ファイル読み込みエラー　強制終了の可能性があります"),
                MessageF(L"ｻｳﾝﾄﾞ:ﾌｧｲﾙ「%s」は画像ファイルの可能性があります", path.c_str()),
                FormatProcessingLocation(true));
  }
  std::vector<uint8_t> bytes;
  if (const BoundedReadResult read = ReadWholeFile(DataFolderPath + name, &bytes); read != BoundedReadResult::kRead) {
    if (!name.empty() && !ReportedByRead(read))
      ReportError(true, LoadError(), MessageF(L"ｻｳﾝﾄﾞ:ﾌｧｲﾙ「%s」が見つかりません\n", path.c_str()), "");
    return;
  }
  SetKitOptions(kind);
  if (kind == kSoundSe) {
    int32_t h = DxLoadSound(bytes.data(), bytes.size());
    if (h == -1) {
      if (!imageName) ReportUndecodable(path);  // an image's name has been reported already
      return;
    }
    nameCache[1][path] = h;
    baseFrequency[h] = DxGetSoundFrequency(h);
    return;
  }
  // A flagged MIDI BGM goes to the MIDI player under list id number + 1, and no kit handle is
  // made.
  if (kind == kSoundBgm && number >= 0 && size_t(number) < midiFlags.size() && midiFlags[size_t(number)] == 1) {
    if (MidiAvailable) AddMidi(number + 1, bytes, name);
    return;
  }
  // A non-MIDI BGM first removes the MIDI player's item under that list id.
  if (kind == kSoundBgm) Ggs4::Instance().DeleteListItem(number + 1);
  int32_t h = DxLoadSound(bytes.data(), bytes.size());
  if (h == -1) {
    if (!imageName) ReportUndecodable(path);
    return;
  }
  std::string key = kind == kSoundBgs ? path + "/ch" + std::to_string(channel) : path;
  nameCache[0][key] = h;
  baseFrequency[h] = DxGetSoundFrequency(h);
  // Here loop tags are read for BGM only, while Load reads them for BGS too.
  if (kind == kSoundBgm) ReadLoopTags(h, bytes);
}

// ---- The device ----------------------------------------------------------------------

int ProbeDirectSound() {
  // Answers the source count, -1 when the device is not open, and 0 once either case has latched,
  // until StartSoundDevice clears it.
  if (noSoundDevice) return 0;
  if (!DxSoundDeviceOpen()) {
    noSoundDevice = true;
    return -1;
  }
  int sources = DxSoundSourceCount();
  if (sources < 1) noSoundDevice = true;
  return sources;
}

void StartSoundDevice() {
  noSoundDevice = false;
  // Opens the device only when it is not open already; a nonzero answer from DxOpenSoundDevice is
  // a failure.
  if (!DxSoundDeviceOpen() && DxOpenSoundDevice() != 0) {
    // The game goes on without sound; one line says why.
    noSoundDevice = true;
    std::fprintf(stderr, "player: no sound device could be opened; the game plays without sound\n");
  }
  Ggs4& midi = Ggs4::Instance();
  // MIDI counts as available only when the player's load and device 0's open both answer 0.
  MidiAvailable = midi.Load() == 0 && midi.OpenDevice(0) == 0;
}

void StopSoundDevice() {
  // Stops and empties the MIDI player, drops every sound of the manager, then closes the kit's
  // device.
  Ggs4::Instance().Stop();
  Ggs4::Instance().ClearList();
  LiveSoundManager.ResetAll();
  DxCloseSoundDevice();
}

namespace {
// A game-state reset also clears the music record, savedMusic included, which ResetAll alone
// keeps.
const GameStateRegistrar kSoundReset{"sound", [] {
  LiveSoundManager.ResetAll();
  LiveSoundManager.music = PlayingMusic{};
}};
}  // namespace
