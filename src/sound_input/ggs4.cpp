/*
 * Plays standard MIDI files through FluidSynth, which is loaded only when a song first plays,
 * behind a single Ggs4 instance. Load keeps the soundfonts whose headers pass. AddListFromMemory
 * stores checked file bytes under a list id. Play opens the output stream, makes the synthesiser,
 * and starts a player on the stored bytes, with every event routed through Ggs4PlaybackEvent for
 * the key shift. The stream pulls samples through Render, which also advances the play position.
 * mutex_ guards the state shared between that callback and the game's calls. A small reader of the
 * file's tempo map converts between ms and ticks for seeking and lengths.
 */
#include "sound_input/ggs4.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/dx_sound.h"
#include "sound_input/fluidsynth_library.h"
#include "sound_input/smf_check.h"

namespace {

// Tried in this order only when Load is given an empty list.
const char* const kSystemSoundfonts[] = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf3/default-GM.sf3",
};

// The stream's pull callback. Render returns the number of frames it filled, which is 0 while
// there is no synthesiser, no player, or a pause.
int FillFromSynth(void* user, float* out, int frames) { return static_cast<Ggs4*>(user)->Render(out, frames); }

// Installed in MakeSynth for every log level, so the library prints nothing.
void QuietLog(int, const char*, void*) {}

// A RIFF file of the soundfont form ("sfbk", the form of .sf2 and .sf3 files): what the
// synthesiser checks before it loads one.
bool LooksLikeSoundfont(const std::string& path) {
  // The error_code overload makes a missing or unreadable path answer false instead of throwing.
  std::error_code error;
  if (!std::filesystem::is_regular_file(std::filesystem::u8path(path), error)) return false;
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  char header[12] = {};
  // A file shorter than 12 bytes fails the read; bytes 4 to 7, the RIFF size, are not checked.
  if (!in.read(header, sizeof header)) return false;
  return std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "sfbk", 4) == 0;
}

// The length of a standard MIDI file in ms and its ticks per quarter note, following its
// tempo changes; 0 for data that is not one. Every read is bounded by the bytes.
struct SmfTiming {
  // Ticks per quarter note; 0 marks data the reader could not use.
  int division = 0;
  std::vector<std::pair<int64_t, int64_t>> tempos;  // tick -> microseconds per quarter
  // The largest end tick over all tracks.
  int64_t lastTick = 0;
};

uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

