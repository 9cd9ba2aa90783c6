/*
 * Carries out the commands that compile, produce, analyse, play and transliterate, and those that
 * run or check a script. The handlers are guards around engine calls: typically one turns back
 * while a task, a sound or a script is running, cancels pending input, compiles when the task
 * needs a grammar, then returns the code of the engine function it called. They communicate
 * through global run state, such as ScriptExecOn, which silences questions meant for a user, and
 * LastEditWindow, which stands in when the given window holds no text. Compilation has to come
 * before any call that works on the grammar, and a selection has to be read before steps that
 * could move it.
 */
#include "app/action_commands.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "app/commands.h"
#include "app/file_commands.h"
#include "app/startup.h"
#include "app/window_activation.h"
#include "core/dialog_items.h"
#include "core/document_header.h"
#include "core/document_io.h"
#include "core/document_windows.h"
#include "core/file_access.h"
#include "core/floating_dialogs.h"
#include "core/interaction_document.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/random.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/string_list.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/analysis.h"
#include "grammar/compile_check.h"
#include "grammar/compiled_grammar.h"
#include "grammar/grammar_compiler.h"
#include "grammar/k_parameters.h"
#include "grammar/metronome_procedures.h"
#include "grammar/production.h"
#include "midi/interaction.h"
#include "platform/clock.h"
#include "platform/cursors.h"
#include "platform/macroman.h"
#include "platform/sound.h"
#include "platform/windows.h"
#include "scripts/execution.h"
#include "scripts/recording.h"
#include "scripts/remote_control.h"
#include "scripts/script_line.h"
#include "scripts/transliteration.h"
#include "soundobjects/prototype_store.h"
#include "timing/play_commands.h"
#include "timing/selection_expansion.h"
#include "timing/time_accuracy_settings.h"

namespace {

constexpr int kProduceButton = 1;     // the Control pannel's "Produce" button
constexpr int kTemplatesButton = 10;  // its "Templates" button
constexpr int kCheckButton = 7;       // the Script dialog's "Check" button
// Script instruction numbers, passed to AppendScript and AppendScriptWith by the handlers below.
constexpr int kRecordExpand = 0, kRecordCompile = 9, kRecordTemplates = 11, kRecordAnalyze = 12,
              kRecordPlaySelection = 13, kRecordResetSessionTime = 174, kRecordTellSessionTime = 175;

// Records instruction n with a window's name as its argument.
void RecordWithWindow(int n, int w) {
  char argument[kScriptArgTextSize];
  // An index outside the window table gives an empty pair of quotes instead of a read beyond
  // WindowName.
  std::snprintf(argument, sizeof argument, "\"%s\"", IsWindowIndex(w) ? WindowName[w] : "");
  AppendScriptWith(n, argument);
}

// The index is tested first, because Editable may only be read for a real window.
bool IsEditableWindow(int w) { return IsWindowIndex(w) && Editable[w]; }

// wPrototypes8 is compared on its own, so its number need not follow that of wPrototypes7.
bool IsPrototypeEditor(int w) { return (w >= wPrototypes && w <= wPrototypes7) || w == wPrototypes8; }

// Loads the interaction that the Data or the Grammar window names, when MIDI
// interaction will be used and none is loaded: false when it could not be loaded.
bool InteractionReady() {
  if (!OutMIDI || !Interactive || LoadedIn) return true;
  // The Data window has priority; the Grammar window is asked only when Data names no interaction.
  if (!GetInName(wData)) GetInName(wGrammar);
  return LoadInteraction(0) == OK;
}

// The random sequence before a production: OK to go on, NO when the user cancelled.
ReturnCode PrepareRandomSequence() {
  // This branch returns at once, so the production that switches randomizing on neither resets the
  // sequence nor asks about it. Once AllowRandomize is set, later calls go past it.
  if (WillRandomize && !AllowRandomize) {
    Alert1("Since ‘_randomize’ was found, button ‘Allow randomize’ has been checked"_mr);
    AllowRandomize = 1;
    SetButtons(1);
    QMActivateWindow(-5, wComputationSettings);
    return OK;
  }
  // With randomizing off, the sequence is reset before each production, without a question.
  if (!AllowRandomize) {
    ResetRandom();
    return OK;
  }
  // Only a user at the screen is asked: a script, an AEvent or the production of all items goes on
  // with the sequence as it is. UsedRandom is cleared before the question, so it isn't put again
  // until something sets the flag.
  if (UsedRandom && !ScriptExecOn && !AEventOn && !AllItems) {
    UsedRandom = 0;
    if (Improvize == 0 || Improvize == 1) {
      // The default answer follows Improvize: Yes when it is 1, No when it is 0. Any other value
      // skips the question.
      const int a = Answer("Reset random sequence", Improvize ? 'Y' : 'N');
      if (a == ABORT) return NO;
      if (a == YES) ResetRandom();
    }
  }
  return OK;
}

}  // namespace

