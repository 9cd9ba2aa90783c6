#pragma once
// The standard MIDI file written from performances, as the tasks see it.

// After each production, performance, or item or line played from a text: an open
// MIDI file is closed (one performance per file) or given a new track. 1.
int ResetMIDIfile();
