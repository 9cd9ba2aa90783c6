/*
 * Fits curves through an instrument's mapping points and evaluates them to carry values between
 * the MIDI scale and the instrument's scale. CompileRegressions runs GetRegressions on each slot,
 * which has Findabc turn the points into coefficients and stores them in the slot's Regression.
 * XtoY, YtoX and Remap then only read those coefficients, so the fit has to come first.
 * Coefficients and middle point are kept in the transformed (exponential) units when one log flag
 * is set, so flags and factors must stay as they were at the fit. The remaining functions merge
 * score values with performance values and cut breakpoint tables for function tables.
 */
#include "soundobjects/csound_mappings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/default_performance_values.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/return_code.h"
#include "core/windows.h"
#include "platform/macroman.h"
#include "soundobjects/csound_instruments_dialog.h"

namespace {

// Whether the axes are transformed: only one of the two log flags set.
bool XTransformed(const Regression& r) { return r.xlog && !r.ylog; }
// With both flags set, neither function is true, and the fit is made on plain axes.
bool YTransformed(const Regression& r) { return r.ylog && !r.xlog; }

int32_t InstrumentNumber(int j) { return IsInstrumentSlot(j) ? (*p_CsInstrumentIndex)[j] : -1; }

// Brings slot j up in the instruments window, so that the user can mend it.
void ShowFaultySlot(int j) {
  if (!IsInstrumentSlot(j)) return;
  iCsoundInstrument = j;
  SetCsoundInstrument(j, -1);
}

// The format must take a string, then a long. The 0 returned is also a possible mapped value, so
// only *error tells a failure.
double MappingFailed(int* error, int j, const char* format, double value) {
  ShowFaultySlot(j);
  char line[kMessageSize];
  std::snprintf(line, sizeof line, format, FixedText(value, 2).c_str(), static_cast<long>(InstrumentNumber(j)));
  Alert1(line);
  if (error) *error = 1;
  return 0.;
}

double XtoYFailed(double x, int* error, int j) {
  return MappingFailed(error, j, "Parameter value ‘%s’ is out of range…\rCheck parameter mappings in Csound instrument %ld"_mr,
                       x);
}

double YtoXFailed(double y, int* error, int j, const char* cause) {
  if (Beta) Alert1(cause);
  return MappingFailed(
      error, j, "Parameter value ‘%s’ does not match specified range: check parameter mappings in Csound instrument %ld"_mr,
      y);
}

// The value of the score at position of length, going from start to end.
double ScoreValueAt(double position, double length, double start, double end) {
  // The end cases also keep a zero length out of the division. Position 250 of 1000 from 40 to 80
  // gives 50.
  if (position == 0. || length == 0.) return start;
  if (position == length) return end;
  return start + (end - start) * position / length;
}

// The value of the table at X, interpolated between the points around it. The index of the
// first point at or after X goes to *at. false when no point is there or the x do not increase.
bool ValueAt(double X, int32_t imax, const Coordinates* p, int32_t* at, double* value) {
  int32_t i = 0;
  while (i < imax && p[i].x < X) ++i;
  // X lies past the last point. An X equal to the last x still finds that point.
  if (i >= imax) return false;
  *at = i;
  // At or before the first point its value holds; nothing is extrapolated.
  if (i == 0) {
    *value = p[0].y;
    return true;
  }
  // Equal x would divide by zero below. Between (0, 10) and (100, 30), X = 25 gives 15.
  if (p[i - 1].x >= p[i].x) return false;
  *value = p[i - 1].y + (p[i].y - p[i - 1].y) * (X - p[i - 1].x) / (p[i].x - p[i - 1].x);
  return true;
}

}  // namespace

