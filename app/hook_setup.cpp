#include "app/hook_setup.h"

#include "app/commands.h"
#include "app/diagrams.h"
#include "app/event_loop.h"
#include "app/file_commands.h"
#include "app/help.h"
#include "app/menu_bar.h"
#include "app/window_activation.h"
#include "core/app_hooks.h"
#include "midi/interaction.h"
#include "midi/midi_programs.h"
#include "scripts/recording.h"
#include "scripts/script_line.h"
#include "soundobjects/csound_instruments.h"
#include "soundobjects/prototype_store.h"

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
  Hooks.ForgetCompiledCsoundScore = ForgetCompiledCsoundScore;
  Hooks.LoadCsoundInstruments = LoadCsoundInstruments;
  Hooks.ClearCsoundInstruments = ClearCsoundInstruments;
  Hooks.ClearOrchestra = ClearOrchestra;
  Hooks.CompileInteraction = CompileInteraction;
  Hooks.RecordVrefInScript = RecordVrefInScript;
  Hooks.AppendScriptWith = AppendScriptWith;
}
