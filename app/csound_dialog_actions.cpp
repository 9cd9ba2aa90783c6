// The clicks of the Csound instruments dialog (window 35), of its further-parameters
// dialog and of the Csound tables window (37). The instrument shown is slot
// iCsoundInstrument; the dialog is read back before most buttons act, so that what
// was typed is not lost.

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/dialog_actions.h"
#include "app/file_commands.h"
#include "app/help.h"
#include "app/window_activation.h"
#include "core/dialog_appearance.h"
#include "core/document_windows.h"
#include "core/floating_dialogs.h"
#include "core/messages.h"
#include "core/paged_chooser.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "soundobjects/csound_instruments.h"
#include "soundobjects/csound_instruments_dialog.h"
#include "soundobjects/csound_instruments_document.h"
#include "soundobjects/csound_mappings.h"

namespace {

// Items of window 35.
enum : int {
  kOK = 1, kOpen = 7, kSaveAs = 8, kNewInstrument = 9, kPrevious = 10, kNext = 11, kChoose = 12,
  kSave = 74, kReset = 77, kHelp = 78, kCopy = 88, kCheckOrchestra = 90, kFirstArgumentHelp = 91,
  kLastArgumentHelp = 95, kMoreParameters = 96, kNewFile = 97, kTables = 98, kProfile = 114, kAllProfiles = 115,
};
constexpr int kMoreOK = 1;
constexpr int kTablesOK = 1;

// Read afresh at each call, so once an action has changed iCsoundInstrument, ShowSlot below works
// on the new slot.
int Slot() { return iCsoundInstrument; }

// The slot in the dialog, its mappings fitted (a mapping that can't be fitted was
// told, and the slot stays shown for the user to mend it).
int ShowSlot() {
  // The -1 fills the dialog; PrintProfiles passes wTrace in the same place to write to the Trace
  // window instead.
  SetCsoundInstrument(Slot(), -1);
  // A failed fit returns without DialogCommonEnd, which would hide the Message window.
  if (GetRegressions(Slot()) != OK) return kDialogUsed;
  return DialogCommonEnd(kDialogUsed);
}

// One instrument only: there is no other to go to.
bool NoOther() {
  if (Jinstr >= 2) return false;
  RefuseValue("No other instrument in this file");
  return true;
}

// The instrument the user picks by its name; ABORT when none is picked.
int PickInstrument() {
  // Starts at 1, so that unnamed instruments still give the chooser a column. Otherwise the
  // longest name decides: lengths 5 and 9 give 9.
  int width = 1;
  for (int j = 0; j < Jinstr; ++j) width = std::max(width, static_cast<int>(std::string(InstrumentName(j)).size()));
  return DoThings(pp_CsInstrumentName, 0, Jinstr, nullptr, width, nullptr, "", kChooserRadio);
}

// The topic is copied into a buffer of its own, cut to 63 characters, and DisplayHelp is given
// that buffer rather than the literal.
void HelpOn(const char* topic) {
  char selector[64];
  std::snprintf(selector, sizeof selector, "%s", topic);
  DisplayHelp(selector);
}

// A check box of the mappings: the control's x or y scale switched.
void SwitchLogScale(const LogBox& box) {
  // Without a mapping for this control there is no flag to switch, and the click leaves the
  // instrument as it was.
  Regression* r = RegressionOf(Slot(), box.control);
  if (r == nullptr) return;
  char& flag = box.y ? r->ylog : r->xlog;
  flag = flag ? 0 : 1;
}

int OpenDocument() {
  // Asked before loading, because the load replaces the instruments in memory; ABORT keeps them
  // and uses the click up.
  if (SaveCheck(wCsoundInstruments) == ABORT) return kDialogUsed;
  const int r = LoadCsoundInstruments(-1, 1);
  if (r != 1) return r;
  SetName(wCsoundInstruments, 1, 1);
  app::QMActivateWindow(-10, wCsoundInstruments);
  return kDialogUsed;
}

// Only a result of 1 from the saver counts as saved; anything else goes up as NO. A nonzero ask is
// Save as, which also clears the document's Created flag first.
int Save(int ask) {
  if (ask) Created[wCsoundInstruments] = 0;
  return SaveCsoundInstruments(ask) == 1 ? kDialogUsed : NO;
}

// Writes each instrument in turn to the emptied Trace window, with the dialog hidden meanwhile.
// Refusing the question or the clearing leaves everything as it was. iCsoundInstrument is not
// moved by the loop, so the slot shown before can be put back from it at the end.
int PrintProfiles() {
  if (Answer("Instrument profiles will be displayed in the ‘Trace’ window, then you may save it as text.\rProceed"_mr,
             'Y') != YES ||
      ClearWindow(0, wTrace) != 1)
    return kDialogUsed;
  plat::WindowRecord* dialog = Window[wCsoundInstruments];
  if (dialog != nullptr) plat::HideWindow(dialog);
  for (int j = 0; j < Jinstr; ++j) {
    MoveDisk();
    SetCsoundInstrument(j, wTrace);
  }
  SetCsoundInstrument(Slot(), -1);
  if (dialog != nullptr) plat::ShowWindow(dialog);
  ShowSelect(1, wTrace);
  return kDialogUsed;
}

}  // namespace

