#pragma once
// MIDI streams pasted into sound-object prototypes, and the undo of the last paste.
//
// The capture stream (soundobjects/stream_capture.h) is pasted into the prototype
// the editor shows in one of six ways, which the paste dialog (alert 153) offers:
// at the beginning, at the end, inserted at the insert point, merged with the code
// there, replacing the part the stream's span covers from there, or replacing all.
// The stream's beat is rescaled to the prototype's reference period. A paste that
// only inserts (beginning, end, insert point) can be undone until the prototype
// changes otherwise; the undo removes exactly what that paste added and gives the
// records after it back their dates, whatever the stream holds by then.

#include <cstdint>

#include "core/return_code.h"

// After any change of prototype j: its last paste can no longer be undone. 1.
ReturnCode ChangedProtoType(int32_t j);

// Pastes Stream into prototype j. 0 when j is not a terminal's prototype; 1 when
// pasted, declined, refused (told) or when the stream is empty; ABORT when memory
// fails or a date would leave the 32-bit range (the prototype then as it was).
// Reads Stream, p_Tpict; sets j's MIDI code, p_Ifrom, p_PasteDone, p_PastedRecords,
// p_PasteShift, p_Quan, p_Dur, p_Tref when it had none, and for a cyclic stream
// pasted as the whole prototype p_PeriodMode and p_BeforePeriod; marks the
// prototypes document changed.
ReturnCode PasteStreamToPrototype(int32_t j);

// Removes the records the last undoable paste into j added, the records after them
// back at their former dates. 1 (also when there is nothing to undo); ABORT when
// memory fails (nothing changed).
ReturnCode UndoPasteSelection(int32_t j);

// The record at which a paste that falls at record i of prototype j goes: after the
// NoteOffs dated as record i that follow it, so that none is cut from the note it
// ends. i unchanged when j is not a terminal's prototype.
int32_t FindGoodInsertPoint(int32_t j, int32_t i);
