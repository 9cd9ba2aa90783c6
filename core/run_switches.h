#pragma once
// The 28 run switches of the settings panels, in the order of their check boxes.

extern int Improvize, CyclicPlay, UseEachSub, AllItems, DisplayProduce, StepProduce, StepGrammars,
    TraceProduce, PlanProduce, DisplayItems, ShowGraphic, AllowRandomize, DisplayTimeSet,
    StepTimeSet, TraceTimeSet, CsoundTrace, OutMIDI, SynchronizeStart, ComputeWhilePlay,
    Interactive, ResetWeights, ResetFlags, ResetControllers, NoConstraint, WriteMIDIfile,
    ShowMessages, OutCsound, Oms;

inline constexpr int NRunSwitches = 28;   // number of run switches (their boxes are Hbutt[0..27])
extern int* const RunSwitch[NRunSwitches];  // the switches by check-box index

extern int NeverResetWeights, WillRandomize;

int InitButtons();
// Applies the consistency rules between the switches and shows them in their check
// boxes (refresh 0: only when a settings window is in front). 1.
int SetButtons(int refresh);   // every switch to its default, then shown; one turn of DoSystem
// Reads the check boxes of the settings panels back into the switches (force 0: only
// when one of the two panels is in front), then SetButtons(force). 1.
int GetValues(int force);
