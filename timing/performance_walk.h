#pragma once
// The performance walk, the inner part of MakeSound (timing/performance_engine.h).
// Once per performance a pre-pass prepares the play state of every instance: the
// record its MIDI code (or Csound score) starts from, its pre-roll, and the period of
// a cyclic object. In each repetition the walk merges the instances and the
// continuous-control streams by date: it processes the start of each object (the
// user's poll, initial controller values, parameters, script lines, synchronisation
// tags, streams, controller switches, the dilation-ratio controller, the notes in
// force at a truncated start) and emits its records, transposed, expanded and mapped,
// with the instance's velocity and channel, as MIDI messages, Csound statements or
// piano-roll bars.
//
// Order: the source with the earliest date goes first; of two instances due at the
// same date the lower index emits first, and a control message due at that date is
// sent before both. A record due after its object's end is emitted at the end.

#include <cstdint>

#include "core/return_code.h"
#include "timing/performance_state.h"

// Prepares the play state of instances 2..kmax (the dilation ratio of an object that
// is not cyclic made its beta), and fixes the instance played first with its date.
// Reads the prototypes (p_Type, p_MIDIsize, p_CsoundSize, pp_MIDIcode, p_Dur,
// p_PreRoll, p_PreRollMode, the periods), ConvertMIDItoCsound, PlayFromInsertionPoint,
// iProto, p_Tpict; sets the instances' beta (p_Instance).
void PreparePlayStates(PerformanceState& p);

// Every instance back to the first of its records, its start not processed, for a
// new repetition.
// Reads p_Instance; sets no global.
void ResetPlayStates(PerformanceState& p);

// Walks one repetition from the first instance. OK when no instance is left;
// ENDREPEAT when the repetitions were ended by the listener or the drawing was
// stopped; otherwise the code that ends the performance: ABORT (a bad object or
// channel, a table that can't be read or can't grow, a score statement refused),
// QUIT, STOP, or the result of a send, a script line, a wait or a poll.
// Reads the instances (p_Instance, p_ObjectSpecs), the prototypes (p_Type, p_MIDIsize,
// pp_MIDIcode, pp_CsoundTime, p_StrikeAgain, p_DiscardNoteOffs, p_OkVelocity, p_OkMap,
// p_OkVolume, p_OkPan, p_AlphaCtrl, p_AlphaCtrlNr, p_AlphaCtrlChan), ParamValue,
// StrikeAgainDefault, Jvok, VolumeControl, PanoramicControl, ConvertMIDItoCsound,
// Interactive, Nbytes, WhenItStarted, Time_res; sets Tcurr, p_Oldvalue, ChangedVolume,
// ChangedPanoramic, ChangedPitchbend, ChangedPressure, ChangedModulation, ChangedSwitch,
// LapWait, WaitEndDate (and what the sends, script lines and waits set).
int WalkInstances(PerformanceState& p);

// A three-byte message sent at driver date ms, Tcurr following it. The result of
// SendToDriver.
// Reads Time_res; sets Tcurr.
ReturnCode SendThreeBytes(PerformanceState& p, int64_t ms, int nseq, int status, int data1, int data2);
