// Movies: an image handle whose texture shows the current frame of a movie file.
//
// A movie is read from its bytes in memory through a custom AVIOContext, so files packed in
// the game's archives play like any other. FFmpeg demuxes and decodes; libswscale converts
// each frame straight into the streaming texture's ARGB8888 pixels, libswresample the sound
// track into interleaved stereo float for a callback stream of the sound layer. The
// libraries are opened with the first movie (movie_library.h), not linked.
//
// The movie clock follows the kit's clock (DxGetTickMs64), so on the manual test clock a
// movie is exactly where the clock says. Decoding happens on the main thread when a movie
// is asked about (time, state, play, pause, seek): frames whose time has come are decoded
// and the latest one is written to the texture. A movie does not loop by itself; it stops
// at its end, where its owner may seek it back to 0.
#include <algorithm>
#include <climits>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/dx.h"
#include "platform/dx_internal.h"
#include "platform/dx_sound.h"
#include "platform/movie_library.h"

namespace {

constexpr int kAudioRate = 44100;

// The movie libraries' functions; called only once a movie loaded, so they are there.
const MovieFunctions& Av() { return MovieApi(); }

// Sound decoded ahead of the sound layer's pull; the stream callback reads it.
struct AudioRing {
  std::mutex lock;
  std::deque<float> samples;  // interleaved stereo
  bool playing = false;
};

int FillAudio(void* user, float* out, int frames) {
  auto* ring = static_cast<AudioRing*>(user);
  std::lock_guard<std::mutex> hold(ring->lock);
  if (!ring->playing) return 0;
  const int available = static_cast<int>(ring->samples.size() / 2);
  const int n = std::min(frames, available);
  for (int i = 0; i < n * 2; ++i) {
    out[i] = ring->samples.front();
    ring->samples.pop_front();
  }
  return n;
}

struct Movie {
  std::vector<uint8_t> bytes;
  int64_t readPos = 0;
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  int videoStream = -1, audioStream = -1;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  AVFrame* frame = nullptr;  // the next frame, decoded ahead
  AVFrame* shown = nullptr;  // the frame the texture shows
  int64_t shownMs = 0;
  AVFrame* audioFrame = nullptr;
  AVPacket* packet = nullptr;
  bool nextReady = false;  // `frame` holds a decoded frame not shown yet
  int64_t nextMs = 0;
  bool endOfFile = false;
  bool flushed = false;
  int width = 0, height = 0;
  int64_t lengthMs = 0;  // 0 until known
  double frameMs = 0;
  int64_t frameCount = 0;

  bool playing = false;
  int64_t baseMs = 0;       // position when the clock was last rebased
  int64_t baseTickMs = 0;   // the kit's clock then
  double speed = 1.0;

  std::shared_ptr<AudioRing> ring = std::make_shared<AudioRing>();
  int sound = -1;

  ~Movie() {
    if (sound > 0) DxDeleteSound(sound);
    Av().sws_freeContext(scaler);
    Av().swr_free(&resampler);
    Av().av_frame_free(&frame);
    Av().av_frame_free(&shown);
    Av().av_frame_free(&audioFrame);
    Av().av_packet_free(&packet);
    Av().avcodec_free_context(&video);
    Av().avcodec_free_context(&audio);
    Av().avformat_close_input(&format);
    if (io != nullptr) {
      Av().av_freep(&io->buffer);
      Av().avio_context_free(&io);
    }
  }
};

// Emptied as the kit ends (MovieShutdown); never destroyed at exit, where the sound and the
// movie libraries it calls into may be gone already.
std::unordered_map<int, std::unique_ptr<Movie>>& Movies() {
  static auto* movies = new std::unordered_map<int, std::unique_ptr<Movie>>;
  return *movies;
}

int ReadBytes(void* opaque, uint8_t* buffer, int size) {
  auto* m = static_cast<Movie*>(opaque);
  const int64_t left = static_cast<int64_t>(m->bytes.size()) - m->readPos;
  if (left <= 0) return AVERROR_EOF;
  const int n = static_cast<int>(std::min<int64_t>(left, size));
  std::copy_n(m->bytes.data() + m->readPos, n, buffer);
  m->readPos += n;
  return n;
}

int64_t SeekBytes(void* opaque, int64_t offset, int whence) {
  auto* m = static_cast<Movie*>(opaque);
  const int64_t size = static_cast<int64_t>(m->bytes.size());
  int64_t to = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return size;
    case SEEK_SET: to = offset; break;
    case SEEK_CUR: to = m->readPos + offset; break;
    case SEEK_END: to = size + offset; break;
    default: return -1;
  }
  if (to < 0 || to > size) return -1;
  m->readPos = to;
  return to;
}

