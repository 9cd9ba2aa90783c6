#pragma once
// The MIDI listener: the one place where received MIDI takes effect while the program
// runs. The idle loop calls it, and every long task polls it between its steps. Each
// call handles one received message: it passes it through when the pass filter allows,
// types played notes into the text window while notes are read from the keyboard,
// tracks controllers, and with MIDI interaction on applies the interaction bindings
// (core/interaction_tables.h), answering a code that steers the running task.

#include "core/return_code.h"
#include "midi/midi_event.h"

extern int PedalOrigin;     // first tempo-pedal value since the tempo was reset, -1 none
extern int PedalPosition;   // the tempo pedal's last value
extern double OldPclock, OldQclock;   // the metronome when the pedal first moved
extern int Nalpha;          // the pedal's tempo factor in percent, 100 at rest
extern int SynchroSignal;   // 0 play now or repeat, 1 start-play received, 2 repeat forever
extern int Newstatus;       // the tempo, the nature of time or the constraints were changed by MIDI input:
                            // the performance has the item computed again
// The last MIDI Start (0xFA), Continue (0xFB) or Stop (0xFC) the listener took, 0 none:
// a wait for one of them that lets the listener read the input clears it first.
extern int LastRealTimeByte;

// Handles one received message. 1 with nothing to report; ABORT (the Quit key, the
// end of a script's timed wait), ENDREPEAT (End-repeat key), QUICK
// (Start-play key), AGAIN (Play-again key), or the code of a pending remote event or
// of an input script's line. The arguments are always 0. Reads Interactive,
// ReadKeyBoardOn, ScriptRecOn, ShowMessages, OutMIDI and the interaction tables; sets
// RunningStatus, Nplay, SynchroSignal, SkipFlag, Mute, DeriveFurther, ParamValue and
// the switches and tempo the bindings name.
ReturnCode ListenMIDI(int x, int y, int z);

// A control change or note that may set a K parameter or the tempo: 1 when it did,
// 0 when it matched nothing, ABORT with the driver off. The tempo controller's queued
// repeats are read through e; a status byte met is left in e->data2 with e->type
// kRawEvent for the caller to frame (else e->type is kEndOfInput).
ReturnCode Ctrl_adjust(MIDIEvent* e, int status, int controller, int value);
// The bindings that toggle switches or set the tempo from keys: 1, or ABORT with the driver off.
ReturnCode ChangeStatus(int status, int key, int velocity);
// Writes the name of a played NoteOn into text window w: 1 when written; 0 when w is
// not an editable window or the message is no NoteOn with a velocity; ABORT with the driver off.
ReturnCode ReadNoteOn(int status, int key, int velocity, int w);

void InitMidiListenerGlobals();
