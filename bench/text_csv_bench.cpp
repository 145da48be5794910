// Text and CSV work on large inputs, each as the frame it stalls: the string command reading
// a 1 MB text file and replacing by a regular expression over 1 MB, the frame a downloaded
// text lands in a string variable (1 MB and 99 MB, in UTF-8 and in the game-data code page),
// the commands that compare, read or copy the 99 MB downloaded text,
// and the database CSV command importing 10,000 rows of 9 fields, a 60 MB file and a 63 MiB
// unclosed quote, from the folder and from an archive. Times are per command or per landing; "worst_frame_ms" is the longest
// single frame of a landing or an import in CPU time (the work done in one frame, as before
// it went in slices or to a worker, is measured beside it).
#include <benchmark/benchmark.h>

#include <chrono>

#include <filesystem>
#include <fstream>
#include <string>

#include <time.h>
#include <unistd.h>

#include "app/subsystem_hooks.h"
#include "display/scene_requests.h"
#include "foundation/archive.h"
#include "foundation/error_report.h"
#include "foundation/game_files.h"
#include "foundation/game_state_reset.h"
#include "foundation/paths.h"
#include "foundation/text_encoding.h"
#include "gamedata/database.h"
#include "gamedata/data_file.h"
#include "gamedata/frame_state.h"
#include "gamedata/game_data_version.h"
#include "gamedata/system_values.h"
#include "gamedata/variables.h"
#include "interpreter/command_dispatch.h"
#include "interpreter/download_service.h"
#include "interpreter/event_interpreter.h"
#include "picture/picture_list.h"
#include "sound_input/download_state.h"
#include "sound_input/download_worker.h"
#include "text/text_expand.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kTarget = 3000001;
constexpr size_t kMiB = size_t{1} << 20;

// Lines of ASCII and kana, with numbers in them, up to `bytes`.
std::string SampleText(size_t bytes) {
  static const std::string kLine = "Line 12345: \xE3\x81\x82\xE3\x81\x84\xE3\x81\x86 text of the day, 678 more words\n";
  std::string text;
  text.reserve(bytes + kLine.size());
  while (text.size() < bytes) text += kLine;
  text.resize(bytes);
  // Never end inside a character.
  while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
  if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0xC0) text.pop_back();
  return text;
}

// A scratch game folder for the files of one benchmark, removed at the end.
class ScratchGame {
 public:
  explicit ScratchGame(const char* name) {
    folder_ = fs::temp_directory_path() / (std::string("bench-") + name + "-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    GameFolder = folder_.string() + "/";
  }
  ~ScratchGame() {
    std::error_code error;
    fs::remove_all(folder_, error);
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }

 private:
  fs::path folder_;
};

// The CPU time this thread has used, in milliseconds: a frame's cost whatever else the
// machine runs.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void StartGame() {
  RegisterSubsystemHooks();
  ResetGameState();
  SceneNumber = 1;
  GameDataVersion = 360;
}

bool RunCommand(EventCommand& command) {
  Game_EventInterpreter in;
  in.currentCommand = &command;
  return FindCommandRow(command.args[0]).handler(in);
}

// ---- The string command -----------------------------------------------------------------

