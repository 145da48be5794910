// The movie libraries (FFmpeg's demuxers, decoders, scaler and resampler), opened when the
// first movie loads. Only dx_movie.cpp calls them, through MovieApi().
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/shared_library.h"

#define MOVIE_AVFORMAT_FUNCTIONS(X)                                                                                  \
  X(avformat_alloc_context) X(avformat_open_input) X(avformat_find_stream_info) X(avformat_flush)                    \
  X(avformat_close_input) X(av_find_best_stream) X(av_read_frame) X(av_seek_frame) X(av_guess_frame_rate)          \
  X(avio_alloc_context) X(avio_context_free) X(avio_seek)
#define MOVIE_AVCODEC_FUNCTIONS(X)                                                                                   \
  X(avcodec_alloc_context3) X(avcodec_parameters_to_context) X(avcodec_open2) X(avcodec_free_context)               \
  X(avcodec_send_packet) X(avcodec_receive_frame) X(avcodec_flush_buffers) X(av_packet_alloc) X(av_packet_free)     \
  X(av_packet_unref)
#define MOVIE_AVUTIL_FUNCTIONS(X)                                                                                    \
  X(av_frame_alloc) X(av_frame_free) X(av_frame_unref) X(av_frame_move_ref) X(av_rescale_q) X(av_malloc)            \
  X(av_free) X(av_freep) X(av_dict_set_int) X(av_dict_free) X(av_pix_fmt_desc_get)
#define MOVIE_SWSCALE_FUNCTIONS(X) X(sws_getContext) X(sws_scale) X(sws_freeContext)
#define MOVIE_SWRESAMPLE_FUNCTIONS(X) \
  X(swr_alloc_set_opts2) X(swr_init) X(swr_free) X(swr_get_out_samples) X(swr_convert)

struct MovieFunctions {
  MOVIE_AVFORMAT_FUNCTIONS(SHARED_FUNCTION)
  MOVIE_AVCODEC_FUNCTIONS(SHARED_FUNCTION)
  MOVIE_AVUTIL_FUNCTIONS(SHARED_FUNCTION)
  MOVIE_SWSCALE_FUNCTIONS(SHARED_FUNCTION)
  MOVIE_SWRESAMPLE_FUNCTIONS(SHARED_FUNCTION)
};

// The five libraries, each with its part of the table, under the names of the major
// versions of the headers the player was built with ("libavformat.so.59").
struct MovieLibraries {
  MovieFunctions table;
  SharedLibrary avutil, avcodec, avformat, swscale, swresample;
  MovieLibraries();
};

// True when all five libraries are open with their functions (opened on the first call).
bool LoadMovieLibraries();
// The table; its pointers are set once LoadMovieLibraries() answered true.
const MovieFunctions& MovieApi();
// The libraries themselves (tests ask one of them for a name that is missing).
MovieLibraries& TheMovieLibraries();
