#include "app/file_commands.h"

#include <cstdio>
#include <cstring>

#include "app/commands.h"
#include "app/window_activation.h"
#include "core/document_header.h"
#include "core/document_saves.h"
#include "core/document_windows.h"
#include "core/file_types.h"
#include "core/floating_dialogs.h"
#include "core/keyboard_document.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/settings_document.h"
#include "core/time_base_document.h"
#include "core/window_table.h"
#include "grammar/decisions_document.h"
#include "grammar/derivation_stacks.h"
#include "midi/orchestra_document.h"
#include "platform/cursors.h"
#include "platform/files.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "scripts/execution.h"
#include "scripts/grammar_from_table.h"
#include "scripts/script_line.h"
#include "soundobjects/csound_instruments_document.h"
#include "soundobjects/prototype_csound_scores.h"
#include "soundobjects/prototype_editor.h"
#include "soundobjects/prototype_store.h"
#include "soundobjects/prototypes_document.h"

namespace {

constexpr int kLoadSettingsInstruction = 26;

// The documents that are not window texts have savers of their own: the saver's
// result, NO when it saved nothing. A kind this version has no saver for yet
// cancels the command, so that whatever asked for the save stops too and the
// document stays changed: nothing is lost.
ReturnCode OwnSaver(int d, int asking) {
  if (d == wKeyboard) {
    plat::FSSpec spec;
    return SaveKeyboard(&spec) == 1 ? OK : NO;
  }
  if (d == wMIDIorchestra) return SaveMIDIorchestra(asking) == 1 ? OK : NO;
  if (d == wTimeBase) {
    // What was typed into the dialog is saved, once its reader took it.
    if (GetDialogValues(wTimeBase) != OK) return NO;
    plat::FSSpec spec;
    return SaveTimeBase(&spec) == 1 ? OK : NO;
  }
  if (d == wCsoundInstruments) return SaveCsoundInstruments(asking) == 1 ? OK : NO;
  if (d == wPrototypes) {
    // Fields typed into the editor's pages join the prototype shown before it is written.
    if (GetPrototype(NO) != OK) return NO;
    return SaveObjectPrototypes() == 1 ? OK : NO;
  }
  char line[kMessageSize];
  std::snprintf(line, sizeof line, "This version can't save the %s document yet", DocumentTypeName[d]);
  Alert1(line);
  return ABORT;
}

// After a text document was saved under a name: the window follows the new file.
void TakeNewFile(int d, const FileNameBuffer& name, const plat::FSSpec& spec) {
  std::snprintf(FileName[d], sizeof FileName[d], "%s", name);
  TheVRefNum[d] = spec.vRefNum;
  WindowParID[d] = spec.parID;
  SetName(d, 1, 1);
  Created[d] = 1;
  // Saved under a name of the user's choice, the document's format is settled.
  Weird[d] = 0;
}

bool HasOwnSaver(int d) {
  return d == wTimeBase || d == wKeyboard || d == wSettings || d == wPrototypes || d == wCsoundInstruments ||
         d == wMIDIorchestra;
}

// Save and Save as save the front window's document: a window whose text is no
// document (the Message, Info or Trace window) is refused, never written under the
// name the user gives.
bool HoldsDocument(int d) { return d == wSettings || HasOwnSaver(d) || (NeedSave[d] && d != wTrace); }

int RefuseNoDocument(int d) {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, "The ‘%s’ window holds no document: there is nothing to save"_mr, WindowName[d]);
  Alert1(line);
  TellFailure(line);
  return NO;
}

}  // namespace

