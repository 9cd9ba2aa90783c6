#include "app/open_documents.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/window_activation.h"
#include "core/document_header.h"
#include "core/document_io.h"
#include "core/document_loaders.h"
#include "core/document_windows.h"
#include "core/file_access.h"
#include "core/file_name_length.h"
#include "core/file_types.h"
#include "core/floating_dialogs.h"
#include "core/interaction_document.h"
#include "core/keyboard_document.h"
#include "core/keyboard_tokens.h"
#include "core/messages.h"
#include "core/midi_driver_settings.h"
#include "core/run_switches.h"
#include "core/settings_document.h"
#include "core/text_layer.h"
#include "core/time_base_document.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "midi/midi_driver.h"
#include "midi/orchestra_document.h"
#include "platform/files.h"
#include "platform/macroman.h"
#include "scripts/remote_control.h"
#include "soundobjects/csound_instruments_document.h"
#include "soundobjects/prototype_csound_scores.h"
#include "soundobjects/prototype_editor.h"
#include "soundobjects/prototypes_document.h"

int DocumentsNotOpened;

void InitOpenDocumentsGlobals() { DocumentsNotOpened = 0; }

namespace {

// The documents that follow the folder of a grammar or data document just opened,
// and those that follow an alphabet's.
constexpr int kGrammarGroup[] = {wMIDIorchestra, wTimeBase, wAlphabet, wSettings, wGlossary,
                                 wInteraction, wKeyboard, wPrototypes, wCsoundInstruments};
constexpr int kAlphabetGroup[] = {wMIDIorchestra, wCsoundInstruments, wKeyboard, wPrototypes};

// The kinds whose documents are read by loaders of their own.
bool ReadByLoader(int w) {
  return w == wSettings || w == wBuffer || w == wKeyboard || w == wMIDIorchestra || w == wCsoundInstruments ||
         w == wPrototypes;
}

// The kinds whose documents are read as text into their window.
bool ReadAsText(int w) {
  switch (w) {
    case wGrammar: case wAlphabet: case wTrace: case wData: case wScript: case wScrap: case wGlossary:
    case wInteraction:
      return true;
    default:
      return false;
  }
}

void TraceLine(const char* format, const char* name, long code = 0) {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, format, name, code);
  Println(wTrace, line);
}

void TakeFolder(const int* group, std::size_t n, const plat::FSSpec& file) {
  for (std::size_t i = 0; i < n; ++i) {
    TheVRefNum[group[i]] = file.vRefNum;
    WindowParID[group[i]] = file.parID;
  }
}

// Opens the file and reads it with its kind's loader. 1, 0 when it was not read (the
// loader told why), or the error code of the opening.
int ReadWithLoader(int w, plat::FSSpec* file) {
  if (w == wSettings) {
    int unused = 0;
    if (LoadSettings(1, 1, 0, 0, &unused) != OK) return 0;
    TellOthersMyName(wSettings);
    return 1;
  }
  if (w == wBuffer) return LoadMidiDriverSettings(file) == 1 ? 1 : 0;
  if (w == wPrototypes) {
    // Its loader opens the file named in FileName[26] itself.
    if (LoadObjectPrototypes(/*needalphabet=*/YES, /*keepname=*/YES) != OK) return 0;
    SetPrototype(iProto);
    SetCsoundScore(iProto);
    return 1;
  }
  int16_t refnum = -1;
  const int err = MyOpen(file, plat::fsRdPerm, &refnum);
  if (err != 0) return err;
  if (w == wKeyboard) {
    const int r = LoadKeyboard(refnum);
    Token = 1;
    MaintainMenus();
    QMActivateWindow(-10, wKeyboard);
    if (r != OK) return 0;
  } else if (w == wCsoundInstruments) {
    if (LoadCsoundInstruments(refnum, 0) != OK) return 0;
    QMActivateWindow(-10, wCsoundInstruments);
  } else {
    if (LoadMIDIorchestra(refnum, 0) != OK) return 0;
    ShowFloatingDialog(FloatingDialog::Sixteen, true);
    QMActivateWindow(-10, wMIDIorchestra);
  }
  SetName(w, 1, 1);
  return 1;
}

// The time base and the interaction, read as the tasks read them (an interaction
// script is compiled, its numeric form printed as one): 1, or 0 when it was not read
// (told).
int ReadValueDocument(int w, plat::FSSpec* file, const std::string& name) {
  if (w == wInteraction) {
    Interactive = 1;
    if (IsMidiDriverOn()) OutMIDI = 1;
    SetButtons(YES);
    LoadedIn = CompiledIn = 0;
  }
  int16_t refnum = -1;
  const int err = MyOpen(file, plat::fsRdPerm, &refnum);
  if (err != 0) {
    TellError(39, err);
    TraceLine("QM2 was unable to open ‘%s’… [Error code %ld]\r"_mr, name.c_str(), err);
    FileName[w][0] = '\0';
    return 0;
  }
  if ((w == wTimeBase ? LoadTimeBase(refnum) : ReadInteraction(refnum)) != 1) return 0;
  if (w == wTimeBase) QMActivateWindow(-10, wTimeBase);
  else SetName(w, 0, 1);
  return 1;
}

