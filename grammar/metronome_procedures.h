#pragma once
// The tempo procedures of grammars and items, which change the settings of the
// Metronom dialog (core/metronome_settings.h).

// Applies the grammar procedure proc found in a grammar or an item: 13 the metronome
// becomes x beats a minute (0: no clock), 14 striated time, 15 smooth time; any other
// number does nothing. A change shows the Metronom window and marks the settings
// changed. ABORT after an alert for a negative metronome, else OK.
int ChangeMetronom(int proc, double x);

// Shows the metronome in field 1 of the Metronom dialog, in beats a minute ("[no
// clock]" without one, which also makes time smooth), and the nature of time in
// its radios (3 striated, 2 smooth). 1.
int SetTempo();

// After the Metronom dialog was edited (Dirty[wMetronom]), the grammar's own tempo
// line gives way to it. 1.
int SetGrammarTempo();
