// wav_check FILE [sound FROM TO] [onset PASS TOL] ...
// Checks a 16-bit PCM WAV written by `player --audio-out` (1/60 s of sound per scene pass):
//   sound FROM TO   every pass from FROM to TO (inclusive) is audible (RMS at least 0.003);
//   onset PASS TOL  the first pass whose high band (the first difference of the samples)
//                   reaches 0.05 RMS lies within PASS +- TOL: a bright effect starts there
//                   over music that stays below it.
// Exit 0 when every check holds; the measured levels are printed on failure.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr double kAudible = 0.003;
constexpr double kBright = 0.05;

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint32_t(b[at + size_t(i)]) << (8 * i);
  return v;
}

struct Wav {
  int channels = 0, rate = 0;
  std::vector<float> mono;  // the channels averaged
};

bool ReadWav(const char* path, Wav& wav) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return false;
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint32_t size = Le(b, at + 4, 4);
    const size_t body = at + 8;
    if (size > b.size() - body) return false;
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
      if (Le(b, body, 2) != 1 || Le(b, body + 14, 2) != 16) return false;  // 16-bit PCM only
      wav.channels = int(Le(b, body + 2, 2));
      wav.rate = int(Le(b, body + 4, 4));
      haveFormat = wav.channels >= 1 && wav.channels <= 8 && wav.rate > 0;
    } else if (std::memcmp(b.data() + at, "data", 4) == 0 && haveFormat) {
      const size_t frames = size / (2 * size_t(wav.channels));
      wav.mono.resize(frames);
      for (size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (int c = 0; c < wav.channels; ++c)
          sum += int16_t(Le(b, body + (f * size_t(wav.channels) + size_t(c)) * 2, 2)) / 32768.0;
        wav.mono[f] = float(sum / wav.channels);
      }
      return true;
    }
    at = body + size + (size & 1);
  }
  return false;
}

// RMS of pass p's samples, or of their first differences.
double PassLevel(const Wav& wav, long p, bool highBand) {
  const size_t perPass = size_t(wav.rate / 60);
  const size_t from = size_t(p) * perPass, to = std::min(from + perPass, wav.mono.size());
  if (from >= to) return 0;
  double sum = 0;
  for (size_t i = from; i < to; ++i) {
    const double v = highBand ? (i == 0 ? 0.0 : double(wav.mono[i]) - wav.mono[i - 1]) : wav.mono[i];
    sum += v * v;
  }
  return std::sqrt(sum / double(to - from));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || (argc - 2) % 3 != 0) {
    std::fprintf(stderr, "usage: wav_check FILE [sound FROM TO] [onset PASS TOL] ...\n");
    return 2;
  }
  Wav wav;
  if (!ReadWav(argv[1], wav)) {
    std::fprintf(stderr, "wav_check: %s is no 16-bit PCM WAV\n", argv[1]);
    return 1;
  }
  const long passes = long(wav.mono.size() / size_t(wav.rate / 60));
  int failures = 0;
  for (int a = 2; a + 2 < argc; a += 3) {
    const std::string check = argv[a];
    const long x = std::strtol(argv[a + 1], nullptr, 10), y = std::strtol(argv[a + 2], nullptr, 10);
    if (check == "sound") {
      if (x < 0 || y < x || y >= passes) {
        std::fprintf(stderr, "wav_check: passes %ld..%ld outside the %ld recorded\n", x, y, passes);
        ++failures;
        continue;
      }
      for (long p = x; p <= y; ++p) {
        const double level = PassLevel(wav, p, false);
        if (level < kAudible) {
          std::fprintf(stderr, "wav_check: pass %ld is silent (RMS %.5f)\n", p, level);
          ++failures;
          break;
        }
      }
    } else if (check == "onset") {
      long first = -1;
      for (long p = 0; p < passes && first < 0; ++p)
        if (PassLevel(wav, p, true) >= kBright) first = p;
      if (first < x - y || first > x + y) {
        std::fprintf(stderr, "wav_check: the bright onset is at pass %ld, not %ld +- %ld; high band:", first, x, y);
        for (long p = std::max(0L, x - y - 5); p <= std::min(passes - 1, x + y + 5); ++p)
          std::fprintf(stderr, " %ld:%.4f", p, PassLevel(wav, p, true));
        std::fprintf(stderr, "\n");
        ++failures;
      }
    } else {
      std::fprintf(stderr, "wav_check: unknown check %s\n", check.c_str());
      return 2;
    }
  }
  return failures == 0 ? 0 : 1;
}
