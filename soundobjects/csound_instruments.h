#pragma once
// The Csound instrument table: how a performance becomes Csound "i" statements.
// Each slot j (0 <= j < Jinstr) describes one instrument: the p-field (argument) that
// receives the pitch, the velocities, the dilation ratio and the start and end values
// of the five continuous controls and of up to IPMAX further named parameters, and
// three mapping points per control from the MIDI scale to the instrument's own.
//
// The table is a family of parallel handles, all resized together. A slot is not an
// instrument number: the number written as p1 is p_CsInstrumentIndex[j]. An argument
// of -1 is not sent; 1, 2 and 3 are the instrument, the start date and the duration,
// so controls take arguments from 4 on.
//
// Two orders of the five controls coexist:
//   control-index order (IPITCHBEND 0, IVOLUME 1, IMODULATION 2, IPRESSURE 3,
//     IPANORAMIC 4): the Regression records, the mappings and the performance;
//   dialog order (pitchbend, volume, pressure, modulation, panoramic): the table
//     arguments and GEN numbers of CsoundInstrument, the dialog and the document.

#include <cstdint>

#include "core/engine_state.h"  // CompiledRegressions
#include "core/memory.h"
#include "core/return_code.h"
#include "core/strings.h"
#include "timing/control_indices.h"  // IPITCHBEND ... IPANORAMIC

inline constexpr int IPMAX = 6;               // additional parameters per instrument
inline constexpr char MULT = 0;               // a score value multiplies the performance value
inline constexpr char ADD = 1;                // a score value adds to it
inline constexpr char OPPC = 0;               // pitch as octave point pitch-class
inline constexpr char OPD = 1;                // pitch as octave point decimal
inline constexpr char CPS = 2;                // pitch in cycles per second
inline constexpr int kControls = 5;           // the standard controls; 5 + ip is additional parameter ip
inline constexpr int kMappingPoints = 6;      // x1 x2 x3 on the MIDI scale, then y1 y2 y3

inline constexpr int kNoInstrument = -1;      // a channel without default instrument
inline constexpr int kOrchestraNameSize = 32; // 31 characters and the terminator
inline constexpr int32_t kMaxArgument = 10000;   // an instrument claiming more arguments is taken as damaged

// The fitted mapping of one control (see soundobjects/csound_mappings.h).
struct Regression {
  char quad12;            // 1: the quadratic is used below x2; 0: the straight line of segment 1
  char quad23;            // 1: the quadratic is used from x2 on; 0: the straight line of segment 2
  double a, b, c;         // y = (a f + b) f + c in the (possibly transformed) variable f
  double a12, b12;        // slope and intercept of segment 1
  double a23, b23;        // slope and intercept of segment 2
  double xfactor;         // scale factors of the exponential transforms of x and y
  double yfactor;
  double x2, y2;          // the middle point, in transformed coordinates
  char xlog;              // the x scale is logarithmic
  char ylog;              // the y scale is logarithmic (both set: no transform)
  char increasing;        // y1 < y2
};

// One additional parameter of an instrument.
struct CsoundParameter {
  CStringHandle name;     // by which performance controls address it, or null
  CStringHandle comment;  // or null
  char combinationtype;   // MULT or ADD
  int32_t startindex;     // argument of the value at the start of the note, -1 none
  int32_t endindex;       // argument of the value at its end, -1 none
  int32_t table;          // argument of the number of its function table, -1 none
  int32_t GENtype;        // GEN routine of that table
  int32_t nameindex;      // index of name in p_StringConstant (5 or more), -1 none
  double defaultvalue;    // the value that stands for no change
};

// The record of one slot.
struct CsoundInstrument {
  int32_t iargmax;                    // arguments of its "i" statements (at least 4 are written)
  int32_t ipmax;                      // entries of paramlist, 0..IPMAX
  Hdl<CsoundParameter> paramlist;     // the additional parameters, or null
  Regression rPitchbend, rVolume, rModulation, rPressure, rPanoramic;   // control-index order
  double pitchbendrange;              // cents; -1 not set
  int32_t pitchbendtable, volumetable, pressuretable, modulationtable, panoramictable;  // dialog order
  int32_t pitchbendGEN, volumeGEN, pressureGEN, modulationGEN, panoramicGEN;            // dialog order
};

