/*
 * Mixes metronome clicks into an item by keeping, for each cycle, one pending event: the start of
 * its next tick, or the end of the tick now on. A reset places the first events on the item's
 * columns, the caller asks for the earliest date, and each insertion sends what is due and moves
 * those cycles on. Positions are fractional columns turned into dates through the phase diagram,
 * so ticks bend with the item's tempo. The table of sounding notes is shared with the performance
 * and must be kept in step by both, or a key would be released too early or never.
 */
#include "midi/item_ticks.h"

#include <algorithm>
#include <cmath>

#include "core/engine_state.h"
#include "core/run_switches.h"
#include "midi/midi_driver.h"
#include "midi/midi_event.h"
#include "midi/midi_output.h"
#include "midi/tick_cycles.h"
#include "timing/item_timing.h"
#include "timing/phase_diagram.h"
#include "timing/time_setting.h"

namespace {

// Held to at least 1 because it is a divisor.
int Unit() { return std::max<int32_t>(Time_res, 1); }

int32_t Length(int i) { return std::clamp<int32_t>(TickCycle[i], 1, MAXTICKBEATS); }

bool IsOn(int i, int32_t j) { return j >= 0 && j < MAXTICKBEATS && (ThisTick[i][j] & 1) != 0; }

// The first cell that is on from cell `from` on, cyclically, with the steps taken; -1 none.
int32_t NextOnCell(int i, int32_t from, int32_t* steps) {
  // The steps count from `from` itself. With 4 cells of which 0 and 2 are on, a search from 3
  // finds cell 0 with 1 step. The double modulo keeps the index in range even for a negative
  // `from`.
  const int32_t length = Length(i);
  for (int32_t l = 0; l < length; ++l) {
    const int32_t j = ((from + l) % length + length) % length;
    if (IsOn(i, j)) {
      *steps = l;
      return j;
    }
  }
  *steps = 0;
  return -1;
}

// Columns of the phase diagram per tick of cycle i.
double ColumnsPerTick(int i) {
  // With Ratio 10, Kpress 2, Qtick 1 and Ptick 2 the result is 10 / 2 * 1 / 2 = 2.5 columns, which
  // is why positions are doubles. The 0 returned for unusable values makes InsertTickInItem stop
  // the cycle.
  if (Kpress <= 0. || Ptick[i] < 1) return 0.;
  return Ratio / Kpress * Qtick[i] / Ptick[i];
}

int32_t ColumnDate(int32_t k) { return p_T != nullptr && k >= 0 && k < HandleCount(p_T) ? (*p_T)[k] : 0; }

void NoTick(ItemTicks* t, int i) {
  t->cell[i] = -1;
  t->date[i] = kNoTickDate;
}

// The click of cycle i's current cell: channel 0..15, key and velocity.
void Click(int i, const ItemTicks& t, int* c0, int* key, int* velocity) {
  int channel = TickChannel[i];
  *key = TickKey[i];
  *velocity = TickVelocity[i];
  // The cell's own value may replace the cycle's channel, key and velocity, so the clamping comes
  // after this call.
  if (t.cell[i] >= 0 && t.cell[i] < MAXTICKBEATS) FindTickValues(ThisTick[i][t.cell[i]], velocity, &channel, key);
  *c0 = std::clamp(channel, 1, 16) - 1;
  *key = std::clamp(*key, 0, 127);
  *velocity = std::clamp(*velocity, 0, 127);
}

// A NoteOn (velocity 0 for a release) at driver ms, Tcurr following it.
ReturnCode Send(int64_t ms, int nseq, int c0, int key, int velocity, int* last_status) {
  const int32_t date = static_cast<int32_t>(std::clamp<int64_t>(ms, 0, INT32_MAX));
  Tcurr = date / Unit();
  MIDIEvent e{Tcurr, kThreeByteEvent, static_cast<uint8_t>(0x90 + c0), static_cast<uint8_t>(key),
              static_cast<uint8_t>(velocity)};
  return SendToDriver(date, nseq, last_status, &e);
}

// The end of cycle i's tick at driver ms: released when no other note holds its key.
ReturnCode EndTick(int i, const ItemTicks& t, int64_t ms, int* last_status, TickKeyCounts sounding) {
  int c0 = 0, key = 0, velocity = 0;
  Click(i, t, &c0, &key, &velocity);
  int32_t& count = sounding[c0][key];
  // If a note and a tick share a key the count is 2: the first to end brings it to 1 and sends
  // nothing, the second brings it to 0 and sends the release.
  if (count > 0) --count;
  return count == 0 ? Send(ms, i, c0, key, 0, last_status) : OK;
}

// Cycle i's next tick event on the item's columns, from position pos.
void Place(ItemTicks* t, int i, int32_t maxseq) {
  const int32_t k = static_cast<int32_t>(std::floor(t->pos[i]));
  // The period between the dated columns around k.
  int32_t from = k, to = k + 1;
  // The period is the ms per column around k. At position 12.5, with column 12 dated 3000 and a
  // period of 200, the tick falls at 3000 + 0.5 * 200 = 3100. Without a usable period the cycle
  // has no more ticks.
  const int32_t period = k >= 1 && k < maxseq ? LocalPeriod(&from, &to, maxseq) : -1;
  if (period <= 0) return NoTick(t, i);
  t->date[i] = ColumnDate(k) + static_cast<int64_t>((t->pos[i] - k) * period);
}

}  // namespace

