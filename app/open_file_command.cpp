#include "app/open_file_command.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/commands.h"
#include "app/menu_bar.h"
#include "app/open_documents.h"
#include "app/window_activation.h"
#include "core/display_settings.h"
#include "core/document_header.h"
#include "core/document_io.h"
#include "core/document_loaders.h"
#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/file_access.h"
#include "core/file_dialogs.h"
#include "core/file_types.h"
#include "core/interaction_document.h"
#include "core/keyboard_document.h"
#include "core/keyboard_tokens.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/midi_driver_settings.h"
#include "core/project_reset.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/settings_document.h"
#include "core/text_layer.h"
#include "core/time_base_document.h"
#include "core/versions.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/compile_check.h"
#include "midi/midi_driver.h"
#include "midi/orchestra_document.h"
#include "platform/files.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "scripts/recording.h"
#include "soundobjects/csound_instruments.h"
#include "soundobjects/csound_instruments_document.h"
#include "soundobjects/prototype_csound_scores.h"
#include "soundobjects/prototype_editor.h"
#include "soundobjects/prototype_store.h"
#include "soundobjects/prototypes_document.h"

namespace {

constexpr int kOpenFileInstruction = 24;     // "Open file", with the file's name
constexpr int kClearWindowInstruction = 25;  // "Clear window", with the window's name

// The documents that follow the folder of an alphabet or data document opened.
constexpr int kProjectFolderGroup[] = {wGrammar,  wAlphabet, wGlossary,   wInteraction,       wTimeBase,
                                       wKeyboard, wSettings, wPrototypes, wCsoundInstruments, wMIDIorchestra};

bool HoldsText(int d) { return IsWindowIndex(d) && Editable[d] && TEH[d] != nullptr; }

// The documents that are not texts and have a reader of their own.
bool ReadByLoader(int d) {
  return d == wTimeBase || d == wKeyboard || d == wPrototypes || d == wCsoundInstruments || d == wMIDIorchestra;
}

// The documents that a running task reads: they are not replaced under it.
bool UsedByTasks(int d) {
  return d == wGrammar || d == wAlphabet || d == wGlossary || d == wInteraction || d == wPrototypes ||
         d == wPrototypes7 || d == wMIDIorchestra;
}

void HideWindowOf(int w) {
  if (Window[w] != nullptr) plat::HideWindow(Window[w]);
}

void Say(const char* format, const char* text) {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, format, NameInMessage(text).c_str());
  ShowMessage(YES, wMessage, line);
}

// An alert that is also the failure of the command, for a user who is not there.
void AlertFailure(const char* format, const char* name) {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, format, NameInMessage(name).c_str());
  Alert1(line);
  TellFailure(line);
}

void RecordOpened(const char* name) {
  if (name != nullptr && name[0] != '\0') RecordInstruction(kOpenFileInstruction, name);
}

// The end of every opening into d: the caret at the start of the text and, when
// the document was read, d in front; a document read into a cleared window now has
// its file. The result, or the activation's.
ReturnCode EndOpening(int d, ReturnCode result, bool appended) {
  HideMessageWindow();
  if (HoldsText(d)) SetSelect(0, 0, TEH[d]);
  if (result != OK) return result;
  const int r = QMActivateWindow(-10, d);
  if (!appended && d != wStartString && d != wTrace && d != wScrap && d != wHelp && d != wNotice) Created[d] = 1;
  return r;
}

// The documents that the alphabet just read names.
void TakeUpAlphabetDocuments() {
  GetMiName();
  GetKbName(wAlphabet);
  GetCsName(wAlphabet);
  GetFileNameAndLoadIt(wMIDIorchestra, wAlphabet, LoadMIDIorchestra);
}

