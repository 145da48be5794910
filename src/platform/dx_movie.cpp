// Movies: an image handle whose texture shows the current frame of a movie file.
//
// A movie is read through a custom AVIOContext from a byte source (byte_source.h) as the
// decoder asks for its bytes: a file of the game folder and an entry of the game's archives
// play alike. FFmpeg demuxes and decodes; libswscale converts
// each frame into ARGB8888 pixels, libswresample the sound track into interleaved stereo
// float for a callback stream of the sound layer. The libraries are opened with the first
// movie (movie_library.h), not linked.
//
// Each movie decodes on a thread of its own: after the load (which reads the container and
// its streams' details on the calling thread) its decoder contexts belong to that thread
// alone. It decodes and converts frames a few ahead of the movie's clock into a
// MovieFrameQueue from its first frame on; a frame that a later one has passed over by the
// clock is not converted. Between frames, while it has none to decode, it reads the movie
// through a second time for its exact length (LengthPass); until that pass or the decoder
// reaches the end, the length is the container's word for it. No pass over the movie comes
// before its first frame, and no caller waits for the length. The frame thread, asked about a movie (time, state, play, pause, seek),
// only takes the newest frame its clock has reached and uploads it: it never decodes, so a
// movie at the pixel bound costs the frame one upload, and a movie that falls behind drops
// frames instead of stalling the game. On a clock that is not the wall clock (the tests'
// clock, or an unpaced run) the frame thread waits for the frame its clock reached, so what
// shows follows the clock alone. A movie does not loop by itself; it stops at its end, where
// its owner may seek it back to 0. A read its source answers as damaged ends the movie there,
// and the movie keeps the damage for its owner to report (DxTakeMovieDamage).

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/byte_source.h"
#include "platform/dx.h"
#include "platform/dx_internal.h"
#include "platform/dx_sound.h"
#include "platform/heap_warmup.h"
#include "platform/movie_library.h"
#include "platform/movie_frame_queue.h"

namespace {

constexpr int kAudioRate = 44100;
// Frames converted ahead of the clock: at 25 a second, 120 ms of slack for the decoder.
constexpr int kFramesAhead = 3;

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

// What the frame thread and a movie's decoding thread share, under `lock`.
struct Handoff {
  std::mutex lock;
  std::condition_variable toDecoder;  // the clock moved, a frame was taken, a seek, the stop
  std::condition_variable toFrames;   // frames decoded, the end reached
  MovieFrameQueue frames{kFramesAhead};
  // From the frame thread.
  int64_t clockMs = 0;  // the movie's position when the frame thread last looked
  bool seekAsked = false;
  int64_t seekToMs = 0;
  uint64_t seeks = 0;  // seeks asked so far: what the decoder delivers belongs to the latest
  bool stop = false;
  // From the decoding thread, about the frames since the latest seek.
  int64_t lastDecodedMs = INT64_MIN;
  bool endOfFile = false;
  // From the decoding thread, whatever the seeks.
  int64_t readToMs = 0;   // the end of the latest video packet read so far
  int64_t readBytes = 0;  // the decoder's place in the source then
  int64_t lengthMs = 0;   // 0 until the length pass or the decoder reached the end
  bool damaged = false;   // a read found the movie's bytes damaged
  bool damageTaken = false;  // its owner has been told
  int64_t converted = 0;  // frames converted since the load
};

// A second reading of the container, from its start, by the decoding thread while it has no
// frame to decode: it reads every packet through and finds where the video ends, the length
// the container's own word cannot be trusted for (a program stream's is a guess).
struct LengthPass {
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  AVPacket* packet = nullptr;
  int64_t readPos = 0;
  int64_t endMs = 0;  // the end of the latest video packet read
  int64_t frames = 0;  // video packets read
  bool done = false;
};

struct Movie {
  // The decoder's: used on the loading thread until the decoding thread starts, then on that
  // thread alone.
  // Its container, read as the decoder asks for its bytes.
  std::unique_ptr<DxByteSource> source;
  int64_t readPos = 0;
  // What the load read, on the calling thread, before the decoding thread took over.
  DxMovieLoadReads loadReads;
  bool loading = true;
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  int videoStream = -1, audioStream = -1;
  SwsContext* scaler = nullptr;
  int scalerWidth = 0, scalerHeight = 0, scalerFormat = -1;  // the frames it was made for
  SwrContext* resampler = nullptr;
  AVFrame* frame = nullptr;    // the frame just decoded
  AVFrame* passing = nullptr;  // a due frame held back until the next shows it is not passed over
  AVFrame* audioFrame = nullptr;
  AVPacket* packet = nullptr;
  bool flushed = false;
  int64_t readToMs = 0;  // the end of the latest video packet read so far
  bool damaged = false;  // a read its source answered as damaged
  LengthPass pass;
  // Fixed at the load.
  int width = 0, height = 0;
  double frameMs = 0;
  int64_t containerLengthMs = 0;  // the length the container gives (0: none), until the end is known
  int64_t sourceSize = 0;
  std::shared_ptr<AudioRing> ring = std::make_shared<AudioRing>();

