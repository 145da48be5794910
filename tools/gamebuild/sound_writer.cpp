/*
 * Turns a JSON sound description into file bytes. WriteSound picks a generator by "kind". Each
 * generator checks its fields through ReadNotes and ReadMs, builds samples at kRate, and passes
 * them to WavBytes, OggVorbisBytes or MidiBytes. Failures travel through the shared `error` string
 * with an empty result, and WriteSound also turns JSON type exceptions into that text. Ambient
 * noise starts from a fixed seed, so the same description always gives the same bytes.
 */
#include "sound_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

using nlohmann::json;

namespace {

// Frame counts are kRate * ms / 1000 with truncation, e.g. 250 ms gives 11025 frames.
constexpr int kRate = 44100;
constexpr int kMaxMs = 60000;     // one minute at most per sound
constexpr size_t kMaxNotes = 1000;

// Low byte first, as the RIFF/WAV header needs.
void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// High byte first, as the MIDI header, chunk lengths and tempo need.
void PutBe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

// A MIDI variable-length quantity.
void PutVarLen(std::vector<uint8_t>& out, uint32_t v) {
  // Splits v into 7-bit groups, low group first, then writes them high group first with 0x80 on
  // all but the last; e.g. 480 (0x1E0) gives groups 0x60, 0x03 and bytes 0x83 0x60, while 0 still
  // writes one 0x00 byte.
  uint8_t bytes[5];
  int n = 0;
  do {
    bytes[n++] = uint8_t(v & 0x7F);
    v >>= 7;
  } while (v != 0 && n < 5);
  while (n > 1) out.push_back(uint8_t(bytes[--n] | 0x80));
  out.push_back(bytes[0]);
}

// Twelve semitones double the frequency: 3 gives about 523.25 Hz and -12 gives 220 Hz.
double NoteHz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

int16_t ToPcm(double v) { return int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0)); }

bool Fail(std::string& error, const std::string& text) {
  error = text;
  return false;
}

std::vector<uint8_t> NoBytes(std::string& error, const std::string& text) {
  error = text;
  return {};
}

// Notes: semitones from A4 or null (a rest), at most kMaxNotes.
bool ReadNotes(const json& desc, std::vector<int>& notes, std::string& error) {
  // A missing key yields an empty array and fails the check below, as does any non-array value.
  const json list = desc.value("notes", json::array());
  if (!list.is_array() || list.empty() || list.size() > kMaxNotes)
    return Fail(error, "a sound needs 1 to 1000 notes");
  for (const json& n : list) {
    if (n.is_null()) {
      // INT32_MIN marks a rest; Music and Midi test for exactly this value.
      notes.push_back(INT32_MIN);
    } else {
      // get<int> throws for a non-number, and WriteSound turns that into `error`.
      int v = n.get<int>();
      // With key = 69 + n in Midi, this range keeps keys between 21 and 108.
      if (v < -48 || v > 39) return Fail(error, "a note lies outside the MIDI keys");
      notes.push_back(v);
    }
  }
  return true;
}

bool ReadMs(const json& desc, const char* key, int fallback, int& out, std::string& error) {
  // Applies to the default too, so fallback must itself lie in 1..kMaxMs.
  out = desc.value(key, fallback);
  if (out < 1 || out > kMaxMs) return Fail(error, std::string(key) + " out of range");
  return true;
}

// A melody over a held fifth below it, stereo: each note rises and falls within its beat,
// so the end joins the start without a click.
std::vector<uint8_t> Music(const json& desc, std::string& error) {
  std::vector<int> notes;
  int beatMs = 0;
  if (!ReadNotes(desc, notes, error) || !ReadMs(desc, "beatMs", 250, beatMs, error)) return {};
  // beatMs is at least 1, so beat is at least 44 frames and the divisions by beat below never
  // divide by zero.
  const int64_t beat = int64_t(kRate) * beatMs / 1000;
  const int64_t frames = beat * int64_t(notes.size());
  // E.g. 300 notes at 250 ms make 3,307,500 frames, over the 2,646,000 a minute allows.
  if (frames > int64_t(kRate) * kMaxMs / 1000) return NoBytes(error, "music longer than a minute");
  // Interleaved stereo: frame i holds left at 2i and right at 2i+1.
  std::vector<float> samples(size_t(frames) * 2);
  double phase = 0, bassPhase = 0;
  for (int64_t i = 0; i < frames; ++i) {
    const int note = notes[size_t(i / beat)];
    // t runs from 0 to just under 1 across each beat, so the sine envelope starts each beat at
    // zero.
    const double t = double(i % beat) / double(beat);
    const double envelope = std::sin(M_PI * t);
    double v = 0;
    if (note != INT32_MIN) {
      // Phases advance only while a note sounds; the bass sits 19 semitones (an octave and a
      // fifth) below the melody, and the summed peak stays at 0.34.
      phase += 2 * M_PI * NoteHz(note) / kRate;
      bassPhase += 2 * M_PI * NoteHz(note - 19) / kRate;
      v = 0.22 * envelope * std::sin(phase) + 0.12 * envelope * std::sin(bassPhase);
    }
    samples[size_t(i) * 2] = float(v);
    samples[size_t(i) * 2 + 1] = float(v * 0.8);
  }
  // Loop points count frames; by default the loop spans the whole piece.
  const int64_t loopStart = desc.value("loopStart", int64_t(0));
  const int64_t loopLength = desc.value("loopLength", frames - loopStart);
  if (loopStart < 0 || loopLength < 1 || loopStart + loopLength > frames)
    return NoBytes(error, "the loop lies outside the music");
  // The loop points are written as Vorbis comment fields.
  auto out = OggVorbisBytes(2, kRate, samples,
                            {"LOOPSTART=" + std::to_string(loopStart), "LOOPLENGTH=" + std::to_string(loopLength)});
  if (out.empty()) error = "the Vorbis encoder refused the music";
  return out;
}