SmfTiming ReadSmfTiming(const std::vector<uint8_t>& b) {
  SmfTiming t;
  if (b.size() < 14 || std::memcmp(b.data(), "MThd", 4) != 0) return t;
  uint32_t headerLength = Be32(&b[4]);
  // The length is compared with size minus 8 rather than added to 8, so a huge value cannot
  // overflow. The size check above keeps the subtraction from wrapping.
  if (headerLength < 6 || headerLength > b.size() - 8) return t;
  int division = (b[12] << 8) | b[13];
  // With the top bit set, division stays 0, so SMPTE files count as unreadable in every caller.
  if (division <= 0 || division >= 0x8000) return t;  // SMPTE time is not read
  t.division = division;
  size_t pos = 8 + headerLength;
  // Walks the chunks while a full 8-byte chunk header remains; chunks other than MTrk are skipped
  // by their length.
  while (b.size() - pos >= 8) {
    uint32_t length = Be32(&b[pos + 4]);
    bool track = std::memcmp(&b[pos], "MTrk", 4) == 0;
    pos += 8;
    // A length running past the data is cut to what remains, so a truncated last track is still
    // read.
    if (length > b.size() - pos) length = uint32_t(b.size() - pos);
    size_t end = pos + length;
    if (track) {
      int64_t tick = 0;
      uint8_t status = 0;
      size_t p = pos;
      // Reads a variable-length number of at most four bytes, seven bits each: bytes 0x81 0x00
      // give 128. It fails when the data ends or a fourth byte still has its top bit set.
      auto readVar = [&](int64_t* v) {
        *v = 0;
        for (int i = 0; i < 4 && p < end; ++i) {
          uint8_t c = b[p++];
          *v = (*v << 7) | (c & 0x7F);
          if (!(c & 0x80)) return true;
        }
        return false;
      };
      while (p < end) {
        int64_t delta;
        if (!readVar(&delta)) break;
        tick += delta;
        if (p >= end) break;
        uint8_t c = b[p];
        // A byte without its top bit reuses the previous status (running status).
        if (c & 0x80) {
          status = c;
          ++p;
        }
        // A meta event: type, length, data. Tempo (0x51) holds three big-endian bytes of
        // microseconds per quarter note. Status is cleared afterwards, so a following data byte
        // without a status ends the track.
        if (status == 0xFF) {
          if (p >= end) break;
          uint8_t type = b[p++];
          int64_t len;
          if (!readVar(&len) || len > int64_t(end - p)) break;
          if (type == 0x51 && len == 3) t.tempos.emplace_back(tick, (b[p] << 16) | (b[p + 1] << 8) | b[p + 2]);
          p += size_t(len);
          status = 0;
        } else if (status == 0xF0 || status == 0xF7) {
          int64_t len;
          if (!readVar(&len) || len > int64_t(end - p)) break;
          p += size_t(len);
          status = 0;
        } else if (status >= 0x80) {
          int hi = status & 0xF0;
          // Program change and channel pressure carry one data byte; the other channel messages
          // carry two.
          p += (hi == 0xC0 || hi == 0xD0) ? 1 : 2;
        } else {
          break;  // data without a status
        }
      }
      t.lastTick = std::max(t.lastTick, tick);
    }
    pos = end;
  }
  // Tempos from all tracks are merged by tick. Equal ticks keep their reading order, so in the
  // conversions the later entry at a tick is the one in force.
  std::stable_sort(t.tempos.begin(), t.tempos.end(), [](auto& a, auto& b) { return a.first < b.first; });
  return t;
}

// Starts at 500000 microseconds per quarter until the first tempo event, and ignores tempo changes
// at or after `ticks`. With division 480 and no tempos, 960 ticks give 960 * 500000 / 480 / 1000 =
// 1000 ms.
double TicksToMs(const SmfTiming& t, int64_t ticks) {
  if (t.division <= 0) return 0;
  double ms = 0;
  int64_t at = 0, tempo = 500000;
  for (const auto& [tick, us] : t.tempos) {
    if (tick >= ticks) break;
    ms += double(tick - at) * tempo / t.division / 1000.0;
    at = tick;
    tempo = us;
  }
  return ms + double(ticks - at) * tempo / t.division / 1000.0;
}

// The inverse walk: it stops in the tempo segment holding `ms`. With division 480 and no tempos,
// 1000 ms give 1000 * 1000 * 480 / 500000 = 960 ticks.
int64_t MsToTicks(const SmfTiming& t, double ms) {
  if (t.division <= 0) return 0;
  int64_t at = 0, tempo = 500000;
  double done = 0;
  for (const auto& [tick, us] : t.tempos) {
    double span = double(tick - at) * tempo / t.division / 1000.0;
    if (done + span >= ms) break;
    done += span;
    at = tick;
    tempo = us;
  }
  return at + int64_t((ms - done) * 1000.0 * t.division / double(tempo));
}

}  // namespace

// Note off, note on and key pressure outside channel 9 (zero-based, the General MIDI percussion
// channel) are shifted by keyShift_. A key shifted outside 0..127 is dropped: for example, 120
// with +10 is answered FLUID_OK without reaching the synthesiser.
int Ggs4PlaybackEvent(void* data, void* eventPtr) {
  auto* self = static_cast<Ggs4*>(data);
  auto* event = static_cast<fluid_midi_event_t*>(eventPtr);
  int type = Fluid().fluid_midi_event_get_type(event);
  if ((type == 0x80 || type == 0x90 || type == 0xA0) && Fluid().fluid_midi_event_get_channel(event) != 9 &&
      self->keyShift_ != 0) {
    int key = Fluid().fluid_midi_event_get_key(event) + self->keyShift_;
    if (key < 0 || key > 127) return FLUID_OK;  // shifted off the keyboard
    Fluid().fluid_midi_event_set_key(event, key);
  }
  return Fluid().fluid_synth_handle_midi_event(self->synth_, event);
}