// Starts from the identity (y = 0x² + 1x + 0, used on both segments), so an unset point leaves r
// usable. Depending on the shape it then ends with one parabola, a parabola and a line, or two
// lines.
int Findabc(const Hdl<double>* points, int j, Regression* r) {
  if (points == nullptr || r == nullptr || !IsInstrumentSlot(j)) return 0;
  r->a = 0.;
  r->b = 1.;
  r->c = 0.;
  r->quad12 = r->quad23 = 1;
  r->x2 = r->y2 = 0.;
  r->increasing = 1;
  double v[kMappingPoints];
  for (int k = 0; k < kMappingPoints; ++k) {
    if (points[k] == nullptr || HandleCount(points[k]) <= j) return 0;
    v[k] = (*points[k])[j];
    // Written as a negated test so that a NaN is refused along with the unset value.
    if (!(v[k] < Infpos)) return 0;
  }
  double x1 = v[0], x2 = v[1], x3 = v[2], y1 = v[3], y2 = v[4], y3 = v[5];
  r->x2 = x2;
  r->y2 = y2;
  r->increasing = y1 < y2;
  // The product is negative only when y2 lies strictly between y1 and y3: 0, 64, 127 passes, while
  // 0, 100, 50 or two equal neighbours fail.
  if (!(x1 < x2 && x2 < x3 && (y2 - y1) * (y2 - y3) < 0.)) {
    ShowMessage(1, wMessage, "Can't determine mapping because functions are not monotonous, or xvalues are not crescent");
    return -4;
  }
  if (XTransformed(*r)) {
    // Scales the largest magnitude to an exponent of 6, which keeps exp() within about 0.0025 to
    // 403. For x = 0, 64, 127 the axis becomes 1, 20.6, 403.4.
    r->xfactor = 6. / std::max({std::fabs(x1), std::fabs(x2), std::fabs(x3)});
    x1 = std::exp(r->xfactor * x1);
    x2 = std::exp(r->xfactor * x2);
    x3 = std::exp(r->xfactor * x3);
    // XtoY compares the transformed x with this, so the middle point must be in the same units.
    r->x2 = x2;
  } else if (YTransformed(*r)) {
    r->yfactor = 6. / std::max({std::fabs(y1), std::fabs(y2), std::fabs(y3)});
    y1 = std::exp(r->yfactor * y1);
    y2 = std::exp(r->yfactor * y2);
    y3 = std::exp(r->yfactor * y3);
    r->y2 = y2;
  }
  const double l = (y2 - y1) / (x2 - x1), m = (y3 - y2) / (x3 - x2);
  // Measures how far the middle point lies from the chord between the outer two, as a share of the
  // y range. Under 1% the parabola is not worth solving; it also keeps a zero r->a out of the
  // vertex division.
  bool straight = std::fabs(((y3 - y1) / (x3 - x1) * (x2 - x1) + y1 - y2) / (y3 - y1)) < 0.01;
  if (!straight) {
    // D is, up to sign, the product of the three x differences; when the points are very close
    // together the division would be unstable, and two lines are used.
    const double D = x1 * x1 * (x2 - x3) + x2 * x2 * (x3 - x1) + x3 * x3 * (x1 - x2);
    if (std::fabs(D) < 0.001) {
      straight = true;
    } else {
      r->a = ((x2 - x3) * y1 + (x3 - x1) * y2 + (x1 - x2) * y3) / D;
      r->b = (x1 * x1 * (y2 - y3) + x2 * x2 * (y3 - y1) + x3 * x3 * (y1 - y2)) / D;
      r->c = (x1 * x1 * (x2 * y3 - x3 * y2) + x2 * x2 * (x3 * y1 - x1 * y3) + x3 * x3 * (x1 * y2 - x2 * y1)) / D;
      const double vertex = -0.5 * r->b / r->a;
      if (vertex > x1 && vertex < x2) {
        // Segment 1 would turn back: a straight line there, and a parabola on segment 2
        // that leaves x2 with the line's slope.
        r->quad12 = 0;
        // E equals (x2 - x3)². For points (0, 0), (10, 1), (20, 12) the first parabola has its
        // vertex at 4; the line has slope 0.1 and the new parabola is 0.1x² - 1.9x + 10, with its
        // vertex at 9.5, outside segment 2.
        const double E = (x2 - x3) * 2. * x2 - (x2 * x2 - x3 * x3);
        if (std::fabs(E) < 0.001) {
          straight = true;
        } else {
          r->a = ((x2 - x3) * l - (y2 - y3)) / E;
          r->b = ((y2 - y3) * 2. * x2 - (x2 * x2 - x3 * x3) * l) / E;
          r->c = ((x2 * y3 - x3 * y2) * 2. * x2 - (x2 * x2 * y3 - x3 * x3 * y2) + (x2 * x2 * x3 - x3 * x3 * x2) * l) / E;
        }
      } else if (vertex > x2 && vertex < x3) {
        // The mirror case: the line serves segment 2, and the parabola on segment 1 reaches x2
        // with the line's slope m.
        r->quad23 = 0;
        const double E = (x2 - x1) * 2. * x2 - (x2 * x2 - x1 * x1);
        if (std::fabs(E) < 0.001) {
          straight = true;
        } else {
          r->a = ((x2 - x1) * m - (y2 - y1)) / E;
          r->b = ((y2 - y1) * 2. * x2 - (x2 * x2 - x1 * x1) * m) / E;
          r->c = ((x2 * y1 - x1 * y2) * 2. * x2 - (x2 * x2 * y1 - x1 * x1 * y2) + (x2 * x2 * x1 - x1 * x1 * x2) * m) / E;
        }
      } else {
        // The line coefficients are not set on this path; they are not read while both quad flags
        // are 1.
        return 1;   // monotonous on both segments: the parabola serves everywhere
      }
    }
  }
  // Also catches the cases where E was too small, whose quad flags would otherwise still claim a
  // parabola.
  if (straight) r->quad12 = r->quad23 = 0;
  r->a12 = l;
  r->b12 = y1 - l * x1;
  r->a23 = m;
  r->b23 = y2 - m * x2;
  return 1;
}

