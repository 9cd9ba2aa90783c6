#pragma once
// Csound value mappings. Performance values live on the MIDI scale (pitchbend 0..16383
// centred on 8191.5, volume, pressure and panoramic 0..127, modulation 0..16383); an
// instrument gives each control three points x1 < x2 < x3 on that scale with their
// values y1, y2, y3 on its own. The fit is a monotonous curve through the three: one
// parabola where that stays monotonous, else a parabola joined smoothly to a straight
// segment, else two straight segments; optionally on exponential axes (xlog or ylog).
// Values map both ways through it. Score values of a prototype combine with the
// performance's, and breakpoint tables are cut to the part of them that a note covers.
//
// Controls are numbered in control-index order (IPITCHBEND 0 ... IPANORAMIC 4); a
// number of 5 or more is an additional parameter, ip its place in the instrument's list.
// An `error` flag is set to 1 when a mapping failed (the user was told), else 0.

#include <cstdint>

#include "core/memory.h"
#include "core/return_code.h"
#include "soundobjects/csound_instruments.h"
#include "timing/parameter_streaks.h"

// Fits Regression r through the six points of slot j (points: the control's six point
// handles; r's xlog and ylog are read). 1 fitted; 0 a point is unset (r the identity);
// -4 the points are not monotonous or the x not increasing (told in the Message window).
int Findabc(const Hdl<double>* points, int j, Regression* r);
// Fits the five controls of slot j. OK, or ABORT after "Incorrect mapping for ..." with
// the slot shown.
ReturnCode GetRegressions(int j);
// Fits every slot once (nothing to do while CompiledRegressions). OK or the first failure.
ReturnCode CompileRegressions();

// MIDI scale to instrument scale through Regression r of slot j; 0 with *error 1 (alerted)
// for a value off the fitted branch.
double XtoY(double x, const Regression* r, int* error, int j);
// Instrument scale back to the MIDI scale; 0 with *error 1 (alerted) when no value maps there.
double YtoX(double y, const Regression* r, int* error, int j);
// XtoY through the Regression of control (0..4) of slot j; any other control (or slot)
// gives x unchanged, without error.
double Remap(double x, int j, int control, int* error);

// A performance value combined with a score line's value of the same control, the score
// going from start to end over length ms and taken at position: ADD adds the difference to
// the control's default, MULT multiplies by the ratio to it. Volume multiplies (default
// DeftVolume), the other controls add (pitchbend 8191.5, modulation and pressure 0,
// panoramic DeftPanoramic), an additional parameter as its combinationtype says. value
// unchanged for an invalid slot or parameter, or a MULT default of 0.
double CombineScoreValues(double value, double position, double length, double start, double end, int j,
                          int control, int ip);

// The GEN number of the function table of control (0..4) of slot j, or of its additional
// parameter ip (control 5 or more); 7 when there is no such slot or parameter.
int GetGENtype(int j, int ip, int control);

// One point of a cut table: ms from the start of the cut, and the value there.
struct CutPoint {
  double x;
  double value;
};
// The part of a breakpoint table that a note covers; points is owned by the cut.
struct CutTable {
  int32_t n = 0;
  Hdl<CutPoint> points = nullptr;
};
// Cuts the imax points of coords between the fractions alpha1 < alpha2 of its span (the
// last point's x), into *cut (freed first): the value at the start, the points strictly
// inside, the value at the end, with x from the start of the cut. 1 made (3 points or
// more); 0 nothing usable (cut empty); -4 out of memory.
int GetPartOfTable(CutTable* cut, double alpha1, double alpha2, int32_t imax, Hdl<Coordinates> coords);
// Frees the cut's points; n 0.
void ReleaseCut(CutTable* cut);
