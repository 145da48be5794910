// The kit's sound over OpenAL Soft: the device, the sound handles and their sources, and
// the streamer that feeds streamed sounds through a queue of buffers (dx_sound.h).
//
// Every operation takes one lock, which the streaming thread takes too. A sound handle
// owns one source; whole sounds share their OpenAL buffer with their duplicates.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/dx_internal.h"
#include "platform/dx_sound.h"
#include "platform/dx_sound_decoder.h"
#include "platform/heap_warmup.h"
#include "platform/quiet_sound_libraries.h"

namespace dxi {
namespace {

constexpr int kStreamBuffers = 4;
constexpr int kStreamChunkFrames = 4096;  // about 93 ms at 44.1 kHz per buffer
constexpr double kPi = 3.14159265358979323846;
// Between two feeds of the streams: far inside the queue's four buffers of about 93 ms each,
// and few enough wake-ups that the feeder costs next to nothing while a stream plays.
constexpr std::chrono::milliseconds kFeedPeriod{20};

// The decoded or encoded data a sound and its duplicates share.
struct SoundData {
  SoundBytes bytes;          // the file's bytes: streamed sounds decode from these
  bool streamed = false;
  ALuint buffer = 0;         // whole sounds: the decoded samples
  int channels = 0;
  int rate = 0;
  int64_t frames = 0;
  ~SoundData() {
    if (buffer) alDeleteBuffers(1, &buffer);
  }
};

// One buffer of a stream's queue and the frames it holds.
struct QueuedChunk {
  ALuint buffer = 0;
  int64_t start = 0;
  int64_t frames = 0;
};

struct Stream {
  std::unique_ptr<SoundDecoder> decoder;  // nullptr for a callback stream
  DxSoundFill fill = nullptr;
  void* user = nullptr;
  ALuint buffers[kStreamBuffers] = {};
  std::vector<ALuint> idle;              // buffers not in the queue
  std::deque<QueuedChunk> queued;        // oldest first
  int64_t cursor = 0;                    // the next frame to decode
  bool ended = false;                    // decoded to the end (not looping)
  std::vector<int16_t> pcm;
  std::vector<float> pcmFloat;
  ~Stream() { alDeleteBuffers(kStreamBuffers, buffers); }
};

struct Sound {
  std::shared_ptr<SoundData> data;
  std::unique_ptr<Stream> stream;
  ALuint source = 0;
  int volume = 255;
  int pan = 0;
  int nextPan = 0;
  bool hasNextPan = false;
  int hz = 0;             // 0: the file's own rate
  int64_t loopStart = 0;  // frames
  int64_t loopEnd = 0;    // frames; 0: the end
  bool looping = false;
  bool wantPlaying = false;  // streams: started and not stopped by the caller
};

struct Device {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  int storageMode = 0;
  int creationOption = 0;
  std::thread feeder;
  bool feederStop = false;  // under the lock
  std::condition_variable feederWake;
};

std::mutex& Lock() {
  static auto* m = new std::mutex;
  return *m;
}
Device& Dev() {
  static auto* d = new Device;
  return *d;
}
HandleStore<Sound>& Sounds() {
  static auto* s = new HandleStore<Sound>;
  return *s;
}

float GainOf(int volume) {
  double v = std::clamp(volume, 0, 255) / 255.0;
  return float(v * v);
}

ALenum FormatOf(int channels) { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

// Pan: a mono source is placed on a half circle in front of the listener (-255 hard
// left, 255 hard right); a stereo source turns both its channels' angles the same way.
void ApplyPan(Sound& s, int pan) {
  s.pan = std::clamp(pan, -255, 255);
  double t = s.pan / 255.0;
  int channels = s.stream && !s.stream->decoder ? 2 : s.data->channels;
  if (channels == 2) {
    // OpenAL angles turn counter-clockwise: +30 degrees is the left speaker.
    double left = kPi / 6, right = -kPi / 6;
    double edge = t >= 0 ? -kPi / 2 : kPi / 2;
    double a = std::fabs(t);
    ALfloat angles[2] = {float(left + a * (edge - left)), float(right + a * (edge - right))};
    alSourcefv(s.source, AL_STEREO_ANGLES, angles);
  } else {
    double angle = t * kPi / 2;
    alSource3f(s.source, AL_POSITION, float(std::sin(angle)), 0.0f, float(-std::cos(angle)));
  }
}

int BaseRate(const Sound& s) { return s.stream && !s.stream->decoder ? s.data->rate : s.data->rate; }

void ApplyFrequency(Sound& s) {
  int base = BaseRate(s);
  float pitch = (s.hz > 0 && base > 0) ? float(double(s.hz) / base) : 1.0f;
  alSourcef(s.source, AL_PITCH, std::clamp(pitch, 0.001f, 255.0f));
}

int64_t EffectiveLoopEnd(const Sound& s) {
  int64_t end = s.data->frames;
  if (s.loopEnd > 0 && (end <= 0 || s.loopEnd < end)) end = s.loopEnd;
  return end;
}

int64_t EffectiveLoopStart(const Sound& s) {
  int64_t end = EffectiveLoopEnd(s);
  return (s.loopStart > 0 && (end <= 0 || s.loopStart < end)) ? s.loopStart : 0;
}

// Decodes the next chunk of a stream into `buffer`; false when nothing is left.
bool FillChunk(Sound& s, ALuint buffer, QueuedChunk* chunk) {
  Stream& st = *s.stream;
  if (!st.decoder) {
    st.pcmFloat.assign(size_t(kStreamChunkFrames) * 2, 0.0f);
    int got = st.fill ? st.fill(st.user, st.pcmFloat.data(), kStreamChunkFrames) : 0;
    (void)got;  // short fills leave silence: a callback stream never ends by itself
    alBufferData(buffer, AL_FORMAT_STEREO_FLOAT32, st.pcmFloat.data(),
                 ALsizei(st.pcmFloat.size() * sizeof(float)), s.data->rate);
    *chunk = QueuedChunk{buffer, st.cursor, kStreamChunkFrames};
    st.cursor += kStreamChunkFrames;
    return true;
  }
  if (st.ended) return false;
  int channels = st.decoder->channels();
  int64_t end = EffectiveLoopEnd(s);
  for (int attempt = 0; attempt < 2; ++attempt) {
    int64_t want = kStreamChunkFrames;
    if (s.looping && end > 0) {
      if (st.cursor >= end) {
        int64_t start = EffectiveLoopStart(s);
        if (!st.decoder->Seek(start)) {
          st.ended = true;
          return false;
        }
        st.cursor = start;
      }
      want = std::min<int64_t>(want, end - st.cursor);
    }
    st.pcm.resize(size_t(want) * channels);
    int got = st.decoder->Read(st.pcm.data(), int(want));
    if (got > 0) {
      alBufferData(buffer, FormatOf(channels), st.pcm.data(), ALsizei(size_t(got) * channels * 2),
                   st.decoder->rate());
      *chunk = QueuedChunk{buffer, st.cursor, got};
      st.cursor += got;
      return true;
    }
    if (got < 0 || !s.looping) break;
    // The decoder ran out before the length it announced: wrap from here.
    if (st.cursor == 0) break;
    end = st.cursor;
    s.data->frames = st.cursor;
  }
  st.ended = true;
  return false;
}

void QueueChunks(Sound& s) {
  Stream& st = *s.stream;
  while (!st.idle.empty()) {
    ALuint buffer = st.idle.back();
    QueuedChunk chunk;
    if (!FillChunk(s, buffer, &chunk)) return;
    st.idle.pop_back();
    alSourceQueueBuffers(s.source, 1, &buffer);
    st.queued.push_back(chunk);
  }
}

// Empties the queue and starts decoding again at `frame`.
void RestartStream(Sound& s, int64_t frame) {
  Stream& st = *s.stream;
  alSourceStop(s.source);
  alSourcei(s.source, AL_BUFFER, 0);
  st.queued.clear();
  st.idle.assign(st.buffers, st.buffers + kStreamBuffers);
  st.ended = false;
  if (st.decoder) {
    int64_t frames = s.data->frames;
    if (frame < 0) frame = 0;
    if (frames > 0 && frame > frames) frame = frames;
    if (!st.decoder->Seek(frame)) frame = 0, st.decoder->Seek(0);
  }
  st.cursor = frame;
}

void PumpStream(Sound& s) {
  Stream& st = *s.stream;
  ALint processed = 0;
  alGetSourcei(s.source, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0 && !st.queued.empty()) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(s.source, 1, &buffer);
    st.queued.pop_front();
    st.idle.push_back(buffer);
  }
  if (!s.wantPlaying) return;
  QueueChunks(s);
  ALint state = 0;
  alGetSourcei(s.source, AL_SOURCE_STATE, &state);
  // A source that ran dry while data was still coming plays on.
  if (state == AL_STOPPED && !st.queued.empty()) alSourcePlay(s.source);
  if (state == AL_STOPPED && st.queued.empty() && st.ended) s.wantPlaying = false;
}

void PumpAll() {
  for (int h : Sounds().Handles()) {
    Sound* s = Sounds().Find(h);
    if (s && s->stream) PumpStream(*s);
  }
}

// Feeds the streams every few milliseconds; asked to stop, it ends at once.
void FeederLoop() {
  Device& d = Dev();
  std::unique_lock<std::mutex> g(Lock());
  while (!d.feederStop) {
    PumpAll();
    d.feederWake.wait_for(g, kFeedPeriod, [&d] { return d.feederStop; });
  }
}

Sound* Live(int handle) {
  if (!Dev().context || !HandleIs(handle, HandleKind::Sound)) return nullptr;
  return Sounds().Find(handle);
}

bool DeleteLocked(int handle) {
  Sound* s = Sounds().Find(handle);
  if (!s) return false;
  alSourceStop(s->source);
  alSourcei(s->source, AL_BUFFER, 0);
  alDeleteSources(1, &s->source);
  Sounds().erase(handle);
  ReleaseHandle(handle);
  return true;
}

void DeleteAllLocked() {
  for (int h : Sounds().Handles()) DeleteLocked(h);
}

// A new handle with its own source over `data`; -1 when no source is left.
int NewSound(std::shared_ptr<SoundData> data, std::unique_ptr<SoundDecoder> decoder) {
  ALuint source = 0;
  alGetError();
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return -1;
  int h = NewHandle(HandleKind::Sound);
  if (h < 0) {
    alDeleteSources(1, &source);
    return -1;
  }
  Sound& s = Sounds()[h];
  s.data = std::move(data);
  s.source = source;
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
  if (s.data->streamed) {
    s.stream = std::make_unique<Stream>();
    s.stream->decoder = std::move(decoder);
    alGenBuffers(kStreamBuffers, s.stream->buffers);
    s.stream->idle.assign(s.stream->buffers, s.stream->buffers + kStreamBuffers);
  } else {
    alSourcei(source, AL_BUFFER, ALint(s.data->buffer));
  }
  ApplyPan(s, 0);
  alSourcef(source, AL_GAIN, GainOf(255));
  return h;
}

// Turns a whole sound into a streamed one decoding its own bytes; false when it cannot.
bool StreamWholeSound(Sound& s) {
  if (s.stream) return true;
  if (!s.data->bytes) return false;
  std::unique_ptr<SoundDecoder> decoder = OpenSoundDecoder(s.data->bytes);
  if (!decoder) return false;
  auto stream = std::make_unique<Stream>();
  alGetError();
  alGenBuffers(kStreamBuffers, stream->buffers);
  if (alGetError() != AL_NO_ERROR) return false;
  alSourceStop(s.source);
  alSourcei(s.source, AL_LOOPING, AL_FALSE);
  alSourcei(s.source, AL_BUFFER, 0);
  stream->decoder = std::move(decoder);
  stream->idle.assign(stream->buffers, stream->buffers + kStreamBuffers);
  s.stream = std::move(stream);
  return true;
}

int64_t PositionFrames(Sound& s) {
  if (!s.stream) {
    ALint offset = 0;
    alGetSourcei(s.source, AL_SAMPLE_OFFSET, &offset);
    return offset;
  }
  Stream& st = *s.stream;
  if (st.queued.empty()) return st.cursor;
  ALint state = 0;
  alGetSourcei(s.source, AL_SOURCE_STATE, &state);
  if (state == AL_STOPPED) return st.cursor;
  ALint offset = 0;
  alGetSourcei(s.source, AL_SAMPLE_OFFSET, &offset);
  int64_t left = offset;
  for (const QueuedChunk& c : st.queued) {
    if (left < c.frames) return c.start + left;
    left -= c.frames;
  }
  return st.cursor;
}

}  // namespace

bool CloseSound(int handle) {
  std::lock_guard<std::mutex> g(Lock());
  return DeleteLocked(handle);
}

}  // namespace dxi

