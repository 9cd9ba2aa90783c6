// The script instructions that act on windows, files, typed text and the script
// itself.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app_hooks.h"
#include "core/document_header.h"
#include "core/document_io.h"
#include "core/document_loaders.h"
#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/file_access.h"
#include "core/file_name_length.h"
#include "core/interaction_document.h"
#include "core/keyboard_document.h"
#include "core/midi_driver_settings.h"
#include "core/messages.h"
#include "core/project_reset.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/settings_document.h"
#include "core/string_list.h"
#include "core/text_layer.h"
#include "core/typing.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/macroman.h"
#include "scripts/do_script.h"
#include "scripts/execution.h"
#include "scripts/script_arguments.h"
#include "scripts/script_line.h"
#include "grammar/compile_check.h"
#include "soundobjects/csound_instruments_document.h"
#include "soundobjects/prototype_csound_scores.h"
#include "soundobjects/prototype_editor.h"
#include "soundobjects/prototype_store.h"
#include "soundobjects/prototypes_document.h"
#include "soundobjects/csound_score_file.h"
#include "soundobjects/midi_file_writer.h"
#include "timing/performance.h"

namespace {

void Trace(const char* text) { Print(wTrace, text); }

void TraceName(const char* format, const char* name) { Trace(TextWith(format, name).c_str()); }

// The fixed windows that instructions 27 to 38 (and a few more) bring to the front.
struct FixedWindow {
  int n, w;
};
constexpr FixedWindow kFixedWindows[] = {
    {27, wGrammar},      {28, wAlphabet},   {29, wData},        {31, wInteraction},  {32, wStartString},
    {33, wPrototypes},   {34, wTrace},      {35, wGraphic},     {36, wControlPannel}, {37, wScript},
    {38, wKeyboard},     {108, wScrap},     {109, wNotice},     {143, wGlossary},    {173, wTimeBase},
    {179, wMetronom},
};

bool IsTextWindow(int w) { return IsWindowIndex(w) && Editable[w] && TEH[w] != nullptr; }

// A window named by argument 0: its index, or a refusal told in the Trace window.
int NamedWindow(const ScriptCall& c) {
  const int w = QMGetWindowIndex(c.arg0, 0);
  if (w < 0) TraceName("\rNo window is named ‘%s’\r"_mr, c.arg0);
  return w;
}

// A file name read from the line: a leaf name of at most 31 characters. OK, or ABORT
// after the message.
ReturnCode CheckScriptFileName(const char* name) {
  if (std::strlen(name) > static_cast<std::size_t>(kMaxDocumentName)) {
    TraceName("\rFilename ‘%s’ is too long. You should check the script.\r"_mr, name);
    return ABORT;
  }
  if (name[0] == '\0' || !plat::IsLeafName(name)) {
    TraceName("\r‘%s’ is not a plain file name. A script names a file without '/', '..' or NUL\r"_mr, name);
    return ABORT;
  }
  return OK;
}

enum class Located { Found, Relocated, Missing, Refused };

// Where LocateFile looks for a file: the folder of a window, or the script's.
struct Place {
  int16_t vref;
  int32_t dir;
};

// Looks for the file of argument 0 for window target: in its folder, then in
// (CurrentVref, CurrentDir), then, with everyFolder (an ordinary document), in the
// folder of every window whose document is saved. In a check mode a missing file may be located by the
// user, which rewrites the line. *spec names the file found.
Located LocateFile(ScriptCall& c, int target, plat::FSSpec* spec, bool giveFolder = true, bool everyFolder = false) {
  const char* name = c.arg0;
  std::vector<Place> places = {{TheVRefNum[target], WindowParID[target]}, {CurrentVref, CurrentDir}};
  if (everyFolder)
    for (int w = 0; w < WMAX; ++w)
      if (NeedSave[w]) places.push_back({TheVRefNum[w], WindowParID[w]});
  for (const Place& place : places) {
    if (plat::FSMakeFSSpec(place.vref, place.dir, name, spec) != 0) continue;
    bool folder = false;
    if (plat::ResolveAliasFile(spec, &folder) != 0 || folder) continue;
    if (giveFolder) {
      TheVRefNum[target] = spec->vRefNum;
      WindowParID[target] = spec->parID;
    }
    // The folder line before an ordinary document stays the one a later relocation replaces.
    if (!c.Run() && c.p_folderLinesPos != nullptr && !everyFolder) *c.p_folderLinesPos = -1;
    return Located::Found;
  }
  if (c.Run()) return Located::Missing;
  FileNameBuffer located;
  CopyText(located, sizeof located, name);
  int16_t refnum = -1;
  if (CheckFileName(target, located, spec, &refnum, gFileType[target], 0) != 1) return Located::Refused;
  CloseMe(&refnum);
  MystrcpyStringToTable(ScriptLine.argtext, 0, spec->name);
  if (c.p_lineRewritten != nullptr) *c.p_lineRewritten = 1;
  TheVRefNum[target] = CurrentVref = spec->vRefNum;
  WindowParID[target] = CurrentDir = spec->parID;
  ChangeDirInfo(spec->parID, spec->vRefNum, c.p_folderLinesPos);
  if (c.p_scriptChanged != nullptr) *c.p_scriptChanged = 1;
  if (c.p_folderLinesPos != nullptr) *c.p_folderLinesPos = -1;
  return Located::Relocated;
}

// The file of argument 0 located for window target as LocateFile does: true to go on
// and load it (found, in run mode); otherwise *p_r is the instruction's result: OK
// for a check, ABORT when the user refused, and after missingFormat, missingResult.
bool Locate(ScriptCall& c, int target, plat::FSSpec* spec, const char* missingFormat, ReturnCode missingResult,
            ReturnCode* p_r, bool giveFolder = true, bool everyFolder = false) {
  switch (LocateFile(c, target, spec, giveFolder, everyFolder)) {
    case Located::Refused: *p_r = ABORT; return false;
    case Located::Relocated: *p_r = OK; return false;
    case Located::Missing:
      TraceName(missingFormat, c.arg0);
      *p_r = missingResult;
      return false;
    case Located::Found: break;
  }
  *p_r = OK;
  return c.Run();
}

// What every file instruction but the project's does first: refused in the Glossary
// and Interaction windows, nothing in the check of the INIT: line, and a name that
// is no plain name of 31 characters at most refused. True with *p_r when it ends there.
bool FileInstructionEnds(const ScriptCall& c, ReturnCode* p_r) {
  if (c.InGlossaryOrInteraction()) *p_r = 0;
  else if (c.InitCheck()) *p_r = OK;
  else if (CheckScriptFileName(c.arg0) != OK) *p_r = ABORT;
  else return false;
  return true;
}

// The end of the performance, before an instruction that changes what it plays.
ReturnCode WaitForPerformance() {
  const int r = WaitForEmptyBuffer();
  return r == OK ? OK : r;
}

ReturnCode OpenAndRead(int w, const plat::FSSpec& spec) {
  int16_t refnum = -1;
  plat::FSSpec file = spec;
  if (MyOpen(&file, plat::fsRdPerm, &refnum) != 0) {
    TraceName("Can't read ‘%s’…\r"_mr, spec.name);
    return ABORT;
  }
  if (w == wGrammar) {
    const int r = LoadGrammar(&file, refnum);
    if (r != 1) return ABORT;
    return LoadAlphabet(wGrammar, &file) == 1 ? OK : ABORT;
  }
  if (w == wKeyboard) return LoadKeyboard(refnum) == 1 ? OK : ABORT;
  if (w == wCsoundInstruments) {
    // The loader names the document in its messages; a document it refuses changes nothing.
    CopyText(FileName[w], sizeof FileName[w], spec.name);
    if (LoadCsoundInstruments(refnum, /*open=*/NO) != 1) return ABORT;
    SetName(w, 1, 0);
    return OK;
  }
  const int r = ReadFile(w, refnum);
  CloseMe(&refnum);
  if (r != 1) {
    TraceName("Can't read ‘%s’… (no data)\r"_mr, spec.name);
    return ABORT;
  }
  CopyText(FileName[w], sizeof FileName[w], spec.name);
  SetName(w, 1, 0);
  Dirty[w] = 0;
  GetHeader(w);
  SetSelect(0, 0, TEH[w]);
  if (w == wData || w == wAlphabet) {
    for (int linked : {wGrammar, wAlphabet, wGlossary, wInteraction, wTimeBase, wKeyboard, wSettings, wPrototypes,
                       wCsoundInstruments, wMIDIorchestra}) {
      TheVRefNum[linked] = spec.vRefNum;
      WindowParID[linked] = spec.parID;
    }
  }
  // The documents that the header lines name come with the text.
  if (w == wAlphabet) {
    GetMiName();
    GetKbName(wAlphabet);
    GetCsName(wAlphabet);
    GetFileNameAndLoadIt(wMIDIorchestra, wAlphabet, Hooks.LoadMIDIorchestra);
  }
  if (w == wData) {
    if (GetSeName(wData)) {
      int out = 0;
      const int loaded = LoadSettings(1, 1, 0, 0, &out);
      if (loaded != 1) return loaded;
    }
    LoadLinkedMidiDriverSettings(wData);
    GetTimeBaseName(wData);
    GetCsName(wData);
    GetFileNameAndLoadIt(wMIDIorchestra, wData, Hooks.LoadMIDIorchestra);
    if (LoadAlphabet(wData, &spec) != 1) return ABORT;
  }
  return OK;
}

// A prototypes document loaded by instruction 24, once it was found: the editor shows
// its first prototype. A document that fails leaves prototype mode and its name.
ReturnCode LoadPrototypesFile(ScriptCall& c) {
  plat::FSSpec spec;
  ReturnCode r = OK;
  if (!Locate(c, wPrototypes, &spec, "\rCan't find ‘%s’. You should check the script.\r"_mr, ABORT, &r)) return r;
  TheVRefNum[wCsoundInstruments] = spec.vRefNum;
  WindowParID[wCsoundInstruments] = spec.parID;
  // The compilation takes in the terminals that only the grammar names.
  if (CompileCheck() != OK) return 0;
  // Named after the compilation, which may look for the alphabet's own prototypes.
  CopyText(FileName[wPrototypes], sizeof FileName[wPrototypes], spec.name);
  if (!NeedAlphabet) {
    NeedAlphabet = 1;
    ObjectTry = ObjectMode = 0;
  }
  if (LoadObjectPrototypes(/*needalphabet=*/YES, /*keepname=*/YES) != OK) {
    ObjectTry = ObjectMode = 0;
    FileName[wPrototypes][0] = '\0';
    SetName(wPrototypes, 1, 0);
    Created[wPrototypes] = 0;
    iProto = 0;
    return ABORT;
  }
  iProto = 2;
  SetPrototype(iProto);
  SetCsoundScore(iProto);
  return OK;
}

// Instruction 24: a file loaded into the window its prefix names.
ReturnCode LoadFileByPrefix(ScriptCall& c) {
  if (ReturnCode r = OK; FileInstructionEnds(c, &r)) return r;
  if (c.Run()) {
    if (const ReturnCode r = WaitForPerformance(); r != OK) return r;
    ShowMessage(1, wMessage, TextWith("Loading file: ‘%s’"_mr, c.arg0).c_str());
  }
  int w = FindMatchingFileNamePrefix(c.arg0);
  if (w < 0) w = wTrace;
  if (c.Run() && (w == wGrammar || w == wAlphabet || w == wData) && SoundOn) {
    TraceName("\rYou can't load ‘%s’ while playing.\r"_mr, c.arg0);
    return 0;
  }
  if (c.Run() && w == wInteraction && !Interactive) {
    Interactive = 1;
    SetButtons(1);
  }
  plat::FSSpec spec;
  ReturnCode r = OK;
  if (w == wPrototypes) return LoadPrototypesFile(c);
  if (!Locate(c, w, &spec,
              w == wGlossary || w == wInteraction ? "\rCan't find ‘%s’. You should check the script.\r"_mr
                                                  : "Can't find ‘%s’. You should check script.\r"_mr,
              ABORT, &r, /*giveFolder=*/true, /*everyFolder=*/w != wGlossary && w != wInteraction))
    return r;
  if (w == wGlossary) {
    CompiledGl = LoadedGl = 0;
    CopyText(FileName[wGlossary], sizeof FileName[wGlossary], spec.name);
    return LoadGlossary(1, 0) == 1 ? OK : ABORT;
  }
  if (w == wInteraction) {
    LoadedIn = 0;
    CopyText(FileName[wInteraction], sizeof FileName[wInteraction], spec.name);
    return LoadInteraction(1) == 1 ? OK : ABORT;
  }
  if (w != wKeyboard && w != wCsoundInstruments && !IsTextWindow(w)) {
    TraceName("Can't load non-editable file ‘%s’\r"_mr, c.arg0);
    return ABORT;
  }
  if (w != wGrammar && w != wKeyboard && w != wCsoundInstruments) {
    // Cleared under its own name: the save question is about the text it holds, and
    // never writes that text over the file about to be read.
    const int cleared = ClearWindow(0, w);
    if (cleared != 1) return cleared;
    CopyText(FileName[w], sizeof FileName[w], spec.name);
  }
  r = OpenAndRead(w, spec);
  if (r == OK) BringToFront(wScript);
  return r;
}

// Instruction 5: a new project from its grammar.
ReturnCode LoadProject(ScriptCall& c) {
  if (c.InGlossaryOrInteraction()) return 0;
  if (SoundOn) {
    Trace("\rYou can't open new project while playing.\r");
    return ABORT;
  }
  if (c.InitCheck()) {
    Trace("\rYou can't open new project in ‘INIT:’.\r"_mr);
    return ABORT;
  }
  if (CheckScriptFileName(c.arg0) != OK) return ABORT;
  // The project in place is reset only once the grammar that replaces it was found.
  plat::FSSpec spec;
  ReturnCode r = OK;
  if (!Locate(c, wGrammar, &spec, "Can't find ‘%s’. You should check script.\r"_mr, ABORT, &r, false)) return r;
  if (ResetProject(0) != OK) return ABORT;
  ShowMessage(1, wMessage, TextWith("Loading project: ‘%s’"_mr, c.arg0).c_str());
  ScriptW = wGrammar;
  r = OpenAndRead(wGrammar, spec);
  if (r == OK) BringToFront(wScript);
  return r;
}

// Instruction 26: the settings document.
ReturnCode LoadScriptSettings(ScriptCall& c) {
  if (ReturnCode r = OK; FileInstructionEnds(c, &r)) return r;
  if (c.Run()) {
    if (std::strcmp(c.arg0, FileName[wSettings]) == 0) return OK;
    if (const ReturnCode r = WaitForPerformance(); r != OK) return r;
  }
  plat::FSSpec spec;
  ReturnCode r = OK;
  if (!Locate(c, wSettings, &spec, "\rCan't find ‘%s’. You should check the script.\r"_mr, ABORT, &r)) return r;
  CopyText(FileName[wSettings], sizeof FileName[wSettings], spec.name);
  int out = 0;
  return LoadSettings(0, 1, 0, 0, &out) == 1 ? OK : ABORT;
}

// Instruction 74: another script file, run from this one.
ReturnCode RunScriptFile(ScriptCall& c) {
  if (ReturnCode r = OK; FileInstructionEnds(c, &r)) return r;
  if (MemberStringList(c.arg0)) {
    TraceName("Script ‘%s’ is already running. Can't restart it\r"_mr, c.arg0);
    return ABORT;
  }
  // A check lists the script, to be checked in its turn; a run lists it while it runs.
  if (!c.Run() && AppendStringList(c.arg0) != OK) return ABORT;
  plat::FSSpec spec;
  ReturnCode r = OK;
  if (!Locate(c, wScript, &spec, "\rCan't find ‘%s’. You should check the script.\r"_mr, 0, &r)) return r;
  FileNameBuffer name;
  CopyText(name, sizeof name, spec.name);
  int changed = 0;
  return RunScriptOnDisk(0, name, &changed) == OK ? OK : ABORT;
}

ReturnCode TypeText(ScriptCall& c) {
  if (!IsTextWindow(ScriptW)) {
    Trace("Can't type to non-text window.\r");
    return ABORT;
  }
  if (!c.Run()) return OK;
  const char* text = ArgText(0);
  if (std::strcmp(text, "<return>") == 0) {
    TextInsert("\r", 1, TEH[ScriptW]);
    UpdateDirty(0, ScriptW);
  } else {
    if (Nw != ScriptW && BringToFront(ScriptW) != OK) return ABORT;
    for (const char* p = text; *p != '\0'; ++p)
      if (TypeChar(*p, 0) != 1) return ABORT;
  }
  ShowSelect(1, ScriptW);
  return OK;
}

ReturnCode Backspace(ScriptCall& c) {
  if (!IsTextWindow(ScriptW)) {
    Trace("Can't type to non-text window.\r");
    return ABORT;
  }
  if (!c.Run()) return OK;
  if (Nw != ScriptW && BringToFront(ScriptW) != OK) return ABORT;
  for (int32_t k = 0; k < ArgInt(0); ++k)
    if (TypeChar('\b', 0) != 1) return ABORT;
  return OK;
}

ReturnCode SelectionBound(ScriptCall& c, bool start) {
  if (!IsTextWindow(ScriptW)) {
    TraceName("Window ‘%s’ is not editable.\r"_mr, WindowName[IsWindowIndex(ScriptW) ? ScriptW : 0]);
    return ABORT;
  }
  if (!c.Run()) return OK;
  const int32_t x = ArgInt(0);
  if (x < 0 || x > GetTextLength(ScriptW)) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line,
                  start ? "Selection start value ‘%d’ is out of bounds.\r"_mr : "Selection end value ‘%d’ is out of bounds.\r"_mr,
                  static_cast<int>(x));
    Trace(line);
    return ABORT;
  }
  int32_t s = 0, e = 0;
  TextGetSelection(&s, &e, TEH[ScriptW]);
  if (start) {
    SetSelect(x, x > e ? x : e, TEH[ScriptW]);
  } else {
    SetSelect(s < x ? s : x, x, TEH[ScriptW]);
    ShowSelect(1, ScriptW);
  }
  return OK;
}