// Low-passed noise, mono, faded in and out over its first and last tenth so that it loops.
std::vector<uint8_t> Ambient(const json& desc, std::string& error) {
  int ms = 0;
  if (!ReadMs(desc, "ms", 2000, ms, error)) return {};
  const double cutoff = std::clamp(desc.value("hz", 600.0), 20.0, 20000.0);
  // One-pole low-pass coefficient: at 600 Hz, a = 1 - exp(-2π·600/44100) ≈ 0.082, so each sample
  // moves low about 8% toward the new noise value.
  const double a = 1.0 - std::exp(-2 * M_PI * cutoff / kRate);
  const int64_t frames = int64_t(kRate) * ms / 1000;
  std::vector<float> samples(static_cast<size_t>(frames));
  uint32_t seed = 12345;
  double low = 0;
  for (int64_t i = 0; i < frames; ++i) {
    // A 32-bit linear congruential step; the unsigned product wraps modulo 2^32.
    seed = seed * 1664525u + 1013904223u;
    // Takes the top 24 bits and maps them onto [-1, 1).
    const double white = double(seed >> 8) / double(1u << 24) * 2.0 - 1.0;
    low += a * (white - low);
    // Ramps from 0 to 1 over the first tenth and back down over the last, e.g. 8820 frames each
    // for 2000 ms.
    const double edge = std::min(1.0, std::min(double(i), double(frames - 1 - i)) / (frames / 10.0));
    // The 2.5 gain makes up for the filter's loss of level before the clamp, and the final half
    // keeps headroom.
    samples[size_t(i)] = float(std::clamp(low * 2.5 * edge, -1.0, 1.0) * 0.5);
  }
  auto out = OggVorbisBytes(1, kRate, samples, {});
  if (out.empty()) error = "the Vorbis encoder refused the ambient sound";
  return out;
}

// A tone sliding from hz to toHz with a fast attack and a falling tail, mono WAV.
std::vector<uint8_t> Effect(const json& desc, std::string& error) {
  int ms = 0;
  if (!ReadMs(desc, "ms", 200, ms, error)) return {};
  const double from = std::clamp(desc.value("hz", 880.0), 20.0, 20000.0);
  const double to = std::clamp(desc.value("toHz", from), 20.0, 20000.0);
  const double volume = std::clamp(desc.value("volume", 0.8), 0.0, 1.0);
  const int64_t frames = int64_t(kRate) * ms / 1000;
  std::vector<int16_t> samples(static_cast<size_t>(frames));
  double phase = 0;
  for (int64_t i = 0; i < frames; ++i) {
    const double t = double(i) / double(frames);
    // Frequency moves linearly with t; accumulating phase keeps the wave continuous, e.g. 880 to
    // 440 Hz passes 660 Hz halfway.
    phase += 2 * M_PI * (from + (to - from) * t) / kRate;
    // A 64-frame (about 1.5 ms) attack, then (1 - t) fades the tone linearly toward silence.
    const double attack = std::min(1.0, double(i) / 64.0);
    samples[size_t(i)] = ToPcm(volume * attack * (1.0 - t) * std::sin(phase));
  }
  return WavBytes(1, kRate, samples);
}

std::vector<uint8_t> Midi(const json& desc, std::string& error) {
  std::vector<int> notes;
  int beatMs = 0;
  if (!ReadNotes(desc, notes, error) || !ReadMs(desc, "beatMs", 250, beatMs, error)) return {};
  const int program = desc.value("program", 0);
  if (program < 0 || program > 127) return NoBytes(error, "a MIDI program is 0 to 127");
  std::vector<int> keys;
  // 69 is the key for A4, so 0 maps to 69; -1 is the rest MidiBytes expects.
  for (int n : notes) keys.push_back(n == INT32_MIN ? -1 : 69 + n);
  return MidiBytes(keys, beatMs, program);
}

}  // namespace