// The documents that the data just read names. OK, or the result of loading the
// settings it names, or of compiling the alphabet for the smart cursor.
ReturnCode TakeUpDataDocuments(const plat::FSSpec& file) {
  int settings = OK;
  if (GetSeName(wData) == 1) {
    int unused = 0;
    settings = LoadSettings(/*anytype=*/YES, /*applysizes=*/YES, /*startup=*/NO, /*tellothers=*/NO, &unused);
  }
  LoadLinkedMidiDriverSettings(wData);
  GetTimeBaseName(wData);
  GetGlName(wData);
  GetInName(wData);
  GetCsName(wData);
  GetFileNameAndLoadIt(wMIDIorchestra, wData, LoadMIDIorchestra);
  const bool interaction = LoadInteraction(NO) == OK;
  const bool alphabet = interaction && LoadAlphabet(wData, &file) == OK;
  TellLinkedDocumentsNotFound(wData, file);
  // The data itself was read: what it names and could not be had was told.
  if (!interaction || !alphabet) return OK;
  if (settings != OK) return settings;
  return SmartCursor ? CompileAlphabet() : OK;
}

// Open file into a window whose document is a glossary or an interaction: the
// window is emptied and its document read as the tasks read it.
ReturnCode OpenGlossaryOrInteraction(int d, int wasOut) {
  const int cleared = ClearWindow(NO, d);
  if (cleared != OK) return cleared;
  ForgetFileName(d);
  int r = OK;
  if (d == wInteraction) {
    // Interaction documents act on the real-time output, which runs only with a driver.
    Interactive = 1;
    if (IsMidiDriverOn()) OutMIDI = 1;
    SetButtons(YES);
    if (!wasOut && OutMIDI) ResetMIDI(NO);
    CompiledIn = LoadedIn = 0;
    r = LoadInteraction(Option);
  } else {
    CompiledGl = LoadedGl = 0;
    r = LoadGlossary(Option, /*activate=*/YES);
    if (r != OK) r = NO;
  }
  if (r != OK) return r;
  if (ScriptRecOn) RecordOpened(FileName[d]);
  return OK;
}

// Open file into the prototypes window.
ReturnCode OpenPrototypes() {
  if (IsEmpty(wAlphabet)) {
    if (Answer("Your alphabet is empty. Loading prototypes will generate a new alphabet.\rFirst load an alphabet file",
               'N') == YES)
      mOpenFile(wAlphabet);
  } else if (Answer("Your alphabet is not empty. Loading prototypes will generate new symbols.\rFirst clear current "
                    "alphabet and grammar",
                    'Y') == YES) {
    if (ResetProject(NO) != OK) return ABORT;
  }
  const int cleared = ClearWindow(NO, wPrototypes);
  if (cleared != OK) return cleared;
  ForgetFileName(wPrototypes);
  if (CompileCheck() != OK) return STOP;
  FileName[wPrototypes][0] = '\0';
  const int r = LoadObjectPrototypes(/*needalphabet=*/YES, /*keepname=*/YES);
  if (r != OK) {
    ObjectTry = ObjectMode = 0;
    FileName[wPrototypes][0] = '\0';
    SetName(wPrototypes, YES, YES);
    Created[wPrototypes] = Dirty[wPrototypes] = 0;
    iProto = 0;
    return r == ABORT ? ABORT : NO;
  }
  RecordOpened(FileName[wPrototypes]);
  if (iProto >= Jvok) iProto = 2;
  SetPrototype(iProto);
  SetCsoundScore(iProto);
  QMActivateWindow(-10, wPrototypes);
  ObjectMode = ObjectTry = 1;
  StopWait();
  return OK;
}