  // The frame thread's.
  int64_t lengthMs = 0;  // 0 until known
  int64_t decodedFromMs = 0;  // the time decoding last started from (0, or the last seek's)
  int framesShownSince = 0;   // frames the texture has taken since then
  bool playing = false;
  int64_t baseMs = 0;       // position when the clock was last rebased
  int64_t baseTickMs = 0;   // the kit's clock then
  double speed = 1.0;
  int sound = -1;

  Handoff handoff;
  std::thread decoder;

  ~Movie() {
    if (decoder.joinable()) {
      {
        std::lock_guard<std::mutex> hold(handoff.lock);
        handoff.stop = true;
      }
      handoff.toDecoder.notify_all();
      decoder.join();
    }
    if (sound > 0) DxDeleteSound(sound);
    ClosePass();
    Av().sws_freeContext(scaler);
    Av().swr_free(&resampler);
    Av().av_frame_free(&frame);
    Av().av_frame_free(&passing);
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

  void ClosePass() {
    Av().av_packet_free(&pass.packet);
    Av().avformat_close_input(&pass.format);
    if (pass.io != nullptr) {
      Av().av_freep(&pass.io->buffer);
      Av().avio_context_free(&pass.io);
    }
  }
};

// Emptied as the kit ends (MovieShutdown); never destroyed at exit, where the sound and the
// movie libraries it calls into may be gone already.
std::unordered_map<int, std::unique_ptr<Movie>>& Movies() {
  static auto* movies = new std::unordered_map<int, std::unique_ptr<Movie>>;
  return *movies;
}

// A read of a demuxer whose place in the source is `readPos`, as avio asks it: the count read,
// the end, or a failure (damage found in the bytes is kept for the movie's owner to report).
int ReadSource(Movie& m, int64_t& readPos, uint8_t* buffer, int size) {
  const int64_t got = m.source->ReadAt(readPos, buffer, size);
  if (got < 0) {
    if (m.source->Damaged()) m.damaged = true;
    return AVERROR(EIO);
  }
  if (got == 0) return AVERROR_EOF;  // at the end, or a file cut short since it was opened
  readPos += got;
  return static_cast<int>(got);
}

int ReadBytes(void* opaque, uint8_t* buffer, int size) {
  auto* m = static_cast<Movie*>(opaque);
  const int got = ReadSource(*m, m->readPos, buffer, size);
  if (got > 0 && m->loading) {
    m->loadReads.bytes += got;
    m->loadReads.reach = std::max(m->loadReads.reach, m->readPos);
  }
  return got;
}

// A seek of a demuxer whose place in the source is `readPos`, as avio asks it.
int64_t SeekSource(const DxByteSource& source, int64_t& readPos, int64_t offset, int whence) {
  const int64_t size = source.Size();
  int64_t to = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return size;
    case SEEK_SET: to = offset; break;
    case SEEK_CUR: to = readPos + offset; break;
    case SEEK_END: to = size + offset; break;
    default: return -1;
  }
  if (to < 0 || to > size) return -1;
  readPos = to;
  return to;
}

int64_t SeekBytes(void* opaque, int64_t offset, int whence) {
  auto* m = static_cast<Movie*>(opaque);
  return SeekSource(*m->source, m->readPos, offset, whence);
}

int ReadPassBytes(void* opaque, uint8_t* buffer, int size) {
  auto* m = static_cast<Movie*>(opaque);
  return ReadSource(*m, m->pass.readPos, buffer, size);
}

int64_t SeekPassBytes(void* opaque, int64_t offset, int whence) {
  auto* m = static_cast<Movie*>(opaque);
  return SeekSource(*m->source, m->pass.readPos, offset, whence);
}

// A stream whose frames are known to be wider or higher than a texture's largest side, or of
// more than maxPixels pixels (a side of 0 is not known yet).
bool FramesTooLarge(const AVCodecParameters* p, int64_t maxPixels) {
  if (p->codec_type != AVMEDIA_TYPE_VIDEO) return false;
  const int side = DxGetMaxImageSize();
  return p->width > side || p->height > side || int64_t{p->width} * p->height > maxPixels;
}

// True when a stream's frames are too large; their size then goes to *size when given.
bool AnyFramesTooLarge(const AVFormatContext* format, int64_t maxPixels, DxMovieFrameSize* size) {
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVCodecParameters* p = format->streams[i]->codecpar;
    if (!FramesTooLarge(p, maxPixels)) continue;
    if (size != nullptr) *size = DxMovieFrameSize{p->width, p->height};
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

// A frame's time; a frame without one (the last ones a decoder gives back when it is
// drained may have none) comes a frame after the one before it.
int64_t FrameMs(const Movie& m, const AVFrame* f, int64_t previousMs) {
  const AVStream* s = m.format->streams[m.videoStream];
  const int64_t ts = f->best_effort_timestamp;
  if (ts == AV_NOPTS_VALUE) return previousMs < 0 ? 0 : previousMs + static_cast<int64_t>(m.frameMs + 0.5);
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

// ---- The decoding thread ----------------------------------------------------------------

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

// Notes how far the video packets read reach (the latest one's time plus a frame): at the
// end of the file that is the movie's length.
void NoteVideoPacket(Movie& m) {
  const AVStream* stream = m.format->streams[m.videoStream];
  const int64_t ts = m.packet->pts != AV_NOPTS_VALUE ? m.packet->pts : m.packet->dts;
  if (ts == AV_NOPTS_VALUE) return;
  const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
  const int64_t at = Av().av_rescale_q(ts - start, stream->time_base, AVRational{1, 1000});
  m.readToMs = std::max(m.readToMs, at + static_cast<int64_t>(m.frameMs + 0.5));
}

// Decodes the next video frame into m.frame; false at the end of the file (or where its
// bytes could not be read).
bool DecodeNext(Movie& m) {
  while (true) {
    const int got = Av().avcodec_receive_frame(m.video, m.frame);
    if (got == 0) return true;
    if (got == AVERROR_EOF) break;
    if (got != AVERROR(EAGAIN)) break;
    if (m.flushed) break;
    if (Av().av_read_frame(m.format, m.packet) < 0) {
      Av().avcodec_send_packet(m.video, nullptr);
      m.flushed = true;
      continue;
    }
    if (m.packet->stream_index == m.videoStream) {
      NoteVideoPacket(m);
      Av().avcodec_send_packet(m.video, m.packet);
    } else if (m.packet->stream_index == m.audioStream) PushAudio(m);
    Av().av_packet_unref(m.packet);
  }
  return false;
}

// Sets the demuxer to the packet at or before `ms` (a stream that cannot seek is read again
// from its first byte, and the frames before `ms` pass by unconverted) and empties the
// decoders and the sound decoded ahead.
void SeekDecoder(Movie& m, int64_t ms) {
  const int64_t start = m.format->start_time == AV_NOPTS_VALUE ? 0 : m.format->start_time;
  if (Av().av_seek_frame(m.format, -1, ms * 1000 + start, AVSEEK_FLAG_BACKWARD) < 0) {
    Av().avio_seek(m.io, 0, SEEK_SET);
    Av().avformat_flush(m.format);
  }
  Av().avcodec_flush_buffers(m.video);
  if (m.audio != nullptr) Av().avcodec_flush_buffers(m.audio);
  m.flushed = false;
  std::lock_guard<std::mutex> hold(m.ring->lock);
  m.ring->samples.clear();
}

// Opens the length pass's own reading of the container (of the format the load found).
bool OpenPass(Movie& m) {
  LengthPass& p = m.pass;
  constexpr int kBufferSize = 32768;
  auto* buffer = static_cast<uint8_t*>(Av().av_malloc(kBufferSize));
  if (buffer == nullptr) return false;
  p.io = Av().avio_alloc_context(buffer, kBufferSize, 0, &m, ReadPassBytes, nullptr, SeekPassBytes);
  if (p.io == nullptr) {
    Av().av_free(buffer);
    return false;
  }
  if (!m.source->CheapJumps()) p.io->seekable = 0;
  p.format = Av().avformat_alloc_context();
  p.packet = Av().av_packet_alloc();
  if (p.format == nullptr || p.packet == nullptr) return false;
  p.format->pb = p.io;
  p.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  return Av().avformat_open_input(&p.format, nullptr, m.format->iformat, nullptr) >= 0;  // frees it when not
}

// Reads the length pass on until `wanted` (asked after each packet) answers true or the pass
// ends; at its end (the container read through) pass.endMs is the movie's length, and the
// pass's reading is closed. A pass that cannot be read through ends without a length.
template <typename Wanted>
void MeasureWhileIdle(Movie& m, const Wanted& wanted) {
  LengthPass& p = m.pass;
  if (p.format == nullptr && !OpenPass(m)) {
    p.done = true;
    m.ClosePass();
    return;
  }
  const AVStream* video = m.format->streams[m.videoStream];
  const int64_t startMs = video->start_time == AV_NOPTS_VALUE
                              ? 0
                              : Av().av_rescale_q(video->start_time, video->time_base, AVRational{1, 1000});
  while (!wanted()) {
    const int read = Av().av_read_frame(p.format, p.packet);
    if (read < 0) {
      // Its frames at their rate, or its latest time when that is later (a packet's times
      // may be missing or shared).
      const int64_t framesMs = static_cast<int64_t>(static_cast<double>(p.frames) * m.frameMs + 0.5);
      p.endMs = read == AVERROR_EOF ? std::max(p.endMs, framesMs) : 0;
      p.done = true;
      m.ClosePass();
      return;
    }
    const AVStream* s = p.format->streams[p.packet->stream_index];
    const int64_t ts = p.packet->pts != AV_NOPTS_VALUE ? p.packet->pts : p.packet->dts;
    if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && s->id == video->id) {
      ++p.frames;
      if (ts != AV_NOPTS_VALUE)
        p.endMs = std::max(p.endMs, Av().av_rescale_q(ts, s->time_base, AVRational{1, 1000}) - startMs +
                                        static_cast<int64_t>(m.frameMs + 0.5));
    }
    Av().av_packet_unref(p.packet);
  }
}

// A decoded frame converted to the texture's pixels, in a buffer the queue gave back when it
// has one; none when the frame cannot be converted.
std::optional<MovieFrame> Convert(Movie& m, const AVFrame* f, int64_t ms) {
  if (f->width != m.scalerWidth || f->height != m.scalerHeight || f->format != m.scalerFormat) {
    Av().sws_freeContext(m.scaler);
    m.scaler = Av().sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format), m.width, m.height,
                                   AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    m.scalerWidth = f->width;
    m.scalerHeight = f->height;
    m.scalerFormat = f->format;
  }
  if (m.scaler == nullptr) return std::nullopt;
  MovieFrame out;
  out.ms = ms;
  {
    std::lock_guard<std::mutex> hold(m.handoff.lock);
    out.pixels = m.handoff.frames.TakeBuffer();
  }
  out.pixels.resize(static_cast<size_t>(m.width) * static_cast<size_t>(m.height) * 4);
  uint8_t* planes[1] = {out.pixels.data()};
  const int pitches[1] = {m.width * 4};
  Av().sws_scale(m.scaler, f->data, f->linesize, 0, f->height, planes, pitches);
  // Movie frames show opaque (the texture is drawn as opaque throughout): a frame format with
  // alpha has it set to 1.
  const AVPixFmtDescriptor* format = Av().av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f->format));
  if (format == nullptr || (format->flags & AV_PIX_FMT_FLAG_ALPHA) != 0)
    for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
  return out;
}

