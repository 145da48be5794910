// The sound manager: every sound the game plays. Music (BGM), ambient sounds on numbered
// channels (BGS) and sound effects (SE) are named by kind and by a number of the system
// database's sound list of that kind (type kind + 1; field 0 file, 1 volume %, 2 tempo %,
// 3 loop ms or MIDI key shift). The manager keeps the kit's sound handles per number,
// runs the fades frame by frame in Update, queues SEs with their delays and channels, and
// records what plays in its music record (`music`, sound_input/playing_music.h)
// and in the system-value slots (LiveSystemSlots). System values write the pan,
// volume, transition and tempo fields directly; Update then carries the change out.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "sound_input/playing_music.h"

enum SoundKind : int32_t { kSoundBgm = 0, kSoundBgs = 1, kSoundSe = 2 };

struct SeQueueEntry {
  int32_t handle = 0;   // -1: a delayed stop of the channel
  int32_t delay = 0;    // frames left; 0 due; -1 started
  int32_t field3 = -1;
  int32_t channel = 0;  // 0 the loaded sound itself, any other value a copy
  int32_t pan = 0;
};

struct SoundManager {
  // The music that plays as the game keeps it with a save; ResetAll silences it and keeps
  // the reload's music.
  PlayingMusic music;

  // ---- BGM -----------------------------------------------------------------------
  int32_t previousBgmHandle = 0;    // the BGM that fades out
  int32_t currentBgmHandle = 0;     // 0: none (or a MIDI BGM)
  int32_t bgmPan = 0;               // -255..255
  int32_t bgmPreviousPan = 0;
  int32_t bgmFadeFramesLeft = -1;   // -1: no transition running
  int32_t bgmFadeFramesTotal = -1;
  int32_t bgmFadeInStartVolume = 0;
  int32_t bgmPreviousVolume = 0;
  int32_t bgmTargetVolume = 100;    // percent, master volume applied
  int32_t bgmTempo = 100;           // percent of the base frequency
  uint8_t currentBgmIsMidi = 0;
  uint8_t previousBgmWasMidi = 0;
  int32_t midiTempo = 0;            // -1 once a tempo has been given by percent
  int32_t midiListId = 0;           // list id of the MIDI BGM that plays (number + 1)

  // ---- Handles and lists -----------------------------------------------------------
  std::unordered_map<int32_t, int32_t> handleByNumber[3];  // per kind: number -> handle
  std::unordered_map<int32_t, int32_t> baseFrequency;  // handle -> Hz right after loading
  std::unordered_map<int32_t, int32_t> loopStart;      // handle -> loop start in samples (Ogg)
  std::unordered_map<int32_t, int32_t> loopEnd;        // handle -> loop end in samples (Ogg)
  std::vector<int32_t> midiFlags;   // by BGM number: 1 = a MIDI file
  std::vector<int32_t> bgmOggFlags;
  std::vector<int32_t> bgsOggFlags;
  uint8_t listsScanned = 0;
  std::vector<SeQueueEntry> seQueue;
  std::vector<int32_t> orphanedSe;  // SEs still playing when their ring entry was retaken
  double volumeFactor = 2.5;        // percent -> the kit's 0..255
  // Files loaded by name: key -> handle; [0] BGM and BGS, [1] SE.
  std::unordered_map<std::string, int32_t> nameCache[2];
  // A sound a loaded save plays by file name in a spare entry that the system database
  // lacks: its fields live here instead, for BGM [0] and BGS [1], by number; the database is
  // never written past its rows.
  struct UnlistedEntry {
    std::string file;
    std::array<int32_t, 3> values{};  // fields 1 to 3: volume %, tempo %, loop ms
  };
  std::map<int32_t, UnlistedEntry> unlistedEntries[2];
  // The fields of a sound list entry (type kind + 1): the database's row, else an unlisted
  // entry's; 0 and "" for neither.
  int32_t EntryInt(int kind, int number, int field) const;
  std::string EntryName(int kind, int number) const;
  // MIDI files the MIDI player refused (keys as those of the name cache): each is
  // reported once, until it loads.
  std::set<std::string> refusedMidi;

