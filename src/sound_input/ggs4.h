// The MIDI player the sound manager plays MIDI music through. Until a synthesiser is
// attached every call answers 15 (or does nothing): MIDI music stays silent and the
// manager keeps its MIDI bookkeeping.
#pragma once

#include <cstddef>
#include <cstdint>

class Ggs4 {
 public:
  static Ggs4& Instance();
  int Load();                   // 0 when a synthesiser is ready, 1 when none is
  bool Available() const { return available_; }
  int OpenDevice(int device);
  int Play(int listId, int startMs, int keyShift);
  void Stop();
  void Pause();
  void Restart();
  void SetMasterVolume(int level);  // -127 silence
  void SetMasterTempo(float factor);
  void GetPlayerStatus(void* buffer);  // 20 bytes
  int AddListFromMemory(const void* bytes, size_t size, int listId);
  void DeleteListItem(int listId);
  void ClearList();
  int GetSmfInformation(void* buffer, int listId);  // 36 bytes

  // What the manager last asked for (kept even without a synthesiser).
  int lastLevel = 0;
  float lastTempo = 1.0f;
  int playingListId = 0;
  bool paused = false;

 private:
  bool available_ = false;
};