void ClearItemTicks(ItemTicks* t) {
  for (int i = 0; i < NTICKCYCLES; ++i) {
    NoTick(t, i);
    t->pos[i] = 0.;
    t->on[i] = t->suppressed[i] = 0;
  }
}

int64_t NextTickInItem(const ItemTicks& t) {
  int64_t next = kNoTickDate;
  for (int i = 0; i < NTICKCYCLES; ++i)
    if (t.cell[i] >= 0) next = std::min(next, t.date[i]);
  return next;
}

ReturnCode ResetTicksInItem(int64_t from, ItemTicks* t, int32_t maxseq, int* last_status, TickKeyCounts sounding) {
  if (!OutMIDI) return 0;
  for (int i = 0; i < NTICKCYCLES; ++i) {
    // The release must go out before NoTick below, since Click reads the current cell to find
    // which key was struck.
    if (t->on[i] && t->cell[i] >= 0 && !MuteTick[i] && !t->suppressed[i] && !HideTicks &&
        EndTick(i, *t, static_cast<int64_t>(Tcurr) * Unit(), last_status, sounding) != OK)
      return ABORT;
    t->on[i] = t->suppressed[i] = 0;
    NoTick(t, i);
  }
  // The first column dated at `from` or later.
  const int32_t columns = p_T != nullptr ? std::min<int32_t>(maxseq, HandleCount(p_T)) : 0;
  int32_t j = 1;
  while (j < columns && ColumnDate(j) < from) ++j;
  if (j >= columns) return 0;
  int32_t low = j, high = j + 1;
  const int32_t period = LocalPeriod(&low, &high, maxseq);
  if (period <= 0) return 1;
  for (int i = 0; i < NTICKCYCLES; ++i) {
    int32_t steps = 0;
    // Cell 0 is taken to fall on `from`, and a later cell that many ticks after it: at 2.5 columns
    // per tick and 200 ms per column, cell 2 comes 1000 ms after `from`.
    const int32_t cell = NextOnCell(i, 0, &steps);
    if (cell < 0) continue;
    t->cell[i] = cell;
    const double columns = ColumnsPerTick(i) * cell;
    t->date[i] = from + static_cast<int64_t>(columns * period);
    t->pos[i] = j + static_cast<double>(t->date[i] - ColumnDate(j)) / period;
  }
  return 1;
}

ReturnCode InsertTickInItem(int64_t upto, ItemTicks* t, int64_t origin_ms, int32_t maxseq, int* last_status,
                            TickKeyCounts sounding) {
  if (!OutMIDI) return 0;
  for (int i = 0; i < NTICKCYCLES; ++i) {
    // A cycle handles at most one event per call, so the end of a very short tick waits for the
    // next call even if it is already due.
    if (t->cell[i] < 0 || t->date[i] > upto) continue;
    const int64_t ms = origin_ms + t->date[i];
    if (!MuteTick[i] && !t->suppressed[i]) {
      if (t->on[i]) {
        if (EndTick(i, *t, ms, last_status, sounding) != OK) return ABORT;
      } else if (!HideTicks) {
        int c0 = 0, key = 0, velocity = 0;
        Click(i, *t, &c0, &key, &velocity);
        int32_t& count = sounding[c0][key];
        // A note of the item on that key ends first, so that the tick is heard.
        if (count > 0 && Send(ms, i, c0, key, 0, last_status) != OK) return ABORT;
        ++count;
        if (Send(ms, i, c0, key, velocity, last_status) != OK) return ABORT;
      }
    }
    // The state flips even when nothing was sent, so a muted or hidden cycle keeps its place and
    // is in step when it is heard again.
    t->on[i] = !t->on[i];
    if (t->on[i]) {
      // HideTicks is remembered from the start of the tick: a tick that was hidden then sends no
      // release, even if ticks are shown again before its end.
      t->suppressed[i] = HideTicks ? 1 : 0;
      t->date[i] += std::max<int32_t>(TickDuration[i], 0);
      continue;
    }
    t->suppressed[i] = 0;
    int32_t steps = 0;
    const int32_t next = NextOnCell(i, t->cell[i] + 1, &steps);
    if (next < 0 || ColumnsPerTick(i) <= 0.) {
      NoTick(t, i);
      continue;
    }
    t->cell[i] = next;
    // The position still marks the start of the tick, not its end, so TickDuration does not delay
    // the next one. From cell 2 of 4 to cell 0 the search gives 1 step, hence 2 ticks forward.
    t->pos[i] += ColumnsPerTick(i) * (steps + 1);
    Place(t, i, maxseq);
  }
  return 1;
}

ReturnCode EndTicksInItem(ItemTicks* t, int64_t origin_ms, int* last_status, TickKeyCounts sounding) {
  for (int i = 0; i < NTICKCYCLES; ++i) {
    // While a tick is on, its date is that of its release, so it keeps its full duration past the
    // end of the item.
    if (!t->on[i] || t->cell[i] < 0) continue;
    if (!MuteTick[i] && !t->suppressed[i] && EndTick(i, *t, origin_ms + t->date[i], last_status, sounding) != OK)
      return ABORT;
    t->on[i] = 0;
  }
  return OK;
}
