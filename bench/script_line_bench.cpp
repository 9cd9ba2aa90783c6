// Speed of the script language: parsing and checking the lines of a long script, as
// the check of a script file does, in memory and from the file. Goal: a million lines
// a second on one core, in time linear in the number of lines.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/memory.h"
#include "core/run_state.h"
#include "core/strings.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/files.h"
#include "scripts/execution.h"
#include "scripts/script_line.h"
#include "scripts/script_lines.h"

namespace {

// The lines of a script such as a composer writes: switches, settings, waits, MIDI
// messages, window instructions, menu commands, interaction bindings, labels and
// comments, quoted texts and items.
const char* const kLines[] = {
    "[start] Improvize off",
    "Metronome 120 beats in 60 seconds -- the tempo",
    "Activate window \"Start string\"",
    "Produce items",
    "Wait 500 ms",
    "MIDI controller 7 value 100 channel 1",
    "MIDI program 12",
    "Play C4 D4 E4 {F4, A4}",
    "IN Start play C4 channel 1",
    "IN Synchro tag W3 D4 channel 2",
    "IN Tempo controller 7 channel 1 range 2.5",
    "Type some text to type",
    "Quantization 20 ms",
    "Reset random sequence",
    "-- a comment",
    "Send Apple event class 'aevt' ID 'quit' to 'QMus'",
};

std::vector<std::string> ScriptOf(int64_t n) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(n));
  constexpr std::size_t count = sizeof kLines / sizeof kLines[0];
  for (int64_t i = 0; i < n; ++i) lines.emplace_back(kLines[static_cast<std::size_t>(i) % count]);
  return lines;
}

void BM_CheckScriptLines(benchmark::State& state) {
  if (!bench::TheSession().ok()) {
    state.SkipWithError("start-up failed");
    return;
  }
  std::vector<CStringHandle> handles;
  for (const std::string& s : ScriptOf(state.range(0))) {
    CStringHandle h = nullptr;
    MystrcpyStringToHandle(&h, s.c_str());
    handles.push_back(h);
  }
  bool ok = true;
  for (auto _ : state) {
    for (CStringHandle h : handles)
      ok = ExecScriptLine(nullptr, wScript, kCheckLine, 0, h, 0, nullptr, nullptr, nullptr) == OK && ok;
  }
  if (!ok) state.SkipWithError("a line did not check");
  for (CStringHandle& h : handles) MyDisposeHandle(&h);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CheckScriptLines)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// The check of a script file of 10,000 lines, read from disk.
void BM_CheckScriptFile(benchmark::State& state) {
  if (!bench::TheSession().ok()) {
    state.SkipWithError("start-up failed");
    return;
  }
  const std::string folder = plat::SpecPath(plat::FSSpec{TheVRefNum[wScript], WindowParID[wScript], ""});
  const std::string path = (folder.empty() ? std::string(".") : folder) + "/+sc.bench";
  {
    std::ofstream out(path, std::ios::binary);
    out << "// Quelmor version QM2.9.8\r// Script file saved as '+sc.bench'.\r";
    for (const std::string& s : ScriptOf(state.range(0))) out << s << '\r';
  }
  int result = OK;
  for (auto _ : state) {
    ResetScriptQueue();
    FileNameBuffer name = "+sc.bench";
    int changed = 0;
    result = RunScriptOnDisk(1, name, &changed);
  }
  if (result != OK) state.SkipWithError("the check failed");
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CheckScriptFile)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
