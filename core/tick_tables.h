#pragma once
// The three metronome tick cycles as the time-base document holds them: per cycle the
// click (key, channel, velocity, duration), the number of cells used, the speed (Ptick
// ticks in Qtick beats) and the 40 cells. Core state: the time-base document's reader
// fills them, the tick player (midi/tick_cycles.h) reads them.

#include <cstdint>

inline constexpr int NTICKCYCLES = 3;
inline constexpr int MAXTICKBEATS = 40;

extern int32_t TickKey[NTICKCYCLES], TickChannel[NTICKCYCLES], TickVelocity[NTICKCYCLES],
    TickDuration[NTICKCYCLES], TickCycle[NTICKCYCLES], Ptick[NTICKCYCLES], Qtick[NTICKCYCLES],
    MuteTick[NTICKCYCLES];
// One TickCell per cell: bit 0 the cell ticks; a value above 1 holds its own click
// (value >> 1 = velocity + 128 x (channel - 1) + 16384 x key).
extern int32_t ThisTick[NTICKCYCLES][MAXTICKBEATS];
extern int TickThere;   // at least one cell of the three cycles ticks

void InitTickTables();   // the defaults: keys 96, 84, 72, four cells, cell 0 of cycle 0 and cells 1..3 of cycle 1 on
