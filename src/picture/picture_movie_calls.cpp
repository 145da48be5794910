// What movie pictures ask of the kit's movies.
#include "foundation/image_size_check.h"
#include "picture/picture_movie.h"
#include "platform/dx.h"

int PictureMovieSeek(int32_t image, int32_t ms) { return DxSeekMovie(image, ms); }
int PictureMovieSetSpeed(int32_t image, double factor) { return DxSetMovieSpeed(image, factor); }
int PictureMovieSetVolume(int32_t image, int32_t volume) { return DxSetMovieVolume(image, volume); }
int PictureMoviePlay(int32_t image) { return DxPlayMovie(image); }
int PictureMoviePause(int32_t image) { return DxPauseMovie(image); }
int PictureMovieTime(int32_t image) { return static_cast<int>(DxGetMovieTime(image)); }
int PictureMovieState(int32_t image) { return DxGetMovieState(image); }
// A movie's frames are held to the bound of a decoded image.
int PictureMovieOpen(std::vector<uint8_t> bytes, const std::string& name, bool* reported) {
  DxFrameSize refused;
  const int image = DxLoadMovie(std::move(bytes), MaxDecodedImagePixels(), &refused);
  if (image == -1 && refused.width != 0) {
    ReportMovieTooLarge(name, refused.width, refused.height);
    *reported = true;
  }
  return image;
}
