#include "core/run_switches.h"

#include "core/app_hooks.h"

int Improvize, CyclicPlay, UseEachSub, AllItems, DisplayProduce, StepProduce, StepGrammars,
    TraceProduce, PlanProduce, DisplayItems, ShowGraphic, AllowRandomize, DisplayTimeSet,
    StepTimeSet, TraceTimeSet, CsoundTrace, OutMIDI, SynchronizeStart, ComputeWhilePlay,
    Interactive, ResetWeights, ResetFlags, ResetControllers, NoConstraint, WriteMIDIfile,
    ShowMessages, OutCsound, Oms;
int NeverResetWeights, WillRandomize;

int* const RunSwitch[NRunSwitches] = {
    &Improvize,      &CyclicPlay,    &UseEachSub,     &AllItems,         &DisplayProduce,
    &StepProduce,    &StepGrammars,  &TraceProduce,   &PlanProduce,      &DisplayItems,
    &ShowGraphic,    &AllowRandomize, &DisplayTimeSet, &StepTimeSet,     &TraceTimeSet,
    &CsoundTrace,    &OutMIDI,       &SynchronizeStart, &ComputeWhilePlay, &Interactive,
    &ResetWeights,   &ResetFlags,    &ResetControllers, &NoConstraint,   &WriteMIDIfile,
    &ShowMessages,   &OutCsound,     &Oms};

int SetButtons(int /*refresh*/) {
  // The check boxes of the settings panels are drawn from the switches when the
  // panels exist.
  return 1;
}

int GetValues(int force) {
  // The boxes show nothing but what SetButtons wrote into them; until the panels
  // draw the switches there is nothing to read back that the switches don't hold.
  return SetButtons(force);
}

int InitButtons() {
  for (int* s : RunSwitch) *s = 0;
  OutMIDI = AllowRandomize = ShowMessages = DisplayItems = ResetControllers = ResetFlags = ResetWeights = 1;
  NeverResetWeights = WillRandomize = 0;
  return DoSystem();
}
