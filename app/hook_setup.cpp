/*
 * Wires the program together at start-up by storing the addresses of functions from the app,
 * grammar, midi, scripts, soundobjects and timing headers in the slots of one global table, Hooks.
 * Code that includes only core can then call upward through a slot without depending on the
 * headers listed here. The single function does nothing but assign: it calls none of the functions
 * it stores and reads no settings, so the order of its lines has no effect. What matters is that
 * it runs before the first call through a slot.
 */
#include "app/hook_setup.h"

#include "app/commands.h"
#include "app/device_commands.h"
#include "app/diagrams.h"
#include "app/event_loop.h"
#include "app/file_commands.h"
#include "app/action_commands.h"
#include "app/help.h"
#include "app/item_graphic.h"
#include "app/prototype_drawing.h"
#include "app/menu_bar.h"
#include "app/menu_maintenance.h"
#include "app/pauses.h"
#include "app/piano_roll_drawing.h"
#include "app/task_commands.h"
#include "app/window_activation.h"
#include "core/app_hooks.h"
#include "grammar/alphabet.h"
#include "grammar/buffer_settings.h"
#include "grammar/derivation_stacks.h"
#include "grammar/grammar_spaces.h"
#include "grammar/metronome_procedures.h"
#include "grammar/time_patterns.h"
#include "grammar/variables.h"
#include "midi/control_capture.h"
#include "midi/endpoint_settings.h"
#include "midi/interaction.h"
#include "midi/midi_driver.h"
#include "midi/midi_filters.h"
#include "midi/midi_programs.h"
#include "midi/orchestra_document.h"
#include "midi/time_base_dialog.h"
#include "scripts/recording.h"
#include "scripts/script_line.h"
#include "scripts/script_lines.h"
#include "soundobjects/csound_instruments.h"
#include "soundobjects/csound_instruments_document.h"
#include "soundobjects/csound_score_file.h"
#include "soundobjects/file_save_dialog.h"
#include "soundobjects/midi_file_writer.h"
#include "soundobjects/prototype_store.h"
#include "timing/time_accuracy_settings.h"

// Running it a second time stores the same addresses again and changes nothing else. A new hook
// needs its slot in the table and a line here; without the line the slot keeps whatever the table
// started with. Each function must match the type its slot declares, so a changed parameter list
// has to be changed in the table too.
void InstallHooks() {
  Hooks.DoSystem = app::DoSystem;
  Hooks.MyButton = app::MyButton;
  Hooks.MainEvent = app::MainEvent;
  Hooks.GetHighLevelEvent = app::GetHighLevelEvent;
  Hooks.QMActivateWindow = app::QMActivateWindow;
  Hooks.GetDialogValues = app::GetDialogValues;
  Hooks.ShowWindowBehind = app::ShowWindowBehind;
  Hooks.MaintainMenus = app::MaintainMenus;
  Hooks.KillDiagrams = app::KillDiagrams;
  Hooks.FilterHelpSelector = app::FilterHelpSelector;
  Hooks.DisplayHelp = app::DisplayHelp;
  Hooks.mSaveFile = app::mSaveFile;
  Hooks.mSaveSettingsAs = app::mSaveSettingsAs;
  Hooks.DoCommand = app::DoCommand;
  Hooks.MenuChoiceOf = app::MenuChoiceOf;
  Hooks.Pause = app::Pause;
  Hooks.GetCap = app::GetCap;
  // Stored directly, because its own parameter list is the one the slot's callers use. It returns
  // OK without drawing when ShowGraphic is off, so callers need not test that first.
  Hooks.DrawSequence = app::DrawSequence;
  Hooks.OpenGraphic = app::OpenGraphicHook;
  Hooks.DrawItemBackground = app::PianoRollBackgroundHook;
  Hooks.DrawPianoNote = app::DrawPianoNoteHook;
  Hooks.DrawNoteScale = app::DrawNoteScale;
  Hooks.CloseGraphic = app::CloseGraphicHook;
  // An adapter rather than DrawItem itself: callers pass eight arguments, and the adapter fills in
  // the rest of DrawItem's thirteen, with dates taken from the instances and no column shift.
  Hooks.DrawItem = app::DrawItemHook;
  Hooks.DrawPrototype = app::DrawPrototypeHook;
  // The functions from here on are outside namespace app, hence no qualifier.
  Hooks.ForgetCompiledCsoundScore = ForgetCompiledCsoundScore;
  Hooks.LoadCsoundInstruments = LoadCsoundInstruments;
  Hooks.ClearCsoundInstruments = ClearCsoundInstruments;
  Hooks.ClearOrchestra = ClearOrchestra;
  Hooks.CompileInteraction = CompileInteraction;
  Hooks.PrintInteraction = PrintInteraction;
  Hooks.RecordVrefInScript = RecordVrefInScript;
  Hooks.AppendScriptWith = AppendScriptWith;
  Hooks.CaptureControlAfterTyping = CaptureControlAfterTyping;
  Hooks.mPause = mPause;
  Hooks.mStop = mStop;
  Hooks.mResume = mResume;
  Hooks.IsMidiDriverOn = IsMidiDriverOn;
  Hooks.CloseMIDIFile = CloseMIDIFile;
  Hooks.CloseCsScore = CloseCsScore;
  Hooks.mOMS = mOMS;
  Hooks.ReleaseProduceStackSpace = ReleaseProduceStackSpace;
  Hooks.ReleaseObjectPrototypes = ReleaseObjectPrototypes;
  Hooks.ReleaseGrammarSpace = ReleaseGrammarSpace;
  Hooks.ReleaseVariableSpace = ReleaseVariableSpace;
  Hooks.ReleaseAlphabetSpace = ReleaseAlphabetSpace;
  Hooks.ReleasePatternSpace = ReleasePatternSpace;
  Hooks.ReleaseGlossarySpace = ReleaseGlossarySpace;
  Hooks.ReleaseScriptSpace = ReleaseScriptSpace;
  Hooks.ResetInteraction = ResetInteraction;
  Hooks.SetTickParameters = SetTickParameters;
  Hooks.SetTimeAccuracy = SetTimeAccuracy;
  Hooks.SetTempo = SetTempo;
  Hooks.SetTimeBase = SetTimeBase;
  Hooks.SetBufferSize = SetBufferSize;
  Hooks.SetFileSavePreferences = SetFileSavePreferences;
  Hooks.ResetMIDIFilter = ResetMIDIFilter;
  Hooks.GetOutputFilterWord = GetOutputFilterWord;
  Hooks.GetInputFilterWord = GetInputFilterWord;
  Hooks.SetFilterDialog = SetFilterDialog;
  Hooks.ResetMIDI = ResetMIDI;
  Hooks.WriteCoreMIDISettings = WriteCoreMIDISettings;
  Hooks.ReadCoreMIDISettings = ReadCoreMIDISettings;
  Hooks.LoadMIDIorchestra = LoadMIDIorchestra;
}