// The decoding thread: keeps kFramesAhead frames converted beyond the clock the frame thread
// last saw, carries out seeks, and ends when the movie closes. While it has nothing to
// decode, it reads the length pass on.
// A frame is converted at once unless the clock has passed its end already; such a frame is
// held back until the next one is decoded, and dropped when that one is due too.
void DecodeAhead(Movie& m) {
  Handoff& h = m.handoff;
  std::unique_lock<std::mutex> hold(h.lock);
  bool holding = false;  // m.passing holds a due frame
  int64_t holdingMs = 0, lastMs = -1;  // the last frame decoded since the latest seek
  bool atEnd = false;
  const auto wanted = [&] { return h.stop || h.seekAsked || (!atEnd && h.frames.WantsFrame(h.clockMs)); };
  while (true) {
    if (!m.pass.done && !wanted()) {
      hold.unlock();
      MeasureWhileIdle(m, [&] {
        std::lock_guard<std::mutex> asking(h.lock);
        return wanted();
      });
      hold.lock();
      h.damaged = h.damaged || m.damaged;
      if (m.pass.done && h.lengthMs == 0 && m.pass.endMs > 0) h.lengthMs = m.pass.endMs;
      continue;
    }
    h.toDecoder.wait(hold, wanted);
    if (h.stop) return;
    if (h.seekAsked) {
      h.seekAsked = false;
      const int64_t to = h.seekToMs;
      hold.unlock();
      if (holding) Av().av_frame_unref(m.passing);
      holding = atEnd = false;
      lastMs = -1;
      SeekDecoder(m, to);
      hold.lock();
      h.damaged = h.damaged || m.damaged;
      continue;
    }
    const uint64_t seeks = h.seeks;
    const int64_t clockMs = h.clockMs;
    hold.unlock();

    const bool got = DecodeNext(m);
    const int64_t ms = got ? FrameMs(m, m.frame, lastMs) : 0;
    std::optional<MovieFrame> ready[2];
    bool dropped = false;
    if (holding) {
      if (!got || ms > clockMs) ready[0] = Convert(m, m.passing, holdingMs);
      else dropped = true;
      Av().av_frame_unref(m.passing);
      holding = false;
    }
    if (got) {
      lastMs = ms;
      if (static_cast<double>(ms) + m.frameMs > static_cast<double>(clockMs)) {
        ready[1] = Convert(m, m.frame, ms);
        Av().av_frame_unref(m.frame);
      } else {
        Av().av_frame_move_ref(m.passing, m.frame);
        holding = true;
        holdingMs = ms;
      }
    }
    atEnd = !got;

    hold.lock();
    h.readToMs = m.readToMs;
    h.readBytes = m.readPos;
    h.damaged = h.damaged || m.damaged;
    if (atEnd && h.lengthMs == 0)
      h.lengthMs = std::max<int64_t>({m.readToMs, std::max<int64_t>(lastMs, 0) + static_cast<int64_t>(m.frameMs), 1});
    const bool current = seeks == h.seeks;
    for (std::optional<MovieFrame>& f : ready) {
      if (!f) continue;
      if (current) {
        h.frames.Push(std::move(*f));
        ++h.converted;
      } else {
        h.frames.GiveBack(std::move(f->pixels));
      }
    }
    if (current) {
      if (dropped) h.frames.NoteSkipped();
      if (got) h.lastDecodedMs = ms;
      if (atEnd) h.endOfFile = true;
      h.toFrames.notify_all();
    }
  }
}

