#pragma once
// The performance parameters while the phase diagram is filled: what every
// performance-control token of the expanded item changes for the objects after it
// (the current parameters, the per-channel control settings, the continuous-
// parameter streaks, the controller switches, the tags and script lines waiting on
// the line), and how they are kept per nesting level: saved at an open brace,
// restored at each comma and at the close brace.
//
// Words used here: positions are uncompressed positions of the item. Velocity,
// articulation, transposition and the key map change along a streak of their own:
// from a start value, by a change over the streak's length, read at the positions
// elapsed; their modes in the current parameters say whether they change (2 or 3)
// or stay (1).

#include <cstdint>

#include "core/channel_controls.h"
#include "core/memory.h"
#include "core/return_code.h"
#include "grammar/tokens.h"
#include "timing/parameter_streaks.h"
#include "timing/phase_diagram.h"

// A velocity, articulation or transposition streak.
struct ChangingValue {
  double start;     // its value at the streak's start
  double change;    // end value - start value
  double elapsed;   // positions since the start
  double beats;     // positions of the streak
};

// The key map's streak: the four keys p1, p2, q1, q2.
struct ChangingMap {
  double start[4];
  double change[4];
  double elapsed;
  double beats;
};

// What a level keeps from its open brace beside the current parameters.
struct SavedValues {
  ChangingValue velocity, articulation, transposition;
  ChangingMap map;
  int16_t xpandkey, xpandval;
};

// The parameter state of one filling. Tables are indexed by level (Maxlevel
// entries) or by line (Maxconc entries).
struct FillControls {
  CurrentParameters current;
  ChangingValue velocity, articulation, transposition;
  ChangingMap map;
  double xpandfactor;                   // the enclosing level's _keyxpand factor, 1 none
  int level;                            // 0 at the top
  double speed, scale;                  // the tempo in force
  Hdl<CurrentParameters> saved;         // the current parameters at each level's open brace
  Hdl<SavedValues> savedvalues;         // the changing values there
  Hdl<ContParameters> contparameters;   // the streaks of each level
  Hdl<ContParameters> savedcont;        // and as they were at its open brace
  Hdl<PendingTable> paramvalues;        // breakpoint tables waiting for an instance, by slot
  int32_t switches[kControlChannels];   // controller switch masks, channel 1 in [0]: bit b, controller 64 + b on
  int switchchanged;                    // the masks changed since the last instance
  Hdl<Hdl<SpecNode>> waitlists;         // tags waiting on each line
  Hdl<Hdl<SpecNode>> scriptlists;       // script lines waiting on each line
};

// Starts a filling: the tables for Maxlevel levels and Maxconc lines, every level's
// five standard streaks, the per-channel settings reset, the current parameters
// at their start values (saved as level 0's), no streak changing. OK or ABORT.
ReturnCode MakeFillControls(FillControls* fc);

// Frees every table of the filling, its streaks, waiting lists and pending
// breakpoint tables. OK.
ReturnCode ReleaseFillControls(FillControls* fc);

// True for the codes of performance controls, which PerformanceControl handles.
bool IsPerformanceControl(int32_t code);
// True for the codes that are read and ignored: the previous object is forgotten.
bool IsIgnoredToken(int32_t code);

// The effect of the control token at word position of item, read on line nseq.
// *p_words: the words it takes (4 for _keymap, else 2). 1; ABORT for a pitch bend
// out of range (told), a switch out of range, a number constant that can't be
// made, or memory.
ReturnCode PerformanceControl(FillControls* fc, TokenArray item, int32_t position, int32_t nseq, int32_t* p_words);

// At the open brace at word position: the streaks and changing values kept for the
// new level, the streaks looked ahead in its first field. ABORT beyond Maxlevel
// (told) or for memory.
ReturnCode OpenLevelControls(FillControls* fc, TokenArray item, int32_t position);
// At a comma at word position: what was in force at the level's open brace again,
// the streaks looked ahead in the new field. 1 or ABORT.
ReturnCode NextFieldControls(FillControls* fc, TokenArray item, int32_t position);
// At the close brace of a level whose first field lasted d positions: the
// parameters of its open brace, the changing values and the enclosing streaks
// advanced by d. 1 or ABORT.
int CloseLevelControls(FillControls* fc, double d);

// Every changing value and every streak of the level advanced by d positions.
void AdvanceControls(FillControls* fc, double d);
// Every streak of the level recomputed for an object of duration positions.
void UpdateStreaks(FillControls* fc, double duration);
// The first active streak of the level, or -1.
int FirstActiveStreak(const FillControls* fc);
// The current parameters take the values reached of velocity, articulation,
// transposition and key map; map1 = map0, or in map mode 2 the map reached x
// positions later.
void TakeReachedValues(FillControls* fc, double x);
// Every active streak of the level that no longer changes becomes inactive.
void EndSteadyStreaks(FillControls* fc);
// Line nseq has tags or script lines waiting, or the switches changed.
bool HasPending(const FillControls* fc, int32_t nseq);
