/*
 * Holds the run-state flags as plain globals, gives them their start-up values and tells whether
 * one of eight tasks is running.
 */
#include "core/run_state.h"

#include "core/return_code.h"

int ComputeOn, CompileOn, SoundOn, SelectOn, PolyOn, SetTimeOn, GraphicOn, PrintOn;
int HangOn, PlaySelectionOn, LoadOn, SaveOn, WaitOn, PlayPrototypeOn, ClickRuleOn, PauseOn;
int ResumeStopOn, InitOn, InputOn, ButtonOn, AlertOn, EnterOn, GotAlert, Interrupted;
int NoRepeat;
int EventState, Help, Option, Mute, LastAction, ReadKeyBoardOn, Jcontrol;
int CommandResult;
char Panic;
uint64_t MenuStateChanges;

void InitRunState() {
  ComputeOn = CompileOn = SoundOn = SelectOn = PolyOn = SetTimeOn = GraphicOn = PrintOn = 0;
  HangOn = PlaySelectionOn = LoadOn = SaveOn = WaitOn = PlayPrototypeOn = ClickRuleOn = PauseOn = 0;
  ResumeStopOn = InputOn = ButtonOn = AlertOn = EnterOn = GotAlert = Interrupted = 0;
  InitOn = 1;
  EventState = NO;
  Help = Option = Mute = LastAction = ReadKeyBoardOn = 0;
  Panic = 0;
  NoRepeat = 0;
  Jcontrol = -1;
  CommandResult = OK;
  // Counted up rather than reset, so a count remembered before this call no longer matches.
  ++MenuStateChanges;
}

// HangOn and WaitOn are not tested here, although SetResumeStop takes both for a running task.
bool TaskIsBusy() {
  return ComputeOn || PolyOn || CompileOn || SoundOn || SelectOn || SetTimeOn || GraphicOn || PrintOn;
}
