#include "app/startup.h"

#include <cstdio>
#include <string>

#include "app/event_loop.h"
#include "app/help.h"
#include "app/hook_setup.h"
#include "app/menu_bar.h"
#include "app/open_documents.h"
#include "app/project_commands.h"
#include "app/prototype_commands.h"
#include "app/resource_alerts.h"
#include "app/window_activation.h"
#include "core/channel_controls.h"
#include "core/colors.h"
#include "core/constants.h"
#include "core/control_rates.h"
#include "core/default_performance_values.h"
#include "core/dialog_items.h"
#include "core/display_settings.h"
#include "core/document_header.h"
#include "core/document_loaders.h"
#include "core/document_windows.h"
#include "core/file_access.h"
#include "core/file_save_preferences.h"
#include "core/find_replace.h"
#include "core/floating_dialogs.h"
#include "core/graphic_settings.h"
#include "core/html.h"
#include "core/input_transposition.h"
#include "core/keyboard_tokens.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/midi_driver_settings.h"
#include "core/picture_slots.h"
#include "core/random.h"
#include "core/ratio.h"
#include "core/remote_settings.h"
#include "core/replaced_characters.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/settings_document.h"
#include "core/special_files.h"
#include "core/strike_mode.h"
#include "core/string_lists.h"
#include "core/tick_tables.h"
#include "core/tuning.h"
#include "core/typing.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/buffer_settings.h"
#include "grammar/compiled_grammar.h"
#include "grammar/derivation.h"
#include "grammar/derivation_display.h"
#include "grammar/derivation_stacks.h"
#include "grammar/flags.h"
#include "grammar/grammar_compiler.h"
#include "grammar/grammar_text_passes.h"
#include "grammar/homomorphisms.h"
#include "grammar/k_parameters.h"
#include "grammar/metronome_procedures.h"
#include "grammar/produce_all.h"
#include "grammar/production.h"
#include "grammar/rewriting.h"
#include "grammar/rule_weights.h"
#include "grammar/smart_cursor.h"
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "grammar/tokens.h"
#include "grammar/variables.h"
#include "midi/interaction.h"
#include "midi/midi_capture.h"
#include "midi/midi_driver.h"
#include "midi/midi_filters.h"
#include "midi/midi_listener.h"
#include "midi/midi_output.h"
#include "midi/midi_programs.h"
#include "midi/note_names.h"
#include "midi/synchronisation.h"
#include "midi/tick_cycles.h"
#include "midi/time_base_dialog.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/macroman.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/remote_events.h"
#include "platform/resources.h"
#include "platform/responder.h"
#include "platform/sound.h"
#include "platform/windows.h"
#include "scripts/execution.h"
#include "scripts/recording.h"
#include "scripts/remote_control.h"
#include "scripts/script_instructions.h"
#include "scripts/script_line.h"
#include "scripts/script_lines.h"
#include "scripts/timed_wait.h"
#include "soundobjects/csound_instruments.h"
#include "soundobjects/csound_score_file.h"
#include "soundobjects/file_save_dialog.h"
#include "soundobjects/midi_file_writer.h"
#include "soundobjects/prototype_store.h"
#include "soundobjects/stream_capture.h"
#include "timing/constraint_solver.h"
#include "timing/continuous_control.h"
#include "timing/item_reader.h"
#include "timing/item_timing.h"
#include "timing/object_sizing.h"
#include "timing/performance.h"
#include "timing/performance_engine.h"
#include "timing/phase_columns.h"
#include "timing/phase_diagram.h"
#include "timing/phase_diagram_filling.h"
#include "timing/play_road.h"
#include "timing/polymetric_expansion.h"
#include "timing/selection_expansion.h"
#include "timing/time_accuracy_settings.h"
#include "timing/time_setting.h"

uint64_t SessionTime;

bool RunScriptOfLaunch = true;
bool OfferStartUpChoice = true;