using namespace dxi;

namespace {

int OpenContext(ALCdevice* device, const ALCint* attributes, bool loopback) {
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return -1;
  }
  Device& d = Dev();
  d.device = device;
  d.context = context;
  d.loopback = loopback;
  alDistanceModel(AL_NONE);
  if (!loopback) {
    d.feederStop = false;
    d.feeder = std::thread(FeederLoop);
  }
  return 0;
}

}  // namespace

namespace {

// The kit plays no effects, so a voice needs no effect sends: each send would add a set of
// filters and gains per channel to every voice the library makes ahead (about 0.8 MB).
constexpr ALCint kNoEffectSends[] = {ALC_MAX_AUXILIARY_SENDS, 0};

// A little less than making a context without effect sends clears (about 7.8 MB). A block
// prepared this way is used in full, the rest of the context's memory coming after it;
// prepared memory beyond what the context clears would stay resident with nothing in it.
constexpr size_t kContextMemoryBytes = size_t{15} << 19;

int OpenDefaultDevice() {
  // Making a context clears the voices' memory (a fixed count inside the library); most of
  // that memory is put in place first, in one call.
  PrepareThreadHeap(kContextMemoryBytes);
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) return -1;
  const ALCint attributes[] = {kNoEffectSends[0], kNoEffectSends[1], 0};
  std::lock_guard<std::mutex> g(Lock());
  return OpenContext(device, attributes, false);
}