// Reads the file into window w: 1, or the error code (the read was reported).
int ReadIntoWindow(int w, plat::FSSpec* file) {
  int16_t refnum = -1;
  int err = MyOpen(file, plat::fsRdPerm, &refnum);
  if (err != 0) return err;
  const int r = ReadFile(w, refnum);
  CloseMe(&refnum);
  if (r == OK) return 1;
  return r == ABORT ? plat::memFullErr : plat::ioErr;
}

// A document that a header line names, and the folder it is looked for in.
struct NamedDocument {
  int kind = 0;
  std::string name;
  int16_t vref = 0;
  int32_t dir = 0;
};

// The kinds of the documents that w's header lines may name.
std::vector<int> LinkedKinds(int w) {
  switch (w) {
    case wGrammar:
      return {wAlphabet, wInteraction, wSettings, wGlossary, wTimeBase, wBuffer, wCsoundInstruments, wMIDIorchestra};
    case wData:
      return {wAlphabet, wInteraction, wSettings, wGlossary, wTimeBase, wBuffer, wKeyboard, wCsoundInstruments,
              wMIDIorchestra};
    case wAlphabet:
      return {wPrototypes, wKeyboard, wCsoundInstruments, wMIDIorchestra};
    default:
      return {};
  }
}

// The documents that w's header lines name and that are not in the folder of the
// document just read, where they are looked for.
std::vector<NamedDocument> MissingLinkedDocuments(int w, const plat::FSSpec& file) {
  std::vector<NamedDocument> missing;
  for (const int kind : LinkedKinds(w)) {
    char name[kFileNameSize];
    if (!GetLinkedFileName(w, kind, name)) continue;
    plat::FSSpec spec;
    // A name that is no plain file name is refused where it is used.
    if (plat::FSMakeFSSpec(file.vRefNum, file.parID, name, &spec) == plat::fnfErr)
      missing.push_back(NamedDocument{kind, name, file.vRefNum, file.parID});
  }
  return missing;
}

// The name of the kind's document in w's header lines, or nothing.
std::string LinkedName(int w, int kind) {
  char name[kFileNameSize];
  return GetLinkedFileName(w, kind, name) ? std::string(name) : std::string();
}

// The documents that w's header lines name by something that is no plain file name
// (a path, ".."): they are never looked for, whatever their kind.
std::vector<NamedDocument> RefusedLinkedDocuments(int w) {
  std::vector<NamedDocument> refused;
  for (const int kind : LinkedKinds(w)) {
    char name[kFileNameSize];
    if (GetLinkedFileName(w, kind, name) && !plat::IsLeafName(name)) refused.push_back(NamedDocument{kind, name, 0, 0});
  }
  return refused;
}

std::string TellRefused(const NamedDocument& d, const char* namedIn) {
  char line[kMessageSize + 64];
  std::snprintf(line, sizeof line, "Can't open ‘%s’ (the %s named in ‘%s’): it is not a plain file name"_mr,
                d.name.c_str(), DocumentTypeName[d.kind], namedIn);
  Println(wTrace, line);
  return line;
}

// Whether the kind's document was found after all (the user located it).
bool Located(const NamedDocument& d) {
  if (FileName[d.kind][0] == '\0') return false;
  plat::FSSpec spec;
  return plat::FSMakeFSSpec(TheVRefNum[d.kind], WindowParID[d.kind], FileName[d.kind], &spec) == 0;
}

// Tells, with the folder where it was looked for, a named document that is not there.
std::string TellMissing(const NamedDocument& d, const char* namedIn) {
  std::string folder;
  const bool known = plat::FolderPath(d.vref, d.dir, &folder);
  const std::string shown = macroman::FromUtf8(folder);
  char line[kMessageSize + 256];
  std::snprintf(line, sizeof line, "Can't open ‘%s’ (the %s named in ‘%s’): no such file in %s"_mr, d.name.c_str(),
                DocumentTypeName[d.kind], namedIn, known ? shown.c_str() : "?");
  Println(wTrace, line);
  return line;
}

