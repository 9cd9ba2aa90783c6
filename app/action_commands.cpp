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
#include "platform/cursors.h"
#include "platform/macroman.h"
#include "scripts/execution.h"
#include "scripts/recording.h"
#include "scripts/remote_control.h"
#include "scripts/script_line.h"

namespace {

constexpr int kProduceButton = 1;     // the Control pannel's "Produce" button
constexpr int kTemplatesButton = 10;  // its "Templates" button
constexpr int kRecordTemplates = 11, kRecordAnalyze = 12;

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