ReturnCode app::mSaveFile(int w) {
  if (!IsWindowIndex(w)) return NO;
  int d = FindGoodIndex(w);
  if (w == wPrototypes7) {
    // The score being edited joins its prototype first; a score that does not compile saves nothing.
    int lengthening = 0;
    if (CompileObjectScore(iProto, &lengthening) != OK) return NO;
    d = wPrototypes;
  }
  if (!HoldsDocument(d)) return RefuseNoDocument(d);
  plat::SetCursorById(4);   // the watch
  FileNameBuffer name;
  std::snprintf(name, sizeof name, "%s", FileName[d]);
  plat::FSSpec spec;
  plat::FSMakeFSSpec(TheVRefNum[d], WindowParID[d], name, &spec);
  if (!Created[d] || Weird[d]) {
    if (!Editable[d]) return mSaveAs(d);
    const int r = SaveAs(name, &spec, d);
    if (r != OK) return r;
    TakeNewFile(d, name, spec);
    return OK;
  }
  char line[kMessageSize];
  std::snprintf(line, sizeof line, "Saving ‘%s’…"_mr, name);
  ShowMessage(1, wMessage, line);
  const int r = d == wSettings ? mSaveSettings(d) : HasOwnSaver(d) ? OwnSaver(d, 0) : SaveFile(name, &spec, d);
  if (r != OK) return r;
  std::snprintf(line, sizeof line, "Successfully saved ‘%s’"_mr, FileName[d]);
  ShowMessage(1, wMessage, line);
  return OK;
}

ReturnCode mSaveAs(int w) {
  if (!IsWindowIndex(w)) return NO;
  const int d = FindGoodIndex(w);
  if (!HoldsDocument(d)) return RefuseNoDocument(d);
  if (!Editable[d]) Created[d] = 0;
  if (d == wSettings) return mSaveSettingsAs(d);
  if (HasOwnSaver(d)) return OwnSaver(d, 1);
  if (!Editable[d]) return NO;
  FileNameBuffer name;
  std::snprintf(name, sizeof name, "%s", FileName[d]);
  plat::FSSpec spec;
  plat::FSMakeFSSpec(TheVRefNum[d], WindowParID[d], name, &spec);
  const int r = SaveAs(name, &spec, d);
  if (r == OK) TakeNewFile(d, name, spec);
  QMActivateWindow(-10, d);
  // The saver's result, so that a script can tell whether the file was written.
  return r;
}

ReturnCode mLoadSettings(int w) {
  if (Dirty[wSettings] && Created[wSettings] && FileName[wSettings][0] != '\0') {
    char question[kMessageSize];
    std::snprintf(question, sizeof question, "Save changes in current settings to file ‘%s’"_mr, FileName[wSettings]);
    const int r = AnswerSave(question, 'Y');
    if (r == ABORT) return NO;
    if (r == YES) mSaveSettings(w);
  }
  FileName[wSettings][0] = '\0';
  int unused = 0;
  LoadSettings(Option, 1, 0, 1, &unused);
  RecordInstruction(kLoadSettingsInstruction, FileName[wSettings]);
  QMActivateWindow(-10, w);
  return OK;
}

ReturnCode mSaveSettings(int w) {
  if (!Created[wSettings] || FileName[wSettings][0] == '\0') return mSaveSettingsAs(w);
  FileNameBuffer name;
  std::snprintf(name, sizeof name, "%s", FileName[wSettings]);
  plat::FSSpec spec;
  plat::FSMakeFSSpec(TheVRefNum[wSettings], WindowParID[wSettings], name, &spec);
  const int r = SaveSettings(0, 1, name, &spec);
  QMActivateWindow(-10, w);
  return r == 1 ? OK : NO;
}

ReturnCode app::mSaveSettingsAs(int w) {
  // A settings name newly typed into the header lines is taken first.
  if (Dirty[wData]) GetSeName(wData);
  if (Dirty[wGrammar]) GetSeName(wGrammar);
  FileNameBuffer name;
  std::snprintf(name, sizeof name, "%s", FileName[wSettings]);
  plat::FSSpec spec;
  plat::FSMakeFSSpec(TheVRefNum[wSettings], WindowParID[wSettings], name, &spec);
  const int r = SaveSettings(0, 0, name, &spec);
  QMActivateWindow(-10, w);
  // The saver's result, so that a script can tell whether the file was written.
  return r == 1 ? OK : NO;
}

