// Loading a document that holds values from any bytes, with the loader of its kind:
// settings, MIDI driver settings, keyboard, MIDI orchestra, weights, decisions,
// Csound instruments (whose instruments are then fitted, shown, printed and saved),
// time base or interaction (its numeric form, or its text compiled as a script), or
// sound-object prototypes (read for a small compiled alphabet). The
// kind is QM_FUZZ_VALUES; the open dialog of a loader that asks for its file is
// answered with the input's file, any other prompt takes its default. The weights and
// the decisions are read into a small grammar (compiled first for the weights). The
// session's heap and time budget bound the load.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include "app/window_activation.h"
#include "core/file_access.h"
#include "core/interaction_document.h"
#include "core/keyboard_document.h"
#include "core/midi_driver_settings.h"
#include "core/settings_document.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/time_base_document.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "fuzz/fuzz_session.h"
#include "grammar/alphabet.h"
#include "grammar/decisions_document.h"
#include "grammar/grammar_compiler.h"
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "grammar/weights_document.h"
#include "midi/midi_driver.h"
#include "midi/orchestra_document.h"
#include "platform/files.h"
#include "platform/midi_endpoints.h"
#include "platform/midi_virtual.h"
#include "platform/responder.h"
#include "soundobjects/csound_instruments.h"
#include "soundobjects/csound_instruments_dialog.h"
#include "soundobjects/csound_instruments_document.h"
#include "soundobjects/csound_mappings.h"
#include "soundobjects/prototype_store.h"
#include "soundobjects/prototypes_document.h"

namespace {

enum Kind { kSettings, kDriver, kKeyboard, kOrchestra, kWeights, kDecisions, kCsound, kTimebase, kInteraction, kPrototypes };
constexpr Kind kKind = QM_FUZZ_VALUES;

// The open dialog chooses the input's file.
fuzz::OpenResponder gResponder;

const char* FileNameOf(Kind kind) {
  switch (kind) {
    case kSettings: return "-se.f";
    case kDriver: return "-md.f";
    case kKeyboard: return "-kb.f";
    case kOrchestra: return "-or.f";
    case kWeights: return "-wg.f";
    case kDecisions: return "dec.f";
    case kCsound: return "-cs.f";
    case kTimebase: return "-tb.f";
    case kInteraction: return "-in.f";
    case kPrototypes: return "-mi.f";
  }
  return "f";
}

// The terminals a b c, each with its prototype slot, for the prototypes.
bool CompileSmallAlphabet() {
  TEH[wAlphabet]->SetText("a b c\r");
  return CompileAlphabet() == OK && ResizeObjectSpace(1, Jvok + Jpatt, 0) == OK;
}

// A grammar of two subgrammars with weights, in its windows.
void PutSmallGrammar() {
  TEH[wAlphabet]->SetText("a b c\r");
  TEH[wGrammar]->SetText("<3> S <-> A A\r<4> A <-> a\r-----\r<5> A <-> b\rb <-> c\r");
}

// The weights are read into it compiled.
bool CompileSmallGrammar() {
  PutSmallGrammar();
  return CompileGrammar(1) == OK;
}

void StartDriver() {
  plat::SelectMidiBackend(plat::MidiBackendKind::Virtual);
  plat::vmidi::Reset();
  plat::vmidi::AddSource("Keys", 5);
  plat::vmidi::AddDestination("Piano", 12);
  InitCoreMidiDriver();
  SetDriver();
}

// The file opened for reading as a loader's caller opens it; -1 when it does not open.
int16_t OpenForReading(const plat::FSSpec& spec) {
  plat::FSSpec s = spec;
  int16_t ref = -1;
  return MyOpen(&s, plat::fsRdPerm, &ref) == 0 ? ref : -1;
}

void Load(const std::string& name, const plat::FSSpec& spec) {
  switch (kKind) {
    case kSettings: {
      std::snprintf(FileName[wSettings], sizeof FileName[wSettings], "%s", name.c_str());
      TheVRefNum[wSettings] = spec.vRefNum;
      WindowParID[wSettings] = spec.parID;
      int out = 1;
      LoadSettings(0, 1, 0, 0, &out);
      break;
    }
    case kDriver:
      LoadMidiDriverSettings(&spec);
      break;
    case kKeyboard: {
      std::snprintf(FileName[wKeyboard], sizeof FileName[wKeyboard], "%s", name.c_str());
      const int16_t ref = OpenForReading(spec);
      if (ref != -1) LoadKeyboard(ref);
      break;
    }
    case kOrchestra: {
      std::snprintf(FileName[wMIDIorchestra], sizeof FileName[wMIDIorchestra], "%s", name.c_str());
      const int16_t ref = OpenForReading(spec);
      if (ref != -1) LoadMIDIorchestra(ref, 0);
      break;
    }
    case kWeights:
      LoadWeights();
      break;
    case kDecisions:
      LoadDecisions(0);
      break;
    case kTimebase: {
      std::snprintf(FileName[wTimeBase], sizeof FileName[wTimeBase], "%s", name.c_str());
      const int16_t ref = OpenForReading(spec);
      if (ref != -1) LoadTimeBase(ref);
      break;
    }
    case kInteraction: {
      std::snprintf(FileName[wInteraction], sizeof FileName[wInteraction], "%s", name.c_str());
      Interactive = 1;
      LoadedIn = CompiledIn = 0;
      const int16_t ref = OpenForReading(spec);
      if (ref != -1) ReadInteraction(ref);
      break;
    }
    case kCsound: {
      std::snprintf(FileName[wCsoundInstruments], sizeof FileName[wCsoundInstruments], "%s", name.c_str());
      const int16_t ref = OpenForReading(spec);
      if (ref == -1 || LoadCsoundInstruments(ref, 0) != 1) break;
      // What was read is used as the dialog, the profile, the mappings and the saver use it.
      for (int j = 0; j < Jinstr; ++j) {
        SetCsoundInstrument(j, wTrace);
        GetRegressions(j);
      }
      QMActivateWindow(-10, wCsoundInstruments);
      GetCsoundInstrument(iCsoundInstrument);
      SaveCsoundInstruments(0);
      break;
    }
    case kPrototypes:
      std::snprintf(FileName[wPrototypes], sizeof FileName[wPrototypes], "%s", name.c_str());
      TheVRefNum[wPrototypes] = spec.vRefNum;
      WindowParID[wPrototypes] = spec.parID;
      LoadObjectPrototypes(1, 1);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  fuzz::StartSession();
  plat::SetResponder(&gResponder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const fuzz::Project project;
  if (!project.Started()) return 0;
  const std::string name = FileNameOf(kKind);
  gResponder.path = fuzz::WriteFile(name, data, size);
  plat::FSSpec spec;
  if (plat::MakeSpecFromPath(gResponder.path, &spec) != 0) return 0;
  if (kKind == kDriver || kKind == kOrchestra || kKind == kInteraction) StartDriver();
  if (kKind == kWeights && !CompileSmallGrammar()) return 0;
  // The decisions find it as a project that has compiled nothing yet finds its grammar:
  // a file dated 0 replays its steps on it (compiled then), any other date loads the
  // grammar the file carries instead.
  if (kKind == kDecisions) PutSmallGrammar();
  if (kKind == kPrototypes && !CompileSmallAlphabet()) return 0;
  fuzz::WithinBudget([&] { Load(name, spec); });
  return 0;
}
