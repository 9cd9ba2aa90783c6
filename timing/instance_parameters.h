#pragma once
// What a new sound-object instance receives while the phase diagram is filled: the
// performance parameters in force, its continuous-parameter values, and what is
// attached to it (synchronisation tags, script lines, controller switches); and the
// symbolic length of an object in the item, with what it is tied to by "&".
//
// Object j of an instance: a prototype index (2 to Jvok - 1, a time pattern from
// Jvok), SIMPLENOTE + key for a simple note, 1 for a silence carrier; the filling
// passes the positive index for an out-time object.

#include <cstdint>

#include "core/memory.h"
#include "core/return_code.h"
#include "grammar/tokens.h"
#include "timing/parameter_streaks.h"
#include "timing/phase_diagram.h"

// Fills instance k, written on line nseq, for object j from the current parameters,
// from the streaks of nesting level level of contparams (-1: none) and, with
// withtables 1, from the pending breakpoint tables. legato: the per-instance
// articulation table, or null. 1; 0 after the channel error of a prototype (told
// with error 32); ABORT when memory is refused or a table is missing.
ReturnCode SetObjectParams(int withtables, int level, int32_t nseq, Hdl<int16_t> legato, int32_t k, int32_t j,
                    const CurrentParameters* current, Hdl<ContParameters> contparams, Hdl<PendingTable> paramvalues);

// Moves what waits on line nseq (its wait and script lists, and the 16 switch masks
// when *p_switchpending is set) into instance k's attachments; the line's lists
// become empty and *p_switchpending 0. 1, or ABORT (memory, or k not an instance).
ReturnCode AttachObjectLists(int32_t k, int32_t nseq, Hdl<Hdl<SpecNode>> waitlists, Hdl<Hdl<SpecNode>> scriptlists,
                      int* p_switchpending, const int32_t* switches);

// The token code of continuous-parameter index iparam (T15, T19, T14, T16, T29, T35
// from 5 on); -1 for a negative index.
int32_t IndexToToken(int iparam);
// The continuous-parameter index of a control code: 0 to 4 for the five controls,
// index for T35, -1 for any other code.
int TokenToIndex(int32_t code, int index);

// "An unbound concatenation ‘&’ was ignored", on a line of its own in the Trace
// window, when ShowMessages is on.
void TellUnboundTie();

// The length in uncompressed positions of the object (code T3, T9 or T25 with its
// value) at word position of item, with what follows it as its own (prolongations)
// and, unless stopatsign, what it is tied to by "&". speed and scale: the tempo in
// force there; anyspeed 0 counts a symbol faster than a column as 0. 0 for any other
// code, for a tie left open (told with ShowMessages) or nesting beyond Maxlevel;
// -4.0 when memory is refused.
double GetSymbolicDuration(int stopatsign, int anyspeed, TokenArray item, int32_t code, int32_t value,
                           int32_t position, double speed, double scale);
