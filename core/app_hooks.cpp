/*
 * Routes calls for windows, menus, drawing, saving and MIDI through one table of function
 * pointers, so that their handling can be exchanged while the program runs. The table Hooks starts
 * as a copy of a headless set, whose functions mostly do nothing and answer with a fixed value; a
 * few still close a file, reset a setting or pass on a pending event. The public functions at the
 * end hand their arguments to the entry of the same name and return its answer. They read the
 * table at the moment of the call and do not test the pointer, so an entry must be filled before
 * it is used.
 */
#include "core/app_hooks.h"

#include "core/document_loaders.h"
#include "core/engine_state.h"
#include "core/file_access.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/window_table.h"
#include "core/windows.h"

namespace {

ReturnCode HeadlessDoSystem() { return OK; }
int HeadlessMyButton(int) { return 0; }
// RESUME is one of the answers that end WaitForResume, so a headless wait is over on its first
// turn. An answer outside that set would keep the loop turning, as this function never changes its
// answer.
ReturnCode HeadlessMainEvent() { return RESUME; }
ReturnCode HeadlessGetHighLevelEvent() { return OK; }

// Without a window to bring forward, activation comes down to making w the current index in Nw. An
// index that IsWindowIndex refuses leaves Nw as it was, and the answer is still OK, so a caller
// cannot tell the two cases apart by the result.
ReturnCode HeadlessActivateWindow(int, int w) {
  if (IsWindowIndex(w)) Nw = w;
  return OK;
}

ReturnCode HeadlessGetDialogValues(int) { return OK; }
void HeadlessShowWindowBehind(int) {}
int HeadlessMaintainMenus() { return 1; }
int HeadlessKillDiagrams(int) { return 1; }
int HeadlessHelp(char*) { return 1; }
// Serves both mSaveFile and mSaveSettingsAs. ABORT tells the caller that the save did not take
// place; OK here would pass for a document written.
ReturnCode HeadlessSave(int) { return ABORT; }
int HeadlessDoCommand(int, int32_t) { return NO; }
int32_t HeadlessMenuChoiceOf(const char*) { return 0; }
// Pause and GetCap answer at once with a fixed character, a space and 'Q', instead of waiting for
// a key.
int HeadlessPause() { return ' '; }
int HeadlessGetCap() { return 'Q'; }
ReturnCode HeadlessDrawSequence(int32_t, Hdl<SoundObjectInstance>, Hdl<int32_t>, Hdl<int32_t>, int32_t, int32_t,
                         Hdl<int32_t>, int, Hdl<int32_t>, Hdl<int32_t>, Hdl<int32_t>) {
  return OK;
}
int HeadlessForgetScore(int) { return 1; }

// The file arrives already open and is closed here without being read, whatever the second
// argument says. refnum is a by-value copy, so anything CloseMe writes through the pointer does
// not reach the caller's variable.
int HeadlessLoadCsoundInstruments(int16_t refnum, int) {
  CloseMe(&refnum);
  return TellNotLoaded(wCsoundInstruments, FileName[wCsoundInstruments]);
}

void HeadlessClear() {}
ReturnCode HeadlessCompileInteraction() { return OK; }
int HeadlessPrintInteraction(int) { return 1; }
ReturnCode HeadlessRecordVref(const plat::FSSpec&) { return OK; }
int HeadlessAppendScript(int, const char*) { return 1; }
ReturnCode HeadlessCaptureControl(int, char) { return OK; }
ReturnCode HeadlessTaskCommand(int) { return OK; }
ReturnCode HeadlessResume(int) { return RESUME; }
char HeadlessIsMidiDriverOn() { return 0; }
int HeadlessClose() { return 1; }

// Clears Oms for any argument, so a request to switch it on also ends with it off.
ReturnCode HeadlessOMS(int) {
  Oms = 0;
  return OK;
}

ReturnCode HeadlessRelease() { return OK; }
int HeadlessSetTickParameters(int, int) { return 1; }
// Shared by nine entries that take no argument, from SetTimeAccuracy to SetFilterDialog. It
// answers 1 and leaves the settings untouched.
int HeadlessShow() { return 1; }

// Does real work even when headless: both current filters go back to their start-up values, and
// changes made to them since are lost.
int HeadlessResetMIDIFilter() {
  MIDIinputFilter = MIDIinputFilterstartup;
  MIDIoutputFilter = MIDIoutputFilterstartup;
  return 1;
}

int HeadlessResetMIDI(int) { return 0; }
int HeadlessWriteCoreMIDISettings(int16_t) { return 0; }
// The int32_t the pointer refers to is not written, so the caller's variable keeps the value it
// had before the call.
int HeadlessReadCoreMIDISettings(int16_t, int32_t*) { return 0; }

// Unlike the Csound loader above, this one heeds open: with open zero it closes the file,
// otherwise the file stays open for the caller to deal with. The load is reported as not done in
// both cases.
int HeadlessLoadMIDIorchestra(int16_t refnum, int open) {
  if (!open) CloseMe(&refnum);
  return TellNotLoaded(wMIDIorchestra, FileName[wMIDIorchestra]);
}
ReturnCode HeadlessOpenGraphic(int, const plat::LongRect*) { return OK; }
ReturnCode HeadlessDrawItemBackground(const plat::LongRect*, int32_t, int, int, int32_t, int, int*, int32_t) { return OK; }
ReturnCode HeadlessDrawPianoNote(int, int, int, int32_t, Hdl<Hdl<SequencePerformance>>, int32_t, int32_t, int, int, int,
                          const plat::LongRect*, int*) {
  return OK;
}
int HeadlessDrawNoteScale(int, int, int, int, int32_t, int32_t) { return 1; }
int HeadlessCloseGraphic(int, int32_t, int32_t, int, const plat::LongRect*) { return 1; }
// Nothing is drawn, but a pending event still gets through: with EventState at QUIT the answer is
// QUIT, and the caller can stop its work. OK comes back when EventState is NO.
ReturnCode HeadlessDrawItem(int, Hdl<SoundObjectInstance>, int32_t, int32_t, int32_t, int32_t, int32_t, Hdl<int32_t>) {
  return EventState != NO ? EventState : OK;
}
ReturnCode HeadlessDrawPrototype(int32_t, int, const plat::LongRect*) { return OK; }

}  // namespace

