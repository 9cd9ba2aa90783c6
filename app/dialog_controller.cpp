#include "app/dialog_controller.h"

#include "app/action_commands.h"
#include "app/device_commands.h"
#include "app/file_commands.h"
#include "app/task_commands.h"
#include "app/window_activation.h"
#include "core/app_hooks.h"
#include "core/default_performance_values.h"
#include "core/dialog_items.h"
#include "core/display_settings.h"
#include "core/document_windows.h"
#include "core/file_save_preferences.h"
#include "core/floating_dialogs.h"
#include "core/graphic_settings.h"
#include "core/input_transposition.h"
#include "core/keyboard_tokens.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/project_reset.h"
#include "core/random.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/strike_mode.h"
#include "core/string_lists.h"
#include "core/text_layer.h"
#include "core/tuning.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/buffer_settings.h"
#include "grammar/decisions_document.h"
#include "grammar/metronome_procedures.h"
#include "grammar/rewriting.h"
#include "grammar/rule_weights.h"
#include "grammar/weights_document.h"
#include "midi/endpoint_lists.h"
#include "midi/endpoint_settings.h"
#include "midi/note_name_choice.h"
#include "midi/note_names.h"
#include "midi/time_base_dialog.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "scripts/script_line.h"
#include "soundobjects/csound_score_file.h"
#include "soundobjects/file_save_dialog.h"
#include "soundobjects/midi_file_writer.h"
#include "timing/item_timing.h"
#include "timing/time_accuracy_settings.h"

