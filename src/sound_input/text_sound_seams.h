// Waiting for the sound manager's play-by-name: the text's sound code registers a file by
// name and plays it through these. They do nothing until the sound manager replaces them.
#pragma once

#include <string>

// Registers the sound file `name` of `kind` and answers its number; -1 when it cannot be found.
int SoundPlayByName(int kind, int fade, int loopPosition, int volume, int tempo, int startPosition, int pan,
                    int channel, const std::string& name);
// Plays sound `number` of `kind`.
void SoundPlay(int kind, int number, int a, int b, int c, int d);