namespace {
// Has the callback type fluid_player_set_playback_callback takes; the work is done in
// Ggs4PlaybackEvent.
int PlaybackEvent(void* data, fluid_midi_event_t* event) { return Ggs4PlaybackEvent(data, event); }
}  // namespace

// Allocated once and never deleted, so no destructor runs at exit.
Ggs4& Ggs4::Instance() {
  static auto* instance = new Ggs4;
  return *instance;
}

// Returns 0 when already available or when at least one candidate passes the header check, and 1
// when none does.
int Ggs4::Load(const std::vector<std::string>& soundfonts) {
  std::lock_guard<std::mutex> g(mutex_);
  if (Available()) return 0;
  std::vector<std::string> candidates = soundfonts;
  if (candidates.empty()) candidates.assign(std::begin(kSystemSoundfonts), std::end(kSystemSoundfonts));
  // Only the soundfonts' headers now: the synthesiser (its library, its voices, the samples
  // and the synthesiser's worker threads) is made when a song first plays.
  for (const std::string& path : candidates)
    if (LooksLikeSoundfont(path)) soundfonts_.push_back(path);
  if (soundfonts_.empty()) return 1;
  available_ = true;
  return 0;
}

// Called with mutex_ held. Once the synthesiser exists it returns true at once. A missing library
// or no loadable soundfont clears availability until the next Load, but a failed
// new_fluid_settings does not, so a later Play tries again.
bool Ggs4::MakeSynth() {
  if (synth_) return true;
  if (!available_) return false;
  if (!FluidSynthLibrary().Load()) {
    // Without the synthesiser's library MIDI stays silent, as without a soundfont.
    soundfonts_.clear();
    available_ = false;
    return false;
  }
  for (int level = 0; level < LAST_LOG_LEVEL; ++level) Fluid().fluid_set_log_function(level, QuietLog, nullptr);
  fluid_settings_t* settings = Fluid().new_fluid_settings();
  if (!settings) return false;
  Fluid().fluid_settings_setnum(settings, "synth.sample-rate", rate_);
  Fluid().fluid_settings_setint(settings, "synth.threadsafe-api", 1);
  fluid_synth_t* synth = Fluid().new_fluid_synth(settings);
  bool loaded = false;
  for (const std::string& path : soundfonts_) {
    if (synth && Fluid().fluid_synth_sfload(synth, path.c_str(), 1) != FLUID_FAILED) {
      loaded = true;
      break;
    }
  }
  if (!loaded) {
    // No soundfont that looked like one loads: MIDI stays silent from now on.
    if (synth) Fluid().delete_fluid_synth(synth);
    Fluid().delete_fluid_settings(settings);
    soundfonts_.clear();
    available_ = false;
    return false;
  }
  settings_ = settings;
  synth_ = synth;
  // A volume set before the first song is applied here.
  Fluid().fluid_synth_set_gain(synth_, gain_);
  return true;
}

// The stream is deleted before mutex_ is taken, and Render, its callback, takes mutex_ too.
// Afterwards nothing plays until Load runs again.
void Ggs4::Unload() {
  if (stream_ > 0) DxDeleteSound(stream_);
  std::lock_guard<std::mutex> g(mutex_);
  stream_ = 0;
  if (player_) {
    Fluid().fluid_player_stop(player_);
    Fluid().delete_fluid_player(player_);
    player_ = nullptr;
  }
  if (synth_) Fluid().delete_fluid_synth(synth_);
  if (settings_) Fluid().delete_fluid_settings(static_cast<fluid_settings_t*>(settings_));
  synth_ = nullptr;
  settings_ = nullptr;
  available_ = false;
  soundfonts_.clear();
  gain_ = 0.0f;
  list_.clear();
  paused_ = false;
  tempo_ = 1.0f;
}

// 15 is the failure code. A stream handle that is still valid is reused.
int Ggs4::OpenDevice(int) {
  if (!Available()) return 15;
  if (stream_ > 0 && DxIsSoundHandle(stream_)) return 0;
  stream_ = DxCreateCallbackSound(rate_, FillFromSynth, this);
  if (stream_ <= 0) return 15;
  DxPlaySound(stream_, 1, 1);
  return 0;
}