namespace {

// The script instructions of the settings dialogs' radios.
constexpr int kRecordSmooth = 43, kRecordStriated = 44, kRecordLimit = 46, kRecordNoLimit = 47,
              kRecordFromZero = 49, kRecordFromOne = 50, kRecordQuantizeOn = 52, kRecordQuantizeOff = 72,
              kRecordResetKeyboard = 53, kRecordTokensOn = 66, kRecordTokensOff = 67;

constexpr int kResumeItem = 1, kStopItem = 2, kUndoItem = 3;
constexpr int kMIDIfilterItem = 12;   // of the MIDI devices dialog

void HideMessage() {
  if (Window[wMessage] != nullptr) plat::HideWindow(Window[wMessage]);
}

// The end common to the dialogs: the Message window hidden, the action's result.
int CommonEnd(int result) {
  HideMessage();
  return result;
}

// A button of the floating Resume/Stop or Resume/Undo/Stop dialog: the pause ends
// as Resume, Stop or Undo end it.
int PauseButton(plat::DialogPtr dialog, int item) {
  switch (item) {
    case kResumeItem:
      return mResume(0);
    case kStopItem:
      return mStop(0);
    case kUndoItem:
      if (dialog != ResumeUndoStopPtr) return kDialogUsed;
      // The undo of a derivation step is the paused derivation's own: the dialog goes.
      ShowFloatingDialog(FloatingDialog::ResumeStop, false);
      ShowFloatingDialog(FloatingDialog::ResumeUndoStop, false);
      ResumeStopOn = 0;
      PauseOn = 0;
      return UNDO;
    default:
      return kDialogUsed;
  }
}

// Load decisions: with the grammar copy of the file when there is no grammar, or when
// the user wants it for a grammar not compiled.
int LoadDecisionsButton() {
  if (IsEmpty(wGrammar)) return LoadDecisions(1);
  if (CompiledAl && CompiledGr) return LoadDecisions(0);
  GetMiName();
  if (Answer("Grammar may have changed.\rTry anyway", 'Y') != YES) return 1;
  const int r = Answer("Load grammar/alphabet\rinserted in decision file", 'Y');
  if (r == ABORT) return ABORT;
  if (r == NO) return LoadDecisions(0);
  if (ResetProject(0) != OK) return ABORT;
  return LoadDecisions(1);
}

// A command that a button ran passes up its abandonment (and a quit), as the same
// command chosen from a menu does, so that whoever clicked learns that it failed; any
// other result leaves the click used.
int PassedUp(int r) { return r == ABORT || r == STOP || r == QUIT ? r : kDialogUsed; }

// The control panel's buttons.
int ControlPannel(int item) {
  switch (item) {
    case 1: return PassedUp(mProduce(Nw));
    case 3: return PassedUp(LoadDecisionsButton());
    case 4: return PassedUp(mSaveDecisions(wControlPannel));
    case 7: {
      const int a = Answer("Check MIDI output", 'Y');
      if (a == YES) return PassedUp(mMIDIoutputcheck(wControlPannel));
      if (a == NO && Answer("Check MIDI input", 'Y') == YES) return PassedUp(mMIDIinputcheck(wControlPannel));
      break;
    }
    case 8: return PassedUp(mPlaySelect(Nw));
    case 9: return PassedUp(mExpandSelection(Nw));
    case 10: return PassedUp(mTemplates(Nw));
    case 11: return PassedUp(mAnalyze(Nw));
    case 12: return PassedUp(LoadWeights());
    case 13: return PassedUp(LearnWeights());
    case 14: return PassedUp(SaveWeights());
    case 15: return PassedUp(SetWeights());
    case 17: return PassedUp(mShowPeriods(Nw));
    case 18:
      TransposeInput = 1 - TransposeInput;
      GetControlParameters();
      if (TransposeInput && ReadKeyBoardOn && Jcontrol == -1 && LastEditWindow != wScript && TransposeValue != 0)
        TypeTransposition();
      break;
    case 21: return PassedUp(mCaptureSelection(Nw));
    default: return kDialogNotUsed;
  }
  return kDialogUsed;
}

int Metronom(int item) {
  if ((item == 2 && Nature_of_time == 1) || (item == 3 && Nature_of_time == 0)) {
    Nature_of_time = item == 3 ? 1 : 0;
    Dirty[wMetronom] = 1;
    SetGrammarTempo();
    AppendScript(item == 3 ? kRecordStriated : kRecordSmooth);
  }
  int r = GetTempo();
  if (r != OK) return r;
  SetTempo();
  r = SetTimeBase();
  if (r != OK) return r;
  return CommonEnd(kDialogNotUsed);
}

int Buffer(int item) {
  GetBufferSize();
  if (item == 2) {
    UseBufferLimit = 0;
    AppendScript(kRecordNoLimit);
  } else if (item == 3) {
    UseBufferLimit = 1;
    AppendScript(kRecordLimit);
  }
  SetBufferSize();
  return CommonEnd(kDialogNotUsed);
}

int GraphicSettings(int item) {
  GetGraphicSettings();   // a refused scale is only told
  if (item == 4) {
    StartFromOne = 0;
    AppendScript(kRecordFromZero);
  } else if (item == 5) {
    StartFromOne = 1;
    AppendScript(kRecordFromOne);
  }
  SetGraphicSettings();
  return CommonEnd(kDialogNotUsed);
}

int TimeAccuracy(int item) {
  if (GetDialogValues(wTimeAccuracy) != OK) return kDialogUsed;
  Dirty[wSettings] = 1;
  if (item == 2) {
    AskedTempMemory = FixedMaxQuantization = QuantizeOK = 0;
    AppendScript(kRecordQuantizeOff);
    NotSaidKpress = 1;
  } else if (item == 3) {
    QuantizeOK = 1;
    AskedTempMemory = FixedMaxQuantization = 0;
    AppendScript(kRecordQuantizeOn);
  }
  SetTimeAccuracy();
  return CommonEnd(kDialogNotUsed);
}

int RandomSequence(int item) {
  if (GetDialogValues(wRandomSequence) != OK) return kDialogUsed;
  if (item == 1) ResetRandom();
  else if (item == 2) Randomize();
  return CommonEnd(kDialogNotUsed);
}

int Keyboard(int item) {
  if (GetDialogValues(wKeyboard) != OK) return kDialogUsed;
  switch (item) {
    case 1:
      if (Window[wKeyboard] != nullptr) plat::HideWindow(Window[wKeyboard]);
      break;
    case 3: app::mSaveFile(wKeyboard); break;
    case 108:
      Token = 1 - Token;
      AppendScript(Token ? kRecordTokensOn : kRecordTokensOff);
      SetKeyboard();
      SwitchOnOff(nullptr, wKeyboard, 108, Token);
      break;
    case 109:
      AppendScript(kRecordResetKeyboard);
      ResetKeyboard(0);
      break;
    default: break;
  }
  return CommonEnd(kDialogUsed);
}

int NoteNames(int item) {
  if (item == 25) return kDialogNotUsed;
  if (item == 26) {
    ShowFloatingDialog(FloatingDialog::MIDIkeyboard, false);
  } else if (item >= 1 && item <= 24) {
    NameChoice[(item - 1) % kPitchClasses] = item <= 12 ? 0 : 1;
    Dirty[wSettings] = 1;
  }
  SetNameChoice();
  return CommonEnd(kDialogUsed);
}

int StrikeMode(int item) {
  if (item == 2 || item == 4) {
    StrikeAgainDefault = item == 2 ? 1 : 0;
    Dirty[wSettings] = 1;
  } else if (item == 1) {
    ShowFloatingDialog(FloatingDialog::StrikeMode, false);
  }
  SetDefaultStrikeMode();
  return kDialogUsed;
}

int FileSavePreferences(int item) {
  switch (item) {
    case 1:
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
      CloseMIDIFile();
      MIDIfileType = item - 14;
      break;
    case 18: case 19: case 20:
      CloseCsScore();
      CsoundFileFormat = item - 18;
      break;
    default: break;
  }
  SetFileSavePreferences();
  return CommonEnd(kDialogUsed);
}

int Tuning(int item) {
  if (GetTuning() != OK) return kDialogUsed;
  if (item == 1) {
    ShowFloatingDialog(FloatingDialog::Tuning, false);
    return kDialogUsed;
  }
  SetTuning();
  return CommonEnd(kDialogUsed);
}

int DefaultPerformanceValues() {
  if (GetDefaultPerformanceValues() != OK) return kDialogUsed;
  SetDefaultPerformanceValues();
  return CommonEnd(kDialogUsed);
}

}  // namespace

