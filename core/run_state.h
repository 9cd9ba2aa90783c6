#pragma once
// Run-state flags: which task runs (0 idle). Those marked (count) are raised on
// entry and lowered on exit. A task is busy while any of ComputeOn, PolyOn,
// CompileOn, SoundOn, SelectOn, SetTimeOn, GraphicOn or PrintOn is set.

#include <cstdint>

extern int ComputeOn;        // (count) items are derived, analysed, or a file transliterated
extern int CompileOn;        // (count) a compiler runs
extern int SoundOn;          // an item is performed
extern int SelectOn;         // a selection is being encoded
extern int PolyOn;           // polymetric expansion runs
extern int SetTimeOn;        // time-setting runs
extern int GraphicOn;        // an item is drawn
extern int PrintOn;          // an item is printed as text
extern int HangOn;           // a synchronisation wait hangs
extern int PlaySelectionOn;  // (count) a selection or handle is played
extern int LoadOn;           // (count) a document is read
extern int SaveOn;           // (count) a document is written
extern int WaitOn;           // output is draining
extern int PlayPrototypeOn;  // a prototype is played from its editor
extern int NoRepeat;         // the performance does not offer to play the item again
extern int ClickRuleOn;      // the derivation waits for a click on a rule
extern int PauseOn;          // a task is paused
extern int ResumeStopOn;     // the floating Resume/Stop dialog is shown
extern int InitOn;           // start-up in progress (1 until the event loop starts)
extern int InputOn;          // user input is being read
extern int ButtonOn;         // MyButton dispatches an event from inside a task
extern int AlertOn;          // count of open modal prompts
extern int EnterOn;          // the text prompt is open
extern int GotAlert;         // an alert was shown; graphic windows redraw
extern int Interrupted;      // an alert, prompt or click interrupted the running task

extern int EventState;       // the pending stop request: NO, QUIT, ABORT, QUICK, AGAIN, RESUME
extern int Help;             // help mode
extern int Option;           // the option key was held at the last command
extern char Panic;           // the panic button was pressed
extern int Mute;
extern int LastAction;       // the last undoable edit
extern int ReadKeyBoardOn;   // MIDI notes are typed as text
extern int Jcontrol;         // the performance control being captured, -1 none
// What the handler of the last menu command returned, NO included, where DoCommand
// passes up only the codes that stop a task (OK before any command ran).
extern int CommandResult;

// Counts what changes the menus or the dialog buttons that mirror them other than
// their maintenance: every start-up, every event taken, every button switched or
// shown. A maintenance that finds it as it left it and the state as it was may skip.
extern uint64_t MenuStateChanges;

void InitRunState();         // start-up defaults
bool TaskIsBusy();           // the busy rule