// Stops at the first control that fails; controls fitted before it in the same call keep their new
// fit.
ReturnCode GetRegressions(int j) {
  if (!IsInstrumentSlot(j)) return ABORT;
  PleaseWait();
  struct Fit {
    int control;
    const char* failure;
  };
  static constexpr Fit kDialogOrder[] = {{IPITCHBEND, "Incorrect mapping for pitchbend"},
                                         {IVOLUME, "Incorrect mapping for volume"},
                                         {IPRESSURE, "Incorrect mapping for pressure"},
                                         {IMODULATION, "Incorrect mapping for modulation"},
                                         {IPANORAMIC, "Incorrect mapping for panoramic"}};
  for (const Fit& f : kDialogOrder) {
    // A copy, so that the log flags reach the fit and a failed fit changes nothing.
    Regression r = *RegressionOf(j, f.control);
    const int result = Findabc(MappingPointsOf(f.control), j, &r);
    if (result == -4) {
      Alert1(f.failure);
      TellFailure(f.failure);
      iCsoundInstrument = j;
      SetCsoundInstrument(j, -1);
      ShowWindowInFront(wCsoundInstruments);
      return ABORT;
    }
    // The identity must run on plain axes: a log flag left set would make XtoY return an
    // exponential or a logarithm instead of x.
    if (result == 0) r.xlog = r.ylog = 0;
    *RegressionOf(j, f.control) = r;
  }
  // The step above may have cleared log flags that the dialog is showing.
  if (j == iCsoundInstrument) SetCsoundLogButtons(j);
  return OK;
}

// The flag is set only after every slot has passed, so a failure makes the next call start again
// from slot 0. While it is set, changed points or log flags are not refitted here.
ReturnCode CompileRegressions() {
  if (CompiledRegressions) return OK;
  for (int j = 0; j < Jinstr; ++j) {
    const int r = GetRegressions(j);
    if (r != OK) return r;
  }
  CompiledRegressions = 1;
  return OK;
}