// Reads a 1 MB text file into a string variable; range(0): 0 a UTF-8 file, 1 a code-page file
// (argument 4 = 2).
void BM_StringReadTextFile1MB(benchmark::State& state) {
  StartGame();
  ScratchGame game("read");
  const bool codePage = state.range(0) == 1;
  std::string text = SampleText(kMiB);
  if (codePage) text = Utf8ToCodePage(text.c_str(), DataLocaleName());
  game.Write("text.txt", text);
  EventCommand command;
  command.args = {122, kTarget, 0x500, 0, codePage ? 2 : 1};
  command.strings = {"text.txt"};
  for (auto _ : state) benchmark::DoNotOptimize(RunCommand(command));
  if (GetStringVariable(kTarget).size() < kMiB / 2) state.SkipWithError("the file was not read");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  ResetGameState();
}
BENCHMARK(BM_StringReadTextFile1MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The regular-expression replace of "(\d+)" by "[$1]" over a target of 1 MB.
void BM_StringRegexReplace1MB(benchmark::State& state) {
  StartGame();
  const std::string text = SampleText(kMiB);
  EventCommand command;
  command.args = {122, kTarget, 0x40400, 0};
  command.strings = {"(\\d+)", "[$1]"};
  for (auto _ : state) {
    state.PauseTiming();
    LiveVariables.SetStringVariable(kTarget, text);
    state.ResumeTiming();
    benchmark::DoNotOptimize(RunCommand(command));
  }
  if (std::string(GetStringVariable(kTarget)).find("[12345]") == std::string::npos) state.SkipWithError("no replacement");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  ResetGameState();
}
BENCHMARK(BM_StringRegexReplace1MB)->Unit(benchmark::kMillisecond);

// ---- The download's landing ---------------------------------------------------------------

// The frames a finished download takes to land its text in a string variable, as the
// worker leaves it: range(0) MB of text, range(1) 1 when the text is in the game-data code
// page, range(2) 1 when every line holds a code to expand, 2 when the text is nothing but
// codes. The worker's own part runs outside the timing.
// The received bytes of a landing benchmark's download (its arguments as below).
std::string LandingBody(const benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0)) * 1000000;
  std::string body = SampleText(bytes);
  if (state.range(2) == 1) {
    for (size_t at = body.find("Line "); at != std::string::npos; at = body.find("Line ", at + 5))
      body.replace(at, 5, "\\v[1]");
  } else if (state.range(2) == 2) {
    // Nothing but codes, a line end now and then.
    body.clear();
    while (body.size() < bytes) body += "\\v[1]\\v[2]\\s[2]\\v[3]\\v[4]\\v[5]\\v[6]\\v[7]\\v[8]\\v[9]\r\n";
  }
  if (state.range(1) == 1) body = Utf8ToCodePage(body.c_str(), DataLocaleName());
  return body;
}

