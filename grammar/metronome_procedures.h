#pragma once
// The tempo procedures of grammars and items, which change the settings of the
// Metronom dialog (core/metronome_settings.h).

// Applies the grammar procedure proc found in a grammar or an item: 13 the metronome
// becomes x beats a minute (0: no clock), 14 striated time, 15 smooth time; any other
// number does nothing. A change shows the Metronom window and marks the settings
// changed. ABORT after an alert for a negative metronome, else OK.
int ChangeMetronom(int proc, double x);