// Transforms x if needed, picks the segment by the middle point, evaluates it, then undoes a y
// transform. x2 itself falls in the second segment; both segments meet there, so the choice
// doesn't change the value.
double XtoY(double x, const Regression* r, int* error, int j) {
  if (error) *error = 0;
  if (r == nullptr) return x;
  const double f = XTransformed(*r) ? std::exp(x * r->xfactor) : x;
  const bool first = f < r->x2;
  double y;
  if (!(first ? r->quad12 : r->quad23)) {
    y = first ? r->a12 * f + r->b12 : r->a23 * f + r->b23;
  } else {
    // The identity has a = 0 and thus no vertex; it skips the test and yields x.
    if (r->a != 0.) {
      const double vertex = -0.5 * r->b / r->a;
      // Beyond the vertex the parabola turns back: the value is off the monotonous branch.
      if ((vertex - r->x2) * (vertex - f) < 0.) return XtoYFailed(x, error, j);
    }
    y = (r->a * f + r->b) * f + r->c;
  }
  if (YTransformed(*r)) {
    // The fitted curve may drop to 0 or below outside the three points, where no logarithm exists.
    if (!(y > 0.)) return XtoYFailed(x, error, j);
    return std::log(y) / r->yfactor;
  }
  return y;
}

double YtoX(double y, const Regression* r, int* error, int j) {
  if (error) *error = 0;
  if (r == nullptr) return y;
  const double f = YTransformed(*r) ? std::exp(y * r->yfactor) : y;
  // On a falling curve the first segment holds the values above y2, so the comparison turns round.
  const bool first = r->increasing ? f <= r->y2 : f > r->y2;
  double root;
  if (!(first ? r->quad12 : r->quad23)) {
    const double slope = first ? r->a12 : r->a23;
    if (slope == 0.)
      return YtoXFailed(y, error, j, first ? "Err. YtoX(). p_r->a12 == 0" : "Err. YtoX(). p_r->a23 == 0");
    root = (f - (first ? r->b12 : r->b23)) / slope;
  } else {
    // A parabola segment with a = 0 is the identity left by Findabc, and the quadratic formula
    // would divide by zero.
    if (r->a == 0.) return y;
    // Solves ax² + bx + (c - f) = 0. With 0.1x² - 1.9x + 10 and f = 12, delta is 4.41 and the
    // roots are -1 and 20; x2 = 10 lies right of the vertex 9.5, so 20 is taken.
    const double delta = r->b * r->b - 4. * r->a * (r->c - f);
    if (delta < 0.) return YtoXFailed(y, error, j, "Err. YtoX(). delta < 0");
    const double vertex = -0.5 * r->b / r->a;
    const double r1 = (-r->b - std::sqrt(delta)) * 0.5 / r->a;
    const double r2 = (std::sqrt(delta) - r->b) * 0.5 / r->a;
    // The root on the branch that holds the middle point.
    if ((vertex - r1) * (vertex - r->x2) >= 0.) root = r1;
    else if ((vertex - r2) * (vertex - r->x2) >= 0.) root = r2;
    else return YtoXFailed(y, error, j, "Err. YtoX(). ((xmin - p_r->x2) * (xmin - x) < 0.)");
  }
  if (XTransformed(*r)) {
    if (!(root > 0.)) return YtoXFailed(y, error, j, "Overflow in parameter mapping (log of a negative number)");
    return std::log(root) / r->xfactor;
  }
  return root;
}

// Additional parameters pass through unchanged, so callers needn't test the control first.
double Remap(double x, int j, int control, int* error) {
  if (error) *error = 0;
  const Regression* r = RegressionOf(j, control);
  if (r == nullptr) return x;
  return XtoY(x, r, error, j);
}

// FillParameter passes position and length 0 to combine with a single score value; function tables
// pass each point's own position. For pitchbend, 9000 with a score value of 9191.5 gives 10000.
double CombineScoreValues(double value, double position, double length, double start, double end, int j,
                          int control, int ip) {
  const double score = ScoreValueAt(position, length, start, end);
  char type;
  double deflt;
  switch (control) {
    case IPITCHBEND: type = ADD; deflt = 8191.5; break;
    case IVOLUME: type = MULT; deflt = DeftVolume; break;
    case IMODULATION:
    case IPRESSURE: type = ADD; deflt = 0.; break;
    case IPANORAMIC: type = ADD; deflt = DeftPanoramic; break;
    default: {
      if (control < 0 || !IsInstrumentSlot(j)) return value;
      const CsoundInstrument& in = (*p_CsInstrument)[j];
      // ip is checked against both the declared count and the handle's real size before the list
      // is read.
      if (in.paramlist == nullptr || ip < 0 || ip >= in.ipmax || ip >= HandleCount(in.paramlist)) {
        if (Beta) Alert1("Err. CombineScoreValues(). Bad parameter");
        return value;
      }
      const CsoundParameter& p = (*in.paramlist)[ip];
      type = p.combinationtype;
      deflt = p.defaultvalue;
    }
  }
  if (type == ADD) return value + score - deflt;
  if (type == MULT) return deflt == 0. ? value : value * score / deflt;
  return value;
}