// A stream whose frames are known to be wider or higher than a texture's largest side, or of
// more than maxPixels pixels (a side of 0 is not known yet).
bool FramesTooLarge(const AVCodecParameters* p, int64_t maxPixels) {
  if (p->codec_type != AVMEDIA_TYPE_VIDEO) return false;
  const int side = DxGetMaxImageSize();
  return p->width > side || p->height > side || int64_t{p->width} * p->height > maxPixels;
}

// With the refused stream's frame size in *refused, when given.
bool AnyFramesTooLarge(const AVFormatContext* format, int64_t maxPixels, DxFrameSize* refused) {
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVCodecParameters* p = format->streams[i]->codecpar;
    if (!FramesTooLarge(p, maxPixels)) continue;
    if (refused) *refused = {p->width, p->height};
    return true;
  }
  return false;
}

// Looking for the streams' details decodes their first frames: the decoders it opens refuse
// any frame of more than maxPixels pixels before allocating it. A container that names its
// streams only as their packets come (an MPEG program stream) has its first packets read
// first, so that every stream is known and bounded before anything is decoded.
bool FindStreamInfo(Movie& m, int maxPixels) {
  if ((m.format->ctx_flags & AVFMTCTX_NOHEADER) != 0) {
    constexpr int kPacketsRevealingStreams = 64;
    for (int i = 0; i < kPacketsRevealingStreams && Av().av_read_frame(m.format, m.packet) >= 0; ++i)
      Av().av_packet_unref(m.packet);
    Av().avio_seek(m.io, 0, SEEK_SET);
    Av().avformat_flush(m.format);
  }
  const unsigned streams = m.format->nb_streams;
  std::vector<AVDictionary*> options(streams, nullptr);
  for (AVDictionary*& o : options) Av().av_dict_set_int(&o, "max_pixels", maxPixels, 0);
  const int found = Av().avformat_find_stream_info(m.format, options.data());
  for (AVDictionary*& o : options) Av().av_dict_free(&o);
  return found >= 0;
}

AVCodecContext* OpenDecoder(AVFormatContext* format, AVMediaType type, int maxPixels, int* stream) {
  const AVCodec* codec = nullptr;
  const int index = Av().av_find_best_stream(format, type, -1, -1, &codec, 0);
  if (index < 0 || codec == nullptr) return nullptr;
  AVCodecContext* context = Av().avcodec_alloc_context3(codec);
  if (context == nullptr) return nullptr;
  context->max_pixels = maxPixels;
  if (Av().avcodec_parameters_to_context(context, format->streams[index]->codecpar) < 0 ||
      Av().avcodec_open2(context, codec, nullptr) < 0) {
    Av().avcodec_free_context(&context);
    return nullptr;
  }
  *stream = index;
  return context;
}

int64_t FrameMs(const Movie& m, const AVFrame* f) {
  const AVStream* s = m.format->streams[m.videoStream];
  const int64_t ts = f->best_effort_timestamp;
  if (ts == AV_NOPTS_VALUE) return 0;
  const int64_t start = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
  return Av().av_rescale_q(ts - start, s->time_base, AVRational{1, 1000});
}

int64_t PositionMs(const Movie& m) {
  int64_t pos = m.baseMs;
  if (m.playing) pos += static_cast<int64_t>(static_cast<double>(DxGetTickMs64() - m.baseTickMs) * m.speed);
  if (m.lengthMs > 0) pos = std::min(pos, m.lengthMs);
  return std::max<int64_t>(pos, 0);
}

void Rebase(Movie& m) {
  m.baseMs = PositionMs(m);
  m.baseTickMs = DxGetTickMs64();
}