// The default device opened ahead on a thread of its own while start-up goes on (making a
// context clears several megabytes); the first call that needs the device waits for it.
struct OpeningAhead {
  std::thread thread;
  int result = -1;
  bool answered = false;  // result holds the answer of an opening not yet asked for
};
OpeningAhead& Ahead() {
  static auto* a = new OpeningAhead;
  return *a;
}

void JoinIfRunning(std::thread& t) {
  if (t.joinable()) t.join();
}

void FinishOpeningAhead() { JoinIfRunning(Ahead().thread); }

// What closing lets go of once the kit no longer names it: the feeder, the context and the device.
struct DetachedDevice {
  std::thread feeder;
  ALCcontext* context = nullptr;
  ALCdevice* device = nullptr;
};

// Every sound goes and the feeder is asked to stop; the kit has no device from here on.
DetachedDevice DetachDevice() {
  Device& d = Dev();
  DetachedDevice out;
  {
    std::lock_guard<std::mutex> g(Lock());
    if (d.context) DeleteAllLocked();
    d.feederStop = true;
    out.feeder = std::move(d.feeder);
    out.context = std::exchange(d.context, nullptr);
    out.device = std::exchange(d.device, nullptr);
    d.loopback = false;
  }
  d.feederWake.notify_all();
  return out;
}

