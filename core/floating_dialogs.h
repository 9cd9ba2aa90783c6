#pragma once
// The floating dialogs that have no window index. The window model makes them all
// at start-up (MakeWindows); they are hidden until shown.

namespace plat {
struct WindowRecord;
}

extern plat::WindowRecord* ResumeStopPtr;                // Resume / Stop while a task is paused
extern plat::WindowRecord* ResumeUndoStopPtr;            // Resume / Undo / Stop in step-by-step production
extern plat::WindowRecord* ReplaceCommandPtr;            // skip, replace or stop one occurrence
extern plat::WindowRecord* MIDIkeyboardPtr;              // the spelling of the note names
extern plat::WindowRecord* FileSavePreferencesPtr;
extern plat::WindowRecord* PatternPtr;                   // a time pattern captured from MIDI
extern plat::WindowRecord* EnterPtr;                     // the one-line answer of AnswerWith
extern plat::WindowRecord* GreetingsPtr;                 // shown while the program starts
extern plat::WindowRecord* FAQPtr;                       // frequently asked questions
extern plat::WindowRecord* SixteenPtr;                   // the sixteen MIDI channels
extern plat::WindowRecord* StrikeModePtr;
extern plat::WindowRecord* TuningPtr;
extern plat::WindowRecord* DefaultPerformanceValuesPtr;
extern plat::WindowRecord* CsoundInstrMorePtr;           // further parameters of a Csound instrument
extern plat::WindowRecord* MIDIinoutPtr;
extern plat::WindowRecord* MIDIprogramPtr;               // the General MIDI programs

enum class FloatingDialog {
  ResumeStop,
  ResumeUndoStop,
  Tuning,
  DefaultPerformanceValues,
  StrikeMode,
  FileSavePreferences,
  MIDIkeyboard,
  Sixteen,
  MIDIprogram,
};

void ShowFloatingDialog(FloatingDialog d, bool visible);   // shows (in front) or hides it
bool FloatingDialogShown(FloatingDialog d);
void InitFloatingDialogs();                                // every pointer null
