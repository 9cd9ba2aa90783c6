// The save questions asked before a document is cleared, replaced or left.

#include <cstdio>

#include "core/app_hooks.h"
#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/messages.h"
#include "core/window_table.h"
#include "platform/macroman.h"

namespace {

bool Unattended() { return ScriptExecOn || AEventOn; }

bool IsPrototypePage(int w) { return (w >= wPrototypes && w <= wPrototypes6) || w == wPrototypes8; }

}  // namespace

ReturnCode SaveCheck(int w) {
  // The Trace window is the program's report, no document of the user's.
  if (!IsWindowIndex(w) || w == wTrace) return 1;
  int d = w;
  if (w == wGrammar || w == wData) {
    if (!Dirty[w] || Unattended()) return 1;
    // Names typed into the header lines meanwhile are taken up before the question.
    GetInName(w);
    GetGlName(w);
    GetCsName(w);
    GetFileNameAndLoadIt(wMIDIorchestra, w, Hooks.LoadMIDIorchestra);
  } else if (w == wAlphabet) {
    if (!Dirty[w] || Unattended()) return 1;
    GetMiName();
    GetKbName(w);
    GetCsName(w);
    GetFileNameAndLoadIt(wMIDIorchestra, w, Hooks.LoadMIDIorchestra);
  } else if (w == wMetronom) {
    return 1;
  } else if (IsPrototypePage(w)) {
    d = wPrototypes;
    const bool changed = (Dirty[w] || Dirty[wPrototypes]) && iProto != 0 && Jvok > 2;
    Dirty[w] = 0;
    if (!changed) return 1;
    Dirty[wPrototypes] = 1;
  }
  if (!Dirty[d] || Unattended() || !NeedSave[d] || (Editable[d] && IsEmpty(d))) return 1;
  char question[kMessageSize];
  std::snprintf(question, sizeof question, "Save changes for “%s”"_mr, FileName[d][0] ? FileName[d] : DeftName[d]);
  const int r = AnswerSave(question, 'Y');
  if (r == ABORT) return ABORT;
  if (r == NO) {
    Dirty[d] = 0;
    return 1;
  }
  const int saved = mSaveFile(d);
  if (saved == OK) Dirty[d] = 0;
  return saved;
}

ReturnCode CheckSettings() {
  if (ScriptExecOn || !Dirty[wSettings]) return 1;
  const int r = AnswerSave("Save settings", 'Y');
  if (r == ABORT) return ABORT;
  if (r == NO) return 0;
  return mSaveSettingsAs(wSettings);
}