// Reads the open file into d by d's kind; a text is appended when appended is set.
// The loader's result; the file is closed.
ReturnCode ReadByKind(int d, const plat::FSSpec& file, int16_t refnum, bool appended) {
  if (d == wKeyboard) {
    const int r = LoadKeyboard(refnum);
    if (r == OK && ScriptRecOn) RecordOpened(FileName[wKeyboard]);
    // Token typing is on, whatever the result.
    Token = 1;
    MaintainMenus();
    return r == OK ? OK : NO;
  }
  if (d == wTimeBase || d == wCsoundInstruments || d == wMIDIorchestra) {
    int r = NO;
    if (d == wTimeBase) r = LoadTimeBase(refnum);
    else if (d == wCsoundInstruments) r = LoadCsoundInstruments(refnum, /*open=*/NO);
    else r = LoadMIDIorchestra(refnum, /*open=*/NO);
    if (r == OK && d != wTimeBase) SetName(d, YES, YES);
    if (r == OK && ScriptRecOn) RecordOpened(FileName[d]);
    MaintainMenus();
    return r == OK ? OK : NO;
  }
  if (d == wGrammar) {
    const int r = LoadGrammar(&file, refnum);
    if (r != OK) return r;
    RecordOpened(FileName[wGrammar]);
    LoadAlphabet(wGrammar, &file);
    RecordOpened(FileName[wAlphabet]);
    TellLinkedDocumentsNotFound(wGrammar, file);
    QMActivateWindow(-5, wStartString);
    return OK;
  }
  // A text. What is appended keeps the form of the document it joins, and its own
  // header goes.
  const int32_t from = GetTextLength(d);
  const int html = IsHTML[d];
  const DocumentForm form = ReadForm[d];
  const bool read = ReadFile(d, refnum) == OK;
  CloseMe(&refnum);
  if (!read) {
    AlertFailure("Can't read ‘%s’… (no data)"_mr, file.name);
    // A text not read whole is no copy of the file: saving it never writes over the file.
    if (!appended) ForgetFileName(d);
    return NO;
  }
  if (appended) {
    IsHTML[d] = html;
    ReadForm[d] = form;
    GetVersionAt(d, from);
    UpdateDirty(YES, d);
  } else {
    if (d != wScrap) GetHeader(d);
    SetName(d, YES, YES);
    if (d == wAlphabet || d == wData) {
      for (const int k : kProjectFolderGroup) {
        TheVRefNum[k] = file.vRefNum;
        WindowParID[k] = file.parID;
      }
    }
  }
  if (d != wScrap) RecordOpened(file.name);
  if (HoldsText(d)) SetSelect(0, 0, TEH[d]);
  QMActivateWindow(-10, d);
  if (d == wAlphabet) {
    TakeUpAlphabetDocuments();
    TellLinkedDocumentsNotFound(wAlphabet, file);
    return OK;
  }
  if (d == wData) return TakeUpDataDocuments(file);
  if (d == wScript) QMActivateWindow(-10, wScriptDialog);
  return OK;
}

