#include "core/document_loaders.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_hooks.h"
#include "core/document_header.h"
#include "core/document_io.h"
#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/file_access.h"
#include "core/file_dialogs.h"
#include "core/file_name_length.h"
#include "core/interaction_document.h"
#include "core/messages.h"
#include "core/midi_driver_settings.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/settings_document.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/macroman.h"
#include "platform/windows.h"

int LoadedGl;

void InitDocumentLoaderGlobals() { LoadedGl = 0; }

namespace {

// The documents that follow the folder of the grammar, and those that follow the alphabet's.
constexpr int kGrammarGroup[] = {wGrammar,  wAlphabet, wGlossary,  wInteraction,       wTimeBase,
                                 wKeyboard, wSettings, wPrototypes, wCsoundInstruments, wMIDIorchestra};
constexpr int kAlphabetGroup[] = {wAlphabet, wKeyboard, wPrototypes, wCsoundInstruments};

template <std::size_t N>
void GiveFolder(const int (&group)[N], int16_t vref, int32_t dir) {
  for (const int w : group) {
    TheVRefNum[w] = vref;
    WindowParID[w] = dir;
  }
}

void StoreName(int w, const char* name) { std::snprintf(FileName[w], sizeof FileName[w], "%s", name); }

void AlertWithName(const char* format, const char* name) {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, format, std::string(name, strnlen(name, 63)).c_str());
  Alert1(line);
}

// The caret at the start of w's text, in view, and the text active.
void ShowStart(int w) {
  SetSelect(0, 0, TEH[w]);
  ShowSelect(1, w);
  Activate(TEH[w]);
}

// The user locates the alphabet when its file is not where its name says. 1 with
// the file open in *refnum and *file; 0 cancelled; ABORT when the question was
// cancelled or the chosen file can't be opened.
ReturnCode LocateAlphabet(const char* linked, plat::FSSpec* file, int16_t* refnum) {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, "Find ‘%s’ or other alphabet file"_mr, linked);
  for (;;) {
    ShowMessage(1, wMessage, line);
    FileNameBuffer chosen = "";
    if (OldFile(wAlphabet, gFileType[wAlphabet], chosen, file) != 1) {
      HideMessageWindow();
      ForgetFileName(wAlphabet);
      return 0;
    }
    if (CheckFileNameLength(chosen) != OK) continue;
    if (std::strcmp(chosen, linked) != 0) {
      const int r = Answer("Changing alphabet file", 'Y');
      if (r == NO) continue;
      if (r == ABORT) {
        HideMessageWindow();
        return ABORT;
      }
      StoreName(wAlphabet, chosen);
      TellOthersMyName(wAlphabet);
      Dirty[wData] = Dirty[wGrammar] = 1;
    }
    const int err = MyOpen(file, plat::fsRdPerm, refnum);
    if (err != 0) {
      std::snprintf(line, sizeof line, "Can't open ‘%s’"_mr, chosen);
      ShowMessage(1, wMessage, line);
      ForgetFileName(wAlphabet);
      TellError(58, err);
      return ABORT;
    }
    return 1;
  }
}

}  // namespace

int TellNotLoaded(int w, const char* name) {
  if (!IsWindowIndex(w)) return 0;
  char line[kMessageSize];
  std::snprintf(line, sizeof line, "‘%s’ was not loaded: this version can't read the %s document yet"_mr,
                std::string(name ? name : "", name ? strnlen(name, 63) : 0).c_str(), DocumentTypeName[w]);
  Println(wTrace, line);
  TellFailure(line);
  return 0;
}

ReturnCode LoadGrammar(const plat::FSSpec* spec, int16_t refnum) {
  if (spec == nullptr || CheckFileNameLength(spec->name) != OK) {
    CloseMe(&refnum);
    return 0;
  }
  const int cleared = ClearWindow(0, wGrammar);
  if (cleared != 1) return cleared;
  if (ReadFile(wGrammar, refnum) != OK) {
    // The file being read is named: the window's former name says nothing about it.
    AlertWithName("Can't read ‘%s’… (no data)"_mr, spec->name);
    CloseMe(&refnum);
    ForgetFileName(wGrammar);
    return 0;
  }
  GiveFolder(kGrammarGroup, spec->vRefNum, spec->parID);
  StoreName(wGrammar, spec->name);
  SetName(wGrammar, 1, 0);
  Dirty[wGrammar] = 0;
  CompiledPt = 0;
  CloseMe(&refnum);
  GetHeader(wGrammar);
  CompiledAl = 0;
  TellLongLinkedNames(wGrammar);

  int result = 1;
  if (GetSeName(wGrammar)) {
    int out = 0;
    result = LoadSettings(1, 1, 0, 0, &out);
  }
  LoadLinkedMidiDriverSettings(wGrammar);
  GetFileNameAndLoadIt(wMIDIorchestra, wGrammar, Hooks.LoadMIDIorchestra);
  const std::string interaction = FileName[wInteraction];
  if (GetInName(wGrammar) && interaction != FileName[wInteraction]) LoadInteraction(1);
  GetGlName(wGrammar);   // a new glossary is read when it is next needed
  GetAlphaName(wGrammar);
  GetTimeBaseName(wGrammar);
  ShowStart(wGrammar);
  Created[wGrammar] = 1;
  return result;
}

