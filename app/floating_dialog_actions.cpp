// The clicks of the floating dialogs: the Resume/Stop dialogs of a paused task, and
// the settings dialogs without a window number (note names, strike mode, file save
// preferences, tuning, default performance values).

#include "app/action_commands.h"
#include "app/dialog_actions.h"
#include "app/task_commands.h"
#include "core/default_performance_values.h"
#include "core/file_save_preferences.h"
#include "core/floating_dialogs.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/strike_mode.h"
#include "core/tuning.h"
#include "core/window_table.h"
#include "midi/note_name_choice.h"
#include "midi/note_names.h"
#include "soundobjects/csound_score_file.h"
#include "soundobjects/file_save_dialog.h"
#include "soundobjects/midi_file_writer.h"

namespace {
constexpr int kResumeItem = 1, kStopItem = 2, kUndoItem = 3;
}

int PauseAction(plat::DialogPtr dialog, int item) {
  switch (item) {
    case kResumeItem:
      return mResume(0);
    case kStopItem:
      return mStop(0);
    case kUndoItem:
      // Item 3 means Undo only in ResumeUndoStopPtr; from another dialog the click is used up and
      // the pause goes on.
      if (dialog != ResumeUndoStopPtr) return kDialogUsed;
      // The undo of a derivation step is the paused derivation's own: the dialog goes.
      ShowFloatingDialog(FloatingDialog::ResumeStop, false);
      ShowFloatingDialog(FloatingDialog::ResumeUndoStop, false);
      // The pause ends here, since neither mResume nor mStop runs on this path; UNDO then goes to
      // the caller as a stop code.
      ResumeStopOn = 0;
      PauseOn = 0;
      return UNDO;
    default:
      return kDialogUsed;
  }
}

int NoteNamesAction(int item) {
  // Returned before SetNameChoice, so item 25 leaves the choices as they are.
  if (item == 25) return kDialogNotUsed;
  if (item == 26) {
    ShowFloatingDialog(FloatingDialog::MIDIkeyboard, false);
  } else if (item >= 1 && item <= 24) {
    // Both halves share the pitch classes: with 12 of them, item 3 gives index 2 and choice 0,
    // item 15 index 2 and choice 1.
    NameChoice[(item - 1) % kPitchClasses] = item <= 12 ? 0 : 1;
    Dirty[wSettings] = 1;
  }
  SetNameChoice();
  return DialogCommonEnd(kDialogUsed);
}

int StrikeModeAction(int item) {
  if (item == 2 || item == 4) {
    StrikeAgainDefault = item == 2 ? 1 : 0;
    Dirty[wSettings] = 1;
  } else if (item == 1) {
    ShowFloatingDialog(FloatingDialog::StrikeMode, false);
  }
  SetDefaultStrikeMode();
  return kDialogUsed;
}

int FileSavePreferencesAction(int item) {
  switch (item) {
    case 1:
      // Hidden only once GetFileSavePreferences took the fields; a failure leaves the dialog open.
      if (GetFileSavePreferences() == OK) ShowFloatingDialog(FloatingDialog::FileSavePreferences, false);
      return kDialogUsed;
    case 2: FileSaveMode = 0; break;
    case 4:
      CloseCsScore();
      PrepareCsFile();
      break;
    case 5:
      FileSaveMode = 1;
      if (OutCsound) GetCsoundScoreName();
      if (WriteMIDIfile) GetMIDIfileName();
      break;
    case 6: FileSaveMode = 2; break;
    case 7: FileWriteMode = 0; break;
    case 8:
      FileWriteMode = 1;
      if (!OutMIDI) {
        OutMIDI = 1;
        SetButtons(1);
      }
      break;
    case 12:
      CloseMIDIFile();
      PrepareMIDIFile();
      break;
    case 14: case 15: case 16:
      // Closed before the type changes, so that a file begun under one type is not carried on
      // under another; items 14 to 16 become 0 to 2.
      CloseMIDIFile();
      MIDIfileType = item - 14;
      break;
    case 18: case 19: case 20:
      // The same order for the score; items 18 to 20 become formats 0 to 2.
      CloseCsScore();
      CsoundFileFormat = item - 18;
      break;
    default: break;
  }
  SetFileSavePreferences();
  return DialogCommonEnd(kDialogUsed);
}

int TuningAction(int item) {
  // The fields are read before item is looked at: when GetTuning fails, even item 1 leaves the
  // dialog open.
  if (GetTuning() != OK) return kDialogUsed;
  if (item == 1) {
    ShowFloatingDialog(FloatingDialog::Tuning, false);
    return kDialogUsed;
  }
  SetTuning();
  return DialogCommonEnd(kDialogUsed);
}

int DefaultPerformanceValuesAction() {
  // A failed read ends the action before SetDefaultPerformanceValues could replace what was typed.
  if (GetDefaultPerformanceValues() != OK) return kDialogUsed;
  SetDefaultPerformanceValues();
  return DialogCommonEnd(kDialogUsed);
}
