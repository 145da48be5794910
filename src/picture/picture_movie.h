// What movie pictures ask of movie playback (the kit's movies, picture_movie_calls.cpp).
// A still image answers 0 to every call and is not changed; a handle that is no image -1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

int PictureMovieSeek(int32_t image, int32_t ms);
int PictureMovieSetSpeed(int32_t image, double factor);
int PictureMovieSetVolume(int32_t image, int32_t volume);  // 0..10000
int PictureMoviePlay(int32_t image);
int PictureMoviePause(int32_t image);
int PictureMovieTime(int32_t image);   // ms, -1 without a movie
int PictureMovieState(int32_t image);  // 1 playing, 0 stopped, -1 without a movie

// The kit volume of a movie at a volume percent under a master percent: with
// v = 100 - volume * master / 100 (that product held to 0..100), 10000 - v^3 / 100.
int32_t MovieKitVolume(int32_t volumePercent, int32_t masterPercent);

// A movie image of a file's bytes; -1 when they are no movie that can be played. A movie
// refused for its frames' size is reported under `name`, and *reported set.
int PictureMovieOpen(std::vector<uint8_t> bytes, const std::string& name, bool* reported);
// The kit volume a movie starts with at a master music percent (held to 0..100):
// 10000 - (100 - master)^3 / 100.
int32_t LoadedMovieKitVolume(int32_t masterPercent);