// Open file into any window but the glossary, interaction and prototypes.
ReturnCode OpenIntoWindow(int d) {
  bool clear = HoldsText(d);
  if (HoldsText(d) && d != wGrammar && !IsEmpty(d)) {
    char question[kMessageSize];
    std::snprintf(question, sizeof question, "Clear ‘%s’ window"_mr, WindowName[d]);
    const int r = Answer(question, 'Y');
    if (r == ABORT) return NO;
    clear = r == YES;
  }
  if (clear && d != wScript) RecordInstruction(kClearWindowInstruction, WindowName[d]);
  const bool appended = HoldsText(d) && !clear;
  const bool anytype = d == wTrace || (Option && d != wScrap);
  LastAction = 0;
  if (d != wTrace && DocumentTypeName[d][0] != '\0') Say("Select a %s file…"_mr, DocumentTypeName[d]);
  FileNameBuffer name = "";
  plat::FSSpec file;
  if (OldFile(d, anytype ? 0 : gFileType[d], name, &file) != 1) return EndOpening(d, NO, appended);
  bool doubtful = false;
  if (gFileType[d] > 1 && IdentifyQMFileType(&file) != d) {
    char question[kMessageSize];
    std::snprintf(question, sizeof question,
                  "QM2 is not sure that ‘%s’ is a(n) %s file. Do you want to load it anyway"_mr,
                  NameInMessage(name).c_str(), DocumentTypeName[d]);
    const int r = Answer(question, 'N');
    if (r != YES) {
      if (r == NO) {
        ShowMessage(YES, wMessage, "Hint: You can use the ‘Scrap’ window to load any file…"_mr);
        char line[kMessageSize];
        std::snprintf(line, sizeof line, "‘%s’ was not opened: QM2 is not sure that it is a(n) %s file"_mr,
                      NameInMessage(name).c_str(), DocumentTypeName[d]);
        TellFailure(line);
      }
      return ABORT;
    }
    const int prefix = FindMatchingFileNamePrefix(name);
    const int extension = FindMatchingFileNameExtension(name);
    doubtful = (prefix != -1 && prefix != d) || (extension != -1 && extension != d);
  }
  int16_t refnum = -1;
  const int err = MyOpen(&file, plat::fsRdPerm, &refnum);
  if (err != 0) {
    Say("Unexpected error opening ‘%s’"_mr, name);
    TellError(8, err);
    TellFileFailure("Can't open", plat::SpecPath(file), err);
    return EndOpening(d, NO, appended);
  }
  if (clear) {
    const int cleared = ClearWindow(NO, d);
    if (cleared != OK) {
      CloseMe(&refnum);
      return EndOpening(d, cleared, appended);
    }
    ForgetFileName(d);
  } else if (appended) {
    // The file begins on a line of its own.
    const int32_t end = GetTextLength(d);
    SetSelect(end, end, TEH[d]);
    const std::string text = WindowText(d);
    if (!text.empty() && text.back() != '\r') TextInsert("\r", 1, TEH[d]);
  }
  // Appended, the file joins the window's own document, whose name and file stay.
  FileNameBuffer before;
  std::snprintf(before, sizeof before, "%s", FileName[d]);
  const int16_t vref = TheVRefNum[d];
  const int32_t dir = WindowParID[d];
  const int weird = Weird[d];
  if (!appended) {
    std::snprintf(FileName[d], sizeof FileName[d], "%s", name);
    TheVRefNum[d] = file.vRefNum;
    WindowParID[d] = file.parID;
    Weird[d] = anytype || doubtful ? 1 : 0;
  }
  const ReturnCode r = ReadByKind(d, file, refnum, appended);
  if (r != OK && !HoldsText(d)) {
    // A document that its loader did not read is still the one it was.
    std::snprintf(FileName[d], sizeof FileName[d], "%s", before);
    TheVRefNum[d] = vref;
    WindowParID[d] = dir;
    Weird[d] = weird;
  }
  return EndOpening(d, r, appended);
}

// A document read again from its own file, by kind: the loader's result. The
// loaders of the documents that are not texts change nothing unless they read the
// whole document.
ReturnCode RevertByKind(int d, const plat::FSSpec& file) {
  if (d == wPrototypes) {
    const int r = LoadObjectPrototypes(/*needalphabet=*/YES, /*keepname=*/YES);
    if (r != OK) return NO;
    SetCsoundScore(iProto);
    SetPrototype(iProto);
    QMActivateWindow(-10, wPrototypes);
    ObjectMode = ObjectTry = 1;
    int lengthening = 0;
    CompileObjectScore(iProto, &lengthening);
    StopWait();
    return OK;
  }
  int16_t refnum = -1;
  plat::FSSpec spec = file;
  const int err = MyOpen(&spec, plat::fsRdPerm, &refnum);
  if (err != 0) {
    TellError(9, err);
    TellFileFailure("Can't revert to", plat::SpecPath(file), err);
    return NO;
  }
  if (!HoldsText(d)) {
    int r = NO;
    if (d == wMIDIorchestra) r = LoadMIDIorchestra(refnum, /*open=*/NO);
    else if (d == wKeyboard) r = LoadKeyboard(refnum);
    else if (d == wTimeBase) r = LoadTimeBase(refnum);
    else if (d == wCsoundInstruments) return LoadCsoundInstruments(refnum, /*open=*/NO) == OK ? OK : NO;
    else CloseMe(&refnum);
    return r == OK ? OK : NO;
  }
  const int read = ReadFileReplacing(d, refnum);
  CloseMe(&refnum);
  if (read != OK) {
    AlertFailure("Can't read ‘%s’… (no data)"_mr, FileName[d]);
    return NO;
  }
  UpdateDirty(YES, d);
  if (TEH[d] != nullptr) TEH[d]->ResetModificationCount();
  // What the tasks compiled of the document is out of date: it is read again.
  if (d == wGlossary) {
    CompiledGl = 0;
    LoadedGl = 1;
  } else if (d == wInteraction) {
    CompiledIn = 0;
    LoadedIn = 1;
  }
  return OK;
}

}  // namespace