// Each document that w's header lines name that is neither in file's folder nor was
// located, and each name that is no plain file name, told in the Trace window: the
// lines told, for the caller to report.
std::vector<std::string> DocumentsNotFound(int w, const plat::FSSpec& file) {
  std::vector<std::string> told;
  const std::string name(file.name, strnlen(file.name, sizeof file.name));
  for (const NamedDocument& d : MissingLinkedDocuments(w, file))
    if (!Located(d)) told.push_back(TellMissing(d, name.c_str()));
  for (const NamedDocument& d : RefusedLinkedDocuments(w)) told.push_back(TellRefused(d, name.c_str()));
  return told;
}

// The documents that the text just read into w names.
ReturnCode TakeUpLinkedDocuments(int w, const plat::FSSpec& file, const bool (&opened)[WMAX], bool alphabetTold) {
  int result = OK;
  if (w == wAlphabet) {
    TakeFolder(kAlphabetGroup, std::size(kAlphabetGroup), file);
    GetMiName();
    GetKbName(wAlphabet);
    GetCsName(wAlphabet);
    GetFileNameAndLoadIt(wMIDIorchestra, wAlphabet, LoadMIDIorchestra);
    return result;
  }
  if (w != wGrammar && w != wData) return result;
  TakeFolder(kGrammarGroup, std::size(kGrammarGroup), file);
  if (w == wGrammar) {
    TheVRefNum[wRandomSequence] = file.vRefNum;
    WindowParID[wRandomSequence] = file.parID;
  }
  if (opened[wSettings]) {
    TellOthersMyName(wSettings);
  } else if (GetSeName(w)) {
    int unused = 0;
    LoadSettings(1, 1, 0, 0, &unused);
  }
  if (opened[wBuffer]) TellOthersMyName(wBuffer);
  else LoadLinkedMidiDriverSettings(w);
  GetTimeBaseName(w);
  GetCsName(w);
  GetFileNameAndLoadIt(wMIDIorchestra, w, LoadMIDIorchestra);
  char alphabet[kFileNameSize];
  const bool named = GetLinkedFileName(w, wAlphabet, alphabet);
  const int r = LoadAlphabet(w, &file);
  if (r != OK) {
    if (named && !alphabetTold) TraceLine("Can't open ‘%s’"_mr, alphabet);
    result = ABORT;
  }
  return result;
}

}  // namespace

