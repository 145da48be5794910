#include "sound_input/ggs4.h"

Ggs4& Ggs4::Instance() {
  static Ggs4 instance;
  return instance;
}

int Ggs4::Load() { return available_ ? 0 : 1; }
int Ggs4::OpenDevice(int) { return available_ ? 0 : 15; }
int Ggs4::Play(int listId, int, int) {
  if (!available_) return 15;
  playingListId = listId;
  paused = false;
  return 0;
}
void Ggs4::Stop() {
  if (!available_) return;
  playingListId = 0;
}
void Ggs4::Pause() {
  if (available_) paused = true;
}
void Ggs4::Restart() {
  if (available_) paused = false;
}
void Ggs4::SetMasterVolume(int level) {
  if (available_) lastLevel = level;
}
void Ggs4::SetMasterTempo(float factor) {
  if (available_) lastTempo = factor;
}
void Ggs4::GetPlayerStatus(void*) {}
int Ggs4::AddListFromMemory(const void*, size_t, int) { return available_ ? 0 : 15; }
void Ggs4::DeleteListItem(int) {}
void Ggs4::ClearList() {}
int Ggs4::GetSmfInformation(void*, int) { return available_ ? 0 : 15; }
