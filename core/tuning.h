#pragma once
// The Tuning settings and their floating dialog (TuningPtr): the MIDI key of C4
// (field 2) and the frequency of A4 (field 3). Every grammar and alphabet compilation
// starts by reading the dialog back.

#include "core/return_code.h"

extern int C4key;       // key number of C4, 2..127; note names are read and printed with it (InitNoteNameGlobals)
extern double A4freq;   // Hz, 25..2000

// Shows C4key ("%ld") and A4freq ("%.4f") in the dialog. 1.
int SetTuning();

// Takes C4key (the whole part of field 2's number) and A4freq from the dialog. A field
// is read only when it no longer shows what SetTuning wrote (the user typed into it),
// so that a value the settings or a script gave stays; a value out of range, typed or
// given, is alerted ("Key for C4 should be in range 2..127 (typ. 60). Can't accept
// %ld", "Frequency for A4 should be in range 25..2000 (typ. 440). Can't accept %.2f"),
// the dialog is brought up with "[?]" in the field, and 0 is returned with the value
// unchanged (a refused key leaves the frequency unread). A changed C4key makes the
// grammar and the glossary uncompiled. OK.
ReturnCode GetTuning();

void InitTuningGlobals();