namespace {

// The settings dialogs show the values in force, before any settings document is read.
void ShowSettingsInDialogs() {
  SetTempo();
  SetTimeAccuracy();
  SetBufferSize();
  SetGraphicSettings();
  SetTuning();
  SetDefaultPerformanceValues();
  SetDefaultStrikeMode();
  SetFileSavePreferences();
  SetTimeBase();
  for (const int which : {1, 2, 3, 0}) SetTickParameters(which, MAXTICKBEATS);
}

constexpr int16_t kFirstMenuResource = 128;
constexpr int kStartUpChoiceAlert = 128;
constexpr int kOmsBox = 27;   // the panel's check box of the Oms switch
constexpr int kFirstEvents = 50;   // events polled before the loop for the documents of the launch

const char kStartupScript[] = "+sc.startup";
const char kShutdownScript[] = "+sc.shutdown";


// The cursors that start-up copies from the resource file.
constexpr int kCursors[] = {128, 129, 1003, 1004, 1005, 1006, 1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027, 1200,
                            1201};

void HideWindowOf(int w) {
  if (Window[w] != nullptr) plat::HideWindow(Window[w]);
}

ReturnCode SetUpCursors() {
  for (int id : kCursors)
    if (!plat::HasCursor(id)) return ABORT;
  NoCursor = 0;
  return DoSystem();
}

// The resource file can't be read: the user is told, and start-up stops once the
// message was seen (headless, the responder sees it).
ReturnCode CantOpen() {
  plat::Prompt p;
  p.kind = plat::PromptKind::Alert;
  p.text = "Can't open resource file!";
  p.buttons = {"OK"};
  p.defaultItem = 1;
  plat::Ask(p);
  return OK;
}

// 1 to go on, 0 when the user stops a start-up whose clock is far in the past.
int CheckDate() {
  const plat::DateTime now = plat::LocalDateTime();
  const bool before = now.year < 1984 || (now.year == 1984 && now.month == 1 && now.day < 24);
  if (!before) return 1;
  return Answer("QM2 requires a 68020 processor and at least System 4 to run. This isn't 1984 anymore!!\rContinue anyways?",
                'Y') == YES
             ? 1
             : 0;
}

// Every handler of the program is installed here: a start-up made again replaces
// each in place (the table's entries are not made anew).
void InstallAppleEventHandlers() { InstallRemoteHandlers(MyHandleODOC); }

// The history entries of the driver's start-up: those after the mark, that many.
int gMidiStartupMark = 0;
int gMidiStartupLines = 0;

ReturnCode RegisterMidiDrivers() {
  Oms = 0;
  if (Hbutt[kOmsBox] != nullptr) plat::SetControlValue(Hbutt[kOmsBox], 0);
  PleaseWait();
  // Whatever part of the driver started is what the session has: every sender asks
  // IsMidiDriverOn, so the result is not looked at here.
  InitCoreMidiDriver();
  return OK;
}

void Activate(int w) { QMActivateWindow(-10, w); }

// The start-up choice (alert 128): its buttons in item order, answered by the
// responder. OK, or ABORT for the choice to quit at once.
ReturnCode StartUpChoice() {
  constexpr int kLoadProject = 1, kNewData = 3, kNewGrammar = 4, kNewScript = 5, kPrototypes = 6, kInteraction = 8,
                kGlossary = 9, kQuit = 12, kNewAlphabet = 14, kLicence = 24;
  const int chosen = app::AskResourceAlert(kStartUpChoiceAlert);
  HideWindowOf(wInfo);
  if (chosen == 0) return OK;
  switch (chosen) {
    case kLoadProject:
      LastEditWindow = wGrammar;
      Activate(mLoadProject(wGrammar) == OK ? wControlPannel : wGrammar);
      break;
    case kPrototypes:
      mObjectPrototypes(Nw);
      break;
    case kNewData:
      LastEditWindow = wData;
      Activate(wData);
      Activate(wControlPannel);
      break;
    case kNewGrammar:
      LastEditWindow = wGrammar;
      Activate(wGrammar);
      Activate(wControlPannel);
      break;
    case kNewScript:
      LastEditWindow = wScript;
      Activate(wScript);
      break;
    case kInteraction:
      LastEditWindow = wInteraction;
      Activate(wInteraction);
      break;
    case kGlossary:
      LastEditWindow = wGlossary;
      Activate(wGlossary);
      break;
    case kQuit:
      return ABORT;
    case kNewAlphabet:
      LastEditWindow = wAlphabet;
      Activate(wAlphabet);
      break;
    case kLicence:
      DisplayFile(wNotice, "License.txt");
      break;
    default:
      // The time base, the questions and the Csound instruments come with their
      // windows' commands.
      break;
  }
  return OK;
}

// The plain launch: the start-up script, else the start-up choice.
ReturnCode OpenApplication() {
  InitOn = 0;
  int ran = 0;
  const int r = RunScriptInPrefsOrAppFolder(kStartupScript, &ran);
  if (r != OK) return r == QUIT ? QUIT : ABORT;
  ScriptExecOn = 0;
  std::string help = "Type ‘"_mr;
  help += "\uF8FF-?’ and select button, word or menu item for help"_mr;
  ShowMessage(1, wMessage, help.c_str());
  if (ran) return OK;
  ClearWindow(0, wGrammar);
  ClearWindow(0, wAlphabet);
  ClearWindow(0, wData);
  plat::SetArrowCursor();
  return OfferStartUpChoice ? StartUpChoice() : OK;
}

}  // namespace

