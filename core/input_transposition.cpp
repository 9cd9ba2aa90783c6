/*
 * Reads a transposition from a control field and, when it changes while transposed notes are being
 * typed, writes the opposite value into the edited text. GetControlParameters stores the value
 * before TypeTransposition prints it, and EmptyBeat, which they share with the typing code,
 * decides whether a blank comes first.
 */
#include "core/input_transposition.h"

#include <cstdio>

#include "core/dialog_items.h"
#include "core/memory.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/string_lists.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"

int TransposeValue;
int TransposeInput;
int EmptyBeat;
int FoundNote;
int TickDone;

namespace {

constexpr int kTransposeField = 19;
constexpr int kTransposeControl = 33;   // "_transpose"

}  // namespace

void InitInputTransposition() {
  TransposeValue = 0;
  TransposeInput = 0;
  EmptyBeat = 1;
  FoundNote = TickDone = 0;
}

ReturnCode GetControlParameters() {
  long p = 0, q = 1;
  GetField(nullptr, 1, wControlPannel, kTransposeField, nullptr, &p, &q);
  // The division truncates toward zero, so 7/2 gives 3 and -7/2 gives -3; a zero denominator reads
  // as 0.
  const long value = q != 0 ? p / q : 0;   // C++ division keeps the sign of the whole part
  const bool changed = value != TransposeValue;
  TransposeValue = static_cast<int>(value);
  if (changed && TransposeValue != 0 && ReadKeyBoardOn && TransposeInput && Jcontrol == -1 &&
      LastEditWindow != wScript)
    TypeTransposition();
  return OK;
}

int TypeTransposition() {
  if (!IsWindowIndex(LastEditWindow) || !Editable[LastEditWindow]) return 0;
  if (p_PerformanceControl == nullptr || kTransposeControl >= HandleCount(p_PerformanceControl) ||
      (*p_PerformanceControl)[kTransposeControl] == nullptr)
    return 0;
  if (!EmptyBeat) Print(LastEditWindow, " ");
  Print(LastEditWindow, *(*p_PerformanceControl)[kTransposeControl]);
  char text[32];
  // With TransposeValue 5 this types "(-5)" straight after the control's name.
  std::snprintf(text, sizeof text, "(%ld)", -static_cast<long>(TransposeValue));
  Print(LastEditWindow, text);
  EmptyBeat = 0;
  return 1;
}
