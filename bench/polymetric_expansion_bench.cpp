// Speed of the polymetric expansion: repeated three-field expressions, deep nests
// of fields of mutually prime lengths, and flat items, from 10k to 1M tokens.
// Items are built as the item printer's token-buffer mode hands them to the
// expansion. "pairs" counts the expanded item's token pairs (symbols, signs and
// tempo markers, a marker pair being six pairs), "symbols" its timed symbols.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "core/memory.h"
#include "core/run_state.h"
#include "grammar/tokens.h"
#include "timing/polymetric_expansion.h"

namespace {

// "{a b c d e, f g h i, j k l}" repeated: fields of 5, 4 and 3 symbols (which
// terminals they are does not change the expansion, so each field takes the first ones).
TokenArray ThreeFields(int64_t repetitions) {
  bench::TokenBuilder b;
  for (int64_t r = 0; r < repetitions; ++r) {
    b.Sign(kSignOpenBrace);
    b.Symbols(5);
    b.Sign(kSignComma);
    b.Symbols(4);
    b.Sign(kSignComma);
    b.Symbols(3);
    b.Sign(kSignCloseBrace);
  }
  return b.Make();
}

// Each level holds a field of 3, 5, 7, 11 or 13 symbols and a field with the next
// level: {3, {5, {7, {11, {13}}}}}, repeated.
TokenArray MutuallyPrime(int64_t repetitions) {
  const int lengths[] = {3, 5, 7, 11, 13};
  bench::TokenBuilder b;
  for (int64_t r = 0; r < repetitions; ++r) {
    for (int level = 0; level < 5; ++level) {
      b.Sign(kSignOpenBrace);
      b.Symbols(lengths[level]);
      if (level < 4) b.Sign(kSignComma);
    }
    for (int level = 0; level < 5; ++level) b.Sign(kSignCloseBrace);
  }
  return b.Make();
}

TokenArray FlatItem(int64_t symbols) {
  bench::TokenBuilder b;
  b.Symbols(static_cast<int>(symbols));
  return b.Make();
}

int64_t TimedSymbols(TokenArray a) {
  int64_t n = 0;
  for (int32_t i = 0; i + 1 < HandleCount(a) && !((*a)[i] == kEndMark && (*a)[i + 1] == kEndMark); i += 2)
    if ((*a)[i] == T3) ++n;
  return n;
}

void Expand(benchmark::State& state, TokenArray source) {
  if (source == nullptr) {
    state.SkipWithError("no memory for the item");
    return;
  }
  int32_t pairs = 0;
  int64_t symbols = 0;
  for (auto _ : state) {
    TokenArray out = GiveSpaceFor<int32_t>(100);
    int32_t capacity = 84, srcpos = 0;
    double p = 0., q = 1.;
    char fixed = 0, objects = 0;
    const int r = PolyExpand(source, &out, 0, &capacity, &srcpos, &p, &q, 1., &fixed, &objects, 1., 1);
    if (r < 1 || r > 4) {
      state.SkipWithError("the expansion failed");
      MyDisposeHandle(&out);
      break;
    }
    pairs = LengthOf(&out) / 2;
    symbols = TimedSymbols(out);
    MyDisposeHandle(&out);
  }
  MyDisposeHandle(&source);
  state.counters["pairs"] = pairs;
  state.counters["pairs/s"] = benchmark::Counter(pairs, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["symbols/s"] =
      benchmark::Counter(static_cast<double>(symbols), benchmark::Counter::kIsIterationInvariantRate);
}

// 2,000 repetitions (80,006 pairs, 24,000 symbols), then sizes of about 10k, 100k
// and 1M expanded pairs.
void BM_ThreeFieldExpressions(benchmark::State& state) {
  if (!bench::Started(state)) return;
  Expand(state, ThreeFields(state.range(0)));
}
BENCHMARK(BM_ThreeFieldExpressions)->Arg(2000)->Arg(250)->Arg(2500)->Arg(25000)->Unit(benchmark::kMillisecond);

void BM_MutuallyPrimeNests(benchmark::State& state) {
  if (!bench::Started(state)) return;
  Expand(state, MutuallyPrime(state.range(0)));
}
BENCHMARK(BM_MutuallyPrimeNests)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FlatItem(benchmark::State& state) {
  if (!bench::Started(state)) return;
  Expand(state, FlatItem(state.range(0)));
}
BENCHMARK(BM_FlatItem)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