// Waits for the feeder, then OpenAL lets go of the context and the device (ending its
// mixer thread).
void LetGo(DetachedDevice d) {
  if (d.feeder.joinable()) d.feeder.join();
  if (!d.context) return;
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(d.context);
  alcCloseDevice(d.device);
}

// A device closing on a thread of its own (DxBeginClosingSoundDevice); opening another waits
// for it, so that one device is let go of before the next is made.
std::thread& ClosingBehind() {
  static auto* closing = new std::thread;
  return *closing;
}

void FinishClosingBehind() { JoinIfRunning(ClosingBehind()); }

}  // namespace

void DxBeginOpeningSoundDevice() {
  FinishClosingBehind();
  OpeningAhead& a = Ahead();
  if (Dev().context || a.thread.joinable() || a.answered) return;
  QuietSoundLibraries();
  a.answered = true;
  a.thread = std::thread([&a] { a.result = OpenDefaultDevice(); });
}

int DxOpenSoundDevice() {
  FinishOpeningAhead();
  FinishClosingBehind();
  OpeningAhead& a = Ahead();
  if (a.answered) {
    // A failed opening ahead is not tried again at once.
    a.answered = false;
    if (a.result != 0) return -1;
  }
  if (Dev().context) return 0;
  QuietSoundLibraries();
  return OpenDefaultDevice();
}

int DxOpenLoopbackSoundDevice(int rate) {
  FinishOpeningAhead();
  FinishClosingBehind();
  Ahead().answered = false;
  if (Dev().context) DxCloseSoundDevice();
  if (rate < 8000 || rate > 192000) return -1;
  ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
  if (!device) return -1;
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, rate,
                               ALC_HRTF_SOFT, ALC_FALSE,
                               kNoEffectSends[0], kNoEffectSends[1],
                               0};
  std::lock_guard<std::mutex> g(Lock());
  return OpenContext(device, attributes, true);
}

