#include "app/action_commands.h"

#include <cstdio>

#include "app/commands.h"
#include "app/window_activation.h"
#include "core/dialog_items.h"
#include "core/document_windows.h"
#include "core/floating_dialogs.h"
#include "core/interaction_document.h"
#include "core/messages.h"
#include "core/random.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/windows.h"
#include "grammar/compile_check.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "grammar/analysis.h"
#include "grammar/grammar_compiler.h"
#include "grammar/k_parameters.h"
#include "grammar/production.h"
#include "midi/interaction.h"
#include "platform/windows.h"
#include "soundobjects/prototype_store.h"
#include "timing/play_pipeline.h"
#include "timing/selection_expansion.h"
#include "platform/cursors.h"
#include "platform/macroman.h"
#include "scripts/execution.h"
#include "scripts/recording.h"
#include "scripts/remote_control.h"
#include "scripts/script_line.h"

namespace {

constexpr int kProduceButton = 1;     // the Control pannel's "Produce" button
constexpr int kTemplatesButton = 10;  // its "Templates" button
constexpr int kRecordTemplates = 11, kRecordAnalyze = 12, kRecordExpand = 0, kRecordPlaySelection = 13;

// Records instruction n with a window's name as its argument.
void RecordWithWindow(int n, int w) {
  char argument[kScriptArgTextSize];
  std::snprintf(argument, sizeof argument, "\"%s\"", IsWindowIndex(w) ? WindowName[w] : "");
  AppendScriptWith(n, argument);
}

bool IsEditableWindow(int w) { return IsWindowIndex(w) && Editable[w]; }

bool IsPrototypeEditor(int w) { return (w >= wPrototypes && w <= wPrototypes7) || w == wPrototypes8; }

// Loads the interaction that the Data or the Grammar window names, when MIDI
// interaction will be used and none is loaded: false when it could not be loaded.
bool InteractionReady() {
  if (!OutMIDI || !Interactive || LoadedIn) return true;
  if (!GetInName(wData)) GetInName(wGrammar);
  return LoadInteraction(0) == OK;
}

// Records instruction n, with the text of its first argument when there is one.
void Record(int n, const char* argument = nullptr) {
  if (argument != nullptr && ScriptLine.argtext != nullptr && HandleCount(ScriptLine.argtext) > 0 &&
      (*ScriptLine.argtext)[0] != nullptr && MyGetHandleSize((*ScriptLine.argtext)[0]) >= kScriptArgTextSize)
    std::snprintf(*(*ScriptLine.argtext)[0], kScriptArgTextSize, "%s", argument);
  AppendScript(n);
}

// The random sequence before a production: OK to go on, NO when the user cancelled.
int PrepareRandomSequence() {
  if (WillRandomize && !AllowRandomize) {
    Alert1("Since ‘_randomize’ was found, button ‘Allow randomize’ has been checked"_mr);
    AllowRandomize = 1;
    SetButtons(1);
    QMActivateWindow(-5, wComputationSettings);
    return OK;
  }
  if (!AllowRandomize) {
    ResetRandom();
    return OK;
  }
  if (UsedRandom && !ScriptExecOn && !AEventOn && !AllItems) {
    UsedRandom = 0;
    if (Improvize == 0 || Improvize == 1) {
      const int a = Answer("Reset random sequence", Improvize ? 'Y' : 'N');
      if (a == ABORT) return NO;
      if (a == YES) ResetRandom();
    }
  }
  return OK;
}

}  // namespace

int mProduce(int w) {
  if (!ScriptExecOn && ResetScriptQueue() != OK) return NO;
  if (TaskIsBusy()) return NO;
  Preamble();
  GetValues(1);
  if (OutMIDI && Interactive && !LoadedIn) {
    if (!GetInName(wData)) GetInName(wGrammar);
    if (LoadInteraction(0) != OK) return OK;
  }
  if (!ScriptExecOn && IsEmpty(wGrammar)) {
    Alert1("Can't produce items because grammar is empty");
    return NO;
  }
  // A stop or a quit that reached the compilation ends the command as it would end
  // the production; any other failure was told by the compiler.
  const int compiled = CompileCheck();
  if (compiled == STOP || compiled == QUIT) return compiled;
  if (compiled != OK) return NO;
  if (PrepareRandomSequence() != OK) return NO;
  Ctrlinit();
  if (!ScriptExecOn && !AEventOn) OkWait = 1;
  SwitchOn(nullptr, wControlPannel, kProduceButton);
  const int r = ProduceItems(wStartString, 0, 0, nullptr);
  SwitchOff(nullptr, wControlPannel, kProduceButton);
  if (r == RESUME) return mResume(w);
  return r;
}