// The instructions that name a window.
ReturnCode WindowInstruction(ScriptCall& c) {
  if (c.InGlossaryOrInteraction()) return 0;
  const int w = NamedWindow(c);
  if (w < 0) return c.n == 6 || c.n == 7 ? 0 : ABORT;
  if (c.n != 164 && c.n != 0) ScriptW = w;
  if (!c.Run()) return OK;
  switch (c.n) {
    case 0:
      ScriptW = w;
      if (BringToFront(w) != OK) return ABORT;
      return RunMenuCommand(w, "Expand selection");
    case 6:
      if (BringToFront(w) != OK) return ABORT;
      if (TEH[w] != nullptr) SetSelect(0, GetTextLength(w), TEH[w]);
      return OK;
    case 7:
      if (BringToFront(w) != OK) return ABORT;
      return RunMenuCommand(w, "Print...");
    case 12: {
      if (BringToFront(w) != OK) return ABORT;
      return RunMenuCommand(w, "Analyze selection") == ABORT ? ABORT : OK;
    }
    case 25: return RunMenuCommand(w, "Clear window");
    case 42: return BringToFront(w) == OK ? OK : ABORT;
    case 158: RunMenuCommand(w, "Close window"); return OK;
    case 164: OutputWindow = w; return OK;
    default: return 0;
  }
}

}  // namespace

