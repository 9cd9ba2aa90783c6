#pragma once
// The Time base dialog (window 16: the metronome as a ratio, each tick cycle's
// click, length, speed ratio, duration, mute box and 40 cells) and the Tick settings
// dialog (window 34: the one cell picked, iTick/jTick). The Set functions show the
// globals; the Get functions read the fields back with their checks: a refused value
// is alerted, "[?]" put in its field and selected, and the result is 0.

#include "core/return_code.h"

// Items of the Time base dialog: cycle i uses h = 55 i.
inline constexpr int kTickBeatsField = 1, kTickSecondsField = 2, kPlayTicksBox = 5, kTimeBaseComment = 203;
inline constexpr int TickKeyItem(int i) { return 7 + 55 * i; }
inline constexpr int TickChannelItem(int i) { return 9 + 55 * i; }
inline constexpr int TickRecordItem(int i) { return 10 + 55 * i; }
inline constexpr int TickVelocityItem(int i) { return 12 + 55 * i; }
inline constexpr int TickCellItem(int i, int j) { return 13 + 55 * i + j; }
inline constexpr int TickCycleItem(int i) { return 59 + 55 * i; }
inline constexpr int TickMuteItem(int i) { return 178 + 5 * i; }
inline constexpr int PtickItem(int i) { return 179 + 5 * i; }
inline constexpr int QtickItem(int i) { return 180 + 5 * i; }
inline constexpr int TickDurationItem(int i) { return 195 + 3 * i; }

// Shows the metronome as Qclock beats in Pclock seconds, reduced, in fields 1 and 2
// of the Time base dialog; without a clock "[no clock]" and "1" (Qclock becomes 1). 1.
int SetTimeBase();
// Reads fields 2 (seconds) and 1 (beats), numbers or ratios "p/q": a fraction is
// multiplied out (and said in the Message window), 0 in either is no clock. 1; 0 for
// a negative value, a text that is no number, or a ratio whose reduced terms the
// time base can't hold (above 2147483647). Sets Pclock, Qclock, ResetTickFlag.
ReturnCode GetTimeBase();

// With which = 0 shows the three cycles' fields and computes their common period
// (too complex: alerted, that cycle's Ptick or Qtick field selected, PlayTicks 0);
// with which = i + 1 shows the cells of cycle i, switching off those from its length
// up to old_length. Then the Play ticks and mute boxes. 1.
int SetTickParameters(int which, int old_length);
// Reads every cycle's speed ratio, key, channel, velocity, duration and length back,
// cycle by cycle. 1, or 0 at the first refused value.
ReturnCode GetTickParameters();
// The comment of field 203 into TimeBaseComment (a change marks the time base changed). 1.
ReturnCode GetTimeBaseComment();

// The picked cell into the Tick settings dialog; 0 when no cell is picked.
ReturnCode SetThisTick();
// The Tick settings dialog into the picked cell. 1, 0 for a refused field or no cell.
ReturnCode GetThisTick();
// The next NoteOn played on the MIDI keyboard gives the click of cycle `cycle`
// (kind 0), of the prototype editor's ticks (kind 1) or of the Tick settings dialog's
// fields (kind 3). 1; 0 when MIDI output is off.
ReturnCode RecordTick(int kind, int cycle);
// Every cell of the cycle off, after the user's yes. 1.
ReturnCode ClearCycle(int cycle);
