// Speed of produce-all: every item of a grammar enumerated, checked against the
// items before through the repetition file, and printed into the Data window. The
// grammars differ only in how many of their rules can apply (c^5 items of five
// symbols, from 1,024 to 100,000), so that the cost per item shows whether the
// enumeration grows linearly with the number of items.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/bench_support.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compiled_grammar.h"
#include "grammar/production.h"
#include "platform/text_engine.h"

namespace {

// Five variables rewritten leftmost first (LIN), each by c rules of the ten it has:
// the others rewrite a variable that never occurs, so that every grammar has the
// same 51 rules. c^5 items, each reached by one derivation.
std::string Grammar(int c) {
  std::string g = "LIN\rS --> V1 V2 V3 V4 V5\r";
  char line[80];
  for (int v = 1; v <= 5; ++v)
    for (int t = 0; t < 10; ++t) {
      std::snprintf(line, sizeof line, "%s%d --> x%d\r", t < c ? "V" : "W", v, t);
      g += line;
    }
  return g;
}

int64_t Lines(const std::string& text) {
  int64_t n = 0;
  for (char c : text) n += c == '\r';
  return n;
}

void BM_ProduceAllItems(benchmark::State& state) {
  if (!bench::Started(state)) return;
  const int c = static_cast<int>(state.range(0));
  TEH[wAlphabet]->SetText("x0 x1 x2 x3 x4 x5 x6 x7 x8 x9\r");
  TEH[wGrammar]->SetText(Grammar(c));
  TEH[wStartString]->SetText("S\r");
  CompiledGr = 0;
  AllItems = 1;
  int64_t items = 0;
  for (auto _ : state) {
    TEH[wData]->SetText("");
    TEH[wTrace]->SetText("");
    if (ProduceItems(wStartString, 0, 0, nullptr) != 1) {
      state.SkipWithError("nothing was produced");
      break;
    }
    items = Lines(WindowText(wData));
  }
  AllItems = 0;
  state.counters["items"] = static_cast<double>(items);
  state.counters["time/item"] = benchmark::Counter(static_cast<double>(items),
                                                 benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert,
                                                 benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(BM_ProduceAllItems)->Arg(4)->Arg(6)->Arg(8)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
