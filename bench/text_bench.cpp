// A long message redrawn every frame: 2,000 Japanese characters with an outline (25 lines of
// 80 at size 16) on a 1280 x 960 screen, none outside it. One iteration is the owner's frame:
// a layout pass and a drawing pass, up to the glyph batch handed to the renderer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "app/subsystem_hooks.h"
#include "bench_support.h"
#include "foundation/game_state_reset.h"
#include "gamedata/game_data_version.h"
#include "gamedata/screen_size.h"
#include "gamedata/screen_sound.h"
#include "picture/picture_list.h"
#include "platform/dx.h"
#include "text/font_settings.h"
#include "text/glyph_cache.h"
#include "text/text_expand.h"
#include "text/text_renderer.h"

namespace {

bool StartWorld() {
  static bool started = false;
  if (started) return true;
  if (DxIsInitialized()) DxShutdown();
  if (!benchsupport::StartHeadlessKit(1280, 960)) return false;
  RegisterSubsystemHooks();
  ResetGameState();
  ScreenWidth = 1280;
  ScreenHeight = 960;
  ScreenScale = 1;
  GameDataVersion = 350;
  LiveScreenSound.messageFontSize = 16;
  SetupFontsForLanguage();
  started = true;
  return true;
}

std::string LongMessage() {
  const std::string kana = "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん漢字";
  std::string text = "\x01\x02\x05";  // outline on
  size_t at = 0;
  for (int line = 0; line < 25; ++line) {
    for (int i = 0; i < 80; ++i) {
      text += kana.substr(at, 3);
      at = (at + 3) % kana.size();
    }
    if (line < 24) text += "\n";
  }
  return text;
}

// The long message, shown whole at once.
void LoadLongMessage(TextRenderer& r) {
  r.SourceText = LongMessage();
  r.Instant = 1;
}

void Frame(TextRenderer& r) {
  r.Draw(1, 1, false, 0);
  r.Draw(1, 1, true, 0);
  DxFlushTextBatch();
}

void BM_LongMessageFrame(benchmark::State& state) {
  if (!benchsupport::Started(state, StartWorld())) return;
  TextRenderer r;
  LoadLongMessage(r);
  Frame(r);  // glyphs cached
  for (auto _ : state) {
    // The driver's share (presenting the last frame) is left out: see the presented variant.
    state.PauseTiming();
    DxPresent();
    DxClearDrawScreen();
    state.ResumeTiming();
    Frame(r);
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_LongMessageFrame)->Unit(benchmark::kMillisecond);

// The same frame carried through to the window: what the GL driver does with the batch (on
// the headless kit a software rasterizer, so on the CPU) counts too.
void BM_LongMessageFramePresented(benchmark::State& state) {
  if (!benchsupport::Started(state, StartWorld())) return;
  TextRenderer r;
  LoadLongMessage(r);
  Frame(r);
  DxPresent();
  for (auto _ : state) {
    DxClearDrawScreen();
    Frame(r);
    DxPresent();
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_LongMessageFramePresented)->Unit(benchmark::kMillisecond);

void BM_LongMessageFirstFrame(benchmark::State& state) {
  if (!benchsupport::Started(state, StartWorld())) return;
  for (auto _ : state) {
    state.PauseTiming();
    DxRemoveAddedFonts();  // no glyph rendered, no font open
    ClearGlyphCache();
    TextRenderer r;
    LoadLongMessage(r);
    DxClearDrawScreen();
    state.ResumeTiming();
    Frame(r);
  }
}
BENCHMARK(BM_LongMessageFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

namespace {

// The layout pass alone: what the owner pays for measuring the text every frame.
void BM_LongMessageLayoutPass(benchmark::State& state) {
  if (!benchsupport::Started(state, StartWorld())) return;
  TextRenderer r;
  LoadLongMessage(r);
  Frame(r);
  for (auto _ : state) r.Draw(1, 1, false, 0);
}
BENCHMARK(BM_LongMessageLayoutPass)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

double MsSince(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The frames of a long message as the message window has them: its layout in 64 KB steps
// while 20 ms of the frame last, then three drawing frames.
struct LongTextFrames {
  double worstLayoutFrame = 0;
  int layoutFrames = 0;
  double worstDrawingFrame = 0;
};

// Lays the renderer's source text out and draws it as the window does; the glyphs are
// cached by a short message before.
void LayOutAndDraw(TextRenderer& r, LongTextFrames& frames) {
  frames.layoutFrames = 0;
  for (bool done = false; !done; ++frames.layoutFrames) {
    const auto start = std::chrono::steady_clock::now();
    done = r.LayOut(size_t{64} << 10, start + std::chrono::milliseconds(20));
    frames.worstLayoutFrame = std::max(frames.worstLayoutFrame, MsSince(start));
  }
  for (int frame = 0; frame < 3; ++frame) {
    const auto start = std::chrono::steady_clock::now();
    r.Draw(1, 1, true, 0);
    DxFlushTextBatch();
    frames.worstDrawingFrame = std::max(frames.worstDrawingFrame, MsSince(start));
    DxClearDrawScreen();
  }
}

void ReportFrames(benchmark::State& state, const LongTextFrames& frames) {
  state.counters["worst_layout_frame_ms"] = frames.worstLayoutFrame;
  state.counters["layout_frames"] = frames.layoutFrames;
  state.counters["worst_frame_ms"] = frames.worstDrawingFrame;
}

// A message of one line of range(0) KB (ASCII letters and nothing else), shown whole at once
// as the message window shows it. "whole_layout_ms" is the layout in one pass, as the window
// did it in the frame that took the text; "worst_layout_frame_ms" the longest of the frames
// that lay the text out as the window does now, "layout_frames" their number;
// "worst_frame_ms" the longest of three drawing frames after it.
void BM_LongLineFrames(benchmark::State& state) {
  if (!benchsupport::Started(state, StartWorld())) return;
  const std::string line(static_cast<size_t>(state.range(0)) << 10, 'a');
  double whole = 0;
  LongTextFrames frames;
  for (auto _ : state) {
    TextRenderer r;
    r.SourceText = "abc";
    r.Instant = 1;
    Frame(r);
    r.SourceText = line;
    const auto start = std::chrono::steady_clock::now();
    r.Draw(1, 1, false, 0);
    whole = std::max(whole, MsSince(start));
    r.LaidOutSource.clear();
    LayOutAndDraw(r, frames);
  }
  state.counters["whole_layout_ms"] = whole;
  ReportFrames(state, frames);
}
BENCHMARK(BM_LongLineFrames)->Arg(512)->Arg(8192)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

namespace {

// A message whose single ruby carries range(0) KB in its base (range(1) = 0) or in its
// reading (range(1) = 1), ASCII letters, laid out and drawn as the message window does it;
// the counters as for the long line.
void BM_LongRubyFrames(benchmark::State& state) {
  if (!benchsupport::Started(state, StartWorld())) return;
  const std::string bulk(static_cast<size_t>(state.range(0)) << 10, 'a');
  const bool inReading = state.range(1) == 1;
  const std::string ruby = "\x01\x02\x09";
  const std::string text = "x" + ruby + (inReading ? "b," + bulk : bulk + ",r") + "]y";
  LongTextFrames frames;
  for (auto _ : state) {
    TextRenderer r;
    r.SourceText = "x" + ruby + "ab,abr]y";  // its glyphs in both fonts
    r.Instant = 1;
    Frame(r);
    r.SourceText = text;
    LayOutAndDraw(r, frames);
  }
  ReportFrames(state, frames);
}
BENCHMARK(BM_LongRubyFrames)
    ->Args({8192, 0})
    ->Args({8192, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

namespace {

// A message holding one code whose argument is range(0) KB: an image's name (range(1) = 0),
// a sound's name (1), or a colour (2) or a size (3) of that many digits expanded as a
// message's codes are; laid out and drawn as the message window does it, the counters as
// for the long line.
void BM_LongArgumentFrames(benchmark::State& state) {
  if (!benchsupport::Started(state, StartWorld())) return;
  const int kind = static_cast<int>(state.range(1));
  const std::string bulk(static_cast<size_t>(state.range(0)) << 10, kind >= 2 ? '1' : 'a');
  std::string text;
  switch (kind) {
    case 0: text = "x\x01\x02\x17" + bulk + "]y"; break;
    case 1: text = "x\x01\x02\x2a" + bulk + "]y"; break;
    default:
      text = ExpandTextCodes((kind == 2 ? "x\\c[" : "x\\f[") + bulk + "]y", -1, -1, 0, false, GetPictureFileName);
      break;
  }
  LongTextFrames frames;
  for (auto _ : state) {
    TextRenderer r;
    r.SourceText = "xy1";  // its glyphs
    r.Instant = 1;
    Frame(r);
    r.SourceText = text;
    LayOutAndDraw(r, frames);
  }
  ReportFrames(state, frames);
  state.counters["text_bytes"] = double(text.size());
}
BENCHMARK(BM_LongArgumentFrames)
    ->Args({8192, 0})
    ->Args({8192, 1})
    ->Args({8192, 2})
    ->Args({8192, 3})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
