#pragma once
// The metronome tick cycles (core/tick_tables.h holds their settings and cells):
// played on their own by the idle step, mixed into the performance of an item,
// marking the beats while notes are typed from the MIDI keyboard, and captured as a
// MIDI stream for a sound-object prototype.
//
// Words: a tick is one step of a cycle, which lasts Qtick/Ptick beats; a cell ticks
// when its bit 0 is on. The common period is the smallest whole number of beats that
// holds a whole number of ticks of every cycle: the dates of ticks and beats are
// derived from its start, so that rounding never accumulates. Dates are ms of the
// driver clock, held in 64 bits; a tick is sent 500 ms before it sounds.

#include <cstdint>

#include "core/engine_state.h"  // PlayTicks, ResetTickFlag
#include "core/return_code.h"
#include "core/tick_tables.h"

extern int HideTicks;             // ticks are not mixed into item performances
extern int TickCapture;           // a capture of one common cycle was asked for
extern int TickCaptureStarted;    // a tick cycle is being captured into the stream
extern int ResetTickInItemFlag;   // the next object start of a performance with ticks restarts them
extern int iTick, jTick;          // the cycle and cell shown in the Tick settings dialog, -1 none

// The bookkeeping of the cycles played on their own.
extern int32_t TickPosition[NTICKCYCLES];     // the cell of the next tick
extern int64_t NextTickDate[NTICKCYCLES];     // ms of the next tick (before the 500 ms ahead)
extern int64_t PosGrandCycle[NTICKCYCLES];    // ticks since LastCommonDate
extern int64_t LastCommonDate[NTICKCYCLES];   // ms at which the cycle's current common period began
extern int64_t GrandCycle[NTICKCYCLES];       // ticks of the cycle in one common period
extern int64_t GrandPeriod;                   // ms of the common period
extern int64_t BeatGrandCycle, BeatPosGrandCycle, NextBeatDate, LastCommonBeatDate;   // the same for beats

// The common period of the three cycles at the current metronome: OK with
// GrandPeriod, BeatGrandCycle and GrandCycle set; 0 when the speed ratios can't be
// combined, *p_cycle then naming the cycle whose Ptick (*p_onQ false) or Qtick
// (*p_onQ true) is the largest, which should be reduced.
ReturnCode TickCommonPeriod(int* p_cycle, bool* p_onQ);

// Restarts the cycles at cell pos, dated from the driver clock (now) or date_ms.
// Nothing unless forced when no cell ticks, ticks are not played, a document is read,
// start-up runs or MIDI output is off. 1.
ReturnCode ResetTicks(int force, int now, int64_t date_ms, int pos);
// A cell above 1 gives its own velocity, channel (1..16) and key; 0 or 1 leaves the
// caller's values. 1.
ReturnCode FindTickValues(int32_t cell, int* velocity, int* channel, int* key);
// Sends the ticks that are due, 500 ms ahead; typing: called for a note typed from
// the MIDI keyboard. 1, or STOP when a tick capture has just ended.
ReturnCode PlayTick(int typing);
// Waits until the ticks sent have sounded (a click cancels). 1.
ReturnCode WaitForLastTicks();
// Captures one common cycle of the ticks into the capture stream, after the user's
// yes: the cycles restart, and the capture ends once every tick of the cycle (of every
// cycle's cells, at its speed) was sent. 1 nothing done or abandoned by a click; 0 refused; ABORT memory; STOP a cycle
// was captured.
ReturnCode CaptureTicks();

// Waits ms, playing on the way the ticks that fall due (as the idle step does):
// OK, or the code of the idle step that ended the wait (STOP after a capture).
ReturnCode WaitPlayingTicks(int32_t ms);

void InitTickGlobals();
