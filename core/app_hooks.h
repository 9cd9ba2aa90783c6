#pragma once
// The calls by which core and the engine reach the layers above them: a table of
// function pointers that start-up fills (InstallHooks, app/hook_setup.h). Until
// then, and in a program made of the lower layers alone, every entry holds its
// headless default, which needs neither a user nor an upper layer.
//
// The application's functions keep their names at their call sites: the functions
// declared at the end of this header forward to the table. The engine's functions
// that core needs keep their names in the engine, so core calls them as Hooks.Name().

#include <cstdint>

#include "core/memory.h"
#include "core/return_code.h"

namespace plat {
struct FSSpec;
struct LongRect;
}
// The performance's per-line record (timing/performance_params.h), which the piano
// roll reads the start dates of its notes from.
struct SequencePerformance;
// An instance of the phase diagram (timing/phase_diagram.h), which the item drawing
// and the drawing of the time-setting read.
struct SoundObjectInstance;

struct AppHooks {
  // The event loop (app/event_loop.h): the cooperative turn of long tasks, their
  // interrupt poll, and the turn a paused task runs.
  ReturnCode (*DoSystem)();                        // headless: OK, go on
  ReturnCode (*MyButton)(int mode);                // headless: 0, nothing interrupts
  int (*MainEvent)();                       // headless: RESUME, nobody is there to end a pause
  ReturnCode (*GetHighLevelEvent)();               // headless: OK, no remote event is pending
  // Window activation (app/window_activation.h).
  ReturnCode (*QMActivateWindow)(int mode, int w); // headless: Nw becomes w; OK
  ReturnCode (*GetDialogValues)(int w);            // headless: OK, the globals hold the values
  void (*ShowWindowBehind)(int w);          // headless: nothing
  // The application's menus, graphics, help and saving commands.
  ReturnCode (*MaintainMenus)();                   // headless: 1
  ReturnCode (*KillDiagrams)(int w);               // headless: 1
  ReturnCode (*FilterHelpSelector)(char* selector);   // headless: 1
  ReturnCode (*DisplayHelp)(char* selector);          // headless: 1
  ReturnCode (*mSaveFile)(int w);                  // headless: ABORT, nothing saves, so nothing is given up
  ReturnCode (*mSaveSettingsAs)(int w);            // headless: ABORT
  // The command table (app/commands.h), which script lines choose from.
  int (*DoCommand)(int w, int32_t choice);  // headless: NO, no command
  int32_t (*MenuChoiceOf)(const char* text);   // headless: 0, no menu has it
  // The questions and the drawing of the step-by-step time-setting (app/pauses.h):
  // the pause alert ('S', 'U', 'Q' or ' '), the key typed (upper case, 'Q' when the
  // user quits), and one line of the phase diagram with the dates being tried.
  int (*Pause)();                           // headless: ' ', nobody stops the work
  int (*GetCap)();                          // headless: 'Q', nobody is there to answer
  ReturnCode (*DrawSequence)(int32_t nseq, Hdl<SoundObjectInstance> instances, Hdl<int32_t> startdates,
                      Hdl<int32_t> enddates, int32_t kmax, int32_t ncolumns, Hdl<int32_t> lastcolumn,
                      int fromInstances, Hdl<int32_t> shift1, Hdl<int32_t> shift2,
                      Hdl<int32_t> shift3);   // headless: OK, nothing is drawn
  // The engine's, for core's document windows: the Csound scores and instruments
  // of the sound-objects, the MIDI orchestra, the interaction, script recording.
  int (*ForgetCompiledCsoundScore)(int j);  // headless: 1
  ReturnCode (*LoadCsoundInstruments)(int16_t refnum, int open);   // headless: the file closed unread; 0
  void (*ClearCsoundInstruments)();         // headless: nothing
  void (*ClearOrchestra)();                 // headless: nothing
  ReturnCode (*CompileInteraction)();              // headless: OK, nothing to bind
  ReturnCode (*PrintInteraction)(int w);           // headless: 1, nothing printed
  ReturnCode (*RecordVrefInScript)(const plat::FSSpec& spec);   // headless: OK
  int (*AppendScriptWith)(int n, const char* argument);  // headless: 1, no script is recorded
  // A key typed into text window w, which may arm the capture of a control's argument
  // from MIDI (midi/control_capture.h). Headless: OK, nothing is captured.
  ReturnCode (*CaptureControlAfterTyping)(int w, char c);
  // The task commands that remote events run on the running task (app/task_commands.h).
  ReturnCode (*mPause)(int w);                     // headless: OK, no task runs
  ReturnCode (*mStop)(int w);                      // headless: OK
  ReturnCode (*mResume)(int w);                    // headless: RESUME
  // For the run switches (core/run_switches.h): whether the MIDI driver runs, the
  // output files a switch turned off closes, and the refusal of the external driver.
  char (*IsMidiDriverOn)();                 // headless: 0, no driver runs
  ReturnCode (*CloseMIDIFile)();                   // headless: 1, no file is open
  ReturnCode (*CloseCsScore)();                    // headless: OK, no score is open
  ReturnCode (*mOMS)(int w);                       // headless: Oms 0 without a word; OK
  // The engine's, for the project reset (core/project_reset.h): each owner releases
  // its own tables, leaving them null. Headless: OK, there is nothing to release.
  ReturnCode (*ReleaseProduceStackSpace)();        // the derivation stacks
  ReturnCode (*ReleaseObjectPrototypes)();         // the sound-object prototypes, after their save question
  ReturnCode (*ReleaseGrammarSpace)();             // the compiled grammar
  ReturnCode (*ReleaseVariableSpace)();            // the variables
  ReturnCode (*ReleaseAlphabetSpace)();            // the alphabet
  ReturnCode (*ReleasePatternSpace)();             // the time patterns
  ReturnCode (*ReleaseGlossarySpace)();            // the compiled glossary
  ReturnCode (*ReleaseScriptSpace)();              // the compiled script lines
  ReturnCode (*ResetInteraction)();                // every interaction binding undone
  int (*SetTickParameters)(int i, int ncells);   // the tick cycles shown in the Time base dialog; headless: 1
  // The engine's, for the settings document (core/settings_document.h): the dialogs
  // that show the settings just read, the MIDI filter words unpacked into their
  // flags, and the driver reset. Headless: 1, there is nothing to show or unpack.
  int (*SetTimeAccuracy)();
  ReturnCode (*SetTempo)();
  int (*SetTimeBase)();
  int (*SetBufferSize)();
  int (*SetFileSavePreferences)();
  ReturnCode (*ResetMIDIFilter)();                 // headless: both words back to their start-up copies
  ReturnCode (*GetOutputFilterWord)();
  ReturnCode (*GetInputFilterWord)();
  ReturnCode (*SetFilterDialog)();
  ReturnCode (*ResetMIDI)(int wait);               // headless: 0, no driver runs
  // The driver's block of the MIDI driver settings document, after its "CoreMIDI"
  // line (core/midi_driver_settings.h): 1, or 0. Headless: 0, there is no driver.
  ReturnCode (*WriteCoreMIDISettings)(int16_t refnum);
  int (*ReadCoreMIDISettings)(int16_t refnum, int32_t* p_pos);
  // The MIDI orchestra document (midi/orchestra_document.h), for the documents that
  // name it. Headless: the file closed unread and told not loaded; 0.
  int (*LoadMIDIorchestra)(int16_t refnum, int open);
  // The piano roll that a performance draws instead of sounding (app/): the picture
  // of window w on rect, its time ruler, one note bar from the start date recorded in
  // the line's record to end, the key scale's labels, the picture closed. The
  // interruption flags say that the user stopped the drawing.
  ReturnCode (*OpenGraphic)(int w, const plat::LongRect* rect);   // headless: OK, nothing is drawn
  ReturnCode (*DrawItemBackground)(const plat::LongRect* rect, int32_t maxseq, int textsize, int keyheight, int32_t left,
                            int grid, int* interrupted, int32_t top);   // headless: OK
  ReturnCode (*DrawPianoNote)(int key, int nseq, int channel, int32_t end, Hdl<Hdl<SequencePerformance>> perf,
                       int32_t left, int32_t top, int keyheight, int lowest, int highest, const plat::LongRect* rect,
                       int* interrupted);   // headless: OK
  ReturnCode (*DrawNoteScale)(int w, int lowest, int highest, int keyheight, int32_t left, int32_t top);   // headless: 1
  ReturnCode (*CloseGraphic)(int w, int32_t width, int32_t height, int interrupted,
                      const plat::LongRect* rect);   // headless: 1
  // The time-set item drawn as boxes in window w: instances 2..kmax, dated from tmin
  // to tmax, on lines 0..nmax of maxseq columns ending at lastcolumn. Headless:
  // nothing is drawn; the pending EventState, or OK.
  ReturnCode (*DrawItem)(int w, Hdl<SoundObjectInstance> instances, int32_t kmax, int32_t tmin, int32_t tmax,
                  int32_t maxseq, int32_t nmax, Hdl<int32_t> lastcolumn);
  // The picture of sound-object prototype j in window w within frame, which the
  // prototype editor's front page shows (app/prototype_drawing.h). Headless: OK,
  // nothing is drawn.
  ReturnCode (*DrawPrototype)(int32_t j, int w, const plat::LongRect* frame);
};

