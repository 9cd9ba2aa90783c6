#pragma once
// Continuous-parameter streaks: a performance parameter (pitch bend, volume,
// modulation, pressure, panoramic, a Csound parameter) that changes gradually
// along a field, the values its streaks give each instance, and the value of a
// control token.

#include <cstdint>

#include "core/memory.h"

// One breakpoint of a parameter table: a position from the start of the object
// that carries it (uncompressed positions of the item) and a value.
struct Coordinates {
  int32_t x;
  double y;
};

// The value of one parameter slot given to an instance.
struct InstanceValue {
  double start;              // at the object's start
  double end;                // at its end (the last breakpoint's value when a table is carried)
  int16_t parameter;         // parameter index
  int16_t mode;              // 1 the same throughout, no table; 2 or 3 changing
  int16_t channel;
  int16_t kcontrol;          // K parameter that controls the value, -1 none
  int32_t imax;              // breakpoints of the table, 0 none
  Hdl<Coordinates> coords;   // the table, null none
};

// One slot of a level's streak table while the item is read.
struct ContParameterStreak {
  double start, current, end;
  int16_t parameter;         // -1 free slot
  int16_t mode;
  int16_t channel;
  int16_t kcontrol;
  uint8_t active;
  uint8_t hasvalue;
  float ibeats, maxbeats, delta;
};

// A count of slots in use and their records: the streaks of a level
// (ContParameters) or the values of an instance (InstanceParameters).
template <class Slot>
struct SlotTable {
  int32_t number;
  Hdl<Slot> values;
};
using ContParameters = SlotTable<ContParameterStreak>;
using InstanceParameters = SlotTable<InstanceValue>;

// The value of control token (code, value) on the channel: as written, or for the
// controls that accept one, the current value of the K parameter a value above 127
// names (value - 128). Infpos for a value out of range.
double FindValue(int32_t code, int32_t value, int channel);
