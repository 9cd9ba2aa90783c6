#pragma once
// The metronome ticks mixed into the performance of an item (midi/tick_cycles.h for
// the cycles played on their own). The performance keeps one ItemTicks and calls
// these as its walk goes: at the start of each repetition, whenever the earliest
// tick event comes before everything else that is pending, and at the end.
//
// Words: an item date is ms from the item's origin; a position counts columns of
// the phase diagram (timing/phase_diagram.h), whose dates p_T place the ticks on the
// item's own time scale, so that they follow its tempo.

#include <array>
#include <cstdint>

#include "core/return_code.h"
#include "core/tick_tables.h"

// Per cycle: the cell of its next tick event (-1 none), that event's item date and
// position, whether the tick's NoteOn was sent (the event is then its NoteOff), and
// whether the tick is held back (HideTicks).
struct ItemTicks {
  int32_t cell[NTICKCYCLES];
  double pos[NTICKCYCLES];
  int64_t date[NTICKCYCLES];
  int on[NTICKCYCLES];
  int suppressed[NTICKCYCLES];
};
inline constexpr int64_t kNoTickDate = INT64_MAX;   // a cycle with no tick left in the item

// The notes sounding per channel (0..15) and key, which the performance shares with
// the ticks so that a tick and a note on one key are released once.
using TickKeyCounts = std::array<int32_t, 128>*;

// Places each cycle's first cell that is on from item date `from` on, on the item's
// phase diagram (maxseq columns), ending first a tick still on (its NoteOff at
// Tcurr). 1; 0 when MIDI output is off or no column is dated from `from` on (no
// tick then). Reads Ratio, Kpress, p_T, the tick tables, HideTicks.
ReturnCode ResetTicksInItem(int64_t from, ItemTicks* t, int32_t maxseq, int* last_status, TickKeyCounts sounding);
// Sends the tick events of the cycles whose date is at most `upto` (item ms): a
// NoteOn, or the NoteOff TickDuration later, after which the cycle moves on to its
// next cell that is on. 1; 0 when MIDI output is off; ABORT when a send fails.
// Sets Tcurr through the sends.
ReturnCode InsertTickInItem(int64_t upto, ItemTicks* t, int64_t origin_ms, int32_t maxseq, int* last_status,
                            TickKeyCounts sounding);
// The ticks still on at the end of an item are ended at their own NoteOff date. 1,
// ABORT when a send fails.
ReturnCode EndTicksInItem(ItemTicks* t, int64_t origin_ms, int* last_status, TickKeyCounts sounding);
// The earliest item date of the cycles' next tick events, kNoTickDate none.
int64_t NextTickInItem(const ItemTicks& t);
// No cycle ticks in the item.
void ClearItemTicks(ItemTicks* t);