// Designated initializers must follow the order in which AppHooks declares its members, so a new
// entry goes in at the matching place. One left out gets no function from here, and a forwarder
// calling it would meet a null pointer unless AppHooks supplies a default.
constexpr AppHooks kHeadlessHooks = {
    .DoSystem = HeadlessDoSystem,
    .MyButton = HeadlessMyButton,
    .MainEvent = HeadlessMainEvent,
    .GetHighLevelEvent = HeadlessGetHighLevelEvent,
    .QMActivateWindow = HeadlessActivateWindow,
    .GetDialogValues = HeadlessGetDialogValues,
    .ShowWindowBehind = HeadlessShowWindowBehind,
    .MaintainMenus = HeadlessMaintainMenus,
    .KillDiagrams = HeadlessKillDiagrams,
    .FilterHelpSelector = HeadlessHelp,
    .DisplayHelp = HeadlessHelp,
    .mSaveFile = HeadlessSave,
    .mSaveSettingsAs = HeadlessSave,
    .DoCommand = HeadlessDoCommand,
    .MenuChoiceOf = HeadlessMenuChoiceOf,
    .Pause = HeadlessPause,
    .GetCap = HeadlessGetCap,
    .DrawSequence = HeadlessDrawSequence,
    .ForgetCompiledCsoundScore = HeadlessForgetScore,
    .LoadCsoundInstruments = HeadlessLoadCsoundInstruments,
    .ClearCsoundInstruments = HeadlessClear,
    .ClearOrchestra = HeadlessClear,
    .CompileInteraction = HeadlessCompileInteraction,
    .PrintInteraction = HeadlessPrintInteraction,
    .RecordVrefInScript = HeadlessRecordVref,
    .AppendScriptWith = HeadlessAppendScript,
    .CaptureControlAfterTyping = HeadlessCaptureControl,
    .mPause = HeadlessTaskCommand,
    .mStop = HeadlessTaskCommand,
    .mResume = HeadlessResume,
    .IsMidiDriverOn = HeadlessIsMidiDriverOn,
    .CloseMIDIFile = HeadlessClose,
    .CloseCsScore = HeadlessClose,
    .mOMS = HeadlessOMS,
    .ReleaseProduceStackSpace = HeadlessRelease,
    .ReleaseObjectPrototypes = HeadlessRelease,
    .ReleaseGrammarSpace = HeadlessRelease,
    .ReleaseVariableSpace = HeadlessRelease,
    .ReleaseAlphabetSpace = HeadlessRelease,
    .ReleasePatternSpace = HeadlessRelease,
    .ReleaseGlossarySpace = HeadlessRelease,
    .ReleaseScriptSpace = HeadlessRelease,
    .ResetInteraction = HeadlessRelease,
    .SetTickParameters = HeadlessSetTickParameters,
    .SetTimeAccuracy = HeadlessShow,
    .SetTempo = HeadlessShow,
    .SetTimeBase = HeadlessShow,
    .SetBufferSize = HeadlessShow,
    .SetFileSavePreferences = HeadlessShow,
    .ResetMIDIFilter = HeadlessResetMIDIFilter,
    .GetOutputFilterWord = HeadlessShow,
    .GetInputFilterWord = HeadlessShow,
    .SetFilterDialog = HeadlessShow,
    .ResetMIDI = HeadlessResetMIDI,
    .WriteCoreMIDISettings = HeadlessWriteCoreMIDISettings,
    .ReadCoreMIDISettings = HeadlessReadCoreMIDISettings,
    .LoadMIDIorchestra = HeadlessLoadMIDIorchestra,
    .OpenGraphic = HeadlessOpenGraphic,
    .DrawItemBackground = HeadlessDrawItemBackground,
    .DrawPianoNote = HeadlessDrawPianoNote,
    .DrawNoteScale = HeadlessDrawNoteScale,
    .CloseGraphic = HeadlessCloseGraphic,
    .DrawItem = HeadlessDrawItem,
    .DrawPrototype = HeadlessDrawPrototype,
};