// Reads the fields first, then tries the radios and log boxes, whose items are computed, and last
// the buttons. Open, Reset and Copy skip the reading because they replace what the fields hold,
// and Help because it does not use them. For the others a refused field ends the click before
// anything is changed.
int CsoundInstrumentsAction(int item) {
  if (item != kOpen && item != kReset && item != kHelp && item != kCopy &&
      app::GetDialogValues(wCsoundInstruments) != OK)
    return kDialogUsed;
  LogBox box{};
  if (item >= kPitchFormatRadio && item <= kPitchFormatRadio + 2) {
    (*p_CsPitchFormat)[Slot()] = static_cast<char>(item - kPitchFormatRadio);
    // The three radios are consecutive items, so the distance from the first is the value stored:
    // the middle one stores 1.
    UpdateDirty(1, wCsoundInstruments);
    return ShowSlot();
  }
  if (IsLogBox(item, &box)) {
    SwitchLogScale(box);
    UpdateDirty(1, wCsoundInstruments);
    return ShowSlot();
  }
  switch (item) {
    case kOK:
      // The dialog closes only when the mappings of the slot fit; otherwise it stays open for them
      // to be mended.
      if (GetRegressions(Slot()) == OK && Window[wCsoundInstruments] != nullptr)
        plat::HideWindow(Window[wCsoundInstruments]);
      return kDialogUsed;
    case kOpen:
      return OpenDocument();
    case kSaveAs:
      return Save(1);
    case kSave:
      return Save(0);
    case kNewInstrument: {
      // The slot being left must fit before another one is shown, since ShowSlot will then only
      // fit the new one.
      if (GetRegressions(Slot()) != OK) return kDialogUsed;
      const int r = ResizeCsoundInstrumentsSpace(Jinstr + 1);
      if (r != OK) return r;
      // Relies on the resize having raised Jinstr: going from 3 instruments to 4 shows slot 3, the
      // last.
      iCsoundInstrument = Jinstr - 1;
      UpdateDirty(1, wCsoundInstruments);
      return ShowSlot();
    }
    case kPrevious:
    case kNext:
      if (NoOther() || GetRegressions(Slot()) != OK) return kDialogUsed;
      // Wraps round at both ends. With 3 instruments, Previous from slot 0 gives (0 + 2) % 3 = 2
      // and Next from slot 2 gives 3 % 3 = 0. NoOther has made sure that Jinstr is at least 2, so
      // the modulo never divides by zero.
      iCsoundInstrument = (Slot() + (item == kNext ? 1 : Jinstr - 1)) % Jinstr;
      return ShowSlot();
    case kChoose: {
      if (NoOther() || GetRegressions(Slot()) != OK) return kDialogUsed;
      const int picked = PickInstrument();
      // A cancelled choice fails this range test, so the same slot is simply shown again.
      if (picked >= 0 && picked < Jinstr) iCsoundInstrument = picked;
      return ShowSlot();
    }
    case kReset: {
      const int r = SaveCheck(wCsoundInstruments);
      // Only OK goes on to the question; any other answer to the save check is returned to the
      // caller.
      if (r != OK) return r;
      if (Answer("Reset all settings of this instrument", 'N') != YES) return kDialogUsed;
      ResetCsoundInstrument(Slot(), 0, 0);
      UpdateDirty(1, wCsoundInstruments);
      return ShowSlot();
    }
    case kHelp:
      HelpOn("Csound instruments");
      return kDialogUsed;
    case kCopy: {
      if (NoOther() || Answer("Copy specifications from another instrument", 'N') != YES) return kDialogUsed;
      const int source = PickInstrument();
      // Covers the ABORT of a cancelled choice, before the slot is overwritten.
      if (source < 0 || source >= Jinstr) return kDialogUsed;
      const int r = CopyCsoundInstrument(source, Slot());
      if (r == ABORT) return ABORT;
      UpdateDirty(1, wCsoundInstruments);
      return ShowSlot();
    }
    case kCheckOrchestra:
      Alert1("This version does not check consistency with the Csound orchestra file");
      return kDialogUsed;
    case kMoreParameters:
      if (CsoundInstrMorePtr != nullptr) {
        plat::ShowWindow(CsoundInstrMorePtr);
        plat::SelectWindow(CsoundInstrMorePtr);
        QMUpdateDialog(CsoundInstrMorePtr);
      }
      return kDialogUsed;
    case kNewFile:
      // The file name is forgotten only once the window has really been cleared; otherwise the
      // instruments still open would lose their file.
      if (Answer("Create a new Csound instrument file", 'N') == YES && ClearWindow(0, wCsoundInstruments) == 1)
        ForgetFileName(wCsoundInstruments);
      return kDialogUsed;
    case kTables:
      app::QMActivateWindow(-10, wCsoundTables);
      return kDialogUsed;
    case kProfile:
      if (Answer("Display profile of this instrument in the ‘Trace’ window"_mr, 'Y') == YES) {
        SetCsoundInstrument(Slot(), wTrace);
        ShowSelect(1, wTrace);
      }
      return kDialogUsed;
    case kAllProfiles:
      return PrintProfiles();
    default:
      // The help buttons of the argument boxes, items 91 to 95, share one topic.
      if (item >= kFirstArgumentHelp && item <= kLastArgumentHelp) {
        HelpOn("Argument boxes");
        return kDialogUsed;
      }
      // Other items have no action, but the slot is shown again from the values just read and its
      // mappings are fitted.
      return ShowSlot();
  }
}

