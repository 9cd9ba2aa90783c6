#include "core/project_reset.h"

#include "core/app_hooks.h"
#include "core/constants.h"
#include "core/default_performance_values.h"
#include "core/dialog_items.h"
#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/interaction_tables.h"
#include "core/keyboard_tokens.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/settings_document.h"
#include "core/special_files.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/windows.h"

namespace {

// The windows cleared, in order, with the project's default contents for a new project.
constexpr int kClearedAfterStartString[] = {wInteraction,       wGlossary, wPrototypes,
                                            wCsoundInstruments, wTimeBase, wMIDIorchestra};

// The prototype editor's pages, hidden with the prototypes.
constexpr int kPrototypePages[] = {wPrototypes2, wPrototypes3, wPrototypes4, wPrototypes5,
                                   wPrototypes6, wPrototypes7, wPrototypes8};

// The documents that a project loads and saves: a new project finds them in the start-up folder.
constexpr int kProjectDocuments[] = {wGrammar,  wAlphabet, wStartString, wData,       wGlossary,          wInteraction,
                                     wRandomSequence, wTimeBase, wSettings, wPrototypes, wCsoundInstruments, wMIDIorchestra};

// The windows whose file names outlive a reset.
bool KeepsItsFile(int w) { return w == wData || w == wScript || w == wScrap; }

// The data spaces, released in this order: the derivation's stacks before the
// grammar they refer to, the variables after the grammar and before the alphabet.
using Release = int (*)();
ReturnCode ReleaseProduceStacks() { return Hooks.ReleaseProduceStackSpace(); }
ReturnCode ReleasePrototypes() { return Hooks.ReleaseObjectPrototypes(); }
ReturnCode ReleaseGrammar() { return Hooks.ReleaseGrammarSpace(); }
ReturnCode ReleaseVariables() { return Hooks.ReleaseVariableSpace(); }
ReturnCode ReleaseAlphabet() { return Hooks.ReleaseAlphabetSpace(); }
ReturnCode ReleasePatterns() { return Hooks.ReleasePatternSpace(); }
ReturnCode ReleaseGlossary() { return Hooks.ReleaseGlossarySpace(); }
ReturnCode ReleaseScripts() { return Hooks.ReleaseScriptSpace(); }
constexpr Release kReleases[] = {ReleaseProduceStacks, ReleasePrototypes, ReleaseGrammar,  ReleaseVariables,
                                 ReleaseAlphabet,      ReleasePatterns,   ReleaseGlossary, ReleaseScripts,
                                 ReleaseConstants};

void HideWindowOf(int w) {
  if (Window[w] != nullptr) plat::HideWindow(Window[w]);
}

}  // namespace

ReturnCode ResetProject(int flag) {
  PleaseWait();
  int r = ClearWindow(flag, wGrammar);
  if (r != OK) return r;
  WillRandomize = 0;
  if ((r = ClearWindow(flag, wAlphabet)) != OK) return r;
  if ((r = ClearWindow(1, wStartString)) != OK) return r;
  for (const int w : kClearedAfterStartString)
    if ((r = ClearWindow(flag, w)) != OK) return r;
  if ((r = ResetKeyboard(1)) != OK) return r;

  for (int w = 0; w < WMAX; ++w) {
    if (FileName[w][0] == '\0') continue;
    RemoveFirstLine(wData, FilePrefix[w]);
    if (!KeepsItsFile(w)) ForgetFileName(w);
  }

  PlayTicks = 0;
  Hooks.SetTickParameters(0, 40);
  ResetTickFlag = 1;
  NotSaidKpress = 1;
  ToldAboutPianoRoll = 0;
  IgnoreUndefinedVariables = 0;
  ClearInteractionTables();
  for (const int w : kPrototypePages) HideWindowOf(w);

  if (flag && !ScriptExecOn) {
    TheVRefNum[wSettings] = RefNumqm2;
    WindowParID[wSettings] = ParIDqm2;
    if (InitButtons() != OK) return 0;
    int unused = 0;
    // Start-up settings that can't be read leave the defaults in force; only a cancel stops the reset.
    if (LoadSettings(0, 1, 1, 0, &unused) == ABORT) return ABORT;
    for (const int w : kProjectDocuments) {
      TheVRefNum[w] = RefNumStartUp;
      WindowParID[w] = ParIDstartup;
    }
  }
  if (ResetPannel() != OK) return 0;

  PleaseWait();
  for (const Release release : kReleases)
    if (release() != OK) return 0;
  if (Hooks.ResetInteraction() != OK) return 0;

  ItemNumber = 0;
  MyDisposeHandle(&p_Initbuff);
  for (int c = 0; c < kChannelSlots; ++c) {
    PressRate[c] = PitchbendRate[c] = ModulationRate[c] = VolumeRate[c] = PanoramicRate[c] = SamplingRate;
    VolumeControl[c] = VolumeController;
    PitchbendRange[c] = DeftPitchbendRange;
    PanoramicControl[c] = PanoramicController;
  }
  LastAction = 0;
  return DoSystem();
}