// The live, writable table. The constant above stays intact, so assigning it again restores the
// headless behaviour.
AppHooks Hooks = kHeadlessHooks;

ReturnCode DoSystem() { return Hooks.DoSystem(); }
ReturnCode MyButton(int mode) { return Hooks.MyButton(mode); }
int MainEvent() { return Hooks.MainEvent(); }

// Turns until MainEvent gives RESUME, STOP or QUIT, and returns that code so the caller can tell
// going on from giving up. ABORT ends the wait when abortEnds is true; with false it is dropped
// and the loop goes round again, as with any other code. The loop has no delay of its own, so the
// pace is set by the MainEvent hook.
int WaitForResume(bool abortEnds) {
  for (;;) {
    const int r = MainEvent();
    if (r == RESUME || r == STOP || r == QUIT || (abortEnds && r == ABORT)) return r;
  }
}
ReturnCode GetHighLevelEvent() { return Hooks.GetHighLevelEvent(); }
ReturnCode QMActivateWindow(int mode, int w) { return Hooks.QMActivateWindow(mode, w); }
ReturnCode GetDialogValues(int w) { return Hooks.GetDialogValues(w); }
void ShowWindowBehind(int w) { Hooks.ShowWindowBehind(w); }
ReturnCode MaintainMenus() { return Hooks.MaintainMenus(); }
ReturnCode KillDiagrams(int w) { return Hooks.KillDiagrams(w); }
ReturnCode FilterHelpSelector(char* selector) { return Hooks.FilterHelpSelector(selector); }
ReturnCode DisplayHelp(char* selector) { return Hooks.DisplayHelp(selector); }
ReturnCode mSaveFile(int w) { return Hooks.mSaveFile(w); }
ReturnCode mSaveSettingsAs(int w) { return Hooks.mSaveSettingsAs(w); }
int DoCommand(int w, int32_t choice) { return Hooks.DoCommand(w, choice); }
int32_t MenuChoiceOf(const char* text) { return Hooks.MenuChoiceOf(text); }
ReturnCode OpenGraphic(int w, const plat::LongRect* rect) { return Hooks.OpenGraphic(w, rect); }
// Several neighbouring arguments are plain integers that convert silently, so two of them swapped
// here would still compile. Note that left and top are not side by side: grid and interrupted
// stand between them.
ReturnCode DrawItemBackground(const plat::LongRect* rect, int32_t maxseq, int textsize, int keyheight, int32_t left, int grid,
                       int* interrupted, int32_t top) {
  return Hooks.DrawItemBackground(rect, maxseq, textsize, keyheight, left, grid, interrupted, top);
}
ReturnCode DrawPianoNote(int key, int nseq, int channel, int32_t end, Hdl<Hdl<SequencePerformance>> perf, int32_t left,
                  int32_t top, int keyheight, int lowest, int highest, const plat::LongRect* rect, int* interrupted) {
  return Hooks.DrawPianoNote(key, nseq, channel, end, perf, left, top, keyheight, lowest, highest, rect, interrupted);
}
ReturnCode DrawNoteScale(int w, int lowest, int highest, int keyheight, int32_t left, int32_t top) {
  return Hooks.DrawNoteScale(w, lowest, highest, keyheight, left, top);
}
ReturnCode CloseGraphic(int w, int32_t width, int32_t height, int interrupted, const plat::LongRect* rect) {
  return Hooks.CloseGraphic(w, width, height, interrupted, rect);
}
ReturnCode DrawItem(int w, Hdl<SoundObjectInstance> instances, int32_t kmax, int32_t tmin, int32_t tmax, int32_t maxseq,
             int32_t nmax, Hdl<int32_t> lastcolumn) {
  return Hooks.DrawItem(w, instances, kmax, tmin, tmax, maxseq, nmax, lastcolumn);
}
ReturnCode DrawPrototype(int32_t j, int w, const plat::LongRect* frame) { return Hooks.DrawPrototype(j, w, frame); }
int Pause() { return Hooks.Pause(); }
int GetCap() { return Hooks.GetCap(); }
// The three shift handles have the same type, as do the start and end dates, so their order must
// be kept by hand when this signature or the hook's changes.
ReturnCode DrawSequence(int32_t nseq, Hdl<SoundObjectInstance> instances, Hdl<int32_t> startdates, Hdl<int32_t> enddates,
                 int32_t kmax, int32_t ncolumns, Hdl<int32_t> lastcolumn, int fromInstances, Hdl<int32_t> shift1,
                 Hdl<int32_t> shift2, Hdl<int32_t> shift3) {
  return Hooks.DrawSequence(nseq, instances, startdates, enddates, kmax, ncolumns, lastcolumn, fromInstances, shift1,
                            shift2, shift3);
}
