// Speed of the road from an encoded item to its dated objects: the item (encoded
// once from its text, copied for every pass) is expanded (PolyMake), its phase
// diagram made, filled and set in time (TimeSet), then released. Items: repetitions of "{a b c d e, f g h i, j k l}"
// over terminals that play (prototypes of 1000 ms), and flat items of simple notes.
// "objects" counts the instances dated; the rate is theirs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "app/startup.h"
#include "bench/bench_support.h"
#include "core/memory.h"
#include "core/metronome_settings.h"
#include "core/run_state.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/encoder.h"
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "platform/clock.h"
#include "platform/responder.h"
#include "platform/text_engine.h"
#include "soundobjects/prototype_store.h"
#include "timing/item_timing.h"
#include "timing/phase_diagram.h"
#include "timing/time_setting.h"

namespace {

std::string ThreeFields(int64_t repetitions) {
  std::string text;
  for (int64_t r = 0; r < repetitions; ++r) text += "{a b c d e, f g h i, j k l} ";
  return text;
}

std::string Notes(int64_t n) {
  static const char* const kNames[] = {"C4", "D4", "E4", "F4", "G4", "A4", "B4", "C5"};
  std::string text;
  for (int64_t i = 0; i < n; ++i) {
    text += kNames[i % 8];
    text += ' ';
  }
  return text;
}

void Road(benchmark::State& state, const std::string& text) {
  if (!bench::Started<bench::PrototypeSession>(state)) return;
  Pclock = Qclock = 1.;
  Nature_of_time = 1;
  const char* first = text.c_str();
  const char* last = first + text.size() - 1;
  int status = 1;
  TokenArray encoded = Encode(0, 0, 0, &first, &last, nullptr, nullptr, nullptr, kItemText, nullptr, 0, &status);
  if (encoded == nullptr) {
    state.SkipWithError("the item could not be encoded");
    return;
  }
  int32_t kmax = 0;
  for (auto _ : state) {
    TokenArray item = GiveSpaceFor<int32_t>(HandleCount(encoded));
    if (item != nullptr) std::copy(*encoded, *encoded + HandleCount(encoded), *item);
    double approx = 0.;
    int r = item != nullptr ? PolyMake(&item, &approx, 1) : ABORT;
    Hdl<int32_t> lastcolumn = nullptr;
    int32_t tmin = 0, tmax = 0, maxseq = 0, nmax = 0;
    if (r == 1) r = MakeEventSpace(&lastcolumn);
    if (r == OK) r = TimeSet(item, &kmax, &tmin, &tmax, &maxseq, &nmax, lastcolumn, approx);
    ReleasePhaseDiagram(nmax, &lastcolumn);
    MyDisposeHandle(&item);
    if (r != OK) {
      state.SkipWithError("the item was not set in time (this build may lack the filling)");
      break;
    }
  }
  MyDisposeHandle(&encoded);
  state.counters["objects"] = kmax - 1;
  state.counters["objects/s"] =
      benchmark::Counter(static_cast<double>(kmax - 1), benchmark::Counter::kIsIterationInvariantRate);
}

// 2,000 repetitions, then 8,000 and 20,000 for the growth.
void BM_RoadThreeFieldExpressions(benchmark::State& state) { Road(state, ThreeFields(state.range(0))); }
BENCHMARK(BM_RoadThreeFieldExpressions)->Arg(2000)->Arg(8000)->Arg(20000)->Unit(benchmark::kMillisecond);

// 100,000 notes, then 10,000 and 400,000.
void BM_RoadFlatNotes(benchmark::State& state) { Road(state, Notes(state.range(0))); }
BENCHMARK(BM_RoadFlatNotes)->Arg(100000)->Arg(10000)->Arg(400000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
