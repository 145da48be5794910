// The MIDI player the sound manager plays MIDI music through: FluidSynth (opened with the
// first song, fluidsynth_library.h) with a General MIDI soundfont, rendered into one of the
// kit's callback streams. MIDI data is kept in a
// list under ids (the manager uses BGM number + 1). Without a soundfont every call answers
// 15 (or does nothing) and MIDI music stays silent.
//
// Level: 0 is full volume and -127 silence; in between the gain follows ((level + 127) /
// 127)^2, above 0 it keeps rising the same way (at most +40). Tempo is a factor of the
// file's own tempo. Key shifts move every note but the drums' (channel 10).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_player_t;

class Ggs4 {
 public:
  static Ggs4& Instance();
  // 0 when MIDI can play (also when it already could), 1 when no soundfont is found. The
  // soundfont is the first of `soundfonts` that loads (empty: the system's). Only the
  // files' headers are read here: the synthesiser's library, the synthesiser and its
  // soundfont are opened and made when a song first plays.
  int Load(const std::vector<std::string>& soundfonts = {});
  bool Available() const { return available_; }
  // True once the synthesiser has been made (a song played).
  bool SynthMade() const { return synth_ != nullptr; }
  int OpenDevice(int device);  // starts the output stream on the kit's open device
  // Ends what plays; then 15 (and silence) when the id holds no data.
  int Play(int listId, int startMs, int keyShift);
  void Stop();
  void Pause();
  void Restart();
  void SetMasterVolume(int level);
  void SetMasterTempo(float factor);
  void GetPlayerStatus(void* buffer);  // 20 bytes: the third int32 is the position in ms
  // 1 (and no item under the id) for data the synthesiser could not play (smf_check.h).
  int AddListFromMemory(const void* bytes, size_t size, int listId);
  void DeleteListItem(int listId);
  void ClearList();
  int GetSmfInformation(void* buffer, int listId);  // 36 bytes: the second int32 is the length in ms
  void Unload();  // back to no synthesiser (shut-down and tests)

  int PositionMs();
  bool Playing();
  // The sequencer's place in the song that plays, in MIDI ticks (back at 0 after a loop);
  // 0 when none plays.
  int CurrentTick();
  // The length in MIDI ticks of the song under the id: the sequencer's count while the id
  // plays, else the last event's tick in the file; 0 when the id holds none.
  int TotalTicks(int listId);

  // Called by the output stream.
  int Render(float* out, int frames);

 private:
  // Makes the synthesiser with the first soundfont that loads; false (and MIDI off from
  // then on) when none does. Called with the mutex held.
  bool MakeSynth();
  std::mutex mutex_;
  bool available_ = false;
  std::vector<std::string> soundfonts_;  // the files that looked like soundfonts, in order
  float gain_ = 0.0f;                    // the synthesiser's gain, kept until it is made
  void* settings_ = nullptr;
  _fluid_synth_t* synth_ = nullptr;
  _fluid_player_t* player_ = nullptr;
  int stream_ = 0;
  std::map<int, std::vector<uint8_t>> list_;
  int keyShift_ = 0;
  bool paused_ = false;
  bool silent_ = false;
  float tempo_ = 1.0f;
  double playedMs_ = 0;
  int startMs_ = 0;
  int playingListId_ = -1;
  int rate_ = 44100;
  friend int Ggs4PlaybackEvent(void*, void*);
};