void BM_DownloadLanding(benchmark::State& state) {
  StartGame();
  const size_t bytes = static_cast<size_t>(state.range(0)) * 1000000;
  const bool codePage = state.range(1) == 1;
  const std::string body = LandingBody(state);
  double worst = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    DownloadState& d = Download;
    d.active = true;
    d.request = DownloadRequest{};
    d.request.textOnly = true;
    d.request.stringVariable = kTarget;
    d.request.convertText = codePage;
    {
      DownloadedText prepared = PrepareDownloadedText(body, codePage, DataLocaleName());
      std::lock_guard<std::mutex> hold(d.receivedLock);
      d.text = std::move(prepared.text);
      d.textMayHoldCodes = prepared.mayHoldCodes;
    }
    d.workerResult.store(1);
    d.workerDone.store(true);
    state.ResumeTiming();
    while (d.active) {
      const double start = ThreadCpuMs();
      PollDownload(d);
      worst = std::max(worst, ThreadCpuMs() - start);
      ++frames;
    }
  }
  // A text of nothing but codes lands at about a fifth of its size.
  if (GetStringVariable(kTarget).size() < bytes / (state.range(2) == 2 ? 8 : 2)) state.SkipWithError("the text did not land");
  state.counters["worst_frame_ms"] = worst;
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  ResetGameState();
}
BENCHMARK(BM_DownloadLanding)
    ->Args({1, 0, 0})
    ->Args({1, 1, 0})
    ->Args({1, 1, 1})
    ->Args({99, 0, 0})
    ->Args({99, 1, 0})
    ->Args({99, 1, 1})
    ->Args({99, 0, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The same landings done whole in the frame the worker ends in, as they were before the
// expansion went in slices: the text's codes expanded at once and the text stored. Its time
// is that frame's.
void BM_DownloadLandingInOneFrame(benchmark::State& state) {
  StartGame();
  const bool codePage = state.range(1) == 1;
  const std::string body = LandingBody(state);
  for (auto _ : state) {
    state.PauseTiming();
    DownloadedText prepared = PrepareDownloadedText(body, codePage, DataLocaleName());
    state.ResumeTiming();
    std::string text = std::move(prepared.text);
    if (prepared.mayHoldCodes) text = ExpandTextCodes(std::move(text), -1, -1, 0, false, GetPictureFileName);
    SetStringVariable(kTarget, std::move(text));
  }
  ResetGameState();
}
BENCHMARK(BM_DownloadLandingInOneFrame)
    ->Args({99, 0, 0})
    ->Args({99, 1, 1})
    ->Args({99, 0, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The worker's reading of `body` as it arrives in pieces of the size libcurl hands over, the
// size announced or not, swept for codes piece by piece: what it hands over with the last byte.
ReceivedTextReading ReadAsTheWorker(const std::string& body, bool codePage, bool announced) {
  constexpr size_t kCurlPiece = 16384;
  ReceivedTextReading reading =
      StartReading(Download.receivedRound, codePage, codePage ? DataLocaleName() : std::string());
  for (size_t at = 0; at < body.size(); at += kCurlPiece) {
    TakeInReceived(reading, body.substr(at, kCurlPiece), announced ? body.size() : 0);
    SweepForCodes(reading);
  }
  return reading;
}

// The worker's part of a download into a string variable, the text converted from the
// game-data code page (range(0) MB): range(1) = 0 the text taken from the received bytes at the
// end (as before the worker read the bytes as they came), 1 the reading made as they arrive,
// with the size announced. An abort or a stop signal that comes meanwhile waits for a part.
void BM_DownloadPrepare(benchmark::State& state) {
  StartGame();
  const size_t bytes = static_cast<size_t>(state.range(0)) * 1000000;
  const std::string body = Utf8ToCodePage(SampleText(bytes).c_str(), DataLocaleName());
  for (auto _ : state) {
    if (state.range(1) == 1) benchmark::DoNotOptimize(ReadAsTheWorker(body, true, true));
    else benchmark::DoNotOptimize(PrepareDownloadedText(body, true, DataLocaleName()));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
  ResetGameState();
}
BENCHMARK(BM_DownloadPrepare)->Args({99, 0})->Args({99, 1})->Unit(benchmark::kMillisecond)->Iterations(2);

// ---- The database CSV command -------------------------------------------------------------

// A variable-database type of 9 fields (5 numbers, 4 texts) and one row.
void PrepareCsvType() {
  VariableDatabase.SetTypeCount(1);
  VariableDatabase.AppendFields(0, ByteList{1, 2, 1, 2, 1, 2, 1, 2, 1}, 9, IntList(9, 0));
  VariableDatabase.SetDataCount(0, 1);
}

// rows rows of 9 fields, each text cell padded to textBytes.
std::string CsvRows(int rows, size_t textBytes) {
  std::string text = "\xEF\xBB\xBF\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",\"h\",\"i\",\r\n";
  const std::string pad(textBytes, 'x');
  for (int r = 0; r < rows; ++r) {
    for (int f = 0; f < 9; ++f) {
      if (f % 2 == 0) text += std::to_string(r * 10 + f);
      else text += "\"\xE3\x81\x82,\"\"" + pad + "\"";
      text += ',';
    }
    text += "<<!--DATANAME--!>>Entry " + std::to_string(r) + ",\r\n";
  }
  return text;
}

// Runs the command on an interpreter frame after frame until its list ends, as the game
// does: a large file's rows are parsed on a worker while the command waits. Answers the
// longest frame in this thread's CPU time; `frames` gets the frames it took and `worstReal`
// (when given) the longest frame in real time, waits included.
double RunOverFrames(const EventCommand& command, int64_t& frames, double* worstReal = nullptr) {
  Game_EventInterpreter in;
  EventCommand end;
  end.args = {kEndOfListCode};
  in.ownCommands = {command, end};
  in.Start(in.ownCommands, -1, -1, -1, -1);
  double worst = 0;
  while (in.Running()) {
    const double start = ThreadCpuMs();
    const auto startReal = std::chrono::steady_clock::now();
    CommandsThisFrame = 0;
    in.Run();
    worst = std::max(worst, ThreadCpuMs() - start);
    if (worstReal != nullptr)
      *worstReal = std::max(*worstReal, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startReal).count());
    ++frames;
    // The rest of a frame: the game draws and waits for the next.
    if (in.Running()) usleep(1000);
  }
  return worst;
}

// Imports the file into type 0 from data 0, growing the type from one row to all of them:
// range(0) rows, range(1) bytes of each text cell. The command runs as the game runs it,
// over frames; "worst_frame_ms" is its longest frame (a file under 1 MiB is read whole in
// its first frame).
void BM_DatabaseCsvImport(benchmark::State& state) {
  StartGame();
  ScratchGame game("csv");
  const int rows = static_cast<int>(state.range(0));
  const std::string text = CsvRows(rows, static_cast<size_t>(state.range(1)));
  game.Write("data.csv", text);
  EventCommand command;
  command.args = {251, 0, 0, 0, 0, rows};
  command.strings = {"data.csv"};
  double worst = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    PrepareCsvType();
    state.ResumeTiming();
    worst = std::max(worst, RunOverFrames(command, frames));
  }
  if (VariableDatabase.DataCount(0) != rows || VariableDatabase.ReadInt(0, rows - 1, 0) != (rows - 1) * 10)
    state.SkipWithError("the file was not read whole");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["worst_frame_ms"] = worst;
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  ResetGameState();
}
BENCHMARK(BM_DatabaseCsvImport)->Args({10000, 4})->Args({10000, 1500})->Unit(benchmark::kMillisecond);

// The same import read, parsed and stored whole in one frame, as the command did before large
// files went to a worker: its time is that frame's.
void BM_DatabaseCsvImportInOneFrame(benchmark::State& state) {
  StartGame();
  ScratchGame game("csv1");
  const int rows = static_cast<int>(state.range(0));
  const std::string text = CsvRows(rows, static_cast<size_t>(state.range(1)));
  game.Write("data.csv", text);
  double worst = 0;
  for (auto _ : state) {
    state.PauseTiming();
    PrepareCsvType();
    state.ResumeTiming();
    const double start = ThreadCpuMs();
    benchmark::DoNotOptimize(VariableDatabase.ImportCsvGrowing("data.csv", 0, 0, rows));
    worst = std::max(worst, ThreadCpuMs() - start);
  }
  if (VariableDatabase.DataCount(0) != rows) state.SkipWithError("the file was not read whole");
  state.counters["worst_frame_ms"] = worst;
  ResetGameState();
}
BENCHMARK(BM_DatabaseCsvImportInOneFrame)->Args({10000, 1500})->Unit(benchmark::kMillisecond);

// A file of 63 MiB whose second line opens a quote that never closes: over frames as the
// game runs it (range(0) = 0) or whole in one frame as before (1).
void BM_DatabaseCsvUnclosedQuote(benchmark::State& state) {
  StartGame();
  ScratchGame game("quote");
  std::string text = "\"a\",\"b\",\r\n1,\"";
  text.resize(63 * kMiB, 'x');
  game.Write("open.csv", text);
  EventCommand command;
  command.args = {251, 0, 0, 0, 0, 10};
  command.strings = {"open.csv"};
  double worst = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    PrepareCsvType();
    state.ResumeTiming();
    if (state.range(0) == 0) {
      worst = std::max(worst, RunOverFrames(command, frames));
    } else {
      const double start = ThreadCpuMs();
      benchmark::DoNotOptimize(VariableDatabase.ImportCsvGrowing("open.csv", 0, 0, 10));
      worst = std::max(worst, ThreadCpuMs() - start);
      ++frames;
    }
  }
  state.counters["worst_frame_ms"] = worst;
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  ResetGameState();
}
BENCHMARK(BM_DatabaseCsvUnclosedQuote)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Files within the table limit shaped to stall a frame, read by the database CSV command
// (range(1) = 0, into type 0 from data 0) or the XY-array file command (1, into array 5
// from row 0) over frames as the game runs them: range(0) 0 one row of 30 M fields "1,",
// 1 one field of 60 MB, 2 one row of 15 M quoted fields "\"a\",", 3 one field of 60 MB
// stored as a text (the type's second field), 4 a data name of 60 MB. "worst_frame_ms" is
// the longest frame in CPU time, "worst_frame_real_ms" in real time.
std::string StallCsv(int64_t shape) {
  std::string text = "\"a\",\r\n";
  if (shape == 0) {
    text.reserve(text.size() + 60000000);
    for (int i = 0; i < 30000000; ++i) text += "1,";
  } else if (shape == 1) {
    text.append(60000000, 'x');
  } else if (shape == 3) {
    text += "1,\"";
    text.append(60000000, 'x');
    text += "\",";
  } else if (shape == 4) {
    text += "1,<<!--DATANAME--!>>";
    text.append(60000000, 'x');
    text += ",";
  } else {
    text.reserve(text.size() + 60000000);
    for (int i = 0; i < 15000000; ++i) text += "\"a\",";
  }
  return text + "\r\n";
}

void BM_CsvStallCases(benchmark::State& state) {
  StartGame();
  ScratchGame game("stall");
  game.Write("stall.csv", StallCsv(state.range(0)));
  EventCommand command;
  if (state.range(1) == 0) command.args = {251, 0, 0, 0, 0, 10};
  else command.args = {256, 5, 0, 0, 0, 10};
  command.strings = {"stall.csv"};
  double worst = 0, worstReal = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    PrepareCsvType();
    state.ResumeTiming();
    worst = std::max(worst, RunOverFrames(command, frames, &worstReal));
  }
  state.counters["worst_frame_ms"] = worst;
  state.counters["worst_frame_real_ms"] = worstReal;
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  ResetGameState();
}
BENCHMARK(BM_CsvStallCases)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_CsvStallCases)->Args({3, 0})->Args({4, 0})->Unit(benchmark::kMillisecond)->Iterations(1);