// The order matters: later steps use what earlier ones set.
ReturnCode Inits() {
  // The lower layers reach the application and the engine through the hook table.
  InstallHooks();
  plat::SetArrowCursor();
  plat::FlushEvents(plat::everyEvent);
  // Diagnostics, run state and memory accounting first: everything after allocates.
  InitRunState();
  InitMemoryGlobals();
  InitScriptGlobals();
  InitScriptLineGlobals();
  InitScriptInstructionGlobals();
  InitRecordingGlobals();
  InitRemoteControlGlobals();
  InitInteractionGlobals();
  InitHTMLGlobals();
  InitStringListGlobals();
  // The grammar engine starts with no compiled grammar and no tables.
  InitTokenGlobals();
  InitCompiledGrammar();
  InitSmartCursorTrees();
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
  InitChannelControls();
  InitMidiProgramGlobals();
  InitMidiCaptureGlobals();
  InitMidiFileWriterGlobals();
  InitDocumentLoaderGlobals();
  InitOpenDocumentsGlobals();
  InitNoteNameGlobals();
  InitTuningGlobals();
  InitMetronomeSettings();
  InitInputTransposition();
  InitControlRates();
  InitRemoteSettings();
  InitSettingsDocumentGlobals();
  if (InitMessageGlobals() != OK) return ABORT;
  InitRatioGlobals();
  InitConstants();
  InitFindReplace();
  InitTyping();
  if (InitFileGlobals() != OK) return ABORT;
  if (InitDocumentHeader() != OK) return ABORT;
  InitSpecialFiles();
  SessionTime = 0;
  // Without its resources the program can't start.
  if (plat::GetMenuResource(kFirstMenuResource) == nullptr || SetUpCursors() != OK) {
    plat::SysBeep(20);
    CantOpen();
    return ABORT;
  }
  if (SetUpMenus() != OK) return ABORT;
  InitColors();
  InitPictureSlots();
  if (MakeHTMLTables() != OK) return ABORT;
  if (MakeEmergencyReserve() != OK) return ABORT;
  if (LoadStrings() != OK) return ABORT;
  if (LoadScriptCommands(kScriptInstructionList) != OK) return ABORT;
  InitWindowTableState();
  InitReplacedCharacters();
  InitDisplaySettings();
  InitFloatingDialogs();
  if (MakeWindows() != OK) return ABORT;
  InitWindowActivation();
  InstallAppleEventHandlers();
  if (ResetScriptQueue() != OK) return ABORT;
  if (MakeSoundObjectSpace() != OK) return ABORT;
  if (MakeCsoundInstrumentsSpace() != OK) return ABORT;
  InitDerivationDisplay();
  InitDerivationStacks();
  InitRewritingGlobals();
  InitDerivationGlobals();
  InitStreamCaptureGlobals();
  InitMidiFilterGlobals();
  InitTickGlobals();
  InitMidiOutputGlobals();
  InitMidiDriverGlobals();
  InitItemTiming();
  InitTickTables();
  InitPolymetricExpansionGlobals();
  InitSelectionExpansionGlobals();
  InitPhaseDiagramGlobals();
  InitPhaseColumnsGlobals();
  InitItemReaderGlobals();
  InitPlayRoadGlobals();
  InitTimeSettingGlobals();
  InitConstraintSolverGlobals();
  InitPhaseDiagramFillingGlobals();
  InitPerformanceGlobals();
  InitObjectSizingGlobals();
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
  if (SetFindReplace() != OK) return ABORT;
  if (ResetPannel() != OK) return ABORT;
  if (SetNoteNames() != OK) return ABORT;
  if (InitButtons() != OK) return ABORT;
  ShowSettingsInDialogs();
  // The blocks made at start-up are not counted as the session's.
  MaxHandles = 0;
  if (!CheckDate()) return ABORT;
  return DoSystem();
}

