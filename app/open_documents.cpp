#include "app/open_documents.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/window_activation.h"
#include "core/document_header.h"
#include "core/document_io.h"
#include "core/document_loaders.h"
#include "core/document_windows.h"
#include "core/file_access.h"
#include "core/file_types.h"
#include "core/messages.h"
#include "core/orchestra_document.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/macroman.h"

namespace {

// The documents that follow the folder of a grammar or data document just opened,
// and those that follow an alphabet's.
constexpr int kGrammarGroup[] = {wMIDIorchestra, wTimeBase, wAlphabet, wSettings, wGlossary,
                                 wInteraction, wKeyboard, wPrototypes, wCsoundInstruments};
constexpr int kAlphabetGroup[] = {wMIDIorchestra, wCsoundInstruments, wKeyboard, wPrototypes};

// The kinds whose documents are read as text into their window. The other kinds
// that can be opened are read by their own loaders, which join later.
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

// The documents that the text just read into w names.
int TakeUpLinkedDocuments(int w, const plat::FSSpec& file, const bool (&opened)[WMAX]) {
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
  // The settings and the MIDI driver settings are named here; their readers join later.
  if (opened[wSettings]) TellOthersMyName(wSettings);
  else GetSeName(w);
  if (opened[wBuffer]) TellOthersMyName(wBuffer);
  GetTimeBaseName(w);
  GetCsName(w);
  GetFileNameAndLoadIt(wMIDIorchestra, w, LoadMIDIorchestra);
  char alphabet[kFileNameSize];
  const bool named = GetLinkedFileName(w, wAlphabet, alphabet);
  const int r = LoadAlphabet(w, &file);
  if (r != OK) {
    if (named) TraceLine("Can't open ‘%s’"_mr, alphabet);
    result = ABORT;
  }
  return result;
}

}  // namespace

int OpenDocuments(const std::vector<plat::FSSpec>& files) {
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
    if (opened[w]) {
      TraceLine("QM2 can't open several files of the same type. ‘%s’ was ignored…"_mr, name.c_str());
      error = true;
      continue;
    }
    if (!ReadAsText(w)) {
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
    TheVRefNum[w] = file.vRefNum;
    WindowParID[w] = file.parID;
    std::snprintf(FileName[w], sizeof FileName[w], "%s", name.c_str());
    opened[w] = true;
    if (Editable[w] && w != wHelp) LastEditWindow = w;
    const int r = ReadIntoWindow(w, &file);
    if (r != 1) {
      TellError(39, r);
      TraceLine("QM2 was unable to open ‘%s’… [Error code %ld]\r"_mr, name.c_str(), r);
      FileName[w][0] = '\0';
      error = true;
      continue;
    }
    ShowWindowInFront(w);
    Created[w] = 1;
    SetName(w, 0, 1);
    UpdateDirty(1, w);
    Dirty[w] = 0;
    if (TEH[w] != nullptr) TEH[w]->ResetModificationCount();
    GetHeader(w);
    if (TakeUpLinkedDocuments(w, file, opened) != OK) error = true;
    QMActivateWindow(-10, w);
    Dirty[w] = 0;
  }
  if (error) {
    QMActivateWindow(-10, wTrace);
    SetSelect(GetTextLength(wTrace), GetTextLength(wTrace), TEH[wTrace]);
    return ABORT;
  }
  return OK;
}
