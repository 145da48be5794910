// Sound files made by the tests themselves: WAV bytes, Ogg Vorbis bytes (libvorbisenc,
// with comments such as LOOPSTART) and a render through the kit's loopback device.
#pragma once

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gamedata/database.h"
#include "platform/dx_sound.h"
#include "byte_append.h"
#include "numbered_name.h"

namespace soundtest {

inline void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// A 16-bit PCM WAV of interleaved samples.
inline std::vector<uint8_t> WavBytes(int channels, int rate, const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  uint32_t dataBytes = uint32_t(samples.size() * 2);
  testsupport::AppendBytes(out, {'R', 'I', 'F', 'F'});
  PutLe(out, 36 + dataBytes, 4);
  testsupport::AppendBytes(out, {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);
  PutLe(out, uint32_t(channels), 2);
  PutLe(out, uint32_t(rate), 4);
  PutLe(out, uint32_t(rate * channels * 2), 4);
  PutLe(out, uint32_t(channels * 2), 2);
  PutLe(out, 16, 2);
  testsupport::AppendBytes(out, {'d', 'a', 't', 'a'});
  PutLe(out, dataBytes, 4);
  for (int16_t s : samples) PutLe(out, uint16_t(s), 2);
  return out;
}

inline std::vector<int16_t> Sine(double hz, int rate, int frames, double amplitude = 12000) {
  std::vector<int16_t> s(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) s[size_t(i)] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
  return s;
}

// Ogg Vorbis of mono or stereo float samples (interleaved), with "KEY=value" comments.
inline std::vector<uint8_t> OggVorbisBytes(int channels, int rate, const std::vector<float>& samples,
                                           const std::vector<std::string>& comments = {}) {
  std::vector<uint8_t> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0) return out;
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  for (const std::string& c : comments) vorbis_comment_add(&vc, c.c_str());
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);
  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&vd, &vc, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &headerComment);
  ogg_stream_packetin(&os, &headerCode);
  ogg_page og;
  auto emit = [&](const ogg_page& p) {
    out.insert(out.end(), p.header, p.header + p.header_len);
    out.insert(out.end(), p.body, p.body + p.body_len);
  };
  while (ogg_stream_flush(&os, &og)) emit(og);
  size_t frames = samples.size() / size_t(channels);
  size_t done = 0;
  bool eos = false;
  while (!eos) {
    size_t n = std::min<size_t>(1024, frames - done);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, int(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buf[c][i] = samples[(done + i) * size_t(channels) + size_t(c)];
      vorbis_analysis_wrote(&vd, int(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) {
          emit(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
    if (n == 0 && !eos) {
      while (ogg_stream_flush(&os, &og)) {
        emit(og);
        if (ogg_page_eos(&og)) eos = true;
      }
      eos = true;
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

// Renders `frames` stereo frames of the loopback device: interleaved left, right.
inline std::vector<float> Render(int frames) {
  std::vector<float> out(size_t(frames) * 2, 0.0f);
  DxRenderSound(out.data(), frames);
  return out;
}

inline std::vector<float> Channel(const std::vector<float>& stereo, int channel) {
  std::vector<float> out(stereo.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) out[i] = stereo[i * 2 + size_t(channel)];
  return out;
}

inline float Peak(const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX) {
  float p = 0;
  for (size_t i = from; i < std::min(to, v.size()); ++i) p = std::max(p, std::fabs(v[i]));
  return p;
}

// Frequency from rising zero crossings.
inline double Frequency(const std::vector<float>& v, int rate) {
  int first = -1, last = -1, crossings = 0;
  for (size_t i = 1; i < v.size(); ++i) {
    if (v[i - 1] < 0 && v[i] >= 0) {
      if (first < 0) first = int(i);
      last = int(i);
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return double(crossings - 1) * rate / double(last - first);
}

// Adds a sound list type to db: file name, volume, tempo, field 3; `rows` entries.
inline void AddSoundType(Database& db, int rows) {
  DatabaseType t;
  DatabaseTypeInfo info;
  t.fieldCodes = {2000, 1000, 1001, 1002};
  info.fieldNames = {"file", "volume", "tempo", "loop"};
  info.fieldDefaults = {0, 0, 0, 0};
  t.rows.assign(size_t(rows), DatabaseRow{});
  for (DatabaseRow& r : t.rows) {
    r.ints.assign(3, 0);
    r.strings.assign(1, std::string());
  }
  for (int d = 0; d < rows; ++d) info.dataNames.push_back(testsupport::NumberedName("d", size_t(d)));
  db.types.push_back(std::move(t));
  db.typeInfos.push_back(std::move(info));
}

}  // namespace soundtest
