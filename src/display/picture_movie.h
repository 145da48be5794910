// What a movie picture's update asks of movie playback. Movies are not played yet: every
// call answers -1 and changes nothing (picture_movie_pending.cpp), until movie playback
// replaces those bodies.
#pragma once

#include <cstdint>

int PictureMovieSeek(int32_t image, int32_t ms);
int PictureMovieSetSpeed(int32_t image, double factor);
int PictureMovieSetVolume(int32_t image, int32_t volume);  // 0..10000
int PictureMoviePlay(int32_t image);
int PictureMoviePause(int32_t image);
int PictureMovieTime(int32_t image);   // ms, -1 without a movie
int PictureMovieState(int32_t image);  // 1 playing, 0 stopped, -1 without a movie

// The kit volume of a movie at a volume percent under a master percent: with
// v = 100 - volume * master / 100 (each percent held to 0..100), 10000 - v^3 / 100.
int32_t MovieKitVolume(int32_t volumePercent, int32_t masterPercent);
