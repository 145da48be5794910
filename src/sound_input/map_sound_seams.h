// What the map asks of the sound manager when a map's BGM and BGS start. The bodies in
// map_sound_seams.cpp wait for the sound manager's playing operations; until then they
// record the last request, so the map's choices can be checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// kind 0 BGM, 1 BGS.
struct MapSoundRequest {
  enum Action { kPlay, kPlayByName, kRestartVolume } action = kPlay;
  int kind = -1;
  int number = 0;     // the sound's number; -1 stops
  int channel = 0;    // BGS channel
  std::string fileName;
};

// Plays sound number on a channel (BGM: channel -1), with a fade of fadeFrames.
void PlayMapSound(int kind, int number, int fadeFrames, int channel);
// Plays a sound by file name; answers its number (-10: not playable, -2: keep).
int PlayMapSoundByName(int kind, const std::string& fileName, int fadeFrames);
// Restarts a channel's volume transition from the master volume.
void RestartMapSoundVolume(int kind, int channel);
// The BGS channels in use other than 0.
std::vector<int> OtherBgsChannels();

// The requests since the last clear, oldest first.
std::vector<MapSoundRequest>& MapSoundRequests();