extern AppHooks Hooks;                   // the table in use
extern const AppHooks kHeadlessHooks;    // every entry at its headless default

// The application's functions, as the lower layers call them: each forwards to its
// entry of Hooks. What they do is said where the application defines them.
ReturnCode DoSystem();
ReturnCode MyButton(int mode);
int MainEvent();
// The nested event loop of a pause: MainEvent until it gives RESUME, STOP or QUIT (or
// ABORT, when abortEnds); returns that code.
int WaitForResume(bool abortEnds = false);
ReturnCode GetHighLevelEvent();
ReturnCode QMActivateWindow(int mode, int w);
ReturnCode GetDialogValues(int w);
void ShowWindowBehind(int w);
ReturnCode MaintainMenus();
ReturnCode KillDiagrams(int w);
ReturnCode FilterHelpSelector(char* selector);
ReturnCode DisplayHelp(char* selector);
ReturnCode mSaveFile(int w);
ReturnCode mSaveSettingsAs(int w);
int DoCommand(int w, int32_t choice);
int32_t MenuChoiceOf(const char* text);
ReturnCode OpenGraphic(int w, const plat::LongRect* rect);
ReturnCode DrawItemBackground(const plat::LongRect* rect, int32_t maxseq, int textsize, int keyheight, int32_t left, int grid,
                       int* interrupted, int32_t top);
ReturnCode DrawPianoNote(int key, int nseq, int channel, int32_t end, Hdl<Hdl<SequencePerformance>> perf, int32_t left,
                  int32_t top, int keyheight, int lowest, int highest, const plat::LongRect* rect, int* interrupted);
ReturnCode DrawNoteScale(int w, int lowest, int highest, int keyheight, int32_t left, int32_t top);
ReturnCode CloseGraphic(int w, int32_t width, int32_t height, int interrupted, const plat::LongRect* rect);
ReturnCode DrawItem(int w, Hdl<SoundObjectInstance> instances, int32_t kmax, int32_t tmin, int32_t tmax, int32_t maxseq,
             int32_t nmax, Hdl<int32_t> lastcolumn);
ReturnCode DrawPrototype(int32_t j, int w, const plat::LongRect* frame);
int Pause();
int GetCap();
ReturnCode DrawSequence(int32_t nseq, Hdl<SoundObjectInstance> instances, Hdl<int32_t> startdates, Hdl<int32_t> enddates,
                 int32_t kmax, int32_t ncolumns, Hdl<int32_t> lastcolumn, int fromInstances, Hdl<int32_t> shift1,
                 Hdl<int32_t> shift2, Hdl<int32_t> shift3);