ReturnCode OpenDocuments(const std::vector<plat::FSSpec>& files) {
  bool opened[WMAX] = {};
  bool error = false;
  if (ShowMessages && !files.empty()) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Opening %ld file(s)…"_mr, static_cast<long>(files.size()));
    ShowMessage(1, wMessage, line);
  }
  for (plat::FSSpec file : files) {
    std::string name(file.name, strnlen(file.name, sizeof file.name));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    if (name.empty()) continue;
    const int w = IdentifyQMFileType(&file);
    if (!IsWindowIndex(w)) {
      char line[kMessageSize];
      std::snprintf(line, sizeof line, "Dragging ‘%s’ to QM2 had no effect…\r"_mr, name.c_str());
      ShowMessage(1, wMessage, line);
      Print(wTrace, line);
      error = true;
      continue;
    }
    if (w != wBuffer && std::strcmp(FileName[w], name.c_str()) == 0) continue;
    if (CheckFileNameLength(name.c_str()) != OK) {
      error = true;
      continue;
    }
    if (opened[w]) {
      TraceLine("QM2 can't open several files of the same type. ‘%s’ was ignored…"_mr, name.c_str());
      error = true;
      continue;
    }
    if (!ReadAsText(w) && !ReadByLoader(w) && w != wTimeBase) {
      TraceLine("QM2 can't open file ‘%s’ from the Finder…"_mr, name.c_str());
      error = true;
      continue;
    }
    if (ClearWindow(0, w) != 1) {
      error = true;
      continue;
    }
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Opening ‘%s’…"_mr, name.c_str());
    ShowMessage(1, wMessage, line);
    // The driver settings take their name and folder once they are read.
    if (w != wBuffer) {
      TheVRefNum[w] = file.vRefNum;
      WindowParID[w] = file.parID;
      std::snprintf(FileName[w], sizeof FileName[w], "%s", name.c_str());
    }
    opened[w] = true;
    if (Editable[w] && w != wHelp) LastEditWindow = w;
    if (w == wTimeBase || w == wInteraction) {
      if (ReadValueDocument(w, &file, name) != 1) error = true;
      continue;
    }
    if (ReadByLoader(w)) {
      const int r = ReadWithLoader(w, &file);
      if (r == 1) {
        Created[w] = 1;
      } else {
        // A loader tells why it read nothing; a file that did not open is told here.
        if (r != 0) {
          TellError(39, r);
          TraceLine("QM2 was unable to open ‘%s’… [Error code %ld]\r"_mr, name.c_str(), r);
        }
        if (w != wBuffer) FileName[w][0] = '\0';
        error = true;
      }
      Dirty[w] = 0;
      continue;
    }
    const int r = ReadIntoWindow(w, &file);
    if (r != 1) {
      TellError(39, r);
      TraceLine("QM2 was unable to open ‘%s’… [Error code %ld]\r"_mr, name.c_str(), r);
      FileName[w][0] = '\0';
      error = true;
      continue;
    }
    ShowWindowInFront(w);
    if (w == wScript) LoadedScript = 1;
    Created[w] = 1;
    SetName(w, 0, 1);
    UpdateDirty(1, w);
    Dirty[w] = 0;
    if (TEH[w] != nullptr) TEH[w]->ResetModificationCount();
    GetHeader(w);
    if (!LinkedKinds(w).empty() && TellLongLinkedNames(w) > 0) error = true;
    const std::vector<NamedDocument> missing = MissingLinkedDocuments(w, file);
    const std::vector<NamedDocument> refused = RefusedLinkedDocuments(w);
    bool alphabetMissing = false;
    for (const NamedDocument& d : missing) alphabetMissing = alphabetMissing || d.kind == wAlphabet;
    for (const NamedDocument& d : refused) alphabetMissing = alphabetMissing || d.kind == wAlphabet;
    const std::string alphabetBefore = FileName[wAlphabet];
    const std::string linkedBefore = LinkedName(w, wAlphabet);
    if (TakeUpLinkedDocuments(w, file, opened, alphabetMissing) != OK) error = true;
    // An alphabet the user located under another name renamed it in w's header
    // lines: the document has changed. (One not located is forgotten, not renamed.)
    const std::string linkedAfter = LinkedName(w, wAlphabet);
    const bool renamed = !linkedAfter.empty() && linkedAfter != linkedBefore && linkedAfter == FileName[wAlphabet];
    // A missing document fails the opening whatever its kind, unless it was located meanwhile.
    for (const NamedDocument& d : missing) {
      if (Located(d)) continue;
      TellMissing(d, name.c_str());
      error = true;
    }
    for (const NamedDocument& d : refused) {
      TellRefused(d, name.c_str());
      error = true;
    }
    // An alphabet loaded with a grammar or data names documents of its own.
    if (w != wAlphabet && Created[wAlphabet] && FileName[wAlphabet][0] != '\0' &&
        alphabetBefore != FileName[wAlphabet]) {
      plat::FSSpec folder;
      folder.vRefNum = TheVRefNum[wAlphabet];
      folder.parID = WindowParID[wAlphabet];
      for (const NamedDocument& d : MissingLinkedDocuments(wAlphabet, folder)) {
        TellMissing(d, FileName[wAlphabet]);
        error = true;
      }
      for (const NamedDocument& d : RefusedLinkedDocuments(wAlphabet)) {
        TellRefused(d, FileName[wAlphabet]);
        error = true;
      }
    }
    QMActivateWindow(-10, w);
    Dirty[w] = renamed ? 1 : 0;
  }
  if (error) {
    QMActivateWindow(-10, wTrace);
    SetSelect(GetTextLength(wTrace), GetTextLength(wTrace), TEH[wTrace]);
    return ABORT;
  }
  return OK;
}

int MyHandleODOC(const plat::HighLevel& event) {
  std::vector<plat::FSSpec> files;
  bool unnamed = false;
  for (const std::string& path : event.files) {
    plat::FSSpec spec;
    if (plat::MakeSpecFromPath(path, &spec) == 0) {
      files.push_back(spec);
      continue;
    }
    TraceLine("QM2 was unable to open ‘%s’… [Error code %ld]\r"_mr, macroman::FromUtf8(path).c_str(), plat::fnfErr);
    unnamed = true;
  }
  const int r = OpenDocuments(files);
  DocumentsNotOpened = r != OK || unnamed ? 1 : 0;
  if (unnamed && r == OK) QMActivateWindow(-10, wTrace);
  // Printing the documents of a print-documents event joins with printing.
  return 0;
}

int TellLinkedDocumentsNotFound(int w, const plat::FSSpec& file) {
  std::vector<std::string> told = DocumentsNotFound(w, file);
  // An alphabet loaded with a grammar or data names documents of its own.
  if (w != wAlphabet && Created[wAlphabet] && FileName[wAlphabet][0] != '\0') {
    plat::FSSpec alphabet;
    alphabet.vRefNum = TheVRefNum[wAlphabet];
    alphabet.parID = WindowParID[wAlphabet];
    std::snprintf(alphabet.name, sizeof alphabet.name, "%s", FileName[wAlphabet]);
    for (std::string& line : DocumentsNotFound(wAlphabet, alphabet)) told.push_back(std::move(line));
  }
  for (const std::string& line : told) TellFailure(line.c_str());
  return static_cast<int>(told.size());
}