void EndSession() {
  plat::CloseAllFiles();
  plat::ReleaseSessionBlocks();
  ReleaseWindowTexts();
  ForgetLinkedNames();
  ForgetReplacedCharacters();
  plat::DisposeAllWindows();
  plat::ClearMenuBar();
  plat::FlushEvents(plat::everyEvent);
  plat::SetButtonDown(false);
  TakeFailures();
}

ReturnCode RestartSession() {
  EndSession();
  return Inits();
}

ReturnCode StartUp() {
  TraceMemory = 0;
  OpenHelpIfThere();
  HideWindowOf(wInfo);
  int unused = 0;
  LoadSettings(1, 1, 1, 0, &unused);
  gMidiStartupMark = Jmessage;
  RegisterMidiDrivers();
  if (SetDriver() != OK) return ABORT;
  LoadMidiDriverStartup();
  gMidiStartupLines = static_cast<int>(MessagesSince(gMidiStartupMark).size());
  ClearWindow(1, wCsoundTables);
  if (ResetScriptQueue() != OK) return ABORT;
  CurrentDir = WindowParID[wScript];
  CurrentVref = TheVRefNum[wScript];
  if (GreetingsPtr != nullptr) plat::HideWindow(GreetingsPtr);
  MemoryUsedInit = MemoryUsed;
  ForceGraphicColor = ForceTextColor = 0;
  Activate(wMessage);
  plat::SetArrowCursor();
  ClearWindow(1, wInteraction);
  ClearWindow(1, wGlossary);
  ClearWindow(1, wScript);
  Activate(wMessage);
  HideWindowOf(wInfo);

  // The documents or the plain launch: the first high-level event (or command key)
  // among the first events; updates are drawn meanwhile, the rest is dropped.
  plat::Event e;
  bool found = false;
  for (int n = 0; n < kFirstEvents && !found;) {
    if (!plat::GetNextEvent(plat::everyEvent, &e)) {
      ++n;
      continue;
    }
    if (e.what == plat::updateEvt) {
      DoEvent(e);
      continue;
    }
    ++n;
    found = (e.what == plat::highLevelEvent && GoodEvent()) || (e.what == plat::keyDown && (e.modifiers & plat::cmdKey));
  }
  SessionTime = plat::Microseconds();
  if (found) {
    plat::FlushEvents(plat::everyEvent);
    InitOn = 0;
    HideWindowOf(wInfo);
    if (DoEvent(e) == QUIT || EventState == QUIT) return QUIT;
    if (LoadedScript && RunScriptOfLaunch) {
      InitOn = 0;
      if (RunScript(wScript, 1) == QUIT) return QUIT;
    }
    if (ResetScriptQueue() != OK) return ABORT;
  }
  if (ReceivedOpenAppEvent) {
    const int r = OpenApplication();
    if (r != OK) return r;
  }
  InitOn = 0;
  SessionTime = plat::Microseconds();
  HideWindowOf(wInfo);
  return OK;
}

std::vector<std::string> MidiStartupMessages() {
  std::vector<std::string> lines = MessagesSince(gMidiStartupMark);
  const std::size_t n = static_cast<std::size_t>(gMidiStartupLines);
  if (lines.size() > n) lines.resize(n);
  return lines;
}

ReturnCode RunEventLoop() {
  InitOn = 0;
  while (app::MainLoopTurn() != QUIT && EventState != QUIT) {
  }
  return QUIT;
}

ReturnCode QuitSession() {
  if (!EmergencyExit && !ScriptExecOn) {
    EventState = NO;
    int ran = 0;
    RunScriptInPrefsOrAppFolder(kShutdownScript, &ran);
  }
  plat::SetArrowCursor();
  // The capture buffer of MIDI input is emptied here with the capture tools.
  return OK;
}

ReturnCode Shutdown() {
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
  MyDisposeHandle(&p_Oldvalue);
  FreePictures();
  ClearLockedSpace();
  return OK;
}

std::vector<int> ChangedDocuments() {
  std::vector<int> changed;
  for (int w = 0; w < WMAX; ++w)
    if (NeedSave[w] && w != wTrace && Dirty[w] && FileName[w][0] != '\0' && FindGoodIndex(w) == w)
      changed.push_back(w);
  return changed;
}