int Ggs4::Play(int listId, int startMs, int keyShift) {
  // The output stream goes with every "delete all sounds": start it again when needed.
  if (Available()) OpenDevice(0);
  std::lock_guard<std::mutex> g(mutex_);
  if (!MakeSynth()) return 15;
  // A new song ends the one that plays, also when the id holds none (data that was
  // refused): then nothing plays.
  if (player_) {
    Fluid().fluid_player_stop(player_);
    Fluid().delete_fluid_player(player_);
    player_ = nullptr;
    // Channel -1 silences every channel.
    Fluid().fluid_synth_all_sounds_off(synth_, -1);
  }
  auto it = list_.find(listId);
  if (it == list_.end()) return 15;
  // Resets the synthesiser so controllers and programs from the last song do not carry over.
  Fluid().fluid_synth_system_reset(synth_);
  player_ = Fluid().new_fluid_player(synth_);
  if (!player_) return 15;
  Fluid().fluid_player_set_playback_callback(player_, PlaybackEvent, this);
  Fluid().fluid_player_add_mem(player_, it->second.data(), it->second.size());
  // -1 loops the song without end.
  Fluid().fluid_player_set_loop(player_, -1);
  Fluid().fluid_player_set_tempo(player_, FLUID_PLAYER_TEMPO_INTERNAL, tempo_);
  keyShift_ = keyShift;
  // A negative start counts as 0. The position restarts as startMs_ plus the newly zeroed
  // playedMs_.
  startMs_ = std::max(0, startMs);
  playedMs_ = 0;
  playingListId_ = listId;
  Fluid().fluid_player_play(player_);
  if (startMs_ > 0) {
    // The player seeks by ticks, so the start in ms goes through the file's tempo map and is
    // capped to the int range.
    const int64_t tick = MsToTicks(ReadSmfTiming(it->second), startMs_);
    Fluid().fluid_player_seek(player_, int(std::min<int64_t>(tick, INT32_MAX)));
  }
  paused_ = false;
  return 0;
}

// Keeps the synthesiser and the list, so Play can start again.
void Ggs4::Stop() {
  std::lock_guard<std::mutex> g(mutex_);
  if (!synth_ || !player_) return;
  Fluid().fluid_player_stop(player_);
  Fluid().delete_fluid_player(player_);
  player_ = nullptr;
  Fluid().fluid_synth_all_sounds_off(synth_, -1);
}

// While paused_ is set, Render fills nothing and playedMs_ stops growing.
void Ggs4::Pause() {
  std::lock_guard<std::mutex> g(mutex_);
  if (available_) paused_ = true;
}

void Ggs4::Restart() {
  std::lock_guard<std::mutex> g(mutex_);
  if (available_) paused_ = false;
}

// The level is clamped to -127..40 and the gain is 0.6 * ((level + 127) / 127)^2: level 0 gives
// 0.6, 40 gives about 1.04, and -127 gives 0 and also sets silent_.
void Ggs4::SetMasterVolume(int level) {
  std::lock_guard<std::mutex> g(mutex_);
  if (!available_) return;
  silent_ = level <= -127;
  double x = std::clamp(level, -127, 40) + 127.0;
  gain_ = float(0.6 * (x / 127.0) * (x / 127.0));
  if (synth_) Fluid().fluid_synth_set_gain(synth_, gain_);
}

void Ggs4::SetMasterTempo(float factor) {
  std::lock_guard<std::mutex> g(mutex_);
  if (!available_) return;
  // Kept across songs (Play applies tempo_), and it scales playedMs_ in Render.
  tempo_ = std::clamp(factor, 0.001f, 1000.0f);
  if (player_) Fluid().fluid_player_set_tempo(player_, FLUID_PLAYER_TEMPO_INTERNAL, tempo_);
}

