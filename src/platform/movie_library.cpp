#include "platform/movie_library.h"

namespace {

// The names follow the major versions of the headers the player was built with.
#define MOVIE_SONAME(name, major) "lib" name ".so." AV_STRINGIFY(major)
#define MOVIE_SYMBOL(function) SharedSymbol(#function, &t.function),

struct MovieLibraries {
  MovieFunctions t;
  SharedLibrary avutil{MOVIE_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR), "movies",
                       {MOVIE_AVUTIL_FUNCTIONS(MOVIE_SYMBOL)}};
  SharedLibrary avcodec{MOVIE_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR), "movies",
                        {MOVIE_AVCODEC_FUNCTIONS(MOVIE_SYMBOL)}};
  SharedLibrary avformat{MOVIE_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR), "movies",
                         {MOVIE_AVFORMAT_FUNCTIONS(MOVIE_SYMBOL)}};
  SharedLibrary swscale{MOVIE_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR), "movies",
                        {MOVIE_SWSCALE_FUNCTIONS(MOVIE_SYMBOL)}};
  SharedLibrary swresample{MOVIE_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR), "movies",
                           {MOVIE_SWRESAMPLE_FUNCTIONS(MOVIE_SYMBOL)}};
  SharedLibrary* all[kMovieLibraryCount] = {&avutil, &avcodec, &avformat, &swscale, &swresample};
};

MovieLibraries& Movie() {
  static auto* libraries = new MovieLibraries;
  return *libraries;
}

}  // namespace

bool LoadMovieLibraries() {
  for (SharedLibrary* library : Movie().all)
    if (!library->Load()) return false;
  return true;
}

const MovieFunctions& MovieApi() { return Movie().t; }

SharedLibrary& MovieLibrary(int index) { return *Movie().all[index]; }