// The same files read, parsed and stored whole in one frame by the database CSV command's
// read (as a file in an archive, which no worker reads, still is).
void BM_CsvStallCasesInOneFrame(benchmark::State& state) {
  StartGame();
  ScratchGame game("stall1");
  game.Write("stall.csv", StallCsv(state.range(0)));
  double worst = 0;
  for (auto _ : state) {
    state.PauseTiming();
    PrepareCsvType();
    state.ResumeTiming();
    const double start = ThreadCpuMs();
    benchmark::DoNotOptimize(VariableDatabase.ImportCsvGrowing("stall.csv", 0, 0, 10));
    worst = std::max(worst, ThreadCpuMs() - start);
  }
  state.counters["worst_frame_ms"] = worst;
  ResetGameState();
}
BENCHMARK(BM_CsvStallCasesInOneFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same files served from an archive ("Csv.fenx", compressed and enciphered, standing for
// the folder "Csv/"): range(0) the shape, range(1) 0 the database CSV command over frames as
// the game runs it, 1 the XY-array file command over frames, 2 the database CSV read whole in
// one frame (as an archived file was read before it went to a worker too).
void BM_CsvStallCasesFromArchive(benchmark::State& state) {
  StartGame();
  ScratchGame game("stallarc");
  {
    const std::string text = StallCsv(state.range(0));
    const std::vector<uint8_t> packed = BuildArchive({{"stall.csv", std::vector<uint8_t>(text.begin(), text.end())}}, {});
    game.Write("Csv.fenx", std::string(packed.begin(), packed.end()));
  }
  ClearArchiveCache();
  SetArchiveLookup(&ReadArchivedFileResult);
  EventCommand command;
  if (state.range(1) == 1) command.args = {256, 5, 0, 0, 0, 10};
  else command.args = {251, 0, 0, 0, 0, 10};
  command.strings = {"Csv/stall.csv"};
  double worst = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    PrepareCsvType();
    state.ResumeTiming();
    if (state.range(1) == 2) {
      const double start = ThreadCpuMs();
      benchmark::DoNotOptimize(VariableDatabase.ImportCsvGrowing("Csv/stall.csv", 0, 0, 10));
      worst = std::max(worst, ThreadCpuMs() - start);
      ++frames;
    } else {
      worst = std::max(worst, RunOverFrames(command, frames));
    }
  }
  state.counters["worst_frame_ms"] = worst;
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  SetArchiveLookup(nullptr);
  ClearArchiveCache();
  ResetGameState();
}
BENCHMARK(BM_CsvStallCasesFromArchive)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The received text read as a system string for the first time with all of it there
// (range(0) MB of received bytes, range(1) 1 when the text is converted from the game-data code
// page): the frame that reads it, the system string's copy of the text included. range(2) = 0:
// the read takes all of it in (a first read just before the last bytes came); 1: the worker has
// handed over its reading made as the bytes arrived (the first read after the transfer).
void BM_DownloadedTextRead(benchmark::State& state) {
  StartGame();
  const bool codePage = state.range(1) == 1;
  std::string body = SampleText(static_cast<size_t>(state.range(0)) * 1000000);
  if (codePage) body = Utf8ToCodePage(body.c_str(), DataLocaleName());
  Download.request.convertText = codePage;
  double worst = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      std::lock_guard<std::mutex> hold(Download.receivedLock);
      Download.ClearReceived();
      Download.received = body;
      Download.hasBuffer = true;
    }
    Download.receivedText = {};
    if (state.range(2) == 1) {
      ReceivedTextReading reading = ReadAsTheWorker(body, codePage, true);
      std::lock_guard<std::mutex> hold(Download.receivedLock);
      HandOverReading(std::move(reading));
    }
    state.ResumeTiming();
    const double start = ThreadCpuMs();
    benchmark::DoNotOptimize(GetSystemString(22));
    worst = std::max(worst, ThreadCpuMs() - start);
    state.PauseTiming();
    {
      std::lock_guard<std::mutex> hold(Download.receivedLock);
      Download.finishedReading.reset();
    }
    state.ResumeTiming();
  }
  state.counters["worst_frame_ms"] = worst;
  ResetGameState();
}
BENCHMARK(BM_DownloadedTextRead)
    ->ArgsProduct({{99}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// One command on the downloaded text (range(0) MB received), the frame it runs in: 0 a
// condition whether the text holds "zzz" (it does not), 1 the variable command reading the
// text's leading number, 2 the variable command and 3 the string command setting a string
// variable to the text. The first two need no copy of the text; the sets copy it once.
void BM_DownloadedTextInCommands(benchmark::State& state) {
  StartGame();
  {
    std::lock_guard<std::mutex> hold(Download.receivedLock);
    Download.received = SampleText(static_cast<size_t>(state.range(0)) * 1000000);
    Download.hasBuffer = true;
  }
  constexpr int32_t kDownloadedText = 9900022;
  EventCommand command;
  switch (state.range(1)) {
    case 0:
      command.args = {112, 1, kDownloadedText | (2 << 28)};
      command.strings = {"zzz"};
      break;
    case 1: command.args = {121, 2000001, kDownloadedText, 0, 0x8}; break;
    case 2: command.args = {121, kTarget, kDownloadedText, 0, 0}; break;
    default: command.args = {122, kTarget, 1, kDownloadedText}; break;
  }
  benchmark::DoNotOptimize(GetDownloadedText().size());  // the text as the first read takes it in
  double worst = 0;
  for (auto _ : state) {
    const double start = ThreadCpuMs();
    benchmark::DoNotOptimize(RunCommand(command));
    worst = std::max(worst, ThreadCpuMs() - start);
  }
  state.counters["worst_frame_ms"] = worst;
  ResetGameState();
}
BENCHMARK(BM_DownloadedTextInCommands)
    ->ArgsProduct({{99}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The string command (range(2) = 122) or the variable command (121) setting a string variable
// to the 99 MB downloaded text, the frame it runs in, by what the variable held before
// (range(0)): 0 nothing, 1 an earlier text of the same size; range(1) the game data's version
// (below 340 the string command expands the stored text again). Beside it, the one copy of the
// text that the set asks for, made alone: range(0) = 2 into fresh memory, 3 into memory already
// in use (the copy's floor). Each frame is measured alone, its setup outside it.
void BM_DownloadedTextSet(benchmark::State& state) {
  StartGame();
  GameDataVersion = static_cast<int>(state.range(1));
  {
    std::lock_guard<std::mutex> hold(Download.receivedLock);
    Download.received = SampleText(99 * 1000000);
    Download.hasBuffer = true;
  }
  constexpr int32_t kDownloadedText = 9900022;
  EventCommand command;
  if (state.range(2) == 121) command.args = {121, kTarget, kDownloadedText, 0, 0};
  else command.args = {122, kTarget, 1, kDownloadedText};
  const std::string& text = GetDownloadedText();  // the text as the first read takes it in
  const int64_t before = state.range(0);
  double worst = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SetStringVariable(kTarget, before == 1 ? SampleText(text.size()) : std::string());
    std::string copy;
    if (before == 3) copy = SampleText(text.size());
    state.ResumeTiming();
    const double start = ThreadCpuMs();
    if (before == 2) copy = text;
    else if (before == 3) copy.assign(text);
    else benchmark::DoNotOptimize(RunCommand(command));
    worst = std::max(worst, ThreadCpuMs() - start);
    state.PauseTiming();
    benchmark::DoNotOptimize(copy.data());
    std::string().swap(copy);  // its memory let go outside the time
    state.ResumeTiming();
  }
  if (before < 2 && GetStringVariable(kTarget) != text) state.SkipWithError("the set changed the text");
  state.counters["worst_frame_ms"] = worst;
  ResetGameState();
}
BENCHMARK(BM_DownloadedTextSet)
    ->Args({0, 360, 122})
    ->Args({1, 360, 122})
    ->Args({0, 330, 122})
    ->Args({1, 330, 122})
    ->Args({0, 360, 121})
    ->Args({1, 360, 121})
    ->Args({2, 360, 122})
    ->Args({3, 360, 122})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The same text read once a frame while it arrives, a piece of about 1 MB a frame (an odd
// size, so that characters are cut between pieces): the worst frame that reads it, as the
// system string (range(2) = 1, a copy of the whole text made each read) or as the download's
// own text (0, what the read itself costs); range(3) = 1 when the server announced the size.
void BM_DownloadedTextReadWhileArriving(benchmark::State& state) {
  StartGame();
  const bool codePage = state.range(1) == 1;
  std::string body = SampleText(static_cast<size_t>(state.range(0)) * 1000000);
  if (codePage) body = Utf8ToCodePage(body.c_str(), DataLocaleName());
  Download.request.convertText = codePage;
  Download.Publish(DownloadState::kTotalBytes, state.range(3) == 1 ? static_cast<int32_t>(body.size()) : -1);
  constexpr size_t kPiece = 1000003;
  double worst = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      std::lock_guard<std::mutex> hold(Download.receivedLock);
      Download.ClearReceived();
      Download.hasBuffer = true;
    }
    state.ResumeTiming();
    for (size_t at = 0; at < body.size(); at += kPiece) {
      {
        std::lock_guard<std::mutex> hold(Download.receivedLock);
        Download.received.append(body, at, kPiece);
      }
      const double start = ThreadCpuMs();
      if (state.range(2) == 1) benchmark::DoNotOptimize(GetSystemString(22));
      else benchmark::DoNotOptimize(GetDownloadedText().size());
      worst = std::max(worst, ThreadCpuMs() - start);
      ++frames;
    }
  }
  state.counters["worst_frame_ms"] = worst;
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  ResetGameState();
}
BENCHMARK(BM_DownloadedTextReadWhileArriving)
    ->ArgsProduct({{99}, {0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