// GEN 7 as the fallback matches the value, length, value layout that MakeCsoundFunctionTable
// writes: straight segments.
int GetGENtype(int j, int ip, int control) {
  if (!IsInstrumentSlot(j)) return 7;
  const CsoundInstrument& in = (*p_CsInstrument)[j];
  switch (control) {
    case IPITCHBEND: return in.pitchbendGEN;
    case IVOLUME: return in.volumeGEN;
    case IMODULATION: return in.modulationGEN;
    case IPRESSURE: return in.pressureGEN;
    case IPANORAMIC: return in.panoramicGEN;
    default:
      if (control < 0 || ip < 0 || in.paramlist == nullptr || ip >= in.ipmax || ip >= HandleCount(in.paramlist)) {
        if (Beta) Alert1("Err. GetGENtype(). Bad parameter");
        return 7;
      }
      return (*in.paramlist)[ip].GENtype;
  }
}

// CutTable has no destructor, so whoever receives a cut must call this on each way out.
void ReleaseCut(CutTable* cut) {
  if (cut == nullptr) return;
  MyDisposeHandle(&cut->points);
  cut->n = 0;
}

int GetPartOfTable(CutTable* cut, double alpha1, double alpha2, int32_t imax, Hdl<Coordinates> coords) {
  if (cut == nullptr) return 0;
  // Emptied before any check, so every failing return leaves an empty cut and not the previous
  // one.
  ReleaseCut(cut);
  alpha1 = std::clamp(alpha1, 0., 1.);
  alpha2 = std::clamp(alpha2, 0., 1.);
  if (!(alpha2 > alpha1)) return 0;
  if (imax < 1 || coords == nullptr || imax > HandleCount(coords)) return 0;
  // Fractions are taken of the last x, which supposes a table that starts at 0.
  const double span = (*coords)[imax - 1].x;
  const double X1 = alpha1 * span, X2 = alpha2 * span;
  int32_t i1 = 0, i2 = 0;
  double v1 = 0., v2 = 0.;
  if (!ValueAt(X1, imax, *coords, &i1, &v1) || !ValueAt(X2, imax, *coords, &i2, &v2)) return 0;
  // The cut's first and last points are its own: a table of one or two points gives
  // more points than it has.
  Hdl<CutPoint> points = GiveSpaceFor<CutPoint>(imax + 2);
  if (points == nullptr) return -4;
  int32_t n = 0;
  (*points)[n++] = {0., v1};
  // Point i1 lies inside the cut only when it comes before X2's place; at X1 it is the
  // first point already.
  if (i1 < i2 && (*coords)[i1].y != v1) (*points)[n++] = {(*coords)[i1].x - X1, (*coords)[i1].y};
  // Point i2 is left out because it lies at or after X2, where the cut's own end point stands.
  // Cutting (0, 0), (100, 50), (200, 100) from 0.25 to 0.75 gives (0, 25), (50, 50), (100, 75).
  for (int32_t i = i1 + 1; i < i2 && n < imax - 1; ++i) (*points)[n++] = {(*coords)[i].x - X1, (*coords)[i].y};
  (*points)[n++] = {X2 - X1, v2};
  // Two points mean no breakpoint inside the note; the caller then writes no table and the start
  // and end arguments carry the change.
  if (n < 3) {
    MyDisposeHandle(&points);
    return 0;
  }
  cut->points = points;
  cut->n = n;
  return 1;
}
