#pragma once
// The performance engine: MakeSound performs one item whose phase diagram has been
// built and dated. Its walk (timing/performance_walk.h) takes the instances in date
// order; around it the engine decides where the performance goes, waits for a
// synchronised start, repeats the item, places each repetition on the driver's clock,
// frames a Csound score section, asks at the end whether to play again or save, and
// releases whatever is left sounding.
//
// Output modes, decided at the entry:
//   piano roll  the piano-roll argument, unless converting to Csound or capturing
//   Csound      ConvertMIDItoCsound, or OutCsound unless FileWriteMode and OutMIDI are
//               both on (the item is then played first and saved when asked)
//   MIDI file   WriteMIDIfile under the same rule, not capturing: MIDIfileOn
//   real time   OutMIDI, none of the three above; also while capturing (ItemCapture),
//               when the driver appends what is sent to the capture stream
// Nothing is sent in the Csound and piano-roll modes; the file modes play the item
// once, with no set-up delay. In real time each repetition restarts the driver clock
// at Tcurr (0 unless improvising without a gap or playing cyclically) and schedules
// its first message SetUpTime + 600 ms later.

#include <cstdint>

#include "grammar/tokens.h"

extern int32_t LastTcurr;   // Tcurr at the end of the last performance, driver units
extern double Ke;           // ln(SpeedRange) / 64: the step of the tempo controller

// Performs the item whose instances 2..*p_kmax are dated (p_Instance) on maxconc
// lines. maxseq and grid are handed to the piano roll's time ruler, tmin is the
// earliest instance date, *pp_shownitem the item that the end alert prints; the
// piano-roll argument 1 draws the item instead of sounding it. pp_item, spare1 and
// spare2 are not read.
// 1 at the normal end (also after the listener's end of repetitions); 0 when a
// performance is already on; ABORT (also for a stop); QUIT; AGAIN when EventState
// holds it at the end, or when the tempo or the time-setting changed during the
// performance; RESUME after the end alert's first choice; otherwise the code of the
// wait, script line or poll that ended it.
// Reads the instances (p_Instance, Maxevent), the outputs (OutMIDI, OutCsound,
// WriteMIDIfile, FileWriteMode, ConvertMIDItoCsound, ItemCapture), the run switches
// (Improvize, CyclicPlay, ComputeWhilePlay, SynchronizeStart, ResetControllers,
// DisplayItems, NoRepeat, ShowMessages), FirstTime, PlayPrototypeOn, PlaySelectionOn,
// ScriptExecOn, ItemNumber, Nplay, PlayChan, OkWait, SkipFlag, SetUpTime, Time_res,
// SpeedRange, MaxMIDIbytes, Panic, EventState, Newstatus; sets SoundOn, MIDIfileOn,
// Tcurr, LastTcurr, Ke, Interrupted, ItemOutPutOn, ComputeStart, MaxComputeTime,
// SynchroSignal, RunningStatus, Nbytes, Tbytes2, LimCompute, LimTimeSet, TimeMax,
// FunctionTable, Newstatus, LapWait, WaitEndDate (and what the walk sets).
int MakeSound(TokenArray* pp_item, int32_t* p_kmax, int32_t maxseq, int maxconc, TokenArray* pp_shownitem,
              int32_t tmin, int32_t spare1, int spare2, int pianoroll, int grid);

void InitPerformanceEngineGlobals();