// The per-slot arrays, each of Jinstr elements.
extern Hdl<CsoundInstrument> p_CsInstrument;
extern Hdl<int32_t> p_CsInstrumentIndex;        // instrument number written as p1, -1 not set
extern Hdl<CStringHandle> pp_CsInstrumentName;   // used by _ins() and the choice lists
extern Hdl<CStringHandle> pp_CsInstrumentComment;
extern Hdl<char> p_CsPitchFormat;                // OPPC, OPD or CPS
extern Hdl<int32_t> p_CsPitchIndex;              // argument of the pitch
extern Hdl<int32_t> p_CsDilationRatioIndex;
extern Hdl<int32_t> p_CsAttackVelocityIndex;
extern Hdl<int32_t> p_CsReleaseVelocityIndex;
extern Hdl<int32_t> p_CsPitchBendStartIndex, p_CsPitchBendEndIndex;
extern Hdl<int32_t> p_CsVolumeStartIndex, p_CsVolumeEndIndex;
extern Hdl<int32_t> p_CsPressureStartIndex, p_CsPressureEndIndex;
extern Hdl<int32_t> p_CsModulationStartIndex, p_CsModulationEndIndex;
extern Hdl<int32_t> p_CsPanoramicStartIndex, p_CsPanoramicEndIndex;
// The mapping points of each control: handle k holds point k of every slot. A point is
// unset when it is not below Infpos (an unset field is stored as Infpos1).
extern Hdl<double> p_CsPitchBend[kMappingPoints];
extern Hdl<double> p_CsVolume[kMappingPoints];
extern Hdl<double> p_CsPressure[kMappingPoints];
extern Hdl<double> p_CsModulation[kMappingPoints];
extern Hdl<double> p_CsPanoramic[kMappingPoints];

extern int Jinstr;                     // instrument slots (1 after start-up)
extern int iCsoundInstrument;          // the slot shown in the Csound instruments window
extern int LoadedCsoundInstruments;    // an instruments document is loaded
extern int WhichCsoundInstrument[17];  // channels 1 to 16: the default instrument, -1 none
extern char CsoundOrchestraName[kOrchestraNameSize];   // shown and stored with the instruments

// A channel's default instrument as documents store it: none is -1, or 255 in the
// older one-byte form; both read as kNoInstrument, as does any other negative value.
int ChannelInstrumentFromStored(long stored);

// Makes the table hold n slots (n 0 releases it). New slots get an empty name and
// comment and the defaults; the slots cut are freed with their strings and parameters.
// A change of size clears CompiledRegressions and CompiledCsObjects. OK, or ABORT when
// memory fails (Jinstr unchanged, every array still holding at least Jinstr elements).
ReturnCode ResizeCsoundInstrumentsSpace(int n);
// Frees every slot's strings and parameters and every array; Jinstr 0. OK.
ReturnCode ReleaseCsoundInstruments();
// Gives slot j the defaults. resetname: number -1, empty name and comment. fresh: a slot
// the table has just made (j not checked, nothing to free, no channel to clear); else the
// first channel whose default instrument is j's number loses it and j's parameters are
// freed. OK, or NO for a j outside the table.
ReturnCode ResetCsoundInstrument(int j, int resetname, int fresh);
// Parameter ip of slot j back to its defaults, its name and comment freed. OK (also for
// a slot without parameters, which is left alone).
ReturnCode ResetMoreParameter(int j, int ip);
// Copies slot from into slot to, except the number, the name and the comment. A source
// with parameters gives the destination a list of its own with IPMAX entries (copies,
// then defaults). OK, NO for a slot outside the table, ABORT when memory fails.
ReturnCode CopyCsoundInstrument(int from, int to);
// 1 when slot j has a number above 0 and a name; else 0 after an alert and a mark in
// the Csound instruments window.
int CheckMinimumSpecsForInstrument(int j);
// The Csound instruments window cleared: the table back to one default slot, no
// default instrument on any channel, every prototype's Csound score uncompiled.
void ClearCsoundInstruments();
// The prototypes' Csound scores, compiled with the instruments in force, are to be compiled again.
void ForgetInstrumentsInScores();

// The instrument number that the argument of `_ins()` names: a number that some
// instrument carries, or the name of an instrument (blanks around it ignored, case
// counts). An instrument that is not in the table is reported in the Trace window and
// gives ABORT.
int FindCsoundInstrument(const char* text);

// Slot j's name, or "" (also outside the table).
const char* InstrumentName(int j);

// Start-up: no table yet (MakeCsoundInstrumentsSpace makes its first slot).
void InitCsoundInstrumentGlobals();
// Start-up: the table with one default slot. OK or ABORT.
ReturnCode MakeCsoundInstrumentsSpace();

// ---------------------------------------------------------------------------
// Reading the table by control.

// 1 when j is a slot of the table.
inline bool IsInstrumentSlot(int j) { return j >= 0 && j < Jinstr && p_CsInstrument != nullptr; }
// The Regression of control (0..4, control-index order) of slot j, or null.
Regression* RegressionOf(int j, int control);
// The six mapping-point handles of control (0..4, control-index order), or null.
Hdl<double>* MappingPointsOf(int control);

// One of the five controls as the dialog and the document list them (dialog order):
// its arguments and the fields of its function table in a slot's record.
struct CsoundControl {
  int control;                          // control-index number
  const char* name;                     // "Pitchbend" ...
  Hdl<int32_t>* start;                  // the arrays of its start and end arguments
  Hdl<int32_t>* end;
  int32_t CsoundInstrument::*table;     // the argument of its table's number
  int32_t CsoundInstrument::*gen;       // that table's GEN routine
};
// Pitchbend, volume, pressure, modulation, panoramic.
extern const CsoundControl kCsoundControls[kControls];
