#pragma once
// The 28 run switches of the settings panels, in the order of their check boxes
// (Hbutt[0..27] of the Computation settings and General settings windows, 24 and 25),
// and the rules that keep them consistent.
//
// The globals are the switches; the boxes show them. A box is read back only when it
// no longer shows what SetButtons last wrote into it, that is when the user clicked
// it: a switch the program set stays as set, also before the boxes were refreshed.

#include "core/return_code.h"

namespace plat {
struct Control;
}

extern int Improvize, CyclicPlay, UseEachSub, AllItems, DisplayProduce, StepProduce, StepGrammars,
    TraceProduce, PlanProduce, DisplayItems, ShowGraphic, AllowRandomize, DisplayTimeSet,
    StepTimeSet, TraceTimeSet, CsoundTrace, OutMIDI, SynchronizeStart, ComputeWhilePlay,
    Interactive, ResetWeights, ResetFlags, ResetControllers, NoConstraint, WriteMIDIfile,
    ShowMessages, OutCsound, Oms;

inline constexpr int NRunSwitches = 28;   // number of run switches (their boxes are Hbutt[0..27])
extern int* const RunSwitch[NRunSwitches];  // the switches by check-box index

extern int NeverResetWeights;   // the user declined to reset the rule weights
extern int WillRandomize;       // the grammar asks for re-seeding (_randomize)

// Every switch to its default, then shown; one turn of DoSystem: its result.
ReturnCode InitButtons();

// Applies the consistency rules between the switches, in this order: produce-all and
// improvise exclude cyclic play, and produce-all excludes improvise; cyclic play,
// produce-all and the file outputs exclude computing while playing; without a
// running MIDI driver (after start-up) real-time MIDI is off; producing many items
// with no output displays them; stepping the time-setting traces it and tracing
// displays it; choosing rules steps and traces the production, and stepping or
// tracing displays it. Then writes the switches into their boxes (force 0: only
// when window 24 or 25 is in front). 1.
int SetButtons(int force);

// Reads the boxes the user changed back into their switches (force 0: only when
// window 24 or 25 is in front): the rule weights' reset switched on forgets the
// user's refusal, a file output switched off closes its file, and the external
// driver's box is refused (mOMS). Then SetButtons(force): its result.
int GetValues(int force);

// Sets check box box to value when it shows another value; with force 0 such a
// change of a switch that the settings document stores marks the settings changed.
// 1 (also for a null box).
int ChangeControlValue(int force, plat::Control* box, int value);
