#include "core/document_windows.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/floating_dialogs.h"
#include "app/run_state.h"
#include "core/characters.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/text_editing.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/macroman.h"
#include "scripts/execution.h"
#include "soundobjects/prototype_store.h"

namespace {

bool BeginsIgnoringCase(const char* s, const char* prefix) {
  for (; *prefix != '\0'; ++s, ++prefix)
    if (UpperCase(*s) != UpperCase(*prefix)) return false;
  return true;
}

}  // namespace

int UpdateDirty(int force, int w) {
  if (!IsWindowIndex(w)) return 1;
  if (ScriptExecOn && !ResumeStopOn) return 1;
  if (!force && Editable[w] && !HasFields[w] && TEH[w] != nullptr && TEH[w]->ModificationCount() == 0) return 1;
  const int owner = FindGoodIndex(w);
  if (!IsWindowIndex(owner)) return 1;
  if (owner == wSettings || (!Dirty[owner] && !LockedWindow[owner] && (NeedSave[owner] || HasFields[owner])))
    Dirty[owner] = 1;
  return 1;
}

namespace {

struct DefaultContent {
  std::string text;
  int32_t selStart = 0;   // -1: the end of the text
  int32_t selEnd = 0;     // -1: the end of the text
};

DefaultContent DefaultOf(int w) {
  char text[512];
  switch (w) {
    case wGrammar:
      std::snprintf(text, sizeof text,
                    "%s<alphabet>\r%s<interactive code file>\r%s<settings file>\r%s<glossary file>\r%s<time base file>\r"
                    "%s<MIDI orchestra file>\r\r// Put grammar rules here\r\rCOMMENT:\rThis is an empty grammar…"_mr,
                    "-ho.", "-in.", "-se.", "-gl.", "-tb.", "-or.");
      return {text, 0, -1};
    case wAlphabet:
      std::snprintf(text, sizeof text, "%s<sound-object file>\r%s<keyboard file>\r%s<interactive code file>\r%s<MIDI orchestra file>\r",
                    "-mi.", "-kb.", "-in.", "-or.");
      return {text, 0, -1};
    case wStartString:
      return {"S\r", -1, -1};
    case wData:
      std::snprintf(text, sizeof text,
                    "%s<alphabet>\r%s<interactive code file>\r%s<settings file>\r%s<glossary file>\r%s<time base file>\r"
                    "%s<MIDI orchestra file>\r<Generate or type items here>\r",
                    "-ho.", "-in.", "-se.", "-gl.", "-tb.", "-or.");
      return {text, 0, -1};
    case wScript:
      std::snprintf(text, sizeof text,
                    "QM2 script\r// Here you may write a script (See ‘Script’ menu) or load a ‘%s’ script file.\r"_mr, "+sc.");
      return {text, 11, -1};
    case wGlossary:
      std::snprintf(text, sizeof text,
                    "QM2 script\r// Here you may write the glossary (‘Define…’ instructions) or load a ‘%s’ glossary file.\r"_mr,
                    "-gl.");
      return {text, 11, -1};
    case wInteraction:
      std::snprintf(text, sizeof text,
                    "QM2 script\r// Here you may write a script fixing the interactive environment (IN... instructions) or "
                    "load a ‘%s’ interactive code file.\r"_mr,
                    "-in.");
      return {text, 11, -1};
    case wCsoundTables:
      return {"f1 0 256 10 1 ; This table may be changed\r\r", 0, -1};
    default:
      return {"", 0, 0};
  }
}

}  // namespace

int ClearWindow(int flag, int w) {
  if (!IsWindowIndex(w)) return 0;
  if (!ScriptExecOn) {
    const int r = SaveCheck(w);
    if (r != 1) return r;
  }
  if (Editable[w] && !LockedWindow[w] && w != wMessage && TEH[w] != nullptr) {
    if (ScriptExecOn && w == wTrace) return 1;
    TextHandle th = TEH[w];
    SelectBehind(0, GetTextHandleLength(th), th);
    th->Delete();
    if (flag) {
      const DefaultContent d = DefaultOf(w);
      TextInsert(d.text.data(), static_cast<int32_t>(d.text.size()), th);
      const int32_t len = GetTextHandleLength(th);
      SelectBehind(d.selStart < 0 ? len : d.selStart, d.selEnd < 0 ? len : d.selEnd, th);
    }
    WindowFullAlertLevel[w] = 0;
    if (vScroll[w]) plat::SetControlValue(vScroll[w], 0);
    SetVScroll(w);
    AdjustTextInWindow(w);
  }
  if (w == wMIDIorchestra && gpDialogs[w] != nullptr)
    for (int ch = 1; ch <= 16; ++ch) plat::SetDialogItemText(gpDialogs[w], ch, "[unknown instrument]");
  Created[w] = 0;
  Dirty[w] = 0;
  return 1;
}

