// Speed of the produce road: compiling a grammar of several hundred rules, deriving
// (and printing) items of more than 100,000 symbols with SUB passes, the Fibonacci
// L-system with and without a context rule (which make bench-peers compares with
// lindenmayer), and a blues-shaped grammar of RND subgrammars.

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

// A grammar of five lines over three terminals, compiled as a fuzz input compiles it:
// what a compile costs beside its rules (the alphabet, the polls, the note names).
void BM_CompileSmallGrammar(benchmark::State& state) {
  if (!bench::Started(state)) return;
  for (auto _ : state) {
    TEH[wAlphabet]->SetText("a b c\r");
    TEH[wGrammar]->SetText("<3> S <-> A A\r<4> A <-> a\r-----\r<5> A <-> b\rb <-> c\r");
    TEH[wTrace]->SetText("");
    CompiledGr = CompiledAl = 0;
    if (CompileGrammar(1) != 1) {
      state.SkipWithError("the grammar did not compile");
      return;
    }
  }
}
BENCHMARK(BM_CompileSmallGrammar)->Unit(benchmark::kMicrosecond);

// A grammar of forty lines that each fail, as most fuzz inputs do: each error is told
// in the Trace window, in front, and the offending line printed after it.
void BM_CompileFaultyGrammar(benchmark::State& state) {
  if (!bench::Started(state)) return;
  std::string g = "S --> A\r";
  for (int i = 0; i < 40; ++i) g += "<5 A --> a" + std::to_string(i) + "\r";
  for (auto _ : state) {
    TEH[wAlphabet]->SetText("a b c\r");
    TEH[wGrammar]->SetText(g);
    TEH[wTrace]->SetText("");
    CompiledGr = CompiledAl = 0;
    if (CompileGrammar(1) == 1) {
      state.SkipWithError("the grammar compiled");
      return;
    }
  }
}
BENCHMARK(BM_CompileFaultyGrammar)->Unit(benchmark::kMicrosecond);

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

// Per iteration: one Produce of the item from the start string with the grammar and
// its alphabet, printed into the Data window or not; the windows are emptied outside
// the timing. The counters: the item's symbols and the time per symbol. Fails when
// the item printed does not have those symbols.
void ProduceTimed(benchmark::State& state, const char* alphabet, const std::string& grammar, const char* start,
                  int print, int64_t symbols) {
  TEH[wAlphabet]->SetText(alphabet);
  TEH[wGrammar]->SetText(grammar);
  TEH[wStartString]->SetText(start);
  // The terminals are the alphabet's, whatever alphabet an earlier benchmark compiled.
  CompiledGr = CompiledAl = 0;
  DisplayItems = print;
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
  if (print && Symbols() != symbols) state.SkipWithError("the item printed does not have the symbols expected");
  DisplayItems = 1;
  state.counters["symbols"] = static_cast<double>(symbols);
  state.counters["time/symbol"] = benchmark::Counter(static_cast<double>(symbols),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void ProduceFibonacci(benchmark::State& state, int print) {
  if (!bench::Started(state)) return;
  const int generations = static_cast<int>(state.range(0));
  ProduceTimed(state, "A B\r", FibonacciGrammar(generations), "A\r", print, Fibonacci(generations));
}

void BM_FibonacciDerive(benchmark::State& state) { ProduceFibonacci(state, 0); }
BENCHMARK(BM_FibonacciDerive)->Arg(25)->Arg(28)->Unit(benchmark::kMillisecond);

void BM_FibonacciDeriveAndPrint(benchmark::State& state) { ProduceFibonacci(state, 1); }
BENCHMARK(BM_FibonacciDeriveAndPrint)->Arg(25)->Arg(28)->Unit(benchmark::kMillisecond);

// The Fibonacci L-system with a context rule: A -> A B, a B that follows no B
// becomes C, C -> A B; one SUB subgrammar per generation. Every B follows an A, so
// the item has as many symbols as the Fibonacci word of the same generation.
std::string ContextGrammar(int generations) {
  std::string g;
  for (int k = 0; k < generations; ++k) g += "-----\rSUB\rA --> A B\r#B B --> #B C\rC --> A B\r";
  return g;
}

void BM_ContextDerive(benchmark::State& state) {
  if (!bench::Started(state)) return;
  const int generations = static_cast<int>(state.range(0));
  ProduceTimed(state, "A B C\r", ContextGrammar(generations), "A\r", 0, Fibonacci(generations));
}
BENCHMARK(BM_ContextDerive)->Arg(25)->Arg(28)->Unit(benchmark::kMillisecond);

// A grammar shaped like the bundled blues: a form rule of n choruses, then RND
// subgrammars that rewrite one variable at a time, two weighted choices each, down
// to chord terminals: twelve chords a chorus.
std::string BluesGrammar(int choruses) {
  std::string g = "ORD\rS -->";
  for (int k = 0; k < choruses; ++k) g += " Chorus";
  g += "\r-----\rRND\r<2> Chorus --> Quick Middle Last\r<3> Chorus --> Plain Middle Last\r"
       "-----\rRND\rPlain --> C7 C7 C7 C7\rQuick --> C7 F7 C7 C7\r<3> Middle --> F7 F7 C7 C7\r"
       "<1> Middle --> F7 Fdim7 C7 A7\r<3> Last --> G7 F7 C7 Turn\r<1> Last --> Dm7 G7 C7 Turn\r"
       "-----\rRND\r<2> Turn --> G7\r<1> Turn --> C7\r";
  return g;
}

void BM_BluesDerive(benchmark::State& state) {
  if (!bench::Started(state)) return;
  const int choruses = static_cast<int>(state.range(0));
  ProduceTimed(state, "C7 F7 Fdim7 A7 Dm7 G7\r", BluesGrammar(choruses), "S\r", 0, 12 * int64_t{choruses});
}
BENCHMARK(BM_BluesDerive)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
