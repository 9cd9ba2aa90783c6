#pragma once
// The transposition of notes typed from a MIDI keyboard: field 19 of the Control
// pannel (20) holds it in semitones, box 18 switches it on. While notes are typed as
// text, a new transposition is typed too, as the performance control "_transpose"
// with the opposite value, so that the typed notes keep their pitch.

#include "core/return_code.h"

extern int TransposeValue;   // semitones, any integer (0 at start)
extern int TransposeInput;   // notes typed from MIDI input are transposed
extern int FoundNote;        // a note was typed from MIDI input since the last tick
extern int TickDone;         // the tick of the current beat was typed
extern int EmptyBeat;        // nothing was typed into the current beat yet: no blank is needed before the next text
extern int FoundNote;        // a note was typed from the MIDI keyboard since typing began
extern int TickDone;         // the beat's period sign was typed since the last note

// Reads field 19 (strict; empty reads as 0) into TransposeValue (the whole part, sign
// kept). When it changed to a value other than 0 while transposed notes are being
// typed, no control argument is captured and the last edited window is not the
// Script window, types " _transpose(-value)" there (no blank at the start of a
// beat). OK.
ReturnCode GetControlParameters();

// Types the transposition into the last edited window: a blank (unless EmptyBeat),
// "_transpose" and "(%ld)" with -TransposeValue; EmptyBeat 0. 1, 0 when there is no
// window or control name to type.
int TypeTransposition();

void InitInputTransposition();
