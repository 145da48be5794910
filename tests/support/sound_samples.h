// Sound files made by the tests themselves: WAV bytes, Ogg Vorbis bytes (with comments such as
// LOOPSTART) and a render through the kit's loopback device.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gamedata/database.h"
#include "platform/dx_sound.h"
#include "byte_append.h"
#include "numbered_name.h"
#include "sound_writer.h"

namespace soundtest {

// The builder's writers (tools/gamebuild/sound_writer.h): a 16-bit PCM WAV of interleaved
// samples, and Ogg Vorbis of mono or stereo float samples (interleaved) with "KEY=value"
// comments.
using ::OggVorbisBytes;
using ::WavBytes;

inline std::vector<int16_t> Sine(double hz, int rate, int frames, double amplitude = 12000) {
  std::vector<int16_t> s(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) s[size_t(i)] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
  return s;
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
