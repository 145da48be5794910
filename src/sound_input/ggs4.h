// The MIDI player the sound manager plays MIDI music through: FluidSynth with a General
// MIDI soundfont, rendered into one of the kit's callback streams. MIDI data is kept in a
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
  // 0 when the synthesiser is ready (also when it already was), 1 when no soundfont is
  // found. The soundfont is the first of `soundfonts` that loads (empty: the system's).
  int Load(const std::vector<std::string>& soundfonts = {});
  bool Available() const { return synth_ != nullptr; }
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

  // Called by the output stream.
  int Render(float* out, int frames);

 private:
  std::mutex mutex_;
  void* settings_ = nullptr;
  _fluid_synth_t* synth_ = nullptr;
  _fluid_player_t* player_ = nullptr;
  int stream_ = 0;
  std::map<int, std::vector<uint8_t>> list_;
  int keyShift_ = 0;
  bool paused_ = false;
  bool silent_ = false;
  float tempo_ = 1.0f;
  int64_t playedFrames_ = 0;  // since the play started, tempo applied
  double playedMs_ = 0;
  int startMs_ = 0;
  int rate_ = 44100;
  friend int Ggs4PlaybackEvent(void*, void*);
};
