#pragma once
// MIDI streams pasted into sound-object prototypes, and the undo of the last paste.

#include <cstdint>

#include "core/return_code.h"

// After any change of prototype j: its last paste can no longer be undone. 1.
int ChangedProtoType(int32_t j);

// Pastes the capture stream Stream into prototype j, its beat rescaled to the
// prototype's reference period (a prototype without one takes the stream's beat).
// This version replaces the whole MIDI code: a prototype that has records asks first
// ("The sound-object prototype will be replaced with the selection. Can't be undone.
// Proceed", default No), and the paste can't be undone. 0 when j is not a terminal's
// prototype; 1 when pasted, declined, or the stream is empty; ABORT when memory or a
// change of date form fails (the prototype then keeps its code).
// Reads Stream; sets p_Tref, p_MIDIsize, pp_MIDIcode, p_Ifrom, p_PasteDone, p_Quan,
// p_Dur, and for a cyclic stream p_PeriodMode and p_BeforePeriod of j.
ReturnCode PasteStreamToPrototype(int32_t j);
