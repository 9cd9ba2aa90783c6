#pragma once
// What the performance engine does around its notes: the pause on a click, the
// waits at the end of a performance until what was sent has been played, and the
// measure of the time that computing an item takes, so that an improvisation can
// leave the next item its share.
//
// The waits poll the user (MyButton), the event loop during a pause, the MIDI
// listener and the pending EventState, so that commands, remote events and MIDI
// interaction reach the program while the output plays. They end when the user
// stops and never wait longer than the output they wait for needs, plus a second:
// a driver clock that stalls or jumps can't hold the program. On the virtual clock
// a wait moves the clock on instead of sleeping.

#include <cstdint>

extern uint32_t ComputeStart;     // driver time when the last computation began
extern int32_t MaxComputeTime;    // the longest computation of an improvisation so far, ms
extern int ItemOutPutOn;          // the item's events are being sent (the capture takes them)
extern int PlayFromInsertionPoint;  // a prototype is played from its editor's insert point: no pivot

// A click during a performance: the performance pauses (and, while a MIDI file is
// written, first asks whether to go on) until the user resumes. 1 to go on; ABORT
// when stopped, when the grammar was uncompiled meanwhile or the MIDI file is not
// to be continued; QUIT; or the failure of compiling the interaction.
// Reads MIDIfileOn, CompiledGr, LoadedIn, CompiledIn; sets none of its own (the pause
// runs the event loop).
int InterruptSound();

// Waits until every message sent has been played (the driver clock reaches Tcurr),
// telling the seconds left in the Message window. 1, or the listener's last code,
// when the output has drained (or nothing was sent); otherwise the code that ended
// the wait: ABORT (also for a stop, and a grammar uncompiled during a pause), QUIT,
// QUICK, ENDREPEAT, the pending EventState or an interaction that failed to compile.
// While a MIDI file is written: the answer to "Continue writing MIDI file" after a
// click, else 1.
// Reads MIDIfileOn, OutMIDI, Panic, Nbytes, Tcurr, Time_res, CompiledGr, EventState;
// sets WaitOn (while it waits), Nbytes and Tbytes2 (0 once drained), WhenItStarted.
int WaitForEmptyBuffer();

// Waits until at most bound driver units of the performance remain (Infpos: at
// once). 1 or the listener's last code, the pending EventState, or the code that
// ended the wait; a stop (or a grammar uncompiled during a pause) resets the MIDI
// output and gives ABORT.
// Reads OutMIDI, Panic, Tcurr, Time_res, CompiledGr, EventState; sets WaitOn (while it
// waits).
int WaitForLastSounds(int32_t bound);

void InitPerformanceGlobals();
