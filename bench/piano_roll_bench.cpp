// Speed of the piano roll of a large item, drawn as the performance draws it (the
// Graphic window's picture opened, the ruler, the scale lines, one bar per note in
// its channel's colour, the picture closed and the key scale drawn) and then written
// as PNG (the window's picture replayed into a raster and encoded), against a bare
// loop that only fills the same bar rectangles into a raster of the same size.
//
// The item has N notes (100,000, then fewer) on keys 24 to 119 and the 16 channels,
// one every 2 ms and each 300 ms long, so that the picture grows with N: 20,000
// pixels wide for 100,000 notes at the default scale (a pixel for 10 ms). "vs_bare"
// is the best time of one piano roll over the best time of the bare loop for the
// same notes; the goal is below 10, and both grow linearly in N. About half of the
// piano roll's time is the PNG encoder's, which takes every pixel of the picture.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "app/diagrams.h"
#include "app/item_graphic.h"
#include "app/piano_roll_drawing.h"
#include "app/window_pictures.h"
#include "bench/bench_support.h"
#include "core/colors.h"
#include "core/display_settings.h"
#include "core/memory.h"
#include "core/window_table.h"
#include "platform/drawing.h"
#include "platform/png_writer.h"
#include "platform/raster.h"
#include "timing/performance_params.h"
#include "timing/piano_roll.h"

namespace {

struct Note {
  int key, channel;
  int32_t start, end;
};

std::vector<Note> Notes(int64_t n, int64_t spacing) {
  std::vector<Note> notes;
  notes.reserve(static_cast<std::size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    const int32_t start = static_cast<int32_t>(i * spacing);
    notes.push_back(Note{24 + static_cast<int>((i * 37) % 96), static_cast<int>(i % 16), start, start + 300});
  }
  return notes;
}

PianoRollFrame FrameOf(const std::vector<Note>& notes) {
  PianoRollRange range;
  range.lowest = 24;
  range.highest = 120;
  range.latest = notes.empty() ? 0 : notes.back().end;
  return MakePianoRollFrame(range, 0);
}

// One piano roll of the notes, written as PNG; the PNG's size.
std::size_t DrawAndWrite(const std::vector<Note>& notes, const PianoRollFrame& f,
                         Hdl<Hdl<SequencePerformance>> lines) {
  const plat::LongRect rect{0, 0, f.height, f.width};
  const plat::SavedPort saved;
  if (app::OpenGraphic(wGraphic, rect, NO) != OK) return 0;
  int32_t axis = 0;
  int overflow = 0;
  app::DrawItemBackground(rect, 0, WindowTextSize[wGraphic] + 2, kPianoKeyHeight, f.left, NO, nullptr, &axis,
                          f.backgroundTop, &overflow);
  DrawPianoRollScale(f);
  SequencePerformance& line = **(*lines)[0];
  for (const Note& n : notes) {
    line.starttime[n.key] = n.start;
    app::DrawPianoNote(n.key, 0, n.channel, n.end, lines, f.left, f.top, kPianoKeyHeight, f.range.lowest,
                       f.range.highest, rect, &overflow);
  }
  app::CloseGraphic(wGraphic, f.width, f.height, overflow, rect);
  app::DrawNoteScale(wGraphic, f.range.lowest, f.range.highest, kPianoKeyHeight, f.left, f.top);
  plat::Raster raster;
  std::vector<uint8_t> png;
  std::string error;
  if (!app::RenderWindowPicture(wGraphic, &raster) || !plat::EncodePNG(raster, &png, &error)) return 0;
  return png.size();
}

// The bare loop: the same bars filled into a raster of the same size.
int64_t FillBars(const std::vector<Note>& notes, const PianoRollFrame& f) {
  plat::Raster raster(f.width, f.height);
  const double scale = static_cast<double>(GraphicScaleP) / GraphicScaleQ / 10.;
  for (const Note& n : notes) {
    const int32_t x = f.left + static_cast<int32_t>(n.start * scale + 0.5);
    const int32_t length = static_cast<int32_t>(n.end * scale + 0.5) - static_cast<int32_t>(n.start * scale + 0.5);
    const int32_t y = f.top + (f.range.highest - n.key) * kPianoKeyHeight;
    raster.Fill(plat::LongRect{y, x, y + kPianoKeyHeight, x + length + 1}, plat::PixelOf(PianoColor[n.channel]));
  }
  return raster.At(f.left, f.top);
}

// N notes spacing ms apart.
void PianoRoll(benchmark::State& state, int64_t spacing) {
  if (!bench::Started(state)) return;
  const std::vector<Note> notes = Notes(state.range(0), spacing);
  const PianoRollFrame f = FrameOf(notes);
  Hdl<Hdl<SequencePerformance>> lines = GiveSpaceFor<Hdl<SequencePerformance>>(1);
  if (lines == nullptr || ((*lines)[0] = NewSequencePerformance()) == nullptr) {
    state.SkipWithError("no memory");
    return;
  }
  // The ratio takes the best time of each, the machine being shared.
  constexpr int kBareRuns = 20;
  double bare = 1e9, ours = 1e9;
  for (int i = 0; i < kBareRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(FillBars(notes, f));
    bare = std::min(bare, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    bytes = DrawAndWrite(notes, f, lines);
    benchmark::DoNotOptimize(bytes);
    ours = std::min(ours, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  if (bytes == 0) state.SkipWithError("the piano roll was not drawn");
  state.counters["vs_bare"] = ours / bare;
  state.counters["png_kB"] = static_cast<double>(bytes) / 1024.;
  state.counters["pixels"] = static_cast<double>(f.width) * f.height;
  state.SetComplexityN(state.range(0));
  DisposeSequencePerformance(&(*lines)[0]);
  MyDisposeHandle(&lines);
}

constexpr int64_t kSpacing = 2;   // ms between the notes

void BM_PianoRoll(benchmark::State& state) { PianoRoll(state, kSpacing); }
BENCHMARK(BM_PianoRoll)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_BareFill(benchmark::State& state) {
  const std::vector<Note> notes = Notes(state.range(0), kSpacing);
  const PianoRollFrame f = FrameOf(notes);
  for (auto _ : state) benchmark::DoNotOptimize(FillBars(notes, f));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BareFill)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