ReturnCode mSaveStartup(int /*w*/) {
  if (AnswerSave("Save current settings as startup", 'Y') != YES) return NO;
  plat::FSSpec spec;
  if (GetStartupSettingsSpec(&spec) != 0) return NO;
  FileNameBuffer name;
  std::snprintf(name, sizeof name, "%s", spec.name);
  return SaveSettings(1, 1, name, &spec) == 1 ? OK : NO;
}

ReturnCode mSaveDecisions(int w) {
  if (ProduceStackDepth == 0) Alert1("No item has been produced");
  else if (ProduceStackDepth == -1) Alert1("Can't save… Decisions are lost!"_mr);
  else SaveDecisions();
  QMActivateWindow(-10, w);
  return OK;
}

ReturnCode mGoAway(int w) { return GoAway(w); }

ReturnCode mClearWindow(int w) {
  constexpr int kClearWindowInstruction = 25;
  const int d = FindGoodIndex(w);
  if (!IsWindowIndex(d)) return NO;
  // A derivation alone does not refuse: the item is printed into the Data window at its end.
  if ((d == wGrammar || d == wAlphabet || d == wData) &&
      (SetTimeOn || PrintOn || SoundOn || SelectOn || CompileOn || GraphicOn || PolyOn))
    return NO;
  const int r = ClearWindow(0, d);
  if (r != OK) return r;
  ForgetFileName(d);
  if (!ScriptExecOn) QMActivateWindow(-10, d);
  if (d != wScript) RecordInstruction(kClearWindowInstruction, WindowName[d]);
  return OK;
}

ReturnCode mGetInfo(int w) {
  if (!IsWindowIndex(w)) return OK;
  if (Editable[w] && !LockedWindow[w]) ShowLengthType(w);
  if (p_FileInfo != nullptr && HandleCount(p_FileInfo) > w) {
    const CStringHandle date = (*p_FileInfo)[w];
    if (date != nullptr && (*date)[0] != '\0') {
      char text[kFileInfoSize];
      std::snprintf(text, sizeof text, "%s", *date);
      FlashInfo(text);
    }
  }
  return OK;
}

ReturnCode mQuit(int /*w*/) {
  constexpr int kQuitInstruction = 8;
  if (ScriptExecOn && ResumeStopOn) {
    // The question is asked for real, not answered by the script's default.
    const int depth = ScriptExecOn;
    ScriptExecOn = 0;
    if (Answer("Abort script and quit", 'N') != YES) {
      ScriptExecOn = depth;
      return NO;
    }
  }
  ResumeStopOn = 0;
  ShowFloatingDialog(FloatingDialog::ResumeStop, false);
  ShowFloatingDialog(FloatingDialog::ResumeUndoStop, false);
  if (CheckSettings() == ABORT) return ABORT;
  AppendScript(kQuitInstruction);
  for (int w = 0; w < WMAX; ++w) {
    PleaseWait();
    if (SaveCheck(w) == ABORT) return ABORT;
  }
  return QUIT;
}

ReturnCode mMakeGrammarFromTable(int /*w*/) {
  if (CheckMemory() != OK || TaskIsBusy() || LoadOn) return NO;
  Preamble();
  if (Window[wInfo] != nullptr) plat::HideWindow(Window[wInfo]);
  if (SaveCheck(wGrammar) == ABORT || SaveCheck(wAlphabet) == ABORT) return ABORT;
  if (ClearWindow(0, wTrace) != 1) return NO;
  if (IsEmpty(wGrammar)) {
    ClearWindow(0, wGrammar);
    return MakeGrammarFromTable(0);
  }
  switch (Answer("Append to existing grammar", 'Y')) {
    case ABORT: return ABORT;
    case YES: return MakeGrammarFromTable(1);
    default: break;
  }
  if (ClearWindow(0, wGrammar) != OK) return NO;
  RemoveFirstLine(wData, FilePrefix[wGrammar]);
  ForgetFileName(wGrammar);
  return MakeGrammarFromTable(0);
}