void DxCloseSoundDevice() {
  // A device already closing on its thread is no longer the kit's: nothing waits for it here.
  FinishOpeningAhead();
  Ahead().answered = false;
  LetGo(DetachDevice());
}

void DxBeginClosingSoundDevice() {
  FinishOpeningAhead();
  FinishClosingBehind();
  Ahead().answered = false;
  DetachedDevice detached = DetachDevice();
  if (!detached.device) return;
  ClosingBehind() = std::thread([d = std::move(detached)]() mutable { LetGo(std::move(d)); });
}

void DxFinishClosingSoundDevice() { FinishClosingBehind(); }

bool DxSoundDeviceOpen() {
  FinishOpeningAhead();
  return Dev().context != nullptr;
}

int DxSoundSourceCount() {
  std::lock_guard<std::mutex> g(Lock());
  if (!Dev().device) return 0;
  ALCint mono = 0, stereo = 0;
  alcGetIntegerv(Dev().device, ALC_MONO_SOURCES, 1, &mono);
  alcGetIntegerv(Dev().device, ALC_STEREO_SOURCES, 1, &stereo);
  return mono + stereo;
}

int DxSoundEffectSendCount() {
  std::lock_guard<std::mutex> g(Lock());
  if (!Dev().device) return 0;
  ALCint sends = 0;
  alcGetIntegerv(Dev().device, ALC_MAX_AUXILIARY_SENDS, 1, &sends);
  return sends;
}

int DxRenderSound(float* out, int frames) {
  std::lock_guard<std::mutex> g(Lock());
  if (!Dev().context || !Dev().loopback || frames < 0 || !out) return -1;
  // Feed the streams in steps no longer than what one queue holds.
  int step = kStreamChunkFrames;
  for (int done = 0; done < frames;) {
    int n = std::min(step, frames - done);
    PumpAll();
    alcRenderSamplesSOFT(Dev().device, out + size_t(done) * 2, n);
    done += n;
  }
  PumpAll();
  return 0;
}

void DxSetSoundStorageMode(int mode) { Dev().storageMode = mode; }
void DxSetSoundCreationOption(int option) { Dev().creationOption = option; }

int DxLoadSound(const void* bytes, size_t size) {
  std::lock_guard<std::mutex> g(Lock());
  if (!Dev().context || !bytes || size == 0) return -1;
  auto shared = std::make_shared<std::vector<uint8_t>>(static_cast<const uint8_t*>(bytes),
                                                       static_cast<const uint8_t*>(bytes) + size);
  std::unique_ptr<SoundDecoder> decoder = OpenSoundDecoder(shared);
  if (!decoder) return -1;
  auto data = std::make_shared<SoundData>();
  data->channels = decoder->channels();
  data->rate = decoder->rate();
  data->frames = decoder->frames();
  data->streamed = Dev().storageMode == 2;
  // Whole sounds keep the bytes as well: looping from a loop point streams them (below).
  data->bytes = shared;
  if (!data->streamed) {
    // Decode whole; the announced length only sizes the first guess.
    std::vector<int16_t> pcm;
    std::vector<int16_t> chunk(size_t(kStreamChunkFrames) * data->channels);
    constexpr int64_t kMaxFrames = int64_t{384000} * 60 * 30;  // half an hour at the top rate
    for (;;) {
      int got = decoder->Read(chunk.data(), kStreamChunkFrames);
      if (got < 0) return -1;
      if (got == 0) break;
      pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + size_t(got) * data->channels);
      if (int64_t(pcm.size()) / data->channels > kMaxFrames) return -1;
    }
    if (pcm.empty()) return -1;
    data->frames = int64_t(pcm.size()) / data->channels;
    alGetError();
    alGenBuffers(1, &data->buffer);
    alBufferData(data->buffer, FormatOf(data->channels), pcm.data(), ALsizei(pcm.size() * 2), data->rate);
    if (alGetError() != AL_NO_ERROR) return -1;
    decoder.reset();
  }
  return NewSound(std::move(data), std::move(decoder));
}

int DxDuplicateSound(int handle) {
  std::lock_guard<std::mutex> g(Lock());
  Sound* s = Live(handle);
  if (!s) return -1;
  std::shared_ptr<SoundData> data = s->data;
  std::unique_ptr<SoundDecoder> decoder;
  if (data->streamed) {
    decoder = OpenSoundDecoder(data->bytes);
    if (!decoder) return -1;
  }
  int64_t loopStart = s->loopStart, loopEnd = s->loopEnd;
  int h = NewSound(std::move(data), std::move(decoder));
  if (h > 0) {
    Sound& copy = *Sounds().Find(h);
    copy.loopStart = loopStart;
    copy.loopEnd = loopEnd;
  }
  return h;
}

