// Speed of the whole play road, from an item's text to its performance: the text is
// encoded, then PlayBuffer1 expands it, makes and fills the phase diagram, time-sets
// it and performs it to the virtual MIDI back end on the virtual clock (the waits
// of the performance cost no time), and releases the diagram. Two kinds of items:
// a produced item of simple notes (100,000 notes, then smaller and larger), made by
// a grammar and printed as Produce prints it, and repeated three-field expressions
// "{a b c d e, f g h i, j k l}" (2,000 repetitions, then smaller and larger), the
// terminals a to l being prototypes with a MIDI code. "notes" counts the notes
// played, "events/s" the MIDI messages sent per second.

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "bench/bench_support.h"
#include "core/memory.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/compile_check.h"
#include "grammar/compiled_grammar.h"
#include "grammar/encoder.h"
#include "grammar/production.h"
#include "grammar/time_patterns.h"
#include "midi/midi_driver.h"
#include "platform/midi_endpoints.h"
#include "platform/midi_virtual.h"
#include "platform/text_engine.h"
#include "soundobjects/prototype_store.h"
#include "timing/item_timing.h"
#include "timing/play_road.h"

namespace {

// The session on the virtual MIDI back end, its one destination being a synthesizer.
class PlaySession : public bench::Session {
 public:
  PlaySession() {
    if (!ok_) return;
    plat::SelectMidiBackend(plat::MidiBackendKind::Virtual);
    plat::vmidi::Reset();
    plat::vmidi::AddDestination("Synth");
    ok_ = InitCoreMidiDriver() == 0 && SetDriver() == 1;
    // Nobody is there to ask to play again; the sizing keeps the item as it is.
    NoRepeat = 1;
    FixedMaxQuantization = 1;
  }

  // The project: an alphabet and a grammar, compiled.
  bool Project(const char* alphabet, const char* grammar) {
    TEH[wAlphabet]->SetText(alphabet);
    TEH[wGrammar]->SetText(grammar);
    CompiledAl = CompiledGr = 0;
    return CompileCheck() == OK;
  }
};

PlaySession& TheSession() { return bench::TheSession<PlaySession>(); }

// A grammar whose item is n notes (n a multiple of 10): S takes the leading digits
// of n / 10 copies of a variable that doubles by ten at each level below, the last
// level ten notes.
std::string NotesGrammar(int64_t n) {
  if (n < 10 || n % 10 != 0) return "";
  int64_t copies = n / 10;
  int levels = 0;
  while (copies >= 10 && copies % 10 == 0) {
    copies /= 10;
    ++levels;
  }
  const auto rule = [](const std::string& left, int64_t count, const std::string& right) {
    std::string r = "ORD\r" + left + " -->";
    for (int64_t i = 0; i < count; ++i) r += " " + right;
    return r + "\r-----\r";
  };
  std::string g = rule("S", copies, "V0");
  for (int level = 0; level < levels; ++level)
    g += rule("V" + std::to_string(level), 10, "V" + std::to_string(level + 1));
  return g + "ORD\rV" + std::to_string(levels) + " --> C4 D4 E4 F4 G4 A4 B4 C5 D5 E5\r";
}

// Produce prints the item into the Data window; its text is what is played. Made
// once for each size.
std::string ProducedText(int64_t n) {
  static std::map<int64_t, std::string> made;
  const auto found = made.find(n);
  if (found != made.end()) return found->second;
  const std::string grammar = NotesGrammar(n);
  if (grammar.empty() || !TheSession().Project("", grammar.c_str())) return "";
  TEH[wData]->SetText("");
  const int outMIDI = OutMIDI;
  OutMIDI = 0;   // printed, not played
  const int r = ProduceItems(wStartString, 0, 0, nullptr);
  OutMIDI = outMIDI;
  return made[n] = r == OK ? WindowText(wData) : "";
}

std::string ThreeFieldsText(int64_t repetitions) {
  std::string t;
  for (int64_t r = 0; r < repetitions; ++r) t += "{a b c d e, f g h i, j k l} ";
  return t + "\r";
}

// The prototypes a to l: each plays a NoteOn, which its end releases.
bool GivePrototypes() {
  if (ResizeObjectSpace(1, Jvok + Jpatt, 0) != OK) return false;
  for (int32_t j = 2; j < Jvok; ++j) {
    Hdl<MIDIcode> code = GiveSpaceFor<MIDIcode>(3);
    if (code == nullptr) return false;
    (*code)[0] = MIDIcode{0, 0x90, 0};
    (*code)[1] = MIDIcode{0, 48 + j, 0};
    (*code)[2] = MIDIcode{0, 64, 0};
    (*pp_MIDIcode)[j] = code;
    (*p_MIDIsize)[j] = 3;
    (*p_Type)[j] = kMIDISequenceKind;
    (*p_Dur)[j] = (*p_Tref)[j] = 1000;
  }
  // The prototypes are in use: none are looked for in a document.
  ObjectMode = 1;
  return true;
}

void Play(benchmark::State& state, const std::string& text, int64_t notes) {
  if (text.empty()) {
    state.SkipWithError("the item could not be made");
    return;
  }
  for (auto _ : state) {
    // The record of the former repetition is the harness's, not the road's.
    state.PauseTiming();
    plat::vmidi::ClearSent();
    state.ResumeTiming();
    const char* start = text.c_str();
    const char* end = start + text.size() - 1;
    int status = 0;
    TokenArray item = Encode(1, 0, 0, &start, &end, nullptr, nullptr, nullptr, kItemText, nullptr, 0, &status);
    const int r = item == nullptr ? ABORT : PlayBuffer1(&item, 0);
    MyDisposeHandle(&item);
    if (r != OK) {
      state.SkipWithError("the item was not played");
      break;
    }
  }
  // Counted once, from the last repetition's record: a copy of it is no part of the road.
  const std::size_t events = plat::vmidi::Sent().size();
  state.counters["notes"] = static_cast<double>(notes);
  state.counters["events"] = static_cast<double>(events);
  state.counters["events/s"] =
      benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsIterationInvariantRate);
}

// 100,000 notes, then 10,000, 50,000, 200,000 and 400,000 to show the growth.
void BM_PlayProducedNotes(benchmark::State& state) {
  if (!bench::Started<PlaySession>(state)) return;
  const std::string text = ProducedText(state.range(0));
  Play(state, text, state.range(0));
}
BENCHMARK(BM_PlayProducedNotes)
    ->Arg(100000)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(200000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond);

// 2,000 repetitions, then 500, 1,000, 4,000 and 8,000.
void BM_PlayThreeFieldExpressions(benchmark::State& state) {
  if (!bench::Started(state, TheSession().ok() && TheSession().Project("a b c d e f g h i j k l\r", "S --> a\r") &&
                                 GivePrototypes()))
    return;
  Play(state, ThreeFieldsText(state.range(0)), state.range(0) * 12);
}
BENCHMARK(BM_PlayThreeFieldExpressions)
    ->Arg(2000)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