std::vector<uint8_t> WavBytes(int channels, int rate, const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  // Two bytes per sample whatever the channel count; the RIFF size then counts the 36 header bytes
  // after the first 8.
  const uint32_t dataBytes = uint32_t(samples.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  PutLe(out, 36 + dataBytes, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  // 16-byte fmt chunk: format 1 (PCM), channels, rate, byte rate, block align, 16 bits; mono 44100
  // Hz gives a byte rate of 88200 and a block align of 2.
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);
  PutLe(out, uint32_t(channels), 2);
  PutLe(out, uint32_t(rate), 4);
  PutLe(out, uint32_t(rate * channels * 2), 4);
  PutLe(out, uint32_t(channels * 2), 2);
  PutLe(out, 16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLe(out, dataBytes, 4);
  for (int16_t s : samples) PutLe(out, uint16_t(s), 2);
  return out;
}

std::vector<uint8_t> OggVorbisBytes(int channels, int rate, const std::vector<float>& samples,
                                    const std::vector<std::string>& comments) {
  std::vector<uint8_t> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  // VBR quality 0.3; on refusal the empty result is what callers test for.
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.3f) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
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
  // The three header packets are flushed below onto their own pages before any audio.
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
  const size_t frames = samples.size() / size_t(channels);
  size_t done = 0;
  bool ended = false;
  // Blocks of 1024 frames, then the end of the stream (a write of 0 frames).
  while (!ended) {
    // Once every frame is written n becomes 0, and writing 0 frames tells the encoder the stream
    // has ended.
    const size_t n = std::min<size_t>(1024, frames - done);
    if (n > 0) {
      float** buf = vorbis_analysis_buffer(&vd, int(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buf[c][i] = samples[(done + i) * size_t(channels) + size_t(c)];
      done += n;
    }
    vorbis_analysis_wrote(&vd, int(n));
    // Drains every ready block into packets and pages; pageout only hands over full pages.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) {
          emit(og);
          if (ogg_page_eos(&og)) ended = true;
        }
      }
    }
    // After the end is signalled, a flush writes out the last partial page.
    if (n == 0) {
      while (ogg_stream_flush(&os, &og)) emit(og);
      ended = true;
    }
  }
  // Frees the state in reverse order of setup.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

std::vector<uint8_t> MidiBytes(const std::vector<int>& keys, int beatMs, int program) {
  // The tempo event sets each 480-tick beat to beatMs; the clamp to 16777 keeps beatMs * 1000
  // below 2^24, so it fits the three tempo bytes.
  constexpr int kTicksPerBeat = 480;
  std::vector<uint8_t> track;
  PutVarLen(track, 0);
  track.insert(track.end(), {0xFF, 0x51, 0x03});  // tempo: microseconds per beat
  PutBe(track, uint32_t(std::clamp(beatMs, 1, 16777) * 1000), 3);
  PutVarLen(track, 0);
  // Program change on channel 0, masked to 7 bits.
  track.insert(track.end(), {0xC0, uint8_t(program & 0x7F)});
  uint32_t pending = 0;
  for (int key : keys) {
    if (key < 0 || key > 127) {
      // Rests add up into the delta time before the next note.
      pending += kTicksPerBeat;
      continue;
    }
    PutVarLen(track, pending);
    // Note-on at velocity 96, then note-off one beat later.
    track.insert(track.end(), {0x90, uint8_t(key), 96});
    PutVarLen(track, kTicksPerBeat);
    track.insert(track.end(), {0x80, uint8_t(key), 0});
    pending = 0;
  }
  // Trailing rests go into the end-of-track delta, so they keep their length.
  PutVarLen(track, pending);
  track.insert(track.end(), {0xFF, 0x2F, 0x00});

  std::vector<uint8_t> out{'M', 'T', 'h', 'd'};
  PutBe(out, 6, 4);
  PutBe(out, 0, 2);  // format 0
  PutBe(out, 1, 2);  // one track
  PutBe(out, kTicksPerBeat, 2);
  out.insert(out.end(), {'M', 'T', 'r', 'k'});
  PutBe(out, uint32_t(track.size()), 4);
  out.insert(out.end(), track.begin(), track.end());
  return out;
}

std::vector<uint8_t> WriteSound(const json& desc, std::string& error) {
  try {
    // value throws if "kind" is not a string, and the catch below reports it.
    const std::string kind = desc.value("kind", std::string());
    if (kind == "music") return Music(desc, error);
    if (kind == "ambient") return Ambient(desc, error);
    if (kind == "effect") return Effect(desc, error);
    if (kind == "midi") return Midi(desc, error);
    error = "unknown sound kind: " + kind;
  } catch (const std::exception& e) {
    error = e.what();
  }
  return {};
}