  // ---- Per BGS channel ---------------------------------------------------------------
  std::map<int32_t, int32_t> bgsPreviousHandle;
  std::map<int32_t, int32_t> bgsHandle;  // the current handle
  std::map<int32_t, int32_t> bgsPan;
  std::map<int32_t, int32_t> bgsPreviousPan;
  std::map<int32_t, int32_t> bgsFadeFramesLeft{{0, -1}};
  std::map<int32_t, int32_t> bgsFadeFramesTotal{{0, -1}};
  std::map<int32_t, int32_t> bgsFadeInStartVolume;
  std::map<int32_t, int32_t> bgsPreviousVolume;
  std::map<int32_t, int32_t> bgsTargetVolume{{0, 100}};
  std::map<int32_t, int32_t> bgsTempo{{0, 100}};

  // What plays (number, tempo, field 3 of the BGM and of each BGS channel) is kept in
  // the live music record (sound_input/playing_music.h), which saves it.

  // The volumes last given, in percent; the system variables read and write them.
  int lastBgmVolume = 0;
  std::map<int32_t, int32_t> lastBgsVolumes;  // per BGS channel
  int lastByNameVolume = 100;     // the volume last given to the play by name

  // Kept for the system values: applied at once to the kit and recorded.
  std::unordered_map<int32_t, int32_t> appliedPan;        // handle -> pan
  std::unordered_map<int32_t, int32_t> appliedFrequency;  // handle -> Hz
  float midiMasterTempo = 1.0f;
  void SetHandlePan(int32_t handle, int32_t pan);
  void SetHandleFrequency(int32_t handle, int32_t hz);
  int SetMidiMasterTempo(float tempo);   // 15 while no MIDI player is present
  int32_t BaseFrequency(int32_t handle) const;  // 44100 when the handle's base is unknown

  // ---- Operations --------------------------------------------------------------------
  void CopyAssign(const SoundManager& other);
  bool ResizeLists();
  bool Reset();                              // game data reloaded: back to silence
  bool Load(int kind, int number);           // preload a database number
  bool Release(int kind, int number);
  bool ReleaseUnused(bool all);
  void Play(int kind, int number, int fade, int startMs, int channel, int pan);
  void StopSe(int channel);
  // A save is being loaded: the SE queue and the orphaned SEs are emptied; every sound they
  // hold is stopped and released (a copy, or the loaded sound of its number or file name).
  void ReleaseSeLists();
  void Update(int frameStep = 1);
  int PlayByName(int kind, int fade, int loopMs, int volume, int tempo, int startMs, int pan,
                 int channel, const std::string& text);
  void LoadFile(int kind, int number, int channel, const std::string& name);
  // After the map started its BGM (kind 0) or a BGS channel by name: the volume last given by
  // name becomes the channel's last database volume and its target, reached at once.
  void TakeByNameVolume(int kind, int channel);
  void ReadLoopTags(int32_t handle, const std::vector<uint8_t>& bytes);
  void ScanSoundLists();
  // Hands a MIDI file's bytes to the MIDI player under a list id (a BGM number + 1). Data the
  // player refuses leaves the id empty, so that playing it is silence, and is reported once
  // per file with its name.
  void AddMidi(int listId, const std::vector<uint8_t>& bytes, const std::string& name);
  void DropHandle(int kind, int32_t handle);

  // Deletes every handle the manager holds and starts afresh (tests, return to title).
  void ResetAll();
};

extern SoundManager LiveSoundManager;

// 0 when no device could be opened, else the device's source count (-1 unknown).
int ProbeDirectSound();
// The start-up step: opens the device (headless: the null driver) and the MIDI player.
void StartSoundDevice();
// Whether the MIDI player is available (set by StartSoundDevice).
extern bool MidiAvailable;
// The shut-down step: stops and clears MIDI, deletes every sound, closes the device.
void StopSoundDevice();