int DxCreateCallbackSound(int rate, DxSoundFill fill, void* user) {
  std::lock_guard<std::mutex> g(Lock());
  if (!Dev().context || !fill || rate < 8000 || rate > 192000) return -1;
  auto data = std::make_shared<SoundData>();
  data->channels = 2;
  data->rate = rate;
  data->streamed = true;
  int h = NewSound(std::move(data), nullptr);
  if (h > 0) {
    Stream& st = *Sounds().Find(h)->stream;
    st.fill = fill;
    st.user = user;
  }
  return h;
}

int DxDeleteSound(int handle) {
  std::lock_guard<std::mutex> g(Lock());
  return Live(handle) && DeleteLocked(handle) ? 0 : -1;
}

int DxDeleteAllSounds() {
  std::lock_guard<std::mutex> g(Lock());
  DeleteAllLocked();
  return 0;
}

bool DxIsSoundHandle(int handle) {
  std::lock_guard<std::mutex> g(Lock());
  return Live(handle) != nullptr;
}

int DxLiveSoundCount() {
  std::lock_guard<std::mutex> g(Lock());
  return int(Sounds().size());
}

int DxPlaySound(int handle, int loop, int fromTop) {
  std::lock_guard<std::mutex> g(Lock());
  Sound* s = Live(handle);
  if (!s) return -1;
  if (s->hasNextPan) {
    ApplyPan(*s, s->nextPan);
    s->hasNextPan = false;
  }
  s->looping = loop != 0;
  // A whole sound's buffer loops only whole: looping from a loop start or to a loop end, the
  // sound goes on as a stream of its own bytes (its duplicates keep the shared buffer).
  if (!s->stream && s->looping && (s->loopStart > 0 || s->loopEnd > 0)) {
    const int64_t at = fromTop ? 0 : PositionFrames(*s);
    if (StreamWholeSound(*s)) {
      RestartStream(*s, at);
      s->wantPlaying = true;
      QueueChunks(*s);
      alSourcePlay(s->source);
      return 0;
    }
  }
  ALint state = 0;
  alGetSourcei(s->source, AL_SOURCE_STATE, &state);
  if (!s->stream) {
    alSourcei(s->source, AL_LOOPING, s->looping ? AL_TRUE : AL_FALSE);
    if (fromTop) alSourceRewind(s->source);
    alSourcePlay(s->source);
    return 0;
  }
  // A paused stream resumes from its queue; anything else starts decoding afresh.
  if (fromTop || state != AL_PAUSED) {
    int64_t from = fromTop ? 0 : PositionFrames(*s);
    if (!fromTop && s->stream->ended && s->stream->queued.empty()) from = 0;
    RestartStream(*s, from);
  }
  s->wantPlaying = true;
  if (s->stream->decoder && !s->looping) s->stream->ended = false;
  QueueChunks(*s);
  alSourcePlay(s->source);
  return 0;
}

int DxStopSound(int handle) {
  std::lock_guard<std::mutex> g(Lock());
  Sound* s = Live(handle);
  if (!s) return -1;
  ALint state = 0;
  alGetSourcei(s->source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) alSourcePause(s->source);
  s->wantPlaying = false;
  return 0;
}

