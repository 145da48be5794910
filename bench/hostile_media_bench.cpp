// What the hostile image and movie files cost: each through the general image loader alone
// (SDL2_image, no header check: what a decode of the file costs) and through the player's
// loaders, side by side. Images decode in a child process, so that each figure has a peak
// memory of its own (`peak_MiB`, the child's growth over the parent's).
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <climits>
#include <fstream>
#include <iterator>
#include <functional>
#include <thread>

#include "../tests/support/hostile_media.h"
#include "../tests/support/movie_file_source.h"
#include "bench_inputs.h"
#include "bench_support.h"
#include "foundation/archive.h"
#include "foundation/archive_stream.h"
#include "foundation/error_report.h"
#include "picture/picture_movie.h"
#include "platform/dx.h"
#include "platform/heap_warmup.h"

namespace {

using namespace testsupport;
using benchinputs::NoiseJpeg;

long PeakKiB(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_maxrss;
}

// Runs `load` in a child process: its seconds, and the child's peak memory over the parent's.
void TimeInChild(benchmark::State& state, const std::function<void()>& load) {
  double seconds = 0, peakMiB = 0;
  for (auto _ : state) {
    const long parentKiB = PeakKiB(RUSAGE_SELF);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
      load();
      _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peakMiB = std::max(peakMiB, (usage.ru_maxrss - parentKiB) / 1024.0);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["peak_MiB"] = peakMiB;
  state.counters["s_per_load"] = seconds / static_cast<double>(state.iterations());
}

// The files: a TIFF naming each side twice (8192 then 1), a JPEG of 2048 x 2048 in 1000
// scans, a 1 x 1 PNG with 4 GiB of deflated zeros past its row; then the costliest JPEGs the
// scan bounds let through: 8192 x 8192 in 16 scans, 2048 x 2048 in 64; and 8192 x 8192 in
// one scan, the decode that the first of those repeats scans of.
const Bytes& Fixture(int which) {
  static const Bytes tiff = TiffOf(true, {{{256, 4, 1, 8192}, {256, 4, 1, 1}, {257, 4, 1, 8192}, {257, 4, 1, 1},
                                          {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1}, {273, 4, 1, 8},
                                          {277, 3, 1, 1}, {278, 4, 1, 8192}, {279, 4, 1, 4}}},
                                   Bytes{1, 2, 3, 4});
  static const Bytes jpeg = ProgressiveJpeg(2048, 2048, 1000);
  static const Bytes png = PngWithTail(4096);
  static const Bytes largest = ProgressiveJpeg(8192, 8192, 16);
  static const Bytes mostScans = ProgressiveJpeg(2048, 2048, 64);
  static const Bytes largestOnce = ProgressiveJpeg(8192, 8192, 1);
  const Bytes* all[] = {&tiff, &jpeg, &png, &largest, &mostScans, &largestOnce};
  return *all[which];
}

void BM_HostileImageGeneralLoader(benchmark::State& state) {
  const Bytes& bytes = Fixture(static_cast<int>(state.range(0)));
  TimeInChild(state, [&bytes] {
    SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (s) SDL_FreeSurface(s);
  });
}

void BM_HostileImagePlayer(benchmark::State& state) {
  const Bytes& bytes = Fixture(static_cast<int>(state.range(0)));
  TimeInChild(state, [&bytes] {
    const int soft = DxLoadSoftImage(bytes.data(), bytes.size());
    if (soft != -1) DxDeleteSoftImage(soft);
  });
}

// Arguments: 0 the TIFF, 1 the JPEG, 2 the PNG; 3 and 4 the JPEGs at the bounds, 5 the first
// of them in one scan.
BENCHMARK(BM_HostileImageGeneralLoader)->DenseRange(0, 2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileImagePlayer)->DenseRange(0, 5)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// A Motion-JPEG AVI of three 12288 x 12288 frames (which its headers name, or say are
// 16 x 16), loaded and its first frame shown: held to the largest texture side alone, as
// before, and to the decoded-image bound. In the process (the renderer is the kit's), the
// bounded runs first: `peak_MiB` is the growth of the process's peak.
void BM_HostileMovie(benchmark::State& state) {
  if (!benchsupport::Started(state, benchsupport::StartHeadlessKit(64, 64))) return;
  const bool headersTell = state.range(0) == 1;
  const int64_t maxPixels = state.range(1) == 1 ? INT_MAX : int64_t{8192} * 8192;
  const Bytes avi = headersTell ? MotionJpegAvi(12288, 12288, JpegFrame(12288, 12288), 3)
                                : MotionJpegAvi(16, 16, JpegFrame(12288, 12288), 3);
  // The movie libraries open with the first movie: not timed.
  static const bool opened = [] {
    const int movie = DxLoadMovieSource(testsupport::MovieFileSource(MotionJpegAvi(16, 16, JpegFrame(16, 16), 1)), 256);
    DxCloseHandle(movie);
    return movie > 0;
  }();
  if (!opened) state.SkipWithError("no movie libraries");
  const long before = PeakKiB(RUSAGE_SELF);
  for (auto _ : state) {
    const int movie = DxLoadMovieSource(testsupport::MovieFileSource(avi), maxPixels);
    if (movie > 0) DxCloseHandle(movie);
  }
  state.counters["peak_MiB"] = (PeakKiB(RUSAGE_SELF) - before) / 1024.0;
}

// Arguments: whether the headers name the frames' size; whether only the side is held (before).
BENCHMARK(BM_HostileMovie)->Args({1, 0})->Args({0, 0})->Args({0, 1})->Args({1, 1})->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A movie picture's frames as the game runs them, on the kit's own clock: the frame that
// loads the movie and starts it, then every frame asking its time and state (what the
// picture's update does) and drawing it over the 640 x 480 screen, paced at 60 frames a
// second, until the movie stops. "worst_frame_ms" is the longest frame in real time (the
// load, and the upload of the frame shown, included; the decoding runs on the movie's own
// thread), "load_ms" the frame that loads it, "refused" 1 when the movie was not loaded,
// "movie_frames_converted" the movie's frames that reached the texture's pixels (all of them
// when the machine keeps up; the ones the clock passed over are not converted).
void PlayAsTheGame(benchmark::State& state, const Bytes& movieBytes) {
  KeepLargeFreedBlocks();  // as the player does at its start
  // The movie libraries open with the first movie: not timed.
  const int first = DxLoadMovieSource(testsupport::MovieFileSource(MotionJpegAvi(16, 16, JpegFrame(16, 16), 1)), 256);
  if (first <= 0) return state.SkipWithError("no movie libraries");
  DxCloseHandle(first);
  using Clock = std::chrono::steady_clock;
  double worst = 0, loadMs = 0;
  int64_t frames = 0, converted = 0;
  bool refused = false;
  for (auto _ : state) {
    constexpr auto kFrame = std::chrono::microseconds(16667);
    std::unique_ptr<DxByteSource> file = testsupport::MovieFileSource(movieBytes);  // the game opens the file
    bool reported = false;
    auto start = Clock::now();
    const int movie = PictureMovieOpenSource(std::move(file), "Movie/bench.avi", &reported);
    if (movie > 0) DxPlayMovie(movie);
    loadMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    worst = std::max(worst, loadMs);
    refused = movie <= 0;
    // At most a minute of frames.
    for (int n = 0; movie > 0 && n < 3600; ++n) {
      std::this_thread::sleep_until(start + kFrame);
      start = Clock::now();
      DxGetMovieTime(movie);
      const bool playing = DxGetMovieState(movie) == 1;
      DxClearDrawScreen();
      DxDrawImageStretched(0, 0, 640, 480, movie, 0);
      DxPresent();
      worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      ++frames;
      if (!playing) break;
    }
    converted = movie > 0 ? dxtest::MovieFramesConverted(movie) : 0;
    if (movie > 0) DxCloseHandle(movie);
  }
  state.counters["file_KB"] = static_cast<double>(movieBytes.size()) / 1e3;
  state.counters["movie_frames_converted"] = static_cast<double>(converted);
  state.counters["load_ms"] = loadMs;
  state.counters["worst_frame_ms"] = worst;
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  state.counters["refused"] = refused ? 1 : 0;
}

// Motion-JPEG movies: range(0) x range(1) the frames' size, range(2) 0 frames with their
// blocks missing (cheap to decode, the file of 300 such frames is a few hundred KB), 1 frames
// of noise. 50 frames at 25 a second: 2 s of movie.
void BM_MovieFramesAsPlayed(benchmark::State& state) {
  if (!benchsupport::Started(state, benchsupport::StartHeadlessKit(640, 480))) return;
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const Bytes frame = state.range(2) == 0 ? JpegFrame(w, h) : NoiseJpeg(w, h);
  PlayAsTheGame(state, MotionJpegAvi(w, h, frame, 50));
}

// The demo's movie (MPEG-1 with its sound track, in an MPEG program stream), as the demo's
// picture room plays it.
void BM_DemoMovieFramesAsPlayed(benchmark::State& state) {
  if (!benchsupport::Started(state, benchsupport::StartHeadlessKit(640, 480))) return;
  std::ifstream in(BENCH_DEMO_GAME "/Data/Movie/demo_loop.mpg", std::ios::binary);
  const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return state.SkipWithError("the demo game is not built");
  PlayAsTheGame(state, bytes);
}

BENCHMARK(BM_DemoMovieFramesAsPlayed)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_MovieFramesAsPlayed)
    ->Args({8192, 8192, 0})
    ->Args({3840, 2160, 0})
    ->Args({3840, 2160, 1})
    ->Args({2048, 1152, 0})
    ->Args({2048, 1152, 1})
    ->Args({1920, 1080, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The frame that shows a movie packed in a ".fenx" archive (a motion-JPEG movie of noise,
// about 240 MB, stored as is and enciphered as the packer leaves a movie it cannot shrink),
// then a second of its frames, each reading the movie's length as picture properties 21 and
// 22 do. "load_ms" is the frame that finds and loads it, "worst_frame_ms" the longest frame,
// "load_frame_MB" what the load frame added to the process's peak memory,
// "first_frame_frames" the game frames after the load until its first frame was converted,
// "worst_length_read_ms" the longest read of its length.
void BM_ArchivedMovieLoadFrame(benchmark::State& state) {
  if (!benchsupport::Started(state, benchsupport::StartHeadlessKit(640, 480))) return;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("archived_movie_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  {
    const Bytes movie = MotionJpegAvi(640, 480, NoiseJpeg(640, 480), 600);
    state.counters["file_MB"] = static_cast<double>(movie.size()) / 1e6;
    const std::vector<uint8_t> archive = BuildArchive({{"Movie/big.avi", movie}}, ArchiveWriteOptions{});
    std::ofstream(folder / "Data.fenx", std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
  }
  const std::string saved = GameFolder;
  GameFolder = folder.string() + "/";
  ClearArchiveCache();
  // Opens the libraries: not timed.
  const int first = DxLoadMovieSource(testsupport::MovieFileSource(MotionJpegAvi(16, 16, JpegFrame(16, 16), 1)), 256);
  if (first > 0) DxCloseHandle(first);
  using Clock = std::chrono::steady_clock;
  const auto msSince = [](Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); };
  double worst = 0, loadMs = 0, addedMb = 0, worstLengthRead = 0;
  int firstFrameFrames = -1;
  for (auto _ : state) {
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    auto start = Clock::now();
    bool reported = false;
    int movie = -1;
    std::unique_ptr<DxByteSource> source;
    if (OpenArchivedFileStreamResult("Data/Movie/big.avi", UINT64_MAX, source) == BoundedReadResult::kRead)
      movie = PictureMovieOpenSource(std::move(source), "Movie/big.avi", &reported);
    if (movie > 0) DxPlayMovie(movie);
    loadMs = msSince(start);
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    addedMb = static_cast<double>(after.ru_maxrss - before.ru_maxrss) / 1024.0;
    worst = std::max(worst, loadMs);
    for (int n = 1; movie > 0 && n <= 60; ++n) {
      std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
      start = Clock::now();
      DxGetMovieTime(movie);
      if (firstFrameFrames < 0 && dxtest::MovieFramesConverted(movie) > 0) firstFrameFrames = n;
      const auto read = Clock::now();
      benchmark::DoNotOptimize(DxGetMovieFrameCount(movie));
      worstLengthRead = std::max(worstLengthRead, msSince(read));
      DxClearDrawScreen();
      DxDrawImageStretched(0, 0, 640, 480, movie, 0);
      DxPresent();
      worst = std::max(worst, msSince(start));
    }
    if (movie > 0) DxCloseHandle(movie);
    else state.SkipWithError("the movie did not load");
  }
  GameFolder = saved;
  ClearArchiveCache();
  std::filesystem::remove_all(folder);
  state.counters["load_ms"] = loadMs;
  state.counters["worst_frame_ms"] = worst;
  state.counters["load_frame_MB"] = addedMb;
  state.counters["first_frame_frames"] = firstFrameFrames;
  state.counters["worst_length_read_ms"] = worstLengthRead;
}
// In a process of its own (--benchmark_filter), so that the peak memory is its own.
BENCHMARK(BM_ArchivedMovieLoadFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
