#pragma once
// Sound-object instances and the phase diagram. Every occurrence of a
// sound-object, simple note, time pattern or out-time object of an item (and
// every silence that lasts or carries something) becomes an instance; the
// instances are laid out in a table of lines (sequences) by time columns, each
// column with one date in ms. The item timing sizes the tables (Maxevent,
// Maxconc, Minconc, Maxlevel); the filling builds the diagram, the time-setting
// dates it, the performance and the drawing read it.
//
// Object codes of an instance: 0 nothing, 1 silence, 2 to Jvok - 1 the prototype
// of that terminal, Jvok + i time pattern i, SIMPLENOTE + key a simple note; a
// negative code is the out-time object of the positive one, and -1 the carrier
// made at the end of a line for what remained attached.

#include <cstdint>

#include "core/memory.h"
#include "core/return_code.h"
#include "timing/parameter_streaks.h"

inline constexpr int32_t SIMPLENOTE = 16384;   // object code of the simple note of key 0

// A key mapping from _keymap(p1,q1,p2,q2): keys p1..p2 onto q1..q2, others unmapped.
struct KeyMap {
  int32_t p1, p2, q1, q2;
};

// One placed occurrence of a sound-object or simple note.
struct SoundObjectInstance {
  int32_t starttime;       // ms, set by the time-setting
  int32_t endtime;         // ms; changed afterwards by legato or staccato
  int16_t object;          // object code
  int16_t nseq;            // line it was written on (an out-time object: its overflow line)
  int16_t periods;         // periods of a cyclic object; below 2 the end ratio follows the start one
  int16_t seed;            // -1 none, -2 after the reseed control, else the _srand value
  int32_t TrBeg, TrEnd;    // ms truncated at the beginning and at the end
  uint8_t velocity;        // 0..127
  uint8_t channel;         // 1..16, 0 none
  int16_t rndvel;          // random velocity range; above 127 a K parameter (value - 128)
  int16_t velcontrol;      // K parameter named by _vel, -1 none
  int16_t rndtime;         // random time range, ms
  int16_t xpandkey;        // centre key of _keyxpand, -1 none; above 127 a K parameter
  int16_t xpandval;        // number-constant index of the expansion factor
  int16_t transposition;   // cents
  int16_t instrument;      // Csound instrument
  double alpha;            // dilation ratio
  double beta;             // second dilation ratio, for cyclic objects
  InstanceParameters contparameters;   // its continuous-parameter values; {0, null} none
  KeyMap map0, map1;       // key mapping at its start and at its end
  uint8_t maptype;         // 0 none, 1 fixed, 2 interpolated map0 to map1, 3 map0 by steps
  uint8_t transposefirst;  // 1: transposition before key expansion; 0: after
};

// A node of a list attached to an instance: a synchronisation tag or a script line.
struct SpecNode {
  int32_t value;
  Hdl<SpecNode> next;   // null at the end
};

// What is attached to an instance.
struct ObjectSpecs {
  Hdl<SpecNode> waitlist;     // synchronisation tags waited for before it starts
  Hdl<SpecNode> scriptlist;   // script lines run when it starts
  Hdl<int32_t> switches;      // null, or 16 masks (channels 1..16): bit b set, controller 64 + b on
};

// The parameters in force for the next object while an item is read.
struct CurrentParameters {
  int32_t velocity, rndvel, velcontrol, articulation, channel, instrument;
  float transposition;
  int16_t xpandkey, xpandval, rndtime, seed;
  uint8_t velmode, articulationmode, mapmode, transposemode, transposefirst;
  KeyMap map0, map1;
};

// A line of the diagram: one cell per column. A cell holds the instance that starts
// there (2 or more), 0 when what came before goes on, 1 a silence, -1 the line's end.
// Cells are 32-bit so that every instance of a large item can be named.
using PhaseCell = int32_t;
using PhaseLine = Hdl<PhaseCell>;

// The phase diagram.
extern Hdl<PhaseLine> p_Seq;                 // Maxconc lines, null until created
extern Hdl<int32_t> p_T;                     // column dates in ms
extern Hdl<SoundObjectInstance> p_Instance;  // Maxevent instances
extern Hdl<Hdl<ObjectSpecs>> p_ObjectSpecs;  // Maxevent records, null when nothing is attached

// Allocates the diagram's tables for Maxconc lines and Maxevent instances: the last
// column of each line (in *p_lastcolumn), the line table (every line null), the
// instances (every field 0, no parameter values) and the attachments (null). The
// result of DoSystem; ABORT as soon as one allocation fails, with everything made
// released again.
ReturnCode MakeEventSpace(Hdl<int32_t>* p_lastcolumn);

// Frees the diagram: the column dates, *p_lastcolumn, every line and the line
// table, every instance's parameter values and tables, every attachment with its
// lists, and the instances. Tables left null are passed over. nmax is not used.
// The result of DoSystem.
ReturnCode ReleasePhaseDiagram(int32_t nmax, Hdl<int32_t>* p_lastcolumn);

void InitPhaseDiagramGlobals();
