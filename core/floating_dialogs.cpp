/*
 * Holds one global pointer for each dialog that has no window index, and shows, hides or tests
 * some of them by enumerator. Both operations go through DialogOf, which reads the pointer afresh
 * on each call, so a dialog made again later is picked up. Nothing here creates or disposes of a
 * window.
 */
#include "core/floating_dialogs.h"

#include "platform/windows.h"

plat::WindowRecord* ResumeStopPtr;
plat::WindowRecord* ResumeUndoStopPtr;
plat::WindowRecord* ReplaceCommandPtr;
plat::WindowRecord* MIDIkeyboardPtr;
plat::WindowRecord* FileSavePreferencesPtr;
plat::WindowRecord* PatternPtr;
plat::WindowRecord* EnterPtr;
plat::WindowRecord* GreetingsPtr;
plat::WindowRecord* FAQPtr;
plat::WindowRecord* SixteenPtr;
plat::WindowRecord* StrikeModePtr;
plat::WindowRecord* TuningPtr;
plat::WindowRecord* DefaultPerformanceValuesPtr;
plat::WindowRecord* CsoundInstrMorePtr;
plat::WindowRecord* MIDIinoutPtr;
plat::WindowRecord* MIDIprogramPtr;

namespace {

plat::WindowRecord* DialogOf(FloatingDialog d) {
  switch (d) {
    case FloatingDialog::ResumeStop: return ResumeStopPtr;
    case FloatingDialog::ResumeUndoStop: return ResumeUndoStopPtr;
    case FloatingDialog::Tuning: return TuningPtr;
    case FloatingDialog::DefaultPerformanceValues: return DefaultPerformanceValuesPtr;
    case FloatingDialog::StrikeMode: return StrikeModePtr;
    case FloatingDialog::FileSavePreferences: return FileSavePreferencesPtr;
    case FloatingDialog::MIDIkeyboard: return MIDIkeyboardPtr;
    case FloatingDialog::Sixteen: return SixteenPtr;
    case FloatingDialog::MIDIprogram: return MIDIprogramPtr;
  }
  // Reached only by a value outside the enumeration; the callers then do nothing or report the
  // dialog as not shown.
  return nullptr;
}

}  // namespace

void ShowFloatingDialog(FloatingDialog d, bool visible) {
  plat::WindowRecord* w = DialogOf(d);
  // The pointer is null until the dialog is made, so a request that comes too early is ignored.
  if (!plat::IsLiveWindow(w)) return;
  if (visible) {
    plat::ShowWindow(w);
    plat::BringToFront(w);
  } else {
    plat::HideWindow(w);
  }
}

bool FloatingDialogShown(FloatingDialog d) {
  plat::WindowRecord* w = DialogOf(d);
  // The live test must stay first: it keeps a null pointer from being read for its visible flag.
  return plat::IsLiveWindow(w) && w->visible;
}

// Call this before the dialogs are made: it forgets the pointers without closing any window.
void InitFloatingDialogs() {
  ResumeStopPtr = ResumeUndoStopPtr = ReplaceCommandPtr = MIDIkeyboardPtr = FileSavePreferencesPtr = nullptr;
  PatternPtr = EnterPtr = GreetingsPtr = FAQPtr = SixteenPtr = StrikeModePtr = TuningPtr = nullptr;
  DefaultPerformanceValuesPtr = CsoundInstrMorePtr = MIDIinoutPtr = MIDIprogramPtr = nullptr;
}