ReturnCode mOpenFile(int w) {
  int d = FindGoodIndex(w);
  if (CheckMemory() != OK) return NO;
  const int wasOut = OutMIDI;
  // A window without a document of its own (the control panel, a graphic, a dialog
  // whose values no file holds) stands for the last edited text.
  if (d == wControlPannel || !IsWindowIndex(d) || (!HoldsText(d) && !ReadByLoader(d))) {
    d = LastEditWindow;
    if (!IsWindowIndex(d)) return NO;
    QMActivateWindow(-5, d);
  }
  if (LockedWindow[d]) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "No file can be opened into the ‘%s’ window"_mr, WindowName[d]);
    RefuseCommand(line);
    return NO;
  }
  if (d == wScript) EndWriteScript();
  if (d == wScriptDialog) {
    EndWriteScript();
    QMActivateWindow(-10, wScript);
    d = wScript;
  }
  if (UsedByTasks(d) && TaskIsBusy()) {
    Alert1("Can't change this file because a task using this file is being executed…"_mr);
    return NO;
  }
  Preamble();
  HideWindowOf(wInfo);
  if (SaveCheck(d) == ABORT) return ABORT;
  if (d == wInteraction || d == wGlossary) return OpenGlossaryOrInteraction(d, wasOut);
  if (d == wPrototypes) return OpenPrototypes();
  return OpenIntoWindow(d);
}

ReturnCode mRevert(int w) {
  int d = FindGoodIndex(w);
  if (w == wPrototypes7) d = wPrototypes;
  if (!IsWindowIndex(d) || LockedWindow[d] || FileName[d][0] == '\0') {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "The ‘%s’ window holds no document saved in a file: there is nothing to revert to"_mr,
                  IsWindowIndex(d) ? WindowName[d] : "?");
    RefuseCommand(line);
    return NO;
  }
  char question[kMessageSize];
  std::snprintf(question, sizeof question, "Revert to last saved version\rof %s", NameInMessage(FileName[d]).c_str());
  if (Answer(question, 'N') != YES) return NO;
  plat::FSSpec file;
  const int named = MakeNamedFileSpec(TheVRefNum[d], WindowParID[d], FileName[d], &file);
  if (named == plat::bdNamErr) return NO;
  int32_t start = 0, end = 0;
  if (HoldsText(d)) TextGetSelection(&start, &end, TEH[d]);
  const ReturnCode r = RevertByKind(d, file);
  if (r != OK) return r;
  Dirty[d] = 0;
  if (HoldsText(d)) {
    UpdateWindow(0, Window[d]);
    GetHeader(d);
    if (d == wGrammar || d == wData) {
      GetSeName(d);
      LoadLinkedMidiDriverSettings(d);
      GetTimeBaseName(d);
      GetAlphaName(d);
      GetCsName(d);
      GetFileNameAndLoadIt(wMIDIorchestra, d, LoadMIDIorchestra);
    } else if (d == wAlphabet) {
      TakeUpAlphabetDocuments();
    }
    const int32_t length = GetTextLength(d);
    SetSelect(start < length ? start : length, start < length ? start : length, TEH[d]);
    ShowSelect(1, d);
  }
  return OK;
}
