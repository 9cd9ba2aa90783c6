// Speed of the analysis: an item of up to 10,000 symbols analysed against a grammar
// of 301 rules, from the selection of the Data window as the Analyze command does.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/bench_support.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/analysis.h"
#include "grammar/compiled_grammar.h"
#include "grammar/grammar_compiler.h"
#include "platform/text_engine.h"

namespace {

// Subgrammar 1 folds the variables into the start symbol from the right, subgrammar
// 2 makes the terminals variables. Each has rules that the item never uses before
// the one it does (analysis tries the rules from the last), 301 rules in all.
std::string Grammar() {
  std::string g = "RND\r";
  char line[80];
  for (int k = 1; k <= 99; ++k) {
    std::snprintf(line, sizeof line, "S <-> B%d S\r", k);
    g += line;
  }
  g += "S <-> A\rS <-> A S\r-----\rRND\r";
  for (int k = 1; k <= 199; ++k) {
    std::snprintf(line, sizeof line, "B%d <-> b c\r", k);
    g += line;
  }
  g += "A <-> a\r";
  return g;
}

std::string Item(int64_t symbols) {
  std::string item;
  for (int64_t i = 0; i < symbols; ++i) item += i ? " a" : "a";
  return item + "\r";
}

void BM_AnalyzeLongItem(benchmark::State& state) {
  if (!bench::Started(state)) return;
  TEH[wAlphabet]->SetText("a b c\r");
  TEH[wGrammar]->SetText(Grammar());
  CompiledGr = 0;
  TEH[wTrace]->SetText("");
  if (CompileGrammar(1) != 1) {
    state.SkipWithError("the grammar did not compile");
    return;
  }
  int32_t rules = 0;
  for (int i = 1; i <= Gram.number_gram; ++i) rules += (*Gram.p_subgram)[i].number_rule;
  const std::string item = Item(state.range(0));
  for (auto _ : state) {
    TEH[wData]->SetText(item);
    TEH[wData]->SetSelection(0, GetTextLength(wData));
    TEH[wTrace]->SetText("");
    LastEditWindow = wData;
    if (AnalyzeSelection(0) != 1 || WindowText(wData).rfind("[PASSED] ", 0) != 0) {
      state.SkipWithError("the item was not accepted");
      return;
    }
  }
  state.counters["rules"] = rules;
  state.counters["symbols"] = static_cast<double>(state.range(0));
  state.counters["symbols/s"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_AnalyzeLongItem)->Arg(625)->Arg(1250)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
