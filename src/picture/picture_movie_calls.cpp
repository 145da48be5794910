// What movie pictures ask of the kit's movies.
#include <algorithm>
#include <string>

#include "foundation/error_report.h"
#include "foundation/format_text.h"
#include "foundation/game_files.h"
#include "foundation/image_size_check.h"
#include "messages/message_table.h"
#include "picture/picture_movie.h"
#include "platform/byte_source.h"
#include "platform/dx.h"

int PictureMovieSeek(int32_t image, int32_t ms) { return DxSeekMovie(image, ms); }
int PictureMovieSetSpeed(int32_t image, double factor) { return DxSetMovieSpeed(image, factor); }
int PictureMovieSetVolume(int32_t image, int32_t volume) { return DxSetMovieVolume(image, volume); }
int PictureMoviePlay(int32_t image) { return DxPlayMovie(image); }
int PictureMoviePause(int32_t image) { return DxPauseMovie(image); }
int PictureMovieTime(int32_t image) { return static_cast<int>(DxGetMovieTime(image)); }
int PictureMovieState(int32_t image) { return DxGetMovieState(image); }
int64_t MaxMovieFramePixels() { return std::min(MaxDecodedImagePixels(), kMostMovieFramePixels); }

namespace {

// A movie file whose bytes cannot be read as a movie (no bytes, damaged, no video).
void ReportUnreadableMovie(const std::string& path) {
  ReportError(true, FormatMessageText(GetMessageText(L"■動画ファイル「%s」が壊れているか、読み込めない形式です"), path.c_str()),
              "", ProcessingLocation(false));
}

// The movie a load gave; a movie refused for its frames' size, or one that cannot be read as
// a movie (no bytes, damaged, no video), is reported.
int ReportedMovie(int movie, const DxMovieRefusal& refusal, const std::string& path, bool* reported) {
  *reported = false;
  if (movie != -1) return movie;
  const DxMovieFrameSize& frames = refusal.frames;
  if (frames.width > 0) {
    ReportError(true,
                FormatMessageText(GetMessageText(L"■動画のフレームが大きすぎるため読み込めません（%s x %s ピクセル、上限は一辺 %s ピクセル、全体 %s ピクセル）"),
                                  std::to_string(frames.width).c_str(), std::to_string(frames.height).c_str(),
                                  std::to_string(MaxDecodedImageSide()).c_str(),
                                  std::to_string(MaxMovieFramePixels()).c_str()),
                path, ProcessingLocation(false));
    *reported = true;
  } else if (refusal.unreadable) {
    // What failed is the file's contents, not the memory to hold them.
    ReportUnreadableMovie(path);
    *reported = true;
  }
  return movie;
}

}  // namespace

int PictureMovieOpenSource(std::unique_ptr<DxByteSource> source, const std::string& path, bool* reported) {
  DxMovieRefusal refusal;
  const int movie = DxLoadMovieSource(std::move(source), MaxMovieFramePixels(), &refusal);
  return ReportedMovie(movie, refusal, path, reported);
}

void PictureMovieReportDamage(int32_t image, const std::string& name) {
  if (DxTakeMovieDamage(image)) ReportUnreadableMovie(DataFolderPath + name);
}
