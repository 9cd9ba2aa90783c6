// Speed of the browser display's state: a grammar of 600 rules in its window, the
// whole state made for a page that has nothing yet (the menus, the windows, the text
// converted to UTF-8 and quoted), and the state of the next turn, when nothing changed.
// Goal: the window shown in under 200 ms, of which this is the program's part.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "frontends/ui_state.h"
#include "platform/text_engine.h"
#include "platform/windows.h"

namespace {

// The Grammar window in front, holding 600 rules.
bool ShowBigGrammar() {
  if (!bench::TheSession().ok()) return false;
  std::string rules = "ORD\r";
  for (int k = 0; k < 600; ++k)
    rules += "S" + std::to_string(k) + " --> C4 D4 E4 S" + std::to_string(k + 1) + "\r";
  TEH[wGrammar]->SetText(rules);
  ShowWindowInFront(wGrammar);
  return true;
}

void BM_WholeStateOf600Rules(benchmark::State& state) {
  if (!bench::Started(state, ShowBigGrammar())) return;
  UiState ui;
  std::size_t bytes = 0;
  for (auto _ : state) {
    ui.Forget();
    const std::string message = ui.StateMessage();
    bytes = message.size();
    benchmark::DoNotOptimize(message.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WholeStateOf600Rules)->Unit(benchmark::kMillisecond);

void BM_UnchangedStateOf600Rules(benchmark::State& state) {
  if (!bench::Started(state, ShowBigGrammar())) return;
  UiState ui;
  ui.StateMessage();
  for (auto _ : state) {
    const std::string message = ui.StateMessage();
    benchmark::DoNotOptimize(message.data());
  }
}
BENCHMARK(BM_UnchangedStateOf600Rules)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