ReturnCode LoadAlphabet(int w, const plat::FSSpec* spec) {
  char name[kFileNameSize];
  bool found = false;
  if (w == -1) found = GetLinkedFileName(wData, wAlphabet, name) || GetLinkedFileName(wGrammar, wAlphabet, name);
  else found = GetLinkedFileName(w, wAlphabet, name);
  if (!found) return 1;
  plat::FSSpec file;
  const int16_t vref = spec ? spec->vRefNum : TheVRefNum[wAlphabet];
  const int32_t dir = spec ? spec->parID : WindowParID[wAlphabet];
  // A name refused (and told) leaves the window as it is: nothing outside the folder
  // is looked for, nor offered in its place.
  const int named = MakeNamedFileSpec(vref, dir, name, &file);
  if (named == plat::bdNamErr) return ABORT;
  // The window is cleared under its own name: a save it asks for writes the text
  // being replaced into its own file, never over the alphabet about to be read.
  const int cleared = ClearWindow(0, wAlphabet);
  if (cleared != 1) return cleared;
  StoreName(wAlphabet, name);
  if (!ScriptExecOn) ShowWindowInFront(wAlphabet);
  int16_t refnum = -1;
  if (named != 0 || MyOpen(&file, plat::fsRdPerm, &refnum) != 0) {
    const int located = LocateAlphabet(name, &file, &refnum);
    if (located != 1) return located;
  }
  HideMessageWindow();
  ++LoadOn;
  int result = 1;
  if (ReadFile(wAlphabet, refnum) == OK) {
    if (std::strlen(file.name) <= static_cast<std::size_t>(kMaxDocumentName)) StoreName(wAlphabet, file.name);
    SetName(wAlphabet, 1, 0);
    GiveFolder(kAlphabetGroup, file.vRefNum, file.parID);
    GetHeader(wAlphabet);
    TellLongLinkedNames(wAlphabet);
    GetMiName();
    GetKbName(wAlphabet);
    GetCsName(wAlphabet);
    GetFileNameAndLoadIt(wMIDIorchestra, wAlphabet, Hooks.LoadMIDIorchestra);
    Created[wAlphabet] = 1;
  } else {
    AlertWithName("Can't read ‘%s’… (no data)"_mr, FileName[wAlphabet]);
    ForgetFileName(wAlphabet);
    result = 0;
  }
  CloseMe(&refnum);
  ShowStart(wAlphabet);
  --LoadOn;
  return result;
}

int LoadGlossary(int anytype, int activate) {
  if (LoadedGl) return 1;
  if (!ScriptExecOn) ShowWindowInFront(wGlossary);
  TEH[wGlossary]->SetSelection(0, GetTextLength(wGlossary));
  TEH[wGlossary]->Delete();
  CompiledGl = 0;
  FileNameBuffer name;
  std::snprintf(name, sizeof name, "%s", FileName[wGlossary]);
  plat::FSSpec file;
  int16_t refnum = -1;
  const int named =
      name[0] == '\0' ? plat::fnfErr : MakeNamedFileSpec(TheVRefNum[wGlossary], WindowParID[wGlossary], name, &file);
  if (named == plat::bdNamErr) return 0;   // refused, and told
  if (named != 0 || MyOpen(&file, plat::fsRdPerm, &refnum) != 0) {
    if (CheckFileName(wGlossary, name, &file, &refnum, anytype ? 0 : gFileType[wGlossary], 1) != 1) return 0;
  }
  char line[kMessageSize];
  std::snprintf(line, sizeof line, "Loading %s…"_mr, FileName[wGlossary]);
  ShowMessage(1, wMessage, line);
  ++LoadOn;
  const bool read = ReadFile(wGlossary, refnum) == OK;
  if (read) {
    GetHeader(wGlossary);
    SetName(wGlossary, 1, 0);
  }
  CloseMe(&refnum);
  HideMessageWindow();
  if (read) {
    SetSelect(0, 0, TEH[wGlossary]);
    if (activate) QMActivateWindow(-10, wGlossary);
    LoadedGl = 1;
    Created[wGlossary] = 1;
  } else {
    Created[wGlossary] = 0;
  }
  Dirty[wGlossary] = 0;
  --LoadOn;
  return read ? 1 : 0;
}