int ForgetFileName(int w) {
  if (!IsWindowIndex(w)) return 1;
  FileName[w][0] = '\0';
  Weird[w] = IsText[w] = IsHTML[w] = Created[w] = 0;
  IsHTML[wCsoundTables] = 1;
  return 1;
}

int SetName(int w, int, int tell) {
  if (!IsWindowIndex(w)) return 1;
  // Titles and menu entries join when the window model holds them.
  if (tell) TellOthersMyName(w);
  return 1;
}

int TellOthersMyName(int w) {
  // The header lines are written into the linked texts with the line editing functions.
  (void)w;
  return 1;
}

int GetLinkedFileName(int w, int kind, char (&out)[kFileNameSize]) {
  out[0] = '\0';
  if (!IsWindowIndex(w) || !Editable[w] || !IsWindowIndex(kind) || FilePrefix[kind][0] == '\0') return 0;
  const std::string text = WindowText(w);
  const std::string prefix = FilePrefix[kind];
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    const std::size_t comment = line.find("//");
    if (comment != std::string::npos) line.erase(comment);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line.empty()) continue;
    if (line.compare(0, 2, "--") == 0) break;
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    const char next = line.size() > prefix.size() ? line[prefix.size()] : '\0';
    if (next == '<' || next == '\xDC') continue;   // a placeholder ('<' or '‹')
    const std::string name = next == ':' ? line.substr(prefix.size() + 1) : line;
    if (name.empty() || name.size() >= 32) continue;
    std::snprintf(out, sizeof out, "%s", name.c_str());
    return 1;
  }
  return 0;
}

int GetAlphaName(int w) {
  char name[kFileNameSize];
  if (!GetLinkedFileName(w, wAlphabet, name)) return 0;
  std::snprintf(FileName[wAlphabet], sizeof FileName[wAlphabet], "%s", name);
  return 1;
}

int IsEmpty(int w) {
  if (!IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr) return 0;
  if (w == wPrototypes7) {
    const std::string text = WindowText(w);
    for (char c : text)
      if (!IsWhiteSpace(c)) return 0;
    return 1;
  }
  const bool script = w == wScript || w == wGlossary || w == wInteraction;
  const int32_t end = GetTextLength(w);
  int32_t pos = 0, skipped = 0;
  CStringHandle line = nullptr;
  int empty = 1;
  while (ReadLine(YES, w, &pos, end, &line, &skipped) == 1) {
    const char* s = *line;
    if (s[0] == '\0') continue;
    bool header = false;
    for (int k = 0; k < WMAX && !header; ++k)
      header = FilePrefix[k][0] != '\0' && std::strncmp(s, FilePrefix[k], std::strlen(FilePrefix[k])) == 0;
    if (header) continue;
    // The script header line; the instruction table that names it joins with the script language.
    if (script && BeginsIgnoringCase(s, "QM2 script")) continue;
    if (w == wGrammar && BeginsIgnoringCase(s, "COMMENT:")) break;
    empty = 0;
    break;
  }
  MyDisposeHandle(&line);
  return empty;
}

int GetMiName() {
  char name[kFileNameSize];
  if (!GetLinkedFileName(wAlphabet, wPrototypes, name)) return 0;
  if (std::strcmp(name, FileName[wPrototypes]) != 0) {
    std::snprintf(FileName[wPrototypes], sizeof FileName[wPrototypes], "%s", name);
    ObjectTry = ObjectMode = 0;
  }
  return 1;
}

namespace {

// Records the name of the linked document of kind named in w's text; true when it is new.
bool NewLinkedName(int kind, int w) {
  char name[kFileNameSize];
  if (!GetLinkedFileName(w, kind, name)) return false;
  if (std::strcmp(name, FileName[kind]) == 0) return false;
  std::snprintf(FileName[kind], sizeof FileName[kind], "%s", name);
  return true;
}

}  // namespace

// The keyboard, Csound and orchestra documents are read by loaders not built yet:
// the new name is recorded and nothing is loaded.
int GetKbName(int w) {
  NewLinkedName(wKeyboard, w);
  return 0;
}

int GetCsName(int w) {
  NewLinkedName(wCsoundInstruments, w);
  return 0;
}

int GetFileNameAndLoadIt(int kind, int w, DocumentLoader loader) {
  if (!IsWindowIndex(kind) || loader == nullptr) return 0;
  NewLinkedName(kind, w);
  return 0;
}