// ---- The frame thread ---------------------------------------------------------------------

// On the wall clock, the frame that loads a movie waits for its first frame at most this long
// (the movie's thread decodes it first: as a rule it comes well within it), so that the movie
// shows from the frame that loads it instead of black.
constexpr std::chrono::milliseconds kFirstFrameWait{16};

// Shows the newest frame the movie's clock has reached, when one is ready (on a clock that is
// not the wall clock: once it is decoded; on the wall clock, the first frame within
// firstFrameWait); stops the movie at its end.
void Sync(int handle, Movie& m, std::chrono::milliseconds firstFrameWait = std::chrono::milliseconds{0}) {
  dxi::Image* image = dxi::ImageOf(handle);
  if (image == nullptr) return;
  const int64_t pos = PositionMs(m);
  Handoff& h = m.handoff;
  std::optional<MovieFrame> newest;
  {
    std::unique_lock<std::mutex> hold(h.lock);
    h.clockMs = pos;
    h.toDecoder.notify_all();
    const bool waitForIt = !dxi::ClockIsWallTime();
    const auto giveUp = std::chrono::steady_clock::now() + firstFrameWait;
    bool late = false;
    while (true) {
      if (std::optional<MovieFrame> due = h.frames.TakeDue(pos)) {
        if (newest) {
          h.frames.GiveBack(std::move(newest->pixels));
          h.frames.NoteSkipped();
        }
        newest = std::move(due);
        h.toDecoder.notify_all();
      }
      // Every frame up to the clock is in the queue once a later one is decoded, or the
      // decoder stopped with the queue full beyond the clock, or at the end.
      if (!waitForIt) {
        // On the wall clock, a wait only for a first frame, and not beyond its bound.
        if (newest || late || h.endOfFile || firstFrameWait.count() == 0) break;
        late = h.toFrames.wait_until(hold, giveUp) == std::cv_status::timeout;
        continue;
      }
      if (h.endOfFile || h.lastDecodedMs > pos || !h.frames.WantsFrame(pos)) break;
      h.toFrames.wait(hold);
    }
    if (m.lengthMs == 0) m.lengthMs = h.lengthMs;
  }
  if (newest) {
    SDL_UpdateTexture(image->tex->texture, nullptr, newest->pixels.data(), m.width * 4);
    dxi::ImageDrawn(*image->tex);
    ++m.framesShownSince;
    std::lock_guard<std::mutex> hold(h.lock);
    h.frames.GiveBack(std::move(newest->pixels));
  }
  if (m.playing && m.lengthMs > 0 && PositionMs(m) >= m.lengthMs) {
    Rebase(m);
    m.playing = false;
    std::lock_guard<std::mutex> hold(m.ring->lock);
    m.ring->playing = false;
  }
}

