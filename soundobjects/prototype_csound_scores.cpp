#include "soundobjects/prototype_csound_scores.h"

#include <cstring>

#include "core/document_windows.h"
#include "core/messages.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/terminals.h"
#include "soundobjects/prototype_durations.h"
#include "soundobjects/prototype_editor.h"
#include "soundobjects/prototype_store.h"

namespace {

// The score text of slot j, bounded by its block; empty when there is none.
std::size_t ScoreTextLength(int32_t j) {
  const CStringHandle text = (*pp_CsoundScoreText)[j];
  if (text == nullptr) return 0;
  return strnlen(*text, static_cast<std::size_t>(MyGetHandleSize(text)));
}

bool HasScoreText(int32_t j) {
  const CStringHandle text = (*pp_CsoundScoreText)[j];
  const std::size_t n = ScoreTextLength(j);
  for (std::size_t i = 0; i < n; ++i)
    if ((*text)[i] != ' ' && (*text)[i] != '\t' && (*text)[i] != '\r' && (*text)[i] != '\n') return true;
  return false;
}

}  // namespace

int CompileObjectScore(int32_t j, int* lengthening) {
  *lengthening = 0;
  if (j < 2 || j >= Jvok || !IsPrototypeSlot(j)) return 1;
  if ((*p_CompiledCsoundScore)[j]) return 1;
  if (!HasScoreText(j)) {
    if (ReleaseCsoundScore(j) != OK) return ABORT;
    (*p_Type)[j] &= ~kCsoundScoreKind;
    return 1;
  }
  // The score compiler joins with the Csound instruments: until then a prototype
  // keeps the score lines it has, and only its duration follows them.
  return SetPrototypeDuration(j, lengthening) == OK ? 1 : ABORT;
}

int CompileCsoundObjects() {
  if (CompiledCsObjects || !ObjectMode || Jvok < 2) return 1;
  for (int32_t j = 2; j < PrototypeSlots(); ++j) {
    if (!((*p_Type)[j] & kCsoundScoreKind)) {
      if (!HasScoreText(j)) continue;
      (*p_Type)[j] |= kCsoundScoreKind;
    }
    int lengthening = 0;
    const int r = CompileObjectScore(j, &lengthening);
    if (r == ABORT) return ABORT;
    if (r != OK) {
      iProto = j;
      SetPrototype(j);
      SetCsoundScore(j);
      CompiledCsObjects = 0;
      return 0;
    }
  }
  CompiledCsObjects = 1;
  StopWait();
  return 1;
}

int SetCsoundScore(int32_t j) {
  if (!IsTerminalPrototype(j)) return 1;
  const int dirty = Dirty[wPrototypes];
  const int r = ClearWindow(0, wPrototypes7);
  if (r != 1) return r;
  const std::size_t n = ScoreTextLength(j);
  if (n > 0 && TEH[wPrototypes7] != nullptr) {
    TextInsert(*(*pp_CsoundScoreText)[j], static_cast<int32_t>(n), TEH[wPrototypes7]);
    SetSelect(0, 0, TEH[wPrototypes7]);
  }
  Dirty[wPrototypes7] = 0;
  Dirty[wPrototypes] = dirty;
  return 1;
}
