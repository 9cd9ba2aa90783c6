#include "app/prototype_commands.h"

#include <cstdio>

#include "app/window_activation.h"
#include "core/dialog_items.h"
#include "core/engine_state.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compile_check.h"
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "platform/macroman.h"
#include "scripts/script_line.h"
#include "soundobjects/prototype_csound_scores.h"
#include "soundobjects/prototype_editor.h"
#include "soundobjects/prototype_readiness.h"
#include "soundobjects/prototype_store.h"
#include "soundobjects/prototypes_document.h"

namespace {

constexpr int kObjectPrototypesInstruction = 33;
// The editor's front page: the metronome, the striated box, the display boxes, the dilation.
constexpr int kMetronomeField = 13, kStriatedBox = 14, kShowGraphicsBox = 16, kIgnoreConstraintsBox = 17,
              kForceDilationBox = 18, kDilationField = 20;
constexpr int kMetronomeOfTempo = 1;   // the Tempo window's metronome field

// The prototypes of the alphabet's terminals, when none were tried yet: the document
// the alphabet names, else (after the user's choice) another document or defaults. OK,
// ABORT when the question was cancelled, or the failing step's code.
ReturnCode TryPrototypes() {
  if (ObjectMode || ObjectTry || !NeedAlphabet) return OK;
  if (LoadObjectPrototypes(/*needalphabet=*/YES, /*keepname=*/NO) == OK) return OK;
  const int r = Answer("Load an existing ‘-mi’ sound-object prototype file"_mr, 'N');
  if (r == ABORT) return ABORT;
  if (r == YES) {
    const int loaded = CheckPrototypes();
    return loaded == OK ? OK : loaded;
  }
  int made = CheckTerminalSpace();
  if (made == OK) made = ResizeObjectSpace(/*init=*/YES, Jvok + Jpatt, /*shift=*/0);
  if (made != OK) return made;
  NeedAlphabet = ObjectTry = ObjectMode = 1;
  return OK;
}

}  // namespace

ReturnCode mObjectPrototypes(int /*w*/) {
  if (CompileCheck() != OK) return OK;
  if (!NeedAlphabet) {
    ObjectTry = ObjectMode = 0;
    if (Jvok > 2) NeedAlphabet = 1;
  }
  const ReturnCode tried = TryPrototypes();
  if (tried != OK) return tried;
  if (Jvok <= 2) iProto = 0;
  else if (iProto >= Jvok) iProto = Jvok - 1;
  // The editor shows the tempo of the Tempo window, unless it holds no number.
  char text[kFieldSize];
  long p = 0, q = 1;
  if (GetField(nullptr, /*strict=*/NO, wMetronom, kMetronomeOfTempo, text, &p, &q) == 1 && q != 0) {
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(p) / static_cast<double>(q));
    SetField(nullptr, wPrototypes, kMetronomeField, text);
  }
  SetField(nullptr, wPrototypes, kDilationField, "100");
  SwitchOnOff(nullptr, wPrototypes, kStriatedBox, Nature_of_time == 1 ? 1 : 0);
  SwitchOn(nullptr, wPrototypes, kShowGraphicsBox);
  SwitchOff(nullptr, wPrototypes, kIgnoreConstraintsBox);
  SwitchOff(nullptr, wPrototypes, kForceDilationBox);
  SetPrototype(iProto);
  SetCsoundScore(iProto);
  AppendScript(kObjectPrototypesInstruction);
  // The activation draws the prototype.
  QMActivateWindow(-6, wPrototypes);
  int lengthening = 0;
  CompileObjectScore(iProto, &lengthening);
  StopWait();
  return OK;
}
