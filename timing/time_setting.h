#pragma once
// Time-setting: the phase diagram filled, its columns dated and its lines solved
// under the objects' constraints. Here so far: the state the production prepares
// and the polling point of the time-setting.

#include <cstdint>

extern int LimTimeSet;   // the time-setting stops at the computation time limit

// The user-interrupt point of the time-setting: MIDI input while improvising, a
// click (a pause until Resume or Stop), a pending stop request, the time limit from
// *p_t0 when checklimit. 1 to go on; QUICK, ABORT, QUIT, AGAIN (the time accuracy
// changed during a pause), ENDREPEAT, or the pending EventState.
int InterruptTimeSet(int checklimit, uint32_t* p_t0);

void InitTimeSettingGlobals();