int mTemplates(int /*w*/) {
  if (TaskIsBusy()) return RESUME;
  if (CompileCheck() != OK || ShowNotQM() != OK) return OK;
  SwitchOn(nullptr, wControlPannel, kTemplatesButton);
  Preamble();
  Record(kRecordTemplates);
  const int r = ProduceItems(wStartString, 0, 1, nullptr);
  SwitchOff(nullptr, wControlPannel, kTemplatesButton);
  return r;
}

int mAnalyze(int w) {
  if (TaskIsBusy()) return RESUME;
  if (CompileCheck() != OK) return NO;
  Preamble();
  if (ShowNotQM() != OK) return OK;
  if (w != wTrace && TEH[wTrace] != nullptr) {
    const int32_t end = GetTextLength(wTrace);
    SetSelect(end, end, TEH[wTrace]);
  }
  if (RecordEditWindow(w) == OK) Record(kRecordAnalyze, IsWindowIndex(w) ? WindowName[w] : "");
  return AnalyzeSelection(0);
}

int mPlaySelectionOrPrototype(int w) {
  if (!IsPrototypeEditor(Nw)) return mPlaySelect(w);
  // Playing a prototype from its editor comes with the prototype editor.
  return OK;
}

int mPlaySelect(int w) {
  if (CheckMemory() != OK || TaskIsBusy()) return NO;
  ReadKeyBoardOn = 0;
  Jcontrol = -1;
  if (!IsEditableWindow(w)) w = LastEditWindow;
  if (!IsEditableWindow(w) || TEH[w] == nullptr) return NO;
  if (Window[wMessage] != nullptr) plat::HideWindow(Window[wMessage]);
  int32_t start = 0, end = 0;
  TextGetSelection(&start, &end, TEH[w]);
  if (Nw != wScript) {
    if (RecordEditWindow(w) == OK) RecordWithWindow(kRecordPlaySelection, w);
    if (!InteractionReady()) return OK;
    SetSelect(start, end, TEH[w]);
  }
  if (!ScriptExecOn) OkWait = 1;
  const int r = PlaySelection(w);
  if (r == OK) QMActivateWindow(-10, w);
  return r;
}

int mExpandSelection(int /*w*/) {
  if (SoundOn) return NO;
  Preamble();
  RecordWithWindow(kRecordExpand, LastEditWindow);
  return ExpandSelection(LastEditWindow);
}

int mCaptureSelection(int w) {
  if (SoundOn) return NO;
  Preamble();
  if (Answer("Capture text selection as a MIDI stream to paste it later to a sound-object prototype", 'Y') != YES)
    return OK;
  if (IsEditableWindow(w)) LastEditWindow = w;
  switch (LastEditWindow) {
    case wGrammar: case wAlphabet: case wStartString: case wTrace: case wData: case wScript: case wScrap:
    case wGlossary:
      return TextToMIDIstream(LastEditWindow);
    default:
      Alert1("You must select the item in the Data, Grammar, Alphabet, Script, Trace, Scrap or Glossary window");
      return NO;
  }
}

int mShowPeriods(int /*w*/) {
  Preamble();
  if (LastEditWindow == wData) return ShowPeriods(wData);
  Alert1("Selection may be spaced only in data window");
  return OK;
}

int mResume(int /*w*/) {
  StartCount();
  ShowFloatingDialog(FloatingDialog::ResumeStop, false);
  ShowFloatingDialog(FloatingDialog::ResumeUndoStop, false);
  ResumeStopOn = 0;
  GetDialogValues(Nw);
  // The tempo and time-accuracy dialogs show their values afresh once they draw them.
  plat::SetCursorById(plat::watchCursor);
  PauseOn = 0;
  return RESUME;
}
