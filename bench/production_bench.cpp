// Speed of the produce road: compiling a grammar of several hundred rules, and
// deriving (and printing) an item of more than 100,000 symbols.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "bench/bench_support.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/compiled_grammar.h"
#include "grammar/grammar_compiler.h"
#include "grammar/grammar_display.h"
#include "grammar/production.h"
#include "platform/text_engine.h"

namespace {

// 600 rules in 6 subgrammars of 100: weighted rules with flags, contexts of two
// symbols, and a few procedures, over an alphabet of 26 terminals.
std::string LargeGrammar() {
  std::string g;
  for (int sub = 1; sub <= 6; ++sub) {
    if (sub > 1) g += "-----\r";
    g += sub % 2 ? "RND\r" : "ORD\r";
    for (int r = 1; r <= 100; ++r) {
      const char t1 = static_cast<char>('a' + (r % 26)), t2 = static_cast<char>('a' + ((r * 7) % 26));
      char line[160];
      std::snprintf(line, sizeof line, "<%d> V%d_%d %c --> %c V%d_%d /f%d/ %c\r", 1 + r % 9, sub, r, t1, t2, sub,
                    (r % 100) + 1, r % 5, t1);
      g += line;
    }
  }
  return g;
}

std::string Alphabet() {
  std::string a;
  for (char c = 'a'; c <= 'z'; ++c) {
    a += c;
    a += ' ';
  }
  return a + "\r";
}

void BM_CompileGrammar(benchmark::State& state) {
  if (!bench::Started(state)) return;
  TEH[wAlphabet]->SetText(Alphabet());
  TEH[wGrammar]->SetText(LargeGrammar());
  int32_t rules = 0;
  for (auto _ : state) {
    CompiledGr = 0;
    TEH[wTrace]->SetText("");
    if (CompileGrammar(1) != 1) {
      state.SkipWithError("the grammar did not compile");
      return;
    }
    rules = 0;
    for (int i = 1; i <= Gram.number_gram; ++i) rules += (*Gram.p_subgram)[i].number_rule;
  }
  state.counters["rules"] = rules;
  state.counters["rules/s"] = benchmark::Counter(static_cast<double>(rules), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CompileGrammar)->Unit(benchmark::kMillisecond);

// The listing of the compiled grammar in the Trace window, as the grammar
// window's listing command writes it.
void BM_ListGrammar(benchmark::State& state) {
  if (!bench::Started(state)) return;
  TEH[wAlphabet]->SetText(Alphabet());
  TEH[wGrammar]->SetText(LargeGrammar());
  CompiledGr = 0;
  if (CompileGrammar(1) != 1) {
    state.SkipWithError("the grammar did not compile");
    return;
  }
  for (auto _ : state) {
    TEH[wTrace]->SetText("");
    if (DisplayGrammar(&Gram, wTrace, 0, 1, 1) != 1) {
      state.SkipWithError("the grammar was not listed");
      return;
    }
  }
}
BENCHMARK(BM_ListGrammar)->Unit(benchmark::kMillisecond);

// Seventeen SUB passes, each doubling the symbols, then the terminals: 131,072
// symbols from the start symbol.
std::string DoublingGrammar() {
  std::string g = "ORD\rS --> A\r";
  for (int pass = 0; pass < 17; ++pass) {
    g += "-----\rSUB\r";
    g += pass % 2 ? "B --> A A\r" : "A --> B B\r";
  }
  g += "-----\rSUB\r<3> B --> a\r<1> B --> b\rA --> c\r";
  return g;
}

// The symbols of the Data window's last item.
int64_t Symbols() {
  const std::string text = WindowText(wData);
  int64_t n = 0;
  bool in = false;
  for (char c : text) {
    const bool symbol = c != ' ' && c != '\r';
    if (symbol && !in) ++n;
    in = symbol;
  }
  return n;
}

void Produce(benchmark::State& state, int print) {
  if (!bench::Started(state)) return;
  TEH[wAlphabet]->SetText("a b c\r");
  TEH[wGrammar]->SetText(DoublingGrammar());
  TEH[wStartString]->SetText("S\r");
  CompiledGr = 0;
  DisplayItems = print;
  int64_t symbols = 0;
  for (auto _ : state) {
    TEH[wData]->SetText("");
    TEH[wTrace]->SetText("");
    if (ProduceItems(wStartString, 0, 0, nullptr) != 1) {
      state.SkipWithError("nothing was produced");
      return;
    }
    if (print) symbols = Symbols();
  }
  if (print) state.counters["symbols"] = static_cast<double>(symbols);
  DisplayItems = 1;
}

void BM_DeriveLongItem(benchmark::State& state) { Produce(state, 0); }
BENCHMARK(BM_DeriveLongItem)->Unit(benchmark::kMillisecond);

void BM_DeriveAndPrintLongItem(benchmark::State& state) { Produce(state, 1); }
BENCHMARK(BM_DeriveAndPrintLongItem)->Unit(benchmark::kMillisecond);

// The Fibonacci L-system A -> A B, B -> A: one SUB subgrammar per generation, from
// the start string "A". n generations give Fib(n + 2) symbols: 196,418 at 25 and
// 832,040 at 28.
std::string FibonacciGrammar(int generations) {
  std::string g;
  for (int k = 0; k < generations; ++k) g += "-----\rSUB\rA --> A B\rB --> A\r";
  return g;
}

int64_t Fibonacci(int generations) {
  int64_t a = 1, b = 2;   // symbols after 0 and 1 generations
  for (int k = 0; k < generations; ++k) {
    const int64_t c = a + b;
    a = b;
    b = c;
  }
  return a;
}

// Per iteration: one Produce of the item, printed into the Data window or not. The
// counter is the time per symbol of the item.
void ProduceFibonacci(benchmark::State& state, int print) {
  if (!bench::Started(state)) return;
  const int generations = static_cast<int>(state.range(0));
  TEH[wAlphabet]->SetText("A B\r");
  TEH[wGrammar]->SetText(FibonacciGrammar(generations));
  TEH[wStartString]->SetText("A\r");
  // A and B are the alphabet's, whatever alphabet an earlier benchmark compiled.
  CompiledGr = CompiledAl = 0;
  DisplayItems = print;
  const int64_t expected = Fibonacci(generations);
  for (auto _ : state) {
    state.PauseTiming();
    TEH[wData]->SetText("");
    TEH[wTrace]->SetText("");
    state.ResumeTiming();
    if (ProduceItems(wStartString, 0, 0, nullptr) != 1) {
      state.SkipWithError("nothing was produced");
      return;
    }
  }
  if (print && Symbols() != expected) state.SkipWithError("the item printed is not the Fibonacci word");
  DisplayItems = 1;
  state.counters["symbols"] = static_cast<double>(expected);
  state.counters["time/symbol"] = benchmark::Counter(static_cast<double>(expected),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_FibonacciDerive(benchmark::State& state) { ProduceFibonacci(state, 0); }
BENCHMARK(BM_FibonacciDerive)->Arg(25)->Arg(28)->Unit(benchmark::kMillisecond);

void BM_FibonacciDeriveAndPrint(benchmark::State& state) { ProduceFibonacci(state, 1); }
BENCHMARK(BM_FibonacciDeriveAndPrint)->Arg(25)->Arg(28)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
