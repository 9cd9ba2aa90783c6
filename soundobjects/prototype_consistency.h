#pragma once
// The rules that bring a sound-object prototype back into a consistent state after
// its fields were edited one by one or loaded from an older document, and the
// channel check of the editor's fields.

#include <cstdint>

// Applies the consistency rules to prototype j (nothing for a j that is not a
// terminal's prototype): kind flags follow the content, the pivot, covering and
// truncation limits are brought into range, the duration is recomputed. With
// report, a correction of a wrong value prints "Found inconsistencies in
// sound-object prototype '%s'. These have been corrected.\r" into the Trace window.
// 0 only for a prototype whose p_Resolution is not positive, else 1.
int CheckConsistency(int32_t j, int report);

// The channel p/q read from a field: 1 when it lies in 1..16; otherwise alerts
// "MIDI channel should be in range 1..16. Can't accept %ld", sets p and q to 1 and
// returns 0.
int CheckChannelRange(long* p, long* q);