ReturnCode mCompile(int w) {
  // The instruction is recorded before compiling, so a compilation that fails is recorded too.
  AppendScript(kRecordCompile);
  Preamble();
  if (CompileCheck() == OK) QMActivateWindow(-10, w);
  else plat::SysBeep(10);
  return OK;
}

ReturnCode mProduce(int w) {
  // Inside a running script the queue must be left alone, since this command may be one of its
  // lines.
  if (!ScriptExecOn && ResetScriptQueue() != OK) return NO;
  if (TaskIsBusy()) return NO;
  Preamble();
  GetValues(1);
  if (!InteractionReady()) return OK;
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
  // OkWait is set only when neither a script nor an AEvent drives the production.
  if (!ScriptExecOn && !AEventOn) OkWait = 1;
  // Nothing returns between SwitchOn and SwitchOff, so the button is released whatever
  // ProduceItems answers.
  SwitchOn(nullptr, wControlPannel, kProduceButton);
  const int r = ProduceItems(wStartString, 0, 0, nullptr);
  SwitchOff(nullptr, wControlPannel, kProduceButton);
  // mResume clears the pause state and itself returns RESUME, so the caller still receives that
  // code.
  if (r == RESUME) return mResume(w);
  return r;
}

ReturnCode mCheckDeterminism(int /*w*/) {
  if (TaskIsBusy() || ScriptExecOn) return NO;
  Preamble();
  if (IsEmpty(wGrammar)) {
    Alert1("Grammar is empty");
    return NO;
  }
  if (CompileCheck() != OK) return NO;
  // Gram is the compiled grammar, hence the compilation just before. Only OK brings the good news;
  // other codes go back unchanged.
  const int r = CheckDeterminism(&Gram);
  if (r == OK) Alert1("All subgrammars in this project are deterministic");
  return r;
}

ReturnCode mTemplates(int /*w*/) {
  // RESUME, unlike NO, gets through DoCommand to its caller; a NO would be turned into OK there.
  if (TaskIsBusy()) return RESUME;
  if (CompileCheck() != OK || ShowNotQM() != OK) return OK;
  SwitchOn(nullptr, wControlPannel, kTemplatesButton);
  Preamble();
  AppendScript(kRecordTemplates);
  // The same call as in mProduce, except that the third argument asks for templates.
  const int r = ProduceItems(wStartString, 0, 1, nullptr);
  SwitchOff(nullptr, wControlPannel, kTemplatesButton);
  return r;
}

int mAnalyze(int w) {
  if (TaskIsBusy()) return RESUME;
  if (CompileCheck() != OK) return NO;
  Preamble();
  if (ShowNotQM() != OK) return OK;
  // The selection in Trace is collapsed to the end of its text. When w is Trace itself it is left
  // alone, as it may be the very text to analyse.
  if (w != wTrace && TEH[wTrace] != nullptr) {
    const int32_t end = GetTextLength(wTrace);
    SetSelect(end, end, TEH[wTrace]);
  }
  if (RecordEditWindow(w) == OK) RecordWithWindow(kRecordAnalyze, w);
  return AnalyzeSelection(0);
}

ReturnCode mPlaySelectionOrPrototype(int w) {
  // The choice depends on the front window Nw, not on w; w only matters once the command is passed
  // on to mPlaySelect.
  if (!IsPrototypeEditor(Nw)) return mPlaySelect(w);
  // Prototype numbers run from 2 to Jvok - 1; outside that range there is nothing to play and the
  // command ends quietly.
  if (iProto < 2 || iProto >= Jvok) return OK;
  // The count is checked before the entry is read: prototype 5 needs a table of at least 6
  // entries. A missing table or a size of 0 means no MIDI content.
  const bool hasMIDI = p_MIDIsize != nullptr && iProto < HandleCount(p_MIDIsize) && (*p_MIDIsize)[iProto] > 0;
  const bool hasScore =
      p_CsoundSize != nullptr && iProto < HandleCount(p_CsoundSize) && (*p_CsoundSize)[iProto] > 0;
  // MIDI content is looked at first, so a prototype that has both kinds gets the MIDI message. One
  // with neither returns OK without a word.
  if (hasMIDI) return NotInThisVersion("Playing a sound-object prototype");
  if (hasScore) return NotInThisVersion("Rewriting a prototype's Csound score from its compiled form");
  return OK;
}

