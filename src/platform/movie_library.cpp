/*
 * Builds the five movie libraries once, each filling its own part of one shared function table,
 * and opens them in order. A library that failed stays failed, so later calls answer false at
 * once.
 */
#include "platform/movie_library.h"

// Adjacent literals join, so "avcodec" with major N becomes "libavcodec.so.N".
#define MOVIE_SONAME(name, major) "lib" name ".so." AV_STRINGIFY(major)
// Each entry points into `table`, which is declared before the libraries and so is built first.
#define MOVIE_SYMBOL(function) SharedSymbol(#function, &table.function),

MovieLibraries::MovieLibraries()
    : avutil(MOVIE_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR), "movies", {MOVIE_AVUTIL_FUNCTIONS(MOVIE_SYMBOL)}),
      avcodec(MOVIE_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR), "movies", {MOVIE_AVCODEC_FUNCTIONS(MOVIE_SYMBOL)}),
      avformat(MOVIE_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR), "movies",
               {MOVIE_AVFORMAT_FUNCTIONS(MOVIE_SYMBOL)}),
      swscale(MOVIE_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR), "movies", {MOVIE_SWSCALE_FUNCTIONS(MOVIE_SYMBOL)}),
      swresample(MOVIE_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR), "movies",
                 {MOVIE_SWRESAMPLE_FUNCTIONS(MOVIE_SYMBOL)}) {}

MovieLibraries& TheMovieLibraries() {
  // Never deleted, so the table outlives static destructors and stays callable at exit.
  static auto* libraries = new MovieLibraries;
  return *libraries;
}

bool LoadMovieLibraries() {
  MovieLibraries& m = TheMovieLibraries();
  // The utilities first: the others need them.
  for (SharedLibrary* library : {&m.avutil, &m.avcodec, &m.avformat, &m.swscale, &m.swresample})
    if (!library->Load()) return false;
  return true;
}

const MovieFunctions& MovieApi() { return TheMovieLibraries().table; }
