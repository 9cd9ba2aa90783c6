// The clicks of the numbered settings dialogs: Metronom, Buffer, Graphic settings,
// Find-replace, Time accuracy, Random and Keyboard, and of the Script dialog. Each
// reads its dialog first, so that a click commits what was typed.

#include "app/action_commands.h"
#include "app/commands.h"
#include "app/dialog_actions.h"
#include "app/file_commands.h"
#include "app/open_file_command.h"
#include "app/window_activation.h"
#include "core/dialog_items.h"
#include "core/display_settings.h"
#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/find_replace.h"
#include "core/graphic_settings.h"
#include "core/keyboard_tokens.h"
#include "core/metronome_settings.h"
#include "core/random.h"
#include "core/return_code.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/buffer_settings.h"
#include "grammar/metronome_procedures.h"
#include "grammar/rewriting.h"
#include "midi/time_base_dialog.h"
#include "platform/windows.h"
#include "scripts/recording.h"
#include "scripts/script_line.h"
#include "timing/item_timing.h"
#include "timing/time_accuracy_settings.h"

namespace {

// The script instructions of the settings dialogs' radios.
constexpr int kRecordSmooth = 43, kRecordStriated = 44, kRecordLimit = 46, kRecordNoLimit = 47,
              kRecordFromZero = 49, kRecordFromOne = 50, kRecordQuantizeOn = 52, kRecordQuantizeOff = 72,
              kRecordResetKeyboard = 53, kRecordTokensOn = 66, kRecordTokensOff = 67;

// A window slot may still be null, in which case there is nothing to hide.
void Hide(int w) {
  if (Window[w] != nullptr) plat::HideWindow(Window[w]);
}

}  // namespace

// The radios come before the typed fields, so a new kind of time stands even if GetTempo then
// refuses the tempo. Only a real change counts: item 3 while Nature_of_time is 0 sets it to 1,
// marks the window changed and records 44; the same click at 1 records nothing.
int MetronomAction(int item) {
  if ((item == 2 && Nature_of_time == 1) || (item == 3 && Nature_of_time == 0)) {
    Nature_of_time = item == 3 ? 1 : 0;
    Dirty[wMetronom] = 1;
    SetGrammarTempo();
    AppendScript(item == 3 ? kRecordStriated : kRecordSmooth);
  }
  // A result other than OK goes straight back to the caller, and the tempo is not written back nor
  // the time base set.
  int r = GetTempo();
  if (r != OK) return r;
  SetTempo();
  r = SetTimeBase();
  if (r != OK) return r;
  return DialogCommonEnd(kDialogNotUsed);
}

// The typed size is read before the radio is applied, and SetBufferSize then shows both again.
// Unlike the metronome's radios, items 2 and 3 are recorded even when they are already chosen.
int BufferAction(int item) {
  GetBufferSize();
  if (item == 2) {
    UseBufferLimit = 0;
    AppendScript(kRecordNoLimit);
  } else if (item == 3) {
    UseBufferLimit = 1;
    AppendScript(kRecordLimit);
  }
  SetBufferSize();
  return DialogCommonEnd(kDialogNotUsed);
}

int GraphicSettingsAction(int item) {
  GetGraphicSettings();   // a refused scale is only told
  if (item == 4) {
    StartFromOne = 0;
    AppendScript(kRecordFromZero);
  } else if (item == 5) {
    StartFromOne = 1;
    AppendScript(kRecordFromOne);
  }
  SetGraphicSettings();
  return DialogCommonEnd(kDialogNotUsed);
}

int FindReplaceAction(int item) {
  // Here 1 means the fields were read; with another result no button has an effect.
  if (GetFindReplace() != 1) return kDialogUsed;
  switch (item) {
    // Items 1, 6 and 7 hide the dialog and return at once, so the refresh at the end is left to
    // the two check boxes and to clicks without a case.
    case 1:
      Hide(wFindReplace);
      FindReplace(0);   // each occurrence shown, the user answers whether to replace it
      return kDialogUsed;
    case 6:
      Hide(wFindReplace);
      QMActivateWindow(-10, TargetWindow);
      return kDialogUsed;
    case 7:
      Hide(wFindReplace);
      FindReplace(1);   // every occurrence replaced
      return kDialogUsed;
    case 8: IgnoreCase = 1 - IgnoreCase; break;
    case 9: MatchWords = 1 - MatchWords; break;
    default: break;
  }
  SetFindReplace();
  return DialogCommonEnd(kDialogNotUsed);
}

// Refused values end the click before the radio is looked at. Once they are accepted, the general
// settings are marked changed for any item, since the mark goes on wSettings and not on this
// dialog's own window.
int TimeAccuracyAction(int item) {
  if (GetDialogValues(wTimeAccuracy) != OK) return kDialogUsed;
  Dirty[wSettings] = 1;
  if (item == 2) {
    AskedTempMemory = FixedMaxQuantization = QuantizeOK = 0;
    AppendScript(kRecordQuantizeOff);
    NotSaidKpress = 1;   // the expansion may again offer to quantize an item that is too complex
  } else if (item == 3) {
    QuantizeOK = 1;
    AskedTempMemory = FixedMaxQuantization = 0;
    AppendScript(kRecordQuantizeOn);
  }
  SetTimeAccuracy();
  return DialogCommonEnd(kDialogNotUsed);
}

int RandomAction(int item) {
  // The typed values are taken in first, so both buttons work after they are committed.
  if (GetDialogValues(wRandomSequence) != OK) return kDialogUsed;
  if (item == 1) ResetRandom();
  else if (item == 2) Randomize();
  return DialogCommonEnd(kDialogNotUsed);
}

int KeyboardAction(int item) {
  if (GetDialogValues(wKeyboard) != OK) return kDialogUsed;
  switch (item) {
    case 1: Hide(wKeyboard); break;
    case 2: {
      const int r = mOpenFile(wKeyboard);
      if (r != OK) return r;
      QMActivateWindow(-10, wKeyboard);
      break;
    }
    case 3: app::mSaveFile(wKeyboard); break;
    // Token is flipped first and the new value picks the instruction: from 0 it becomes 1 and 66
    // is recorded, from 1 it becomes 0 and 67 is recorded.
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
  return DialogCommonEnd(kDialogUsed);
}

int ScriptDialogAction(int item) {
  StopCount(0);
  // The results of running and saving are dropped but for a quit.
  const auto quitOr = [](int r) { return r == QUIT ? QUIT : DialogCommonEnd(kDialogUsed); };
  // Items 1, 2 and 7 go through quitOr, so a failed run, save or check ends like a successful one.
  // Opening a script differs: its result, when not OK, is returned unchanged.
  switch (item) {
    case 1: return quitOr(mExecuteScript(wScript));
    case 2: return quitOr(app::mSaveFile(wScript));
    case 3: {
      // Recording is ended before another script is loaded into the same window.
      EndWriteScript();
      const int r = mOpenFile(wScript);
      if (r != OK) return r;
      QMActivateWindow(-10, wScript);
      return DialogCommonEnd(kDialogNotUsed);
    }
    case 4:
      // The file name goes with the text, so the emptied window is no longer tied to the old file.
      ClearWindow(0, wScript);
      ForgetFileName(wScript);
      break;
    case 5:
      // One button serves both ways: ScriptRecOn decides whether the click ends the recording or
      // starts one.
      if (ScriptRecOn) EndWriteScript();
      else InitWriteScript();
      break;
    case 6: WaitForSyncScript(); break;
    case 7: return quitOr(mCheckScript(wScript));
    default: break;
  }
  return DialogCommonEnd(kDialogUsed);
}
