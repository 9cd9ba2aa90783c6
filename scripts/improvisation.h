#pragma once
// An improvisation started by a script line or by another program: items produced
// from the Start string window one after another, each played, until a number of
// items is reached or the performance is stopped.

#include <cstdint>

#include "core/return_code.h"

// Before an improvisation: the item count starts again (it stops after maxItems
// items, 0 for no limit), typing from MIDI and control capture are off, and when
// MIDI output and interaction are on with no interaction loaded, the interaction
// that the Data (else the Grammar) window names is loaded. OK, or the loader's result.
ReturnCode PrepareImprovisation(int32_t maxItems);

// Produces items in improvisation from the compiled project, with cyclic play and
// the display of items off, and with MIDI output on when midiOutput is set and Csound
// output is off (the output is reset when it was off); the switches are restored
// afterwards. ProduceItems' result.
ReturnCode Improvise(bool midiOutput);