int DxIsSoundPlaying(int handle) {
  std::lock_guard<std::mutex> g(Lock());
  Sound* s = Live(handle);
  if (!s) return -1;
  if (s->stream) {
    // Fed here too, so that a stream that has just run out answers at once, not at the next feed.
    PumpStream(*s);
    return s->wantPlaying ? 1 : 0;
  }
  ALint state = 0;
  alGetSourcei(s->source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING ? 1 : 0;
}

int DxSetSoundVolume(int handle, int volume) {
  std::lock_guard<std::mutex> g(Lock());
  Sound* s = Live(handle);
  if (!s) return -1;
  s->volume = std::clamp(volume, 0, 255);
  alSourcef(s->source, AL_GAIN, GainOf(s->volume));
  return 0;
}

int DxGetSoundVolume(int handle) {
  std::lock_guard<std::mutex> g(Lock());
  Sound* s = Live(handle);
  return s ? s->volume : -1;
}

int DxSetSoundPan(int handle, int pan) {
  std::lock_guard<std::mutex> g(Lock());
  Sound* s = Live(handle);
  if (!s) return -1;
  ApplyPan(*s, pan);
  s->hasNextPan = false;
  return 0;
}

int DxSetNextSoundPan(int handle, int pan) {
  std::lock_guard<std::mutex> g(Lock());
  Sound* s = Live(handle);
  if (!s) return -1;
  s->nextPan = std::clamp(pan, -255, 255);
  s->hasNextPan = true;
  return 0;
}

int DxSetSoundFrequency(int handle, int hz) {
  std::lock_guard<std::mutex> g(Lock());
  Sound* s = Live(handle);
  if (!s) return -1;
  s->hz = hz > 0 ? hz : 0;
  ApplyFrequency(*s);
  return 0;
}

int DxGetSoundFrequency(int handle) {
  std::lock_guard<std::mutex> g(Lock());
  Sound* s = Live(handle);
  if (!s) return -1;
  return s->hz > 0 ? s->hz : s->data->rate;
}

int DxGetSoundBaseFrequency(int handle) {
  std::lock_guard<std::mutex> g(Lock());
  Sound* s = Live(handle);
  return s ? s->data->rate : -1;
}

int64_t DxGetSoundPositionSamples(int handle) {
  std::lock_guard<std::mutex> g(Lock());
  Sound* s = Live(handle);
  return s ? PositionFrames(*s) : -1;
}

int64_t DxGetSoundPositionMs(int handle) {
  std::lock_guard<std::mutex> g(Lock());
  Sound* s = Live(handle);
  if (!s || s->data->rate <= 0) return -1;
  return PositionFrames(*s) * 1000 / s->data->rate;
}

int DxSetSoundPositionMs(int handle, int64_t ms) {
  std::lock_guard<std::mutex> g(Lock());
  Sound* s = Live(handle);
  if (!s || ms < 0 || s->data->rate <= 0) return -1;
  int64_t frame = ms > INT64_MAX / s->data->rate ? INT64_MAX : ms * s->data->rate / 1000;
  if (s->data->frames > 0) frame = std::min(frame, s->data->frames);
  if (!s->stream) {
    alSourcei(s->source, AL_SAMPLE_OFFSET, ALint(std::min<int64_t>(frame, INT32_MAX)));
    return 0;
  }
  bool playing = s->wantPlaying;
  RestartStream(*s, frame);
  if (playing) {
    QueueChunks(*s);
    alSourcePlay(s->source);
  }
  return 0;
}

int64_t DxGetSoundLengthSamples(int handle) {
  std::lock_guard<std::mutex> g(Lock());
  Sound* s = Live(handle);
  return s ? s->data->frames : -1;
}

int64_t DxGetSoundLengthMs(int handle) {
  std::lock_guard<std::mutex> g(Lock());
  Sound* s = Live(handle);
  if (!s || s->data->rate <= 0) return -1;
  return s->data->frames * 1000 / s->data->rate;
}

int DxSetSoundLoopStartSamples(int handle, int64_t sample) {
  std::lock_guard<std::mutex> g(Lock());
  Sound* s = Live(handle);
  if (!s) return -1;
  s->loopStart = std::max<int64_t>(0, sample);
  return 0;
}

int DxSetSoundLoopStartMs(int handle, int64_t ms) {
  int rate = DxGetSoundBaseFrequency(handle);
  if (rate <= 0) return -1;
  int64_t sample = ms <= 0 ? 0 : ms > INT64_MAX / rate ? INT64_MAX : ms * rate / 1000;
  return DxSetSoundLoopStartSamples(handle, sample);
}

int DxSetSoundLoopEndSamples(int handle, int64_t sample) {
  std::lock_guard<std::mutex> g(Lock());
  Sound* s = Live(handle);
  if (!s) return -1;
  s->loopEnd = std::max<int64_t>(0, sample);
  return 0;
}

std::string DxSoundComments(const void* bytes, size_t size) {
  if (!bytes || size == 0) return {};
  auto shared = std::make_shared<std::vector<uint8_t>>(static_cast<const uint8_t*>(bytes),
                                                       static_cast<const uint8_t*>(bytes) + size);
  std::unique_ptr<SoundDecoder> decoder = OpenSoundDecoder(shared);
  return decoder ? decoder->Comments() : std::string();
}