void PushAudio(Movie& m) {
  if (m.audio == nullptr || m.resampler == nullptr) return;
  if (Av().avcodec_send_packet(m.audio, m.packet) < 0) return;
  while (Av().avcodec_receive_frame(m.audio, m.audioFrame) == 0) {
    const int outFrames = Av().swr_get_out_samples(m.resampler, m.audioFrame->nb_samples);
    if (outFrames <= 0) continue;
    std::vector<float> out(static_cast<size_t>(outFrames) * 2);
    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.data())};
    const int got = Av().swr_convert(m.resampler, planes, outFrames,
                                     const_cast<const uint8_t**>(m.audioFrame->extended_data), m.audioFrame->nb_samples);
    if (got <= 0) continue;
    std::lock_guard<std::mutex> hold(m.ring->lock);
    m.ring->samples.insert(m.ring->samples.end(), out.begin(), out.begin() + got * 2);
    // Never more than a few seconds ahead.
    while (m.ring->samples.size() > static_cast<size_t>(kAudioRate) * 2 * 4) m.ring->samples.pop_front();
  }
}

// Decodes the next video frame into m.frame; false at the end of the file.
bool DecodeNext(Movie& m) {
  while (true) {
    const int got = Av().avcodec_receive_frame(m.video, m.frame);
    if (got == 0) {
      m.nextMs = FrameMs(m, m.frame);
      m.nextReady = true;
      return true;
    }
    if (got == AVERROR_EOF) break;
    if (got != AVERROR(EAGAIN)) break;
    if (m.flushed) break;
    if (Av().av_read_frame(m.format, m.packet) < 0) {
      Av().avcodec_send_packet(m.video, nullptr);
      m.flushed = true;
      continue;
    }
    if (m.packet->stream_index == m.videoStream) Av().avcodec_send_packet(m.video, m.packet);
    else if (m.packet->stream_index == m.audioStream) PushAudio(m);
    Av().av_packet_unref(m.packet);
  }
  m.endOfFile = true;
  return false;
}

void ShowFrame(Movie& m, dxi::SharedTexture& texture) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture.texture, nullptr, &pixels, &pitch) != 0) return;
  const AVFrame* f = m.shown;
  m.scaler = Av().sws_getCachedContext(m.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), m.width,
                                  m.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (m.scaler != nullptr) {
    uint8_t* planes[1] = {static_cast<uint8_t*>(pixels)};
    const int pitches[1] = {pitch};
    Av().sws_scale(m.scaler, f->data, f->linesize, 0, f->height, planes, pitches);
  }
  SDL_UnlockTexture(texture.texture);
  dxi::ImageDrawn(texture);
}

// Brings the texture to the frame of the movie's position; stops the movie at its end.
void Sync(int handle, Movie& m) {
  dxi::Image* image = dxi::ImageOf(handle);
  if (image == nullptr) return;
  const int64_t pos = PositionMs(m);
  bool due = false;
  while (true) {
    if (!m.nextReady && (m.endOfFile || !DecodeNext(m))) break;
    if (m.nextMs > pos) break;
    // Only the latest frame that is due is converted.
    Av().av_frame_unref(m.shown);
    Av().av_frame_move_ref(m.shown, m.frame);
    m.shownMs = m.nextMs;
    m.nextReady = false;
    due = true;
  }
  if (due) ShowFrame(m, *image->tex);
  if (m.endOfFile && m.lengthMs == 0) m.lengthMs = std::max<int64_t>(m.shownMs + static_cast<int64_t>(m.frameMs), 1);
  if (m.playing && m.lengthMs > 0 && PositionMs(m) >= m.lengthMs) {
    Rebase(m);
    m.playing = false;
    std::lock_guard<std::mutex> hold(m.ring->lock);
    m.ring->playing = false;
  }
}

Movie* Find(int handle) {
  auto it = Movies().find(handle);
  if (it == Movies().end() || dxi::ImageOf(handle) == nullptr) return nullptr;
  return it->second.get();
}

}  // namespace

namespace dxi {

void CloseMovie(int handle) { Movies().erase(handle); }

void MovieShutdown() { Movies().clear(); }

}  // namespace dxi

