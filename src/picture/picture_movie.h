// What movie pictures ask of movie playback (the kit's movies, picture_movie_calls.cpp).
// A still image answers 0 to every call and is not changed; a handle that is no image -1.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/byte_source.h"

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

// The most pixels a movie's frames may have (and below the decoded-image bound): a movie
// decodes and converts a frame within a frame's time on its own thread, and the game's frame
// uploads it, every frame, where a still image does all that once. 2048 x 1152 (which holds 1920 x 1080 and 1920 x 1200) and any other
// shape of as many pixels.
constexpr int64_t kMostMovieFramePixels = int64_t{2048} * 1152;
int64_t MaxMovieFramePixels();

// A movie image of the file at `path`, from a source read as the movie plays (taken over): a
// file of the game folder or an archived one; -1 when its bytes are no movie that can be
// played. A movie whose frames are past the bounds is reported here, with their size and the
// bounds, and so is one that cannot be read as a movie at all (no bytes, damaged, no video),
// with *reported set.
int PictureMovieOpenSource(std::unique_ptr<DxByteSource> source, const std::string& path, bool* reported);
// A movie whose bytes were found damaged as it played (it ended there) is reported once, as
// one that cannot be read, naming its file (`name` in the data folder); any other image is
// left alone.
void PictureMovieReportDamage(int32_t image, const std::string& name);
// The kit volume a movie starts with at a master music percent (held to 0..100):
// 10000 - (100 - master)^3 / 100.
int32_t LoadedMovieKitVolume(int32_t masterPercent);