ReturnCode mPlaySelect(int w) {
  if (CheckMemory() != OK || TaskIsBusy()) return NO;
  ReadKeyBoardOn = 0;
  Jcontrol = -1;
  // A window without editable text, such as a dialog in front, is replaced by the last edited one;
  // if that fails too, the command is refused.
  if (!IsEditableWindow(w)) w = LastEditWindow;
  if (!IsEditableWindow(w) || TEH[w] == nullptr) return NO;
  if (Window[wMessage] != nullptr) plat::HideWindow(Window[wMessage]);
  int32_t start = 0, end = 0;
  TextGetSelection(&start, &end, TEH[w]);
  // A script window plays its script; elsewhere an empty selection holds no item.
  if (start == end && w != wScript && Nw != wScript) {
    char why[kMessageSize];
    std::snprintf(why, sizeof why, "Nothing is selected in the ‘%s’ window: there is no item to play"_mr,
                  WindowName[w]);
    return RefuseCommand(why);
  }
  if (Nw != wScript) {
    if (RecordEditWindow(w) == OK) RecordWithWindow(kRecordPlaySelection, w);
    if (!InteractionReady()) return OK;
    // PlaySelection receives only the window, so the range read above is put back in case
    // recording or loading the interaction moved it.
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
  // w is ignored here: both the recorded name and the expansion use the last edited window.
  RecordWithWindow(kRecordExpand, LastEditWindow);
  return ExpandSelection(LastEditWindow);
}

int mCaptureSelection(int w) {
  if (SoundOn) return NO;
  Preamble();
  if (Answer("Capture text selection as a MIDI stream to paste it later to a sound-object prototype", 'Y') != YES)
    return OK;
  // When w holds no editable text, the earlier LastEditWindow stays and is the one tested below.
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

ReturnCode mShowPeriods(int /*w*/) {
  Preamble();
  if (LastEditWindow == wData) return ShowPeriods(wData);
  Alert1("Selection may be spaced only in data window");
  return OK;
}

int mExecuteScript(int /*w*/) {
  // ABORT is passed up by DoCommand, so whoever asked for the script learns that it did not start.
  if (SoundOn || ScriptExecOn) return ABORT;
  ReadKeyBoardOn = 0;
  Jcontrol = -1;
  EndWriteScript();
  if (Window[wMessage] != nullptr) plat::HideWindow(Window[wMessage]);
  return RunScript(wScript, 0);
}

ReturnCode mTransliterateFile(int /*w*/) {
  if (TaskIsBusy() || ScriptExecOn) return NO;
  Preamble();
  GetValues(1);
  if (IsEmpty(wGrammar)) {
    Alert1("Can't transliterate file because grammar is empty");
    return NO;
  }
  if (CompileCheck() != OK) return NO;
  return TransliterateFile();
}

// Restarts nothing itself: it hides the pause dialogs, clears PauseOn and returns RESUME for the
// caller to act on.
ReturnCode mResume(int /*w*/) {
  StartCount();
  ShowFloatingDialog(FloatingDialog::ResumeStop, false);
  ShowFloatingDialog(FloatingDialog::ResumeUndoStop, false);
  ResumeStopOn = 0;
  // The front window's fields are read before tempo and time accuracy are set, so values typed
  // during the pause count.
  GetDialogValues(Nw);
  SetTempo();
  SetTimeAccuracy();
  plat::SetCursorById(plat::watchCursor);
  PauseOn = 0;
  return RESUME;
}

ReturnCode mResetSessionTime(int /*w*/) {
  SessionTime = plat::Microseconds();
  AppendScript(kRecordResetSessionTime);
  return OK;
}

ReturnCode mTellSessionTime(int /*w*/) {
  const uint64_t now = plat::Microseconds();
  // The times are unsigned, so a start later than now would wrap to a huge number; it gives 0
  // instead. Floor keeps whole elapsed seconds: 3,999,999 microseconds print as 3, where %.0f
  // alone would round to 4.
  const double seconds = now > SessionTime ? std::floor(static_cast<double>(now - SessionTime) / 1e6) : 0.;
  char text[kMessageSize];
  std::snprintf(text, sizeof text, "Elapsed time in this session: %.0f seconds", seconds);
  // A running script gets the time as text in its output window, or in Trace when that isn't
  // editable, instead of an alert.
  if (ScriptExecOn) {
    const int out = IsEditableWindow(OutputWindow) ? OutputWindow : wTrace;
    PrintBehind(out, "\r");
    PrintBehindln(out, text);
    ShowSelect(1, out);
  } else {
    Alert1(text);
  }
  AppendScript(kRecordTellSessionTime);
  return OK;
}

namespace {

// After a check rewrote the script, the Script window shows the file as written.
void ReloadScript() {
  plat::FSSpec spec;
  int16_t refnum = -1;
  // MyOpen is reached only with a spec that was filled in. If either step fails, the window is
  // emptied and its file name forgotten, so it no longer stands for a file that couldn't be
  // opened.
  if (plat::FSMakeFSSpec(TheVRefNum[wScript], WindowParID[wScript], FileName[wScript], &spec) != 0 ||
      MyOpen(&spec, plat::fsRdPerm, &refnum) != 0) {
    Alert1("Unknown error: unable to reload the script…"_mr);
    ClearWindow(0, wScript);
    ForgetFileName(wScript);
    return;
  }
  ClearWindow(0, wScript);
  if (ReadFile(wScript, refnum) != 1) {
    char text[kMessageSize + 64];
    std::snprintf(text, sizeof text, "Can't read ‘%s’…"_mr, FileName[wScript]);
    Alert1(text);
  }
  // Reached after a failed read as well, so the opened file is closed on both paths.
  CloseMe(&refnum);
  GetHeader(wScript);
  Created[wScript] = 1;
  Dirty[wScript] = 0;
  SetName(wScript, 1, 1);
}

}  // namespace

ReturnCode mCheckScript(int /*w*/) {
  if (ScriptExecOn || ResetScriptQueue() != OK) return OK;
  EndWriteScript();
  QMActivateWindow(-10, wScript);
  ReadKeyBoardOn = 0;
  Jcontrol = -1;
  // The check works on the file on disk, so unsaved text has to be written first; if it isn't
  // saved, the check is dropped.
  if (Dirty[wScript] && app::mSaveFile(wScript) != OK) return OK;
  if (FileName[wScript][0] == '\0') {
    Alert1("No script has been loaded");
    return OK;
  }
  if (Window[wMessage] != nullptr) plat::HideWindow(Window[wMessage]);
  // The script's own name starts the list that the loop below works through.
  if (AppendStringList(FileName[wScript]) != OK) return ABORT;
  // Kept in locals because the loop and the checked scripts work on the global volume and
  // directory.
  const int16_t vref = TheVRefNum[wScript];
  const int32_t dir = WindowParID[wScript];
  bool changed = false;
  SwitchOn(nullptr, wScriptDialog, kCheckButton);
  int r = OK;
  // Checking a script adds the scripts it runs to the list, which are checked in turn.
  for (int i = 0; i < NrStrings; ++i) {
    // Set again for each script, so that one script's change of directory doesn't carry over to
    // the next.
    CurrentDir = dir;
    CurrentVref = vref;
    for (int w = 0; w < WMAX; ++w) {
      TheVRefNum[w] = vref;
      WindowParID[w] = dir;
    }
    FileNameBuffer name;
    // The name is copied because the check can add to the list, and growing it may move the string
    // it came from.
    std::snprintf(name, sizeof name, "%s", *(*p_StringList)[i]);
    int fileChanged = 0;
    r = RunScriptOnDisk(1, name, &fileChanged);
    if (fileChanged) changed = true;
    if (r == ABORT) break;
  }
  // Restored before ReloadScript, which builds the file's location from these two values.
  TheVRefNum[wScript] = vref;
  WindowParID[wScript] = dir;
  SwitchOff(nullptr, wScriptDialog, kCheckButton);
  if (r != OK) {
    Alert1("Syntax errors have been reported in the ‘Trace’ window"_mr);
    QMActivateWindow(-10, wTrace);
    ShowSelect(1, wTrace);
    TellFailure("the script check found errors (see the Trace window)");
    return ABORT;
  }
  // True when any script in the list was rewritten, not just the one in the window.
  if (changed) {
    ReloadScript();
    QMActivateWindow(-10, wScript);
    Alert1("Script syntax is now OK. Changes have been recorded");
  } else {
    Alert1("Script syntax is OK.\r(Smooth execution is not certified)");
    QMActivateWindow(-10, wScript);
  }
  return OK;
}