// A new movie's texture is opaque black until its first frame comes (its frames are opaque
// too, so draws take it as opaque throughout). Cleared a band of rows at a time from one
// small buffer: a buffer of the whole frame would cost the load a page fault per 4 KB of it.
void ClearTexture(SDL_Texture* texture, int width, int height) {
  constexpr size_t kBandBytes = size_t{256} << 10;
  static const std::vector<uint32_t> black(kBandBytes / 4, 0xFF000000u);
  const int pitch = width * 4;
  if (static_cast<size_t>(pitch) > kBandBytes) return;  // wider than any texture
  const int rows = std::max(1, static_cast<int>(kBandBytes / static_cast<size_t>(pitch)));
  for (int y = 0; y < height; y += rows) {
    const SDL_Rect band{0, y, width, std::min(rows, height - y)};
    SDL_UpdateTexture(texture, &band, black.data(), pitch);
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

namespace {

// Whether a movie may load: a renderer to show it, and the libraries, which open with the
// first movie (a Movie is made only once they are there: it frees its parts through them).
bool MoviesCanLoad() { return dxi::S().renderer != nullptr && LoadMovieLibraries(); }

// The movie's length as its container tells it (its frame count, else the longer of its
// video's duration and its own), 0 when it does not or only guesses it from the bit rate
// (a container read as a stream that names no length).
int64_t ContainerLengthMs(const AVFormatContext& format, const AVStream& stream, double frameMs) {
  if (stream.nb_frames > 0) return static_cast<int64_t>(static_cast<double>(stream.nb_frames) * frameMs + 0.5);
  if (format.duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) return 0;
  const int64_t video = stream.duration != AV_NOPTS_VALUE && stream.duration > 0
                            ? Av().av_rescale_q(stream.duration, stream.time_base, AVRational{1, 1000})
                            : 0;
  return std::max<int64_t>(video, format.duration > 0 ? format.duration / 1000 : 0);
}

// A movie of its container (m's source, not empty), as DxLoadMovieSource answers. A container that
// cannot be read as a movie with a video stream sets refusal->unreadable.
int LoadMovie(std::unique_ptr<Movie> m, int64_t maxPixels, DxMovieRefusal* refusal) {
  auto& s = dxi::S();
  DxMovieFrameSize* refusedFrames = refusal != nullptr ? &refusal->frames : nullptr;
  const auto unreadable = [refusal] {
    if (refusal != nullptr) refusal->unreadable = true;
    return -1;
  };
  constexpr int kBufferSize = 32768;
  auto* buffer = static_cast<uint8_t*>(Av().av_malloc(kBufferSize));
  if (buffer == nullptr) return -1;
  m->io = Av().avio_alloc_context(buffer, kBufferSize, 0, m.get(), ReadBytes, nullptr, SeekBytes);
  if (m->io == nullptr) {
    Av().av_free(buffer);
    return -1;
  }
  // A source whose jumps ahead cost every byte between (a compressed archive entry) is read
  // on as a stream: the demuxers then learn the length by reading, not from the end. Seeks
  // back, and the movie's own seeks, still go through SeekBytes.
  if (!m->source->CheapJumps()) m->io->seekable = 0;
  m->format = Av().avformat_alloc_context();
  if (m->format == nullptr) return -1;
  m->format->pb = m->io;
  m->format->flags |= AVFMT_FLAG_CUSTOM_IO;
  // Frees the context when it fails; anything but a shortage of memory is a container that
  // cannot be read.
  if (const int opened = Av().avformat_open_input(&m->format, nullptr, nullptr, nullptr); opened < 0)
    return opened == AVERROR(ENOMEM) ? -1 : unreadable();
  m->frame = Av().av_frame_alloc();
  m->passing = Av().av_frame_alloc();
  m->audioFrame = Av().av_frame_alloc();
  m->packet = Av().av_packet_alloc();
  if (!m->frame || !m->passing || !m->audioFrame || !m->packet) return -1;
  // The frames' size as the container gives it, before any frame is decoded; then as the
  // decoders found it.
  // The decoders' bound is an int.
  const int decoderPixels = static_cast<int>(std::clamp<int64_t>(maxPixels, 0, INT_MAX));
  if (AnyFramesTooLarge(m->format, maxPixels, refusedFrames)) return -1;
  if (!FindStreamInfo(*m, decoderPixels)) return unreadable();
  if (AnyFramesTooLarge(m->format, maxPixels, refusedFrames)) return -1;
  m->video = OpenDecoder(m->format, AVMEDIA_TYPE_VIDEO, decoderPixels, &m->videoStream);
  // Bytes found damaged as the load read them: the movie cannot be read either.
  if (m->damaged || m->video == nullptr || m->video->width <= 0 || m->video->height <= 0) return unreadable();
  m->width = m->video->width;
  m->height = m->video->height;

  const AVStream* stream = m->format->streams[m->videoStream];
  const AVRational rate = Av().av_guess_frame_rate(m->format, const_cast<AVStream*>(stream), nullptr);
  m->frameMs = rate.num > 0 ? 1000.0 * rate.den / rate.num : 40.0;
  m->containerLengthMs = ContainerLengthMs(*m->format, *stream, m->frameMs);
  // A source whose jumps ahead cost the bytes between is not read at a second place: the
  // decoder and the length pass would each make the other's reads cost the whole way.
  m->pass.done = !m->source->CheapJumps();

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

  // Its pixels come whole from the decoded frames (SDL_UpdateTexture), never locked. The
  // renderer clears the memory it takes for them: that memory is put in place in one call
  // first, instead of a page fault per 4 KB.
  PrepareThreadHeap(static_cast<size_t>(m->width) * static_cast<size_t>(m->height) * 4);
  SDL_Texture* texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                           m->width, m->height);
  if (texture == nullptr) return -1;
  auto shared = std::make_shared<dxi::SharedTexture>();
  shared->texture = texture;
  shared->width = m->width;
  shared->height = m->height;
  shared->alwaysOpaque = true;
  ClearTexture(texture, m->width, m->height);
  // The decoding thread takes the decoder over from here.
  m->loading = false;
  Movie& movie = *m;
  try {
    m->decoder = std::thread(DecodeAhead, std::ref(movie));
  } catch (const std::system_error&) {
    return -1;
  }
  const int handle = dxi::NewHandle(dxi::HandleKind::Image);
  if (handle < 0) return -1;
  dxi::Images()[handle] = dxi::Image{shared, SDL_Rect{0, 0, m->width, m->height}};
  m->baseTickMs = DxGetTickMs64();
  Movies()[handle] = std::move(m);
  Sync(handle, movie, kFirstFrameWait);  // the first frame
  return handle;
}

}  // namespace

int DxLoadMovieSource(std::unique_ptr<DxByteSource> source, int64_t maxPixels, DxMovieRefusal* refusal) {
  if (source == nullptr) return -1;
  if (source->Size() <= 0) {
    // No bytes at all: nothing that could be a movie.
    if (refusal != nullptr) refusal->unreadable = true;
    return -1;
  }
  if (!MoviesCanLoad()) return -1;
  auto m = std::make_unique<Movie>();
  m->sourceSize = source->Size();
  m->source = std::move(source);  // goes with the movie, or here when no movie loads
  return LoadMovie(std::move(m), maxPixels, refusal);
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
  Handoff& h = m->handoff;
  {
    std::lock_guard<std::mutex> hold(h.lock);
    if (ms == m->decodedFromMs && m->framesShownSince <= 1 && h.frames.Dropped() == 0) {
      // Decoding went from this time and has passed nothing over since, showing at most its
      // first frame (a movie set back to its start just after it loaded): the frames it
      // decodes are those a seek would give, so only the clock is set.
      m->baseMs = ms;
      m->baseTickMs = DxGetTickMs64();
      h.clockMs = ms;
      return 0;
    }
    h.seekAsked = true;
    h.seekToMs = ms;
    ++h.seeks;
    h.frames.Clear();
    h.lastDecodedMs = INT64_MIN;
    h.endOfFile = false;
    h.clockMs = ms;
  }
  h.toDecoder.notify_all();
  {
    std::lock_guard<std::mutex> hold(m->ring->lock);
    m->ring->samples.clear();
  }
  m->decodedFromMs = ms;
  m->framesShownSince = 0;
  m->baseMs = ms;
  m->baseTickMs = DxGetTickMs64();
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
  if (m == nullptr) return -1;
  // The length found at the end; before, the container's, or as far as the decoder has read
  // when that is farther. A container that names no length has it guessed from the time its
  // bytes read so far reach. A movie whose end is not found yet is at least a frame longer
  // than its position: it has not ended.
  std::lock_guard<std::mutex> hold(m->handoff.lock);
  const Handoff& h = m->handoff;
  int64_t lengthMs = h.lengthMs;
  if (lengthMs == 0) {
    lengthMs = std::max(m->containerLengthMs, h.readToMs);
    if (m->containerLengthMs == 0 && h.readBytes > 0)
      lengthMs = std::max(lengthMs, static_cast<int64_t>(static_cast<double>(h.readToMs) *
                                                         static_cast<double>(m->sourceSize) /
                                                         static_cast<double>(h.readBytes)));
    lengthMs = std::max(lengthMs, PositionMs(*m) + static_cast<int64_t>(m->frameMs + 0.5));
  }
  return static_cast<int64_t>(static_cast<double>(lengthMs) / m->frameMs + 0.5);
}

bool DxTakeMovieDamage(int image) {
  Movie* m = Find(image);
  if (m == nullptr) return false;
  std::lock_guard<std::mutex> hold(m->handoff.lock);
  Handoff& h = m->handoff;
  if (!h.damaged || h.damageTaken) return false;
  h.damageTaken = true;
  return true;
}

int64_t dxtest::MovieFramesConverted(int image) {
  Movie* m = Find(image);
  if (m == nullptr) return -1;
  std::lock_guard<std::mutex> hold(m->handoff.lock);
  return m->handoff.converted;
}

DxMovieLoadReads dxtest::MovieLoadReads(int image) {
  Movie* m = Find(image);
  return m == nullptr ? DxMovieLoadReads{-1, -1} : m->loadReads;
}
