#pragma once
// Continuous-parameter streaks: a performance parameter (pitch bend, volume,
// modulation, pressure, panoramic, a Csound parameter) that changes gradually
// along a field, the values its streaks give each instance, and the value of a
// control token.
//
// Words used here. A slot is one parameter of a level's streak table: slots 0 to
// 4 are the five standard controls (their parameter index is also their slot and
// the index of their name among the string constants: 0 pitch bend, 1 volume, 2
// modulation, 3 pressure, 4 panoramic), later slots the Csound parameters named by
// a string constant (parameter index 5 to 255). A streak runs from a value written
// in a field to the next value of the same parameter later in that field, on the
// same channel; positions are uncompressed positions of the item. The filling
// keeps one streak table per nesting level (an array of ContParameters indexed by
// level).

#include <cstdint>

#include "core/memory.h"
#include "core/return_code.h"
#include "grammar/tokens.h"
#include "timing/control_indices.h"

struct CurrentParameters;
struct KeyMap;

// One breakpoint of a parameter table: a date in ms from the start of the object
// that carries it, and a value. A table is a handle of points in increasing x;
// readers scale x to the last point's, which is the object's duration.
struct Coordinates {
  int32_t x;
  double y;
};

// The value of one parameter slot given to an instance.
struct InstanceValue {
  double start;              // at the object's start
  double end;                // at its end (the last breakpoint's value when a table is carried)
  int16_t parameter;         // parameter index, -1 none
  int16_t mode;              // 1 the same throughout, no table; 2 or 3 changing
  int16_t channel;
  int16_t kcontrol;          // K parameter that controls the value, -1 none
  int32_t imax;              // breakpoints of the table, 0 none
  Hdl<Coordinates> coords;   // the table, null none
};

// One slot of a level's streak table while the item is read.
struct ContParameterStreak {
  double start;              // value at the beginning of the streak
  double current;            // value at the start of the object being made
  double end;                // at its end, or at the end of the streak after a look-ahead
  int16_t parameter;         // -1 free slot
  int16_t mode;              // 1 fixed; 2 or 3 changing, handed on to the instance
  int16_t channel;           // 0: the instance takes its own channel
  int16_t kcontrol;          // K parameter that controls the value, -1 none
  uint8_t active;            // the streak is running
  uint8_t hasvalue;          // a value was assigned
  float ibeats;              // positions elapsed since the streak's start
  float maxbeats;            // positions from its start to its end value
  float delta;               // end value - start value over the whole streak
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

// A breakpoint table waiting for an instance, one per slot (the filling's
// paramvalues, kParamSlots entries).
struct PendingTable {
  int32_t imax;              // points, 0 none
  int32_t pass;              // instances to pass before the table applies
  Hdl<Coordinates> coords;   // null none
};
inline constexpr int kParamSlots = 256;

// Continuous-parameter indexes of the five standard controls: IPITCHBEND ... IPANORAMIC
// (timing/control_indices.h).
inline constexpr int kStandardSlots = 5;

// The value of control token (code, value) on the channel: as written; for the
// controls that accept one, the value of the K parameter that a K form names; for
// _value its number constant; a pitch bend converted from cents when the channel
// has a pitch-bend range. Infpos, after the alert, for a pitch bend out of range.
double FindValue(int32_t code, int32_t value, int channel);

// The slot of parameter p at the level, made when the level has none (its five
// standard slots first). -1 for p < 0; ABORT for a level outside the table, or when
// memory is refused.
int FindParameterIndex(Hdl<ContParameters> table, int level, int parameter);

// The values of slot i for an object of duration positions starting now: current
// and end on the streak's straight line when it runs, its start value otherwise. 1
// (ABORT for a bad slot, level or table, told with diagnostics on).
ReturnCode UpdateParameter(int i, Hdl<ContParameters> table, int level, double duration);

// Slot i's streak advanced by duration positions; it stops (inactive, ending at
// its current value) once they reach its length. 1, or ABORT as above.
ReturnCode IncrementParameter(int i, Hdl<ContParameters> table, int level, double duration);

// Level levelto of table to becomes a copy of level levelfrom of table from, slot
// by slot. 1; ABORT when the source level has no slots or memory is refused.
ReturnCode CopyContinuousParameters(Hdl<ContParameters> from, int levelfrom, Hdl<ContParameters> to, int levelto);

// A value token of slot i read at word position of item: the streak starts there
// with value (written is the token's value as written, which may name a K
// parameter) and looks ahead for its end. 1 or ABORT.
ReturnCode AssignValue(int i, double value, int32_t written, int level, Hdl<CurrentParameters> saved,
                const CurrentParameters* current, Hdl<ContParameters> table, int32_t position, TokenArray item,
                double speed, double scale, Hdl<PendingTable> paramvalues);

// The look-ahead from the token at word position of item, at the tempo speed and
// scale: the next value of the parameter in the same field and the positions up to
// it. code is T11 (velocity), T20 (articulation), T26 (transposition), T37 (key map)
// or -1 for slot i of the level's table. For the four filling values, *endvalue (or
// *endmap) and *maxbeats come out (*maxbeats 0: no later value); a slot's streak is
// set in the table, with the breakpoint table of the first object during which
// values are met stored in paramvalues[i]. saved holds the parameters saved at each
// level's open brace, current those in force. 1, or ABORT (a pitch bend out of
// range, memory).
ReturnCode SetVariation(int code, Hdl<CurrentParameters> saved, const CurrentParameters* current,
                 Hdl<ContParameters> table, int level, int i, int32_t position, TokenArray item, double speed,
                 double scale, double* endvalue, KeyMap* endmap, double* maxbeats, Hdl<PendingTable> paramvalues);

// Milliseconds of one uncompressed position at the metronome (a beat is a second
// without one): the unit in which breakpoints are dated.
double MsPerPosition();

// The initial values of a slot for parameter p.
ContParameterStreak NewStreak(int parameter);

// Frees every level of a streak table with its slots, and the table. OK.
ReturnCode ReleaseStreakTable(Hdl<ContParameters>* p_table);

// Frees every pending breakpoint table and the table of them. OK.
ReturnCode ReleasePendingTables(Hdl<PendingTable>* p_paramvalues);
