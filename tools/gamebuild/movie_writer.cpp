/*
 * Encodes a short test movie with libavcodec and libavformat into an MPEG program stream. The
 * video is one MPEG-1 stream of flat-colour YUV 4:2:0 frames at 25 per second. An optional MP2
 * stereo stream carries a 440 Hz tone at 44100 Hz. Writer owns every FFmpeg object, and its
 * destructor frees them on any return, so WriteTestMovie can simply return false at each failed
 * step. Drain hands one frame, or null to flush, to an encoder and writes out every packet it then
 * produces.
 */
#include "movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <memory>

namespace {

// The packet is allocated once and reused by every Drain call.
struct Writer {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  AVPacket* packet = av_packet_alloc();
  ~Writer() {
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    av_packet_free(&packet);
    if (format != nullptr) {
      // The output is closed only if avio_open got as far as opening it, and before the context
      // that holds it is freed.
      if (format->pb != nullptr) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }
};

bool Drain(Writer& w, AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
  if (avcodec_send_frame(codec, frame) < 0) return false;
  while (true) {
    const int got = avcodec_receive_packet(codec, w.packet);
    // EAGAIN means the encoder wants more input, and EOF that a flush is complete; both end this
    // round without error.
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
    if (got < 0) return false;
    // The muxer may change a stream's time base when it writes the header, so packet times are
    // converted from the encoder's base to the stream's.
    av_packet_rescale_ts(w.packet, codec->time_base, stream->time_base);
    w.packet->stream_index = stream->index;
    if (av_interleaved_write_frame(w.format, w.packet) < 0) return false;
  }
}

// Clamps to 0-255 and rounds to the nearest integer.
uint8_t Clip(double v) { return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0), 255.0))); }

// BT.601 studio-range conversion. Pure red 0xFF0000 gives y = 16 + 0.257 * 255 ≈ 82, u ≈ 90 and v
// ≈ 240. The two chroma planes are half width and half height.
void FillFrame(AVFrame* f, uint32_t rgb) {
  const double r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
  const uint8_t y = Clip(16 + 0.257 * r + 0.504 * g + 0.098 * b);
  const uint8_t u = Clip(128 - 0.148 * r - 0.291 * g + 0.439 * b);
  const uint8_t v = Clip(128 + 0.439 * r - 0.368 * g - 0.071 * b);
  for (int row = 0; row < f->height; ++row)
    std::fill_n(f->data[0] + static_cast<ptrdiff_t>(row) * f->linesize[0], f->width, y);
  for (int row = 0; row < f->height / 2; ++row) {
    std::fill_n(f->data[1] + static_cast<ptrdiff_t>(row) * f->linesize[1], f->width / 2, u);
    std::fill_n(f->data[2] + static_cast<ptrdiff_t>(row) * f->linesize[2], f->width / 2, v);
  }
}

}  // namespace

bool WriteTestMovie(const std::string& path, const TestMovie& movie, std::string& error) {
  // The libraries' notes (the muxer's default buffer size and the like) are not the
  // builder's to print: only their errors pass.
  av_log_set_level(AV_LOG_ERROR);
  Writer w;
  // Set up front, so every early false leaves this message; it is cleared only on success.
  error = "cannot write the movie " + path;
  if (avformat_alloc_output_context2(&w.format, nullptr, "mpeg", path.c_str()) < 0 || w.format == nullptr) return false;
  const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
  if (videoCodec == nullptr) return false;
  w.videoStream = avformat_new_stream(w.format, nullptr);
  w.video = avcodec_alloc_context3(videoCodec);
  if (w.videoStream == nullptr || w.video == nullptr) return false;
  w.video->width = movie.width;
  w.video->height = movie.height;
  // With a time base of 1/25, a frame's pts is simply its index.
  w.video->time_base = AVRational{1, 25};
  w.video->framerate = AVRational{25, 1};
  w.video->pix_fmt = AV_PIX_FMT_YUV420P;
  w.video->gop_size = 5;
  w.video->max_b_frames = 0;
  w.video->bit_rate = 400000;
  if (avcodec_open2(w.video, videoCodec, nullptr) < 0) return false;
  avcodec_parameters_from_context(w.videoStream->codecpar, w.video);
  w.videoStream->time_base = w.video->time_base;

  if (movie.withSound) {
    const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (audioCodec == nullptr) return false;
    w.audioStream = avformat_new_stream(w.format, nullptr);
    w.audio = avcodec_alloc_context3(audioCodec);
    if (w.audioStream == nullptr || w.audio == nullptr) return false;
    w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
    w.audio->sample_rate = 44100;
    w.audio->bit_rate = 128000;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&w.audio->ch_layout, &stereo);
    w.audio->time_base = AVRational{1, 44100};
    if (avcodec_open2(w.audio, audioCodec, nullptr) < 0) return false;
    avcodec_parameters_from_context(w.audioStream->codecpar, w.audio);
    w.audioStream->time_base = w.audio->time_base;
  }

  // The file is opened only after all streams are configured, just before the header.
  if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
  if (avformat_write_header(w.format, nullptr) < 0) return false;

  std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = movie.width;
  frame->height = movie.height;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return false;
  std::unique_ptr<AVFrame, void (*)(AVFrame*)> sound(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
  int64_t samplesWritten = 0;
  for (int i = 0; i < movie.frames; ++i) {
    // The encoder may still hold a reference to the previous frame's buffer.
    if (av_frame_make_writable(frame.get()) < 0) return false;
    FillFrame(frame.get(), movie.colour(i));
    frame->pts = i;
    if (!Drain(w, w.video, w.videoStream, frame.get())) return false;
    if (w.audio == nullptr) continue;
    // The tone up to the end of this frame.
    const int64_t until = static_cast<int64_t>(i + 1) * 44100 / 25;
    while (samplesWritten + w.audio->frame_size <= until) {
      // A fresh buffer each round, since the encoder may keep the previous one.
      av_frame_unref(sound.get());
      sound->format = AV_SAMPLE_FMT_S16;
      sound->nb_samples = w.audio->frame_size;
      av_channel_layout_copy(&sound->ch_layout, &w.audio->ch_layout);
      sound->sample_rate = 44100;
      if (av_frame_get_buffer(sound.get(), 0) < 0) return false;
      auto* out = reinterpret_cast<int16_t*>(sound->data[0]);
      for (int s = 0; s < sound->nb_samples; ++s) {
        // The phase comes from the absolute sample index, so the tone runs on unbroken across
        // frames. Samples are interleaved left and right, at amplitude 8000.
        const auto v = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * (samplesWritten + s) / 44100.0));
        out[2 * s] = out[2 * s + 1] = v;
      }
      // The audio time base is 1/44100, so pts counts samples.
      sound->pts = samplesWritten;
      samplesWritten += sound->nb_samples;
      if (!Drain(w, w.audio, w.audioStream, sound.get())) return false;
    }
  }
  // A null frame flushes each encoder, so its buffered packets are written before the trailer.
  if (!Drain(w, w.video, w.videoStream, nullptr)) return false;
  if (w.audio != nullptr && !Drain(w, w.audio, w.audioStream, nullptr)) return false;
  if (av_write_trailer(w.format) < 0) return false;
  error.clear();
  return true;
}