// Writes five int32 values: playing, paused, position in ms, then two zeros. When not available,
// the buffer is left untouched. The copy is made after the lock is released.
void Ggs4::GetPlayerStatus(void* buffer) {
  if (!buffer) return;
  int32_t status[5] = {};
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (!available_) return;
    status[0] = player_ && Fluid().fluid_player_get_status(player_) == FLUID_PLAYER_PLAYING ? 1 : 0;
    status[1] = paused_ ? 1 : 0;
    // playedMs_ is never reset on a loop, so the position keeps growing past the song's length.
    status[2] = int32_t(startMs_ + playedMs_);
  }
  std::memcpy(buffer, status, sizeof status);
}

// When not available, the zeroed array gives 0.
int Ggs4::PositionMs() {
  int32_t status[5] = {};
  GetPlayerStatus(status);
  return status[2];
}

int Ggs4::CurrentTick() {
  std::lock_guard<std::mutex> g(mutex_);
  if (!synth_ || !player_) return 0;
  return std::max(0, Fluid().fluid_player_get_current_tick(player_));
}

// Prefers the player's count for the song that is playing; otherwise it uses the last tick read
// from the file. Before the first Play there is no synthesiser, so the answer is 0.
int Ggs4::TotalTicks(int listId) {
  std::lock_guard<std::mutex> g(mutex_);
  if (!synth_) return 0;
  auto it = list_.find(listId);
  if (it == list_.end()) return 0;
  if (player_ && playingListId_ == listId) {
    const int total = Fluid().fluid_player_get_total_ticks(player_);
    if (total > 0) return total;
  }
  return int(std::min<int64_t>(ReadSmfTiming(it->second).lastTick, INT32_MAX));
}

bool Ggs4::Playing() {
  std::lock_guard<std::mutex> g(mutex_);
  // A paused song counts as not playing.
  return player_ && Fluid().fluid_player_get_status(player_) == FLUID_PLAYER_PLAYING && !paused_;
}

// Returns 15 when not available, 1 for refused data (removing any song held under that id), and 0
// when the bytes are stored, replacing any earlier song under that id.
int Ggs4::AddListFromMemory(const void* bytes, size_t size, int listId) {
  std::lock_guard<std::mutex> g(mutex_);
  if (!available_) return 15;
  const auto* p = static_cast<const uint8_t*>(bytes);
  // The synthesiser's player would load a file it cannot read again and again, for good.
  if (!bytes || !IsPlayableSmf(p, size)) {
    list_.erase(listId);
    return 1;
  }
  list_[listId].assign(p, p + size);
  return 0;
}

void Ggs4::DeleteListItem(int listId) {
  std::lock_guard<std::mutex> g(mutex_);
  list_.erase(listId);
}

void Ggs4::ClearList() {
  std::lock_guard<std::mutex> g(mutex_);
  list_.clear();
}

// Writes nine int32 values: the division, the length in ms capped to the int range, and zeros.
// Division 480 with last tick 1920 at the default tempo gives 2000 ms.
int Ggs4::GetSmfInformation(void* buffer, int listId) {
  std::lock_guard<std::mutex> g(mutex_);
  if (!available_) return 15;
  auto it = list_.find(listId);
  if (!buffer || it == list_.end()) return 1;
  SmfTiming t = ReadSmfTiming(it->second);
  int32_t info[9] = {};
  info[0] = t.division;
  info[1] = int32_t(std::min(TicksToMs(t, t.lastTick), double(INT32_MAX)));
  std::memcpy(buffer, info, sizeof info);
  return 0;
}

int Ggs4::Render(float* out, int frames) {
  std::lock_guard<std::mutex> g(mutex_);
  if (!synth_ || paused_ || !player_) return 0;
  // Left samples go to even offsets and right samples to odd ones in the same buffer, so `out`
  // holds frames * 2 floats.
  Fluid().fluid_synth_write_float(synth_, frames, out, 0, 2, out, 1, 2);
  // Silence is silence: no reverb tail of what played before.
  if (silent_) std::fill(out, out + size_t(frames) * 2, 0.0f);
  // For example, 441 frames at a rate of 44100 and tempo 1 add 10 ms.
  playedMs_ += frames * 1000.0 / rate_ * tempo_;
  return frames;
}