// Sets how a parameter combines, MULT or ADD, from its pair of radios. The fields are read through
// the instruments window, so a refused value also keeps the OK button from hiding this dialog.
int CsoundMoreParametersAction(int item) {
  if (app::GetDialogValues(wCsoundInstruments) != OK) return kDialogUsed;
  if (item == kMoreOK) {
    plat::HideWindow(CsoundInstrMorePtr);
    return kDialogUsed;
  }
  if (!IsInstrumentSlot(Slot()) || (*p_CsInstrument)[Slot()].paramlist == nullptr) return kDialogUsed;
  CsoundInstrument& in = (*p_CsInstrument)[Slot()];
  // Bounded by both the instrument's own count and IPMAX, the first keeping to the parameters in
  // use. The MULT radio of a parameter is directly followed by its ADD radio, hence the + 1.
  for (int ip = 0; ip < in.ipmax && ip < IPMAX; ++ip) {
    if (item != MoreMultItem(ip) && item != MoreMultItem(ip) + 1) continue;
    CsoundParameter& p = (*(*p_CsInstrument)[Slot()].paramlist)[ip];
    const char type = item == MoreMultItem(ip) ? MULT : ADD;
    // Scaling a default close to zero would hardly change it, so 0.005 or -0.005 is refused while
    // 0.5 is accepted. The redraw after the refusal sets the radios back to the mode still stored.
    if (type == MULT && p.defaultvalue > -0.01 && p.defaultvalue < 0.01) {
      RefuseValue("Can't set parameter to multiplicative mode because its default value is close to zero");
      SetCsoundMoreParametersWindow(Slot(), -1);
      return kDialogUsed;
    }
    // Clicking the radio already on must not mark the document changed.
    if (p.combinationtype != type) {
      p.combinationtype = type;
      UpdateDirty(1, wCsoundInstruments);
    }
    SetCsoundMoreParametersWindow(Slot(), -1);
  }
  return kDialogUsed;
}

// OK puts the tables away and returns to the instruments dialog; other items use the click up
// without effect.
int CsoundTablesAction(int item) {
  if (item == kTablesOK) {
    if (Window[wCsoundTables] != nullptr) plat::HideWindow(Window[wCsoundTables]);
    app::QMActivateWindow(-10, wCsoundInstruments);
  }
  return kDialogUsed;
}