int DxLoadMovie(std::vector<uint8_t> bytes, int64_t maxPixels, DxFrameSize* refused) {
  if (refused) *refused = {};
  auto& s = dxi::S();
  if (s.renderer == nullptr || bytes.empty()) return -1;
  // The libraries open with the first movie; without them no movie loads.
  if (!LoadMovieLibraries()) return -1;
  auto m = std::make_unique<Movie>();
  m->bytes = std::move(bytes);
  constexpr int kBufferSize = 32768;
  auto* buffer = static_cast<uint8_t*>(Av().av_malloc(kBufferSize));
  if (buffer == nullptr) return -1;
  m->io = Av().avio_alloc_context(buffer, kBufferSize, 0, m.get(), ReadBytes, nullptr, SeekBytes);
  if (m->io == nullptr) {
    Av().av_free(buffer);
    return -1;
  }
  m->format = Av().avformat_alloc_context();
  if (m->format == nullptr) return -1;
  m->format->pb = m->io;
  m->format->flags |= AVFMT_FLAG_CUSTOM_IO;
  if (Av().avformat_open_input(&m->format, nullptr, nullptr, nullptr) < 0) return -1;  // frees the context
  m->frame = Av().av_frame_alloc();
  m->shown = Av().av_frame_alloc();
  m->audioFrame = Av().av_frame_alloc();
  m->packet = Av().av_packet_alloc();
  if (!m->frame || !m->shown || !m->audioFrame || !m->packet) return -1;
  // The frames' size as the container gives it, before any frame is decoded; then as the
  // decoders found it.
  // The decoders' bound is an int.
  const int decoderPixels = static_cast<int>(std::clamp<int64_t>(maxPixels, 0, INT_MAX));
  if (AnyFramesTooLarge(m->format, maxPixels, refused) || !FindStreamInfo(*m, decoderPixels) ||
      AnyFramesTooLarge(m->format, maxPixels, refused)) {
    return -1;
  }
  m->video = OpenDecoder(m->format, AVMEDIA_TYPE_VIDEO, decoderPixels, &m->videoStream);
  if (m->video == nullptr || m->video->width <= 0 || m->video->height <= 0) return -1;
  m->width = m->video->width;
  m->height = m->video->height;

  const AVStream* stream = m->format->streams[m->videoStream];
  const AVRational rate = Av().av_guess_frame_rate(m->format, const_cast<AVStream*>(stream), nullptr);
  m->frameMs = rate.num > 0 ? 1000.0 * rate.den / rate.num : 40.0;
  // Containers estimate their duration (a program stream from its first packets): the
  // length and the frame count come from one pass over the packets instead.
  int64_t endMs = 0;
  const int64_t startTs = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
  while (Av().av_read_frame(m->format, m->packet) >= 0) {
    if (m->packet->stream_index == m->videoStream) {
      ++m->frameCount;
      const int64_t ts = m->packet->pts != AV_NOPTS_VALUE ? m->packet->pts : m->packet->dts;
      if (ts != AV_NOPTS_VALUE) {
        const int64_t at = Av().av_rescale_q(ts - startTs, stream->time_base, AVRational{1, 1000});
        endMs = std::max(endMs, at + static_cast<int64_t>(m->frameMs + 0.5));
      }
    }
    Av().av_packet_unref(m->packet);
  }
  m->lengthMs = endMs > 0 ? endMs : (m->format->duration > 0 ? m->format->duration / 1000 : 0);
  if (Av().av_seek_frame(m->format, -1, m->format->start_time == AV_NOPTS_VALUE ? 0 : m->format->start_time,
                    AVSEEK_FLAG_BACKWARD) < 0) {
    // A stream that cannot seek is read again from its first byte.
    Av().avio_seek(m->io, 0, SEEK_SET);
    Av().avformat_flush(m->format);
  }

  m->audio = OpenDecoder(m->format, AVMEDIA_TYPE_AUDIO, decoderPixels, &m->audioStream);
  if (m->audio != nullptr) {
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (Av().swr_alloc_set_opts2(&m->resampler, &stereo, AV_SAMPLE_FMT_FLT, kAudioRate, &m->audio->ch_layout,
                            m->audio->sample_fmt, m->audio->sample_rate, 0, nullptr) < 0 ||
        Av().swr_init(m->resampler) < 0) {
      Av().swr_free(&m->resampler);
    } else if (DxSoundDeviceOpen()) {
      m->sound = DxCreateCallbackSound(kAudioRate, FillAudio, m->ring.get());
    }
  }

  SDL_Texture* texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           m->width, m->height);
  if (texture == nullptr) return -1;
  auto shared = std::make_shared<dxi::SharedTexture>();
  shared->texture = texture;
  shared->width = m->width;
  shared->height = m->height;
  const int handle = dxi::NewHandle(dxi::HandleKind::Image);
  if (handle < 0) return -1;
  dxi::Images()[handle] = dxi::Image{shared, SDL_Rect{0, 0, m->width, m->height}};
  m->baseTickMs = DxGetTickMs64();
  Movie& movie = *m;
  Movies()[handle] = std::move(m);
  Sync(handle, movie);  // the first frame shows at once
  return handle;
}

