#pragma once
// The interaction tables: which MIDI NoteOn (key 0..127 on channel 1..16) or
// controller each performance action, synchronisation tag, K parameter and input
// script is bound to. A channel of -1 leaves the binding unassigned. They are core
// state since the interaction document's reader fills them as the script of the
// Interaction window does (midi/interaction.h).

#include <cstdint>
#include <string>
#include <vector>

#include "core/engine_state.h"   // ParamKey, ParamControl
#include "core/return_code.h"
#include "core/strings.h"

inline constexpr int MAXWAIT = 64;   // synchronisation tags W1..W64

// The note-bound actions: a NoteOn of Key on channel Chan (1..16, -1 unassigned).
extern int32_t DeriveFurtherKey, DeriveFurtherChan, ResetWeightKey, ResetWeightChan, PlayKey, PlayChan, RepeatKey,
    RepeatChan, EndRepeatKey, EndRepeatChan, EverKey, EverChan, QuitKey, QuitChan, UseEachSubKey, UseEachSubChan,
    SynchronizeStartKey, SynchronizeStartChan, SetTimeKey, SetTimeChan, StriatedKey, StriatedChan, NoConstraintKey,
    NoConstraintChan, SkipKey, SkipChan, AgainKey, AgainChan, MuteOnKey, MuteOnChan, MuteOffKey, MuteOffChan;

// The tempo controller: its number, channel and the range it rescales the tempo in (6.0).
extern int32_t SpeedCtrl, SpeedChan;
extern double SpeedRange;
// The tempo keys: a NoteOn between MinTclockKey and MaxTclockKey on TclockChan sets
// the metronome between MinQclock/MinPclock and MaxQclock/MaxPclock.
extern int32_t MinTclockKey, MaxTclockKey, TclockChan;
extern double MinQclock, MinPclock, MaxQclock, MaxPclock;

// Per tag 1..64: the key and channel of its NoteOn, -1 unbound (index 0 unused).
extern int32_t WaitKey[MAXWAIT + 1];
extern int32_t WaitChan[MAXWAIT + 1];

// Per K parameter 1..127 the channel of its key or controller (ParamKey, ParamControl
// in core/engine_state.h), -1 unbound; ParamControlChan the channel of the last binding,
// -1 when none is bound.
extern int32_t ParamChan[kKParameterSlots];
extern int32_t ParamControlChan;

// One input script: the line run when the NoteOn of key on channel arrives.
struct INscriptEntry {
  int32_t key;
  int32_t chan;           // -1 none
  CStringHandle line;     // the script line's text (at most 200 characters)
};
extern Hdl<INscriptEntry> p_INscript;   // Maxinscript entries, used from 1 to Jinscript
extern int32_t Maxinscript, Jinscript;

struct INscriptCopy {
  int32_t key, chan;
  std::string line;
};

// One note-bound action as the interaction instructions bind and print it.
struct InteractionAction {
  int instruction;          // the script instruction that binds it
  int32_t* key;
  int32_t* chan;
  const char* boundText;    // the message when it is already bound (Mac Roman), the note follows
};
// The sixteen note-bound actions, in the order the Interaction window prints them.
inline constexpr int kInteractionActions = 16;
extern const InteractionAction InteractionActions[kInteractionActions];
// The action bound by instruction n, or null.
const InteractionAction* ActionOfInstruction(int n);

// Every binding unassigned: each channel -1 (the keys stay as they were), the tags,
// K parameters and input scripts unbound. The input scripts' lines are freed.
void ClearInteractionTables();
// Adds an input script (the table grows by half when full): OK, or ABORT when memory fails.
ReturnCode AddINscript(int32_t key, int32_t chan, const char* line);

// A copy of every binding, so that a document that fails to load or compile leaves
// in force what was.
struct InteractionSnapshot {
  std::vector<int32_t> values;        // the keys and channels of the actions, the tempo bindings
  std::vector<double> clocks;         // SpeedRange and the tempo keys' metronome values
  std::vector<int32_t> tables;        // tags, K parameters, ParamControlChan
  std::vector<INscriptCopy> scripts;  // the input scripts 1..Jinscript
};
InteractionSnapshot SaveInteractionTables();
// Gives back the bindings of the copy: OK, or ABORT when an input script's line can't
// be had (the scripts given back so far stay).
ReturnCode RestoreInteractionTables(const InteractionSnapshot& s);

void InitInteractionTables();
