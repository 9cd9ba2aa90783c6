// Speed of the filling of the phase diagram, once the item is expanded: repeated
// three-field expressions "{a b c d e, f g h i, j k l}" (2,000 repetitions, then
// smaller and larger) and flat items of simple notes (100,000, then smaller and
// larger), the terminals a to l being prototypes with a MIDI code. Each iteration
// makes the diagram's tables, fills them and releases them; "instances" counts the
// instances made, "columns" the diagram's columns.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/bench_support.h"
#include "core/memory.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "grammar/tokens.h"
#include "platform/macroman.h"
#include "platform/text_engine.h"
#include "soundobjects/prototype_store.h"
#include "timing/item_timing.h"
#include "timing/phase_diagram.h"
#include "timing/phase_diagram_filling.h"

namespace {

TokenArray ThreeFields(int64_t repetitions) {
  bench::TokenBuilder b;
  for (int64_t r = 0; r < repetitions; ++r) {
    b.Sign(kSignOpenBrace);
    b.Symbols(5, 0);
    b.Sign(kSignComma);
    b.Symbols(4, 5);
    b.Sign(kSignComma);
    b.Symbols(3, 9);
    b.Sign(kSignCloseBrace);
  }
  return b.Make();
}

TokenArray Notes(int64_t n) {
  bench::TokenBuilder b;
  for (int64_t i = 0; i < n; ++i) b.Pair(T25, static_cast<int32_t>(48 + i % 24));
  return b.Make();
}

void Fill(benchmark::State& state, TokenArray item) {
  if (!bench::Started<bench::PrototypeSession>(state)) return;
  double approx = 0.;
  if (item == nullptr || PolyMake(&item, &approx, 1) != 1) {
    state.SkipWithError("the item could not be expanded");
    MyDisposeHandle(&item);
    return;
  }
  const int32_t maxevent = Maxevent;
  int32_t kmax = 0, maxseq = 0, nmax = 0;
  for (auto _ : state) {
    Maxevent = maxevent;
    Hdl<int32_t> lastcolumn = nullptr;
    Hdl<int16_t> legato = nullptr;
    int bigitem = 0;
    int r = MakeEventSpace(&lastcolumn);
    if (r == OK) {
      legato = GiveSpaceFor<int16_t>(Maxevent);
      r = legato == nullptr ? ABORT
                            : FillPhaseDiagram(item, &kmax, &maxseq, &nmax, lastcolumn, approx, &bigitem, &legato);
    }
    ReleasePhaseDiagram(nmax, &lastcolumn);
    MyDisposeHandle(&legato);
    if (r != 1) {
      state.SkipWithError("the filling failed");
      break;
    }
  }
  MyDisposeHandle(&item);
  state.counters["instances"] = kmax - 1;
  state.counters["columns"] = maxseq;
  state.counters["instances/s"] =
      benchmark::Counter(static_cast<double>(kmax - 1), benchmark::Counter::kIsIterationInvariantRate);
}

// 2,000 repetitions, then 500, 1,000, 4,000 and 8,000 to show the growth.
void BM_FillThreeFieldExpressions(benchmark::State& state) { Fill(state, ThreeFields(state.range(0))); }
BENCHMARK(BM_FillThreeFieldExpressions)
    ->Arg(2000)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);

// 100,000 notes, then 25,000, 50,000, 200,000 and 400,000.
void BM_FillFlatNotes(benchmark::State& state) { Fill(state, Notes(state.range(0))); }
BENCHMARK(BM_FillFlatNotes)
    ->Arg(100000)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(200000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
