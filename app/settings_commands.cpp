/*
 * Brings settings windows and floating dialogs to the front, switches the note-name convention and
 * toggles the piano-roll display. Plain windows are activated by number, while floating dialogs go
 * through one helper that fills them from the values in force before drawing. The four conventions
 * share another helper, which does its invalidating work only on a real change. The handlers
 * ignore their window argument and return OK.
 */
#include "app/settings_commands.h"

#include "app/commands.h"
#include "app/window_activation.h"
#include "core/app_hooks.h"
#include "core/default_performance_values.h"
#include "core/dialog_appearance.h"
#include "core/display_settings.h"
#include "core/engine_state.h"
#include "core/floating_dialogs.h"
#include "core/random.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/strike_mode.h"
#include "core/text_layer.h"
#include "core/tuning.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "midi/interaction.h"
#include "midi/note_name_choice.h"
#include "midi/note_names.h"
#include "scripts/script_line.h"
#include "soundobjects/file_save_dialog.h"

namespace {

constexpr int kRecordMetronom = 179;
constexpr int kRecordFrench = 1, kRecordEnglish = 2, kRecordKeys = 3, kRecordIndian = 88;

ReturnCode Activate(int w) {
  QMActivateWindow(-10, w);
  return OK;
}

// A floating dialog filled from its settings, in front and drawn.
ReturnCode ShowFilled(FloatingDialog d, plat::WindowRecord* dialog, int (*fill)()) {
  // The fill runs before the update, so the drawing shows the fresh values. Its result is dropped:
  // the command returns OK whatever the fill returns.
  ShowFloatingDialog(d, true);
  fill();
  QMUpdateDialog(dialog);
  return OK;
}

// Choosing the convention already in force keeps the compiled state and records nothing; only the
// dialog step at the end still runs, so it can bring back a dialog that was closed.
ReturnCode ChangeConvention(int convention, int instruction) {
  if (NoteConvention != convention) {
    NoteConvention = convention;
    CompiledGr = CompiledAl = 0;
    AppendScript(instruction);
    Dirty[wSettings] = 1;
    UpdateInteraction();
  }
  if (convention == KEYS) ShowFloatingDialog(FloatingDialog::MIDIkeyboard, false);
  else ShowMIDIkeyboard();
  return OK;
}

}  // namespace

ReturnCode mMetronom(int /*w*/) {
  QMActivateWindow(-10, wMetronom);
  AppendScript(kRecordMetronom);
  return OK;
}

ReturnCode mComputationSettings(int /*w*/) { return Activate(wComputationSettings); }
ReturnCode mInputOutputSettings(int /*w*/) { return Activate(wSettings); }

ReturnCode mRandomSequence(int /*w*/) {
  // The seed is written before the window comes forward, so the window opens showing it.
  SetSeed();
  return Activate(wRandomSequence);
}

ReturnCode mTimeAccuracy(int /*w*/) { return Activate(wTimeAccuracy); }
ReturnCode mBufferSize(int /*w*/) { return Activate(wBuffer); }
ReturnCode mGraphicSettings(int /*w*/) { return Activate(wGraphicSettings); }

ReturnCode mDefaultPerformanceValues(int /*w*/) {
  return ShowFilled(FloatingDialog::DefaultPerformanceValues, DefaultPerformanceValuesPtr,
                    SetDefaultPerformanceValues);
}

ReturnCode mDefaultStrikeMode(int /*w*/) {
  return ShowFilled(FloatingDialog::StrikeMode, StrikeModePtr, SetDefaultStrikeMode);
}

ReturnCode mFileSavePreferences(int /*w*/) {
  return ShowFilled(FloatingDialog::FileSavePreferences, FileSavePreferencesPtr, SetFileSavePreferences);
}

ReturnCode mTuning(int /*w*/) { return ShowFilled(FloatingDialog::Tuning, TuningPtr, SetTuning); }

ReturnCode mFrenchConvention(int /*w*/) { return ChangeConvention(FRENCH, kRecordFrench); }
ReturnCode mEnglishConvention(int /*w*/) { return ChangeConvention(ENGLISH, kRecordEnglish); }
ReturnCode mIndianConvention(int /*w*/) { return ChangeConvention(INDIAN, kRecordIndian); }
ReturnCode mKeyConvention(int /*w*/) { return ChangeConvention(KEYS, kRecordKeys); }

ReturnCode mPianoRoll(int /*w*/) {
  // A switch for the items played from now on: it is chosen before an item exists as well.
  ShowPianoRoll = 1 - ShowPianoRoll;
  // Set whichever way the switch went, and before the menus are brought up to date with the new
  // state.
  ToldAboutPianoRoll = 1;
  MaintainMenus();
  return OK;
}