bool DxIsMovie(int image) { return Find(image) != nullptr; }

int DxPlayMovie(int image) {
  Movie* m = Find(image);
  if (m == nullptr) return dxi::ImageOf(image) != nullptr ? 0 : -1;
  if (!m->playing) {
    m->baseTickMs = DxGetTickMs64();
    m->playing = true;
  }
  {
    std::lock_guard<std::mutex> hold(m->ring->lock);
    m->ring->playing = true;
  }
  if (m->sound > 0 && DxIsSoundPlaying(m->sound) != 1) DxPlaySound(m->sound, 1, 0);
  Sync(image, *m);
  return 0;
}

int DxPauseMovie(int image) {
  Movie* m = Find(image);
  if (m == nullptr) return dxi::ImageOf(image) != nullptr ? 0 : -1;
  Sync(image, *m);
  Rebase(*m);
  m->playing = false;
  std::lock_guard<std::mutex> hold(m->ring->lock);
  m->ring->playing = false;
  return 0;
}

int DxSeekMovie(int image, int64_t ms) {
  Movie* m = Find(image);
  if (m == nullptr) return dxi::ImageOf(image) != nullptr ? 0 : -1;
  ms = std::max<int64_t>(ms, 0);
  if (m->lengthMs > 0) ms = std::min(ms, m->lengthMs);
  const int64_t target = ms * 1000 + (m->format->start_time == AV_NOPTS_VALUE ? 0 : m->format->start_time);
  if (Av().av_seek_frame(m->format, -1, target, AVSEEK_FLAG_BACKWARD) < 0) return -1;
  Av().avcodec_flush_buffers(m->video);
  if (m->audio != nullptr) Av().avcodec_flush_buffers(m->audio);
  m->nextReady = false;
  m->endOfFile = false;
  m->flushed = false;
  m->baseMs = ms;
  m->baseTickMs = DxGetTickMs64();
  {
    std::lock_guard<std::mutex> hold(m->ring->lock);
    m->ring->samples.clear();
  }
  Sync(image, *m);
  return 0;
}

int DxSetMovieSpeed(int image, double factor) {
  Movie* m = Find(image);
  if (m == nullptr) return dxi::ImageOf(image) != nullptr ? 0 : -1;
  Rebase(*m);
  m->speed = std::max(factor, 0.0);
  return 0;
}

int DxSetMovieVolume(int image, int volume) {
  Movie* m = Find(image);
  if (m == nullptr) return dxi::ImageOf(image) != nullptr ? 0 : -1;
  volume = std::clamp(volume, 0, 10000);
  if (m->sound > 0) DxSetSoundVolume(m->sound, volume * 255 / 10000);
  return 0;
}

int64_t DxGetMovieTime(int image) {
  Movie* m = Find(image);
  if (m == nullptr) return -1;
  Sync(image, *m);
  return PositionMs(*m);
}

int DxGetMovieState(int image) {
  Movie* m = Find(image);
  if (m == nullptr) return -1;
  Sync(image, *m);
  return m->playing ? 1 : 0;
}

double DxGetMovieFrameTime(int image) {
  Movie* m = Find(image);
  return m == nullptr ? -1 : m->frameMs;
}

int64_t DxGetMovieFrameCount(int image) {
  Movie* m = Find(image);
  return m == nullptr ? -1 : m->frameCount;
}
