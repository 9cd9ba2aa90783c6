// Speed of the text engine behind the windows as messages are printed into a long
// text (the Trace and message windows) and as a line in the middle of one is edited,
// each edit followed by the questions the scroll bar asks (the line count, the line of
// the selection). Goals: printing a message costs the same in a text of any length;
// an edit in the middle lays out only the lines it touches (the text after it is
// only moved).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "platform/text_engine.h"

namespace {

const char kMessage[] = "Error code 5: Incorrect left argument in gram#1 rule 12\r";

// A text of n lines of messages in a window 480 pixels wide, laid out once.
plat::TextEngine LongText(int64_t n, int32_t width) {
  plat::TextEngine te(plat::LongRect{0, 0, 400, width}, plat::LongRect{0, 0, 400, width});
  std::string text;
  for (int64_t i = 0; i < n; ++i) text += kMessage;
  te.Insert(text.data(), static_cast<int32_t>(text.size()));
  benchmark::DoNotOptimize(te.LineCount());
  return te;
}

// One message printed at the end and taken back again.
void BM_PrintAMessage(benchmark::State& state) {
  plat::TextEngine te = LongText(state.range(0), static_cast<int32_t>(state.range(1)));
  const auto n = static_cast<int32_t>(sizeof kMessage - 1);
  for (auto _ : state) {
    const int32_t end = te.Length();
    te.SetSelection(end, end);
    te.Insert(kMessage, n);
    benchmark::DoNotOptimize(te.LineCount());
    benchmark::DoNotOptimize(te.LineOfOffset(te.SelEnd()));
    te.SetSelection(end, end + n);
    te.Delete();
    benchmark::DoNotOptimize(te.LineCount());
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_PrintAMessage)->Args({1000, 480})->Args({100000, 480})->Args({100000, 200});

// A word typed into a line in the middle and taken back again.
void BM_EditTheMiddle(benchmark::State& state) {
  plat::TextEngine te = LongText(state.range(0), static_cast<int32_t>(state.range(1)));
  const int32_t middle = te.LineStart(te.LineCount() / 2) + 5;
  for (auto _ : state) {
    te.SetSelection(middle, middle);
    te.Insert("word ", 5);
    benchmark::DoNotOptimize(te.LineCount());
    te.SetSelection(middle, middle + 5);
    te.Delete();
    benchmark::DoNotOptimize(te.LineOfOffset(middle));
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_EditTheMiddle)->Args({1000, 480})->Args({100000, 480})->Args({100000, 200});

}  // namespace

BENCHMARK_MAIN();
