/*
 * Stores the tick cycles and resets them to defaults that depend on Quantization, which must have
 * its value before InitTickTables runs.
 */
#include "core/tick_tables.h"

#include "core/engine_state.h"

int32_t TickKey[NTICKCYCLES], TickChannel[NTICKCYCLES], TickVelocity[NTICKCYCLES], TickDuration[NTICKCYCLES],
    TickCycle[NTICKCYCLES], Ptick[NTICKCYCLES], Qtick[NTICKCYCLES], MuteTick[NTICKCYCLES];
int32_t ThisTick[NTICKCYCLES][MAXTICKBEATS];
int TickThere;

void InitTickTables() {
  static const int32_t keys[NTICKCYCLES] = {96, 84, 72};
  for (int i = 0; i < NTICKCYCLES; ++i) {
    TickKey[i] = keys[i];
    TickChannel[i] = 1;
    TickVelocity[i] = 64;
    // Never below 50: a Quantization of 30 gives 50, 120 gives 120.
    TickDuration[i] = Quantization > 50 ? Quantization : 50;
    TickCycle[i] = 4;
    Ptick[i] = Qtick[i] = 1;
    MuteTick[i] = 0;
    for (int32_t& cell : ThisTick[i]) cell = 0;
  }
  ThisTick[0][0] = 1;
  ThisTick[1][1] = ThisTick[1][2] = ThisTick[1][3] = 1;
  // Must agree with the cells switched on above.
  TickThere = 1;
}
