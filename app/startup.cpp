#include "app/startup.h"

#include <cstdio>

#include "app/event_loop.h"
#include "app/hook_setup.h"
#include "app/menu_bar.h"
#include "app/window_activation.h"
#include "core/colors.h"
#include "core/constants.h"
#include "core/default_performance_values.h"
#include "core/dialog_items.h"
#include "core/display_settings.h"
#include "core/document_header.h"
#include "core/document_loaders.h"
#include "core/file_access.h"
#include "core/file_save_preferences.h"
#include "core/find_replace.h"
#include "core/floating_dialogs.h"
#include "core/html.h"
#include "core/keyboard_tokens.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/random.h"
#include "core/control_rates.h"
#include "core/remote_settings.h"
#include "core/ratio.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/special_files.h"
#include "core/string_lists.h"
#include "core/tuning.h"
#include "core/typing.h"
#include "core/window_table.h"
#include "grammar/derivation.h"
#include "grammar/derivation_display.h"
#include "grammar/derivation_stacks.h"
#include "grammar/rewriting.h"
#include "timing/item_timing.h"
#include "timing/continuous_control.h"
#include "timing/performance.h"
#include "timing/phase_columns.h"
#include "timing/phase_diagram.h"
#include "timing/polymetric_expansion.h"
#include "timing/selection_expansion.h"
#include "timing/play_pipeline.h"
#include "timing/time_setting.h"
#include "core/ratio.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/compiled_grammar.h"
#include "grammar/derivation.h"
#include "grammar/derivation_display.h"
#include "grammar/derivation_stacks.h"
#include "grammar/flags.h"
#include "grammar/produce_all.h"
#include "grammar/production.h"
#include "grammar/grammar_compiler.h"
#include "grammar/grammar_text_passes.h"
#include "grammar/homomorphisms.h"
#include "grammar/k_parameters.h"
#include "grammar/production.h"
#include "grammar/rewriting.h"
#include "grammar/rule_weights.h"
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "grammar/tokens.h"
#include "grammar/variables.h"
#include "midi/interaction.h"
#include "midi/midi_driver.h"
#include "midi/midi_filters.h"
#include "midi/midi_output.h"
#include "midi/midi_listener.h"
#include "midi/midi_programs.h"
#include "midi/note_names.h"
#include "midi/tick_cycles.h"
#include "scripts/execution.h"
#include "scripts/remote_control.h"
#include "scripts/script_line.h"
#include "scripts/script_lines.h"
#include "soundobjects/csound_instruments.h"
#include "soundobjects/midi_file_writer.h"
#include "soundobjects/csound_score_file.h"
#include "soundobjects/prototype_store.h"
#include "timing/continuous_control.h"
#include "timing/item_timing.h"
#include "timing/performance.h"
#include "timing/performance_engine.h"
#include "midi/synchronisation.h"
#include "scripts/timed_wait.h"
#include "core/strike_mode.h"
#include "timing/play_pipeline.h"
#include "timing/time_setting.h"
#include "soundobjects/stream_capture.h"

// The order matters: later steps use what earlier ones set.
int Inits() {
  // The lower layers reach the application and the engine through the hook table.
  InstallHooks();
  // Diagnostics, run state and memory accounting first: everything after allocates.
  InitRunState();
  InitMemoryGlobals();
  InitScriptGlobals();
  InitScriptLineGlobals();
  InitRemoteControlGlobals();
  InitInteractionGlobals();
  InitHTMLGlobals();
  InitStringListGlobals();
  // The grammar engine starts with no compiled grammar and no tables.
  InitTokenGlobals();
  InitCompiledGrammar();
  InitVariableGlobals();
  InitFlagGlobals();
  InitKParameters();
  InitTerminalGlobals();
  InitHomomorphismGlobals();
  InitAlphabetGlobals();
  InitTimePatternGlobals();
  InitGrammarCompilerGlobals();
  InitGrammarTextPassGlobals();
  InitRuleWeightGlobals();
  InitPrototypeStoreGlobals();
  InitCsoundInstrumentGlobals();
  InitCsoundScoreGlobals();
  InitFileSavePreferences();
  InitDefaultPerformanceValues();
  InitMidiProgramGlobals();
  InitMidiFileWriterGlobals();
  InitDocumentLoaderGlobals();
  InitNoteNameGlobals();
  InitTuningGlobals();
  InitMetronomeSettings();
  InitControlRates();
  InitRemoteSettings();
  if (InitMessageGlobals() != OK) return ABORT;
  if (InitScriptLine() != OK) return ABORT;
  InitRatioGlobals();
  InitConstants();
  InitFindReplace();
  InitTyping();
  if (InitFileGlobals() != OK) return ABORT;
  if (InitDocumentHeader() != OK) return ABORT;
  InitSpecialFiles();
  if (SetUpMenus() != OK) return ABORT;
  InitColors();
  if (MakeHTMLTables() != OK) return ABORT;
  if (MakeEmergencyReserve() != OK) return ABORT;
  if (LoadStrings() != OK) return ABORT;
  InitWindowTableState();
  InitDisplaySettings();
  InitFloatingDialogs();
  if (MakeWindows() != OK) return ABORT;
  InitWindowActivation();
  if (MakeSoundObjectSpace() != OK) return ABORT;
  if (MakeCsoundInstrumentsSpace() != OK) return ABORT;
  InitDerivationDisplay();
  InitDerivationStacks();
  InitRewritingGlobals();
  InitDerivationGlobals();
  InitMidiFileWriterGlobals();
  InitStreamCaptureGlobals();
  InitMidiFilterGlobals();
  InitTickGlobals();
  InitMidiOutputGlobals();
  InitMidiDriverGlobals();
  InitItemTiming();
  InitPolymetricExpansionGlobals();
  InitSelectionExpansionGlobals();
  InitPhaseDiagramGlobals();
  InitPhaseColumnsGlobals();
  InitPlayPipelineGlobals();
  InitTimeSettingGlobals();
  InitPerformanceGlobals();
  InitPerformanceEngineGlobals();
  InitSynchronisationGlobals();
  InitTimedWaitGlobals();
  InitStrikeMode();
  if (InitContinuousControl() != OK) return ABORT;
  InitProductionGlobals();
  InitProduceAllGlobals();
  InitMidiListenerGlobals();
  if (InitKeyboardTokens() != OK) return ABORT;
  InitRandom();
  SetSeed();
  ResetRandom();
  if (SetNoteNames() != OK) return ABORT;
  if (InitButtons() != OK) return ABORT;
  // The blocks made at start-up are not counted as the session's.
  MaxHandles = 0;
  NoCursor = 0;   // the cursors are loaded
  return DoSystem();
}

int Shutdown() {
  // Nobody is there to read the advice under a script, a remote event or after a fatal shortage.
  if (!ScriptExecOn && !AEventOn && !EmergencyExit && MaxTempMemoryUsed > 0) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line,
                  "Additional memory was required during this session. You should give QM2 at least %ld more Mbyte(s)",
                  static_cast<long>(MaxTempMemoryUsed / 1000000 + 1));
    Alert1(line);
  }
  CloseCsScore();
  CloseMIDIFile();
  CloseMe(&HelpRefnum);
  CloseFileAndUpdateVolume(&TraceRefnum);
  CloseFileAndUpdateVolume(&TempRefnum);
  ClearLockedSpace();
  return OK;
}
