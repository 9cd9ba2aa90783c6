// Speed of the time-setting: phase diagrams laid out as the filling makes them for
// repetitions of "{a b c d e, f g h i, j k l}" (three lines, 60 positions a
// repetition, twelve objects) and for a flat item of n objects, set in time with
// the default prototypes of twelve terminals of 1000 ms. "objects" counts the
// instances set in time (the closing out-time carrier included).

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
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "platform/clock.h"
#include "platform/responder.h"
#include "platform/text_engine.h"
#include "soundobjects/prototype_store.h"
#include "timing/item_timing.h"
#include "timing/phase_diagram.h"
#include "timing/phase_diagram_filling.h"
#include "timing/time_setting.h"

namespace {

// The session with an alphabet of twelve terminals and their prototypes.
class Session : public bench::Session {
 public:
  Session() {
    if (!ok_) return;
    TEH[wAlphabet]->SetText("a b c d e f g h i j k l\r");
    ok_ = CompileAlphabet() == OK && ResizeObjectSpace(1, Jvok + Jpatt, 0) == OK && Jvok == 14;
    for (int32_t j = 2; ok_ && j < Jvok; ++j) (*p_Dur)[j] = 1000;
  }
};

bool Started(benchmark::State& state) { return bench::Started<Session>(state); }

// A diagram of lines 0 to fields (the last one holds the closing carrier), each
// field's objects starting every step of its columns, over `columns` columns.
class Diagram {
 public:
  // steps[f]: columns between two objects of field f; width: columns of the item.
  bool Make(const std::vector<int32_t>& steps, int32_t width) {
    const int32_t fields = static_cast<int32_t>(steps.size());
    int64_t objects = 0;
    for (int32_t s : steps) objects += width / s;
    Maxevent = static_cast<int32_t>(objects) + 3;
    Minconc = static_cast<int16_t>(fields);
    Maxconc = static_cast<int16_t>(fields + 1);
    maxseq_ = width + 3;
    if (MakeEventSpace(&lastcolumn_) != OK) return false;
    p_T = GiveSpaceFor<int32_t>(maxseq_ + 2);
    legato_ = GiveSpaceFor<int16_t>(Maxevent);
    if (p_T == nullptr || legato_ == nullptr) return false;
    std::fill(*p_T, *p_T + maxseq_ + 2, 0);
    std::fill(*legato_, *legato_ + Maxevent, static_cast<int16_t>(0));
    (*p_Instance)[1].object = 1;
    int32_t k = 2;
    for (int32_t f = 0; f <= fields; ++f) {
      PhaseLine line = GiveSpaceFor<PhaseCell>(maxseq_ + 2);
      if (line == nullptr) return false;
      std::fill(*line, *line + maxseq_ + 2, -1);
      (*line)[0] = 1;
      const int32_t end = f < fields ? width + 1 : width + 2;
      for (int32_t c = 1; c < end; ++c) (*line)[c] = 0;
      if (f < fields) {
        for (int32_t c = 1; c <= width; c += steps[f]) {
          (*p_Instance)[k].object = static_cast<int16_t>(2 + (k % 12));
          (*line)[c] = k++;
        }
      } else {
        (*p_Instance)[k].object = -1;   // what remained attached at the end of the item
        (*line)[width + 1] = k++;
      }
      (*line)[end] = -1;
      (*p_Seq)[f] = line;
      (*lastcolumn_)[f] = end;
    }
    kmax_ = k - 1;
    nmax_ = fields;
    return true;
  }
  int Set() {
    int32_t nmax = nmax_, kmax = kmax_, tmin = 0, tmax = 0;
    return SetTimeObjects(kmax_ > 500, lastcolumn_, maxseq_, &nmax, &kmax, &tmin, &tmax, legato_);
  }
  int32_t Objects() const { return kmax_ - 1; }
  ~Diagram() {
    MyDisposeHandle(&legato_);
    ReleasePhaseDiagram(nmax_, &lastcolumn_);
  }

 private:
  Hdl<int32_t> lastcolumn_ = nullptr;
  Hdl<int16_t> legato_ = nullptr;
  int32_t maxseq_ = 0, nmax_ = 0, kmax_ = 1;
};

void SetInTime(benchmark::State& state, const std::vector<int32_t>& steps, int32_t width, double positionsPerBeat) {
  Ratio = Prod = positionsPerBeat;
  Kpress = 1.;
  Pclock = Qclock = 1.;
  Nature_of_time = 1;
  CorrectionFactor = 1.;
  Diagram diagram;
  if (!diagram.Make(steps, width)) {
    state.SkipWithError("no memory for the diagram");
    return;
  }
  for (auto _ : state) {
    if (diagram.Set() != OK) {
      state.SkipWithError("the time-setting failed");
      break;
    }
  }
  state.counters["objects"] = diagram.Objects();
  state.counters["objects/s"] =
      benchmark::Counter(static_cast<double>(diagram.Objects()), benchmark::Counter::kIsIterationInvariantRate);
}

// Repetitions of the three-field expression: 12 positions a beat, 5 beats each.
void BM_ThreeFieldExpressions(benchmark::State& state) {
  if (!Started(state)) return;
  SetInTime(state, {12, 15, 20}, static_cast<int32_t>(state.range(0)) * 60, 12.);
}
BENCHMARK(BM_ThreeFieldExpressions)->Arg(2000)->Arg(8000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

// A flat item of n objects, one a beat.
void BM_FlatItem(benchmark::State& state) {
  if (!Started(state)) return;
  SetInTime(state, {1}, static_cast<int32_t>(state.range(0)), 1.);
}
BENCHMARK(BM_FlatItem)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