int ChangeDirInfo(int32_t dir, int16_t vref, int32_t* p_folderLinesPos) {
  const int32_t length = GetTextLength(wTrace);
  int32_t pos = p_folderLinesPos != nullptr ? *p_folderLinesPos : -1;
  if (pos >= length) return 0;
  if (pos >= 0) {
    int32_t end = pos, returns = 0;
    while (end < length && returns < 2)
      if (GetTextChar(wTrace, end++) == '\r') ++returns;
    SetSelect(pos, end, TEH[wTrace]);
    TextDelete(wTrace);
  }
  char line[kMessageSize];
  if (vref != CurrentVref) {
    std::snprintf(line, sizeof line, "%s %ld\r", FirstPhrase(39), static_cast<long>(vref));
    Print(wTrace, line);
  }
  std::snprintf(line, sizeof line, "%s %ld\r", FirstPhrase(70), static_cast<long>(dir));
  Print(wTrace, line);
  const int32_t end = GetTextLength(wTrace);
  SetSelect(end, end, TEH[wTrace]);
  return 1;
}

bool DoWindowFileInstruction(ScriptCall& c, ReturnCode* p_r) {
  const int n = c.n;
  for (const FixedWindow& f : kFixedWindows) {
    if (f.n != n) continue;
    if (c.InGlossaryOrInteraction()) *p_r = 0;
    else if (!c.Run()) *p_r = OK;
    else *p_r = BringToFront(f.w) == OK ? OK : ABORT;
    return true;
  }
  switch (n) {
    case 30:
      if (c.InGlossaryOrInteraction()) *p_r = 0;
      else if (!c.Run()) *p_r = OK;
      else *p_r = BringToFront(wComputationSettings) == OK && BringToFront(wSettings) == OK ? OK : ABORT;
      return true;
    case 0: case 6: case 7: case 12: case 25: case 42: case 158: case 164: *p_r = WindowInstruction(c); return true;
    case 16: *p_r = c.InGlossaryOrInteraction() ? 0 : TypeText(c); return true;
    case 19: *p_r = c.InGlossaryOrInteraction() ? 0 : Backspace(c); return true;
    case 59: case 60: *p_r = c.InGlossaryOrInteraction() ? 0 : SelectionBound(c, n == 59); return true;
    case 5: *p_r = LoadProject(c); return true;
    case 24: *p_r = LoadFileByPrefix(c); return true;
    case 26: *p_r = LoadScriptSettings(c); return true;
    case 74: *p_r = RunScriptFile(c); return true;
    case 39: CurrentVref = static_cast<int16_t>(ArgInt(0)); *p_r = c.InGlossaryOrInteraction() ? 0 : OK; return true;
    case 70: {
      if (c.InGlossaryOrInteraction()) {
        *p_r = 0;
        return true;
      }
      CurrentDir = ArgInt(0);
      int32_t s = 0, e = 0;
      TextGetSelection(&s, &e, TEH[wTrace]);
      if (c.p_folderLinesPos != nullptr) *c.p_folderLinesPos = s;
      if (!c.Run())
        for (int w = 0; w < WMAX; ++w)
          if (w != wScript) {
            TheVRefNum[w] = CurrentVref;
            WindowParID[w] = CurrentDir;
          }
      *p_r = OK;
      return true;
    }
    case 180: case 181: {
      if (c.InGlossaryOrInteraction()) *p_r = 0;
      else if (CheckScriptFileName(c.arg0) != OK) *p_r = ABORT;
      else if (!c.Run()) *p_r = OK;
      else if (n == 180) *p_r = (CloseCsScore(), MakeCsFile(c.arg0) == OK ? OK : 0);
      else *p_r = (CloseMIDIFile(), MakeMIDIFile(c.arg0) == OK ? OK : 0);
      return true;
    }
    case 68: *p_r = c.InGlossaryOrInteraction() ? 0 : FINISH; return true;
    default: return false;
  }
}
