#include "core/document_loaders.h"

#include <cstdio>

#include "core/document_header.h"
#include "core/document_io.h"
#include "core/document_windows.h"
#include "core/file_access.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/window_table.h"
#include "platform/macroman.h"

int LoadedGl;

void InitDocumentLoaderGlobals() { LoadedGl = 0; }

int LoadAlphabet(int w, const plat::FSSpec* spec) {
  char name[kFileNameSize];
  bool found = false;
  if (w == -1) found = GetLinkedFileName(wData, wAlphabet, name) || GetLinkedFileName(wGrammar, wAlphabet, name);
  else found = GetLinkedFileName(w, wAlphabet, name);
  if (!found) return 1;
  std::snprintf(FileName[wAlphabet], sizeof FileName[wAlphabet], "%s", name);
  const int cleared = ClearWindow(0, wAlphabet);
  if (cleared != 1) return cleared;
  plat::FSSpec file;
  const int16_t vref = spec ? spec->vRefNum : TheVRefNum[wAlphabet];
  const int32_t dir = spec ? spec->parID : WindowParID[wAlphabet];
  int16_t refnum = -1;
  char line[kMessageSize];
  // Locating another file with the open dialog joins when the loaders are complete.
  if (MakeNamedFileSpec(vref, dir, name, &file) != 0 || MyOpen(&file, plat::fsRdPerm, &refnum) != 0) {
    std::snprintf(line, sizeof line, "Can't open ‘%s’"_mr, name);
    ShowMessage(1, wMessage, line);
    ForgetFileName(wAlphabet);
    return ABORT;
  }
  ++LoadOn;
  int result = 1;
  if (ReadFile(wAlphabet, refnum) == 1) {
    std::snprintf(FileName[wAlphabet], sizeof FileName[wAlphabet], "%s", file.name);
    TheVRefNum[wAlphabet] = file.vRefNum;
    WindowParID[wAlphabet] = file.parID;
    SetName(wAlphabet, 1, 0);
    GetHeader(wAlphabet);
    Created[wAlphabet] = 1;
  } else {
    std::snprintf(line, sizeof line, "Can't read ‘%s’… (no data)"_mr, name);
    Alert1(line);
    ForgetFileName(wAlphabet);
    result = 0;
  }
  CloseMe(&refnum);
  --LoadOn;
  return result;
}
