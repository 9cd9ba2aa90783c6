#pragma once
// The tempo procedures of grammars and items, and the Metronom dialog (23): field 1
// the metronome in beats a minute, radios 2 smooth and 3 striated. The settings
// themselves are core/metronome_settings.h.

#include "core/return_code.h"

// Applies the grammar procedure proc found in a grammar or an item: 13 the metronome
// becomes x beats a minute (0: no clock), 14 striated time (smooth, after an alert,
// when the grammar already set no clock), 15 smooth time; any other number does
// nothing. A change is shown in the Metronom window (brought to front) and the time
// base, restarts the tick cycles and marks the settings changed. ABORT after an alert
// for a negative metronome, else OK.
ReturnCode ChangeMetronom(int proc, double x);

// Shows the metronome in field 1, in beats a minute with four decimals ("[no clock]"
// without one, which also makes time smooth), and the nature of time in the radios.
// A tempo pedal that moved changes the metronome first. 1.
ReturnCode SetTempo();

// Takes the metronome typed into field 1, when the dialog was edited (Dirty[23]; the
// mark is cleared whatever follows): 0 is no clock, a number m makes Qclock / Pclock
// = m / 60. A changed metronome restarts the tick cycles; the dialog and the time
// base show it, and the grammar's own tempo line gives way to it. A text that is no
// number ("Incorrect numerical value") or a negative metronome is refused: 0, the
// metronome unchanged. OK.
ReturnCode GetTempo();

// After the Metronom dialog was edited (Dirty[wMetronom]), the grammar's tempo lines
// are deleted, so that the next compilation writes them from the metronome: the
// lines before "DATA:", "COMMENT:" or the first "gram#" label, outside the time
// patterns, that hold nothing but tempo and nature-of-time calls ("_mm(60.0000)
// _striated", as the compiler writes them). A rule or a line of other procedures
// that names them stays as it is. The grammar is then uncompiled. OK.
ReturnCode SetGrammarTempo();