int DoDialog(const plat::Event& e) {
  plat::DialogPtr dialog = nullptr;
  int item = 0;
  if (!plat::DialogSelect(e, &dialog, &item) || dialog == nullptr) return kDialogNotUsed;
  const int w = WindowIndexOf(dialog);
  if (IsWindowIndex(w) && !IsDialog[w]) return kNotDialogEvent;
  // A key typed into a field marks the dialog typed-into: its reader has something to read.
  if ((e.what == plat::keyDown || e.what == plat::autoKey) && IsWindowIndex(w) && HasFields[w]) {
    Dirty[w] = 1;
    return kDialogUsed;
  }
  const plat::DialogItem* it = plat::DialogItemAt(dialog, item);
  const int16_t kind = it != nullptr ? static_cast<int16_t>(it->type & ~plat::itemDisable) : -1;
  if (kind == plat::editText) return kDialogUsed;
  if (kind == plat::statText && !Help) return kDialogNotUsed;
  switch (w) {
    case wControlPannel:
      GetDialogValues(wControlPannel);
      return ControlPannel(item);
    case wMetronom: return Metronom(item);
    case wBuffer: return Buffer(item);
    case wGraphicSettings: return GraphicSettings(item);
    case wTimeAccuracy: return TimeAccuracy(item);
    case wRandomSequence: return RandomSequence(item);
    case wKeyboard: return Keyboard(item);
    default: break;
  }
  if (dialog == ResumeStopPtr || dialog == ResumeUndoStopPtr) return PauseButton(dialog, item);
  if (dialog == MIDIkeyboardPtr) return NoteNames(item);
  if (dialog == StrikeModePtr) return StrikeMode(item);
  if (dialog == FileSavePreferencesPtr) return FileSavePreferences(item);
  if (dialog == TuningPtr) return Tuning(item);
  if (dialog == DefaultPerformanceValuesPtr) return DefaultPerformanceValues();
  if (dialog == CMSettings) {
    if (item != kMIDIfilterItem) return DoCMSettingsEvent(dialog, item);
    mMIDIfilter(Nw);
    return kDialogUsed;
  }
  return kDialogNotUsed;
}
