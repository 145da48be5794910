// Movie playback is not built yet: these answer -1.
#include "display/picture_movie.h"

int PictureMovieSeek(int32_t, int32_t) { return -1; }
int PictureMovieSetSpeed(int32_t, double) { return -1; }
int PictureMovieSetVolume(int32_t, int32_t) { return -1; }
int PictureMoviePlay(int32_t) { return -1; }
int PictureMoviePause(int32_t) { return -1; }
int PictureMovieTime(int32_t) { return -1; }
int PictureMovieState(int32_t) { return -1; }
