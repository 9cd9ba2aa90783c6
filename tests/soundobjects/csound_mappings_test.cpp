// Csound value mappings: the fit through three points, the mappings both ways, the
// combination of score and performance values, and the cut of breakpoint tables.

#include <cmath>
#include <string>

#include "core/default_performance_values.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "tests/soundobjects/csound_fixture.h"

namespace {

// Checks that the three points of a control become a mapping that runs both ways, and how such
// mappings, score values and breakpoint tables are used when a statement is made. A test stores
// points in an instrument slot with Points, has GetRegressions or CompileRegressions fit them, and
// then reads the fitted Regression or sends values through XtoY, YtoX and Remap. The order counts:
// a mapping follows changed points or log flags only after a new fit. An expected alert is
// announced to the responder before the call that raises it.
class CsoundMappings : public CsoundTest {
 protected:
  // Takes the control first so that the slot can default to 0. The reference leads into the stored
  // regression, so a test can set its log flags before a fit.
  Regression& R(int control, int j = 0) { return *RegressionOf(j, control); }
  // With n at 0 the points are never touched, so a refused cut compares equal to an empty list.
  std::vector<std::pair<double, double>> CutPoints(const CutTable& cut) {
    std::vector<std::pair<double, double>> v;
    for (int32_t i = 0; i < cut.n; ++i) v.emplace_back((*cut.points)[i].x, (*cut.points)[i].value);
    return v;
  }
};

TEST_F(CsoundMappings, FittingThreePoints) {
  const struct {
    const char* what;
    std::vector<double> points;   // x1 x2 x3 y1 y2 y3 of volume
    // One parabola serves both segments only if its vertex lies outside x1..x3. Through 0, 80, 127
    // the vertex is at 189.5 and both flags are 1; through 0, 100, 127 it would be at 119.5,
    // before 127, so one segment has to be straight.
    int quad12, quad23;
    // Where a parabola meets a straight segment they share the slope at x2. In the third case that
    // slope is 27 / 63, which puts x = 32 at 68.1429; the single parabola would have given
    // 59.1429.
    std::vector<std::pair<double, double>> xy;   // values mapped forth (and back)
  } kCases[] = {
      {"collinear: two straight segments", {0., 8191.5, 16383., -200., 0., 200.}, 0, 0,
       {{8191.5, 0.}, {16383., 200.}, {0., -200.}, {4095.75, -100.}}},
      {"one parabola, its vertex beyond x3", {0., 64., 127., 0., 80., 127.}, 1, 1,
       {{64., 80.}, {32., 44.0635}, {127., 127.}, {0., 0.}}},
      {"a parabola joined to the straight segment 2", {0., 64., 127., 0., 100., 127.}, 1, 0,
       {{95.5, 113.5}, {32., 68.1429}, {64., 100.}, {127., 127.}}},
      {"a straight segment 1 joined to a parabola", {0., 64., 127., 0., 20., 127.}, 0, 1,
       {{32., 10.}, {64., 20.}, {127., 127.}}},
      {"decreasing", {0., 64., 127., 127., 40., 0.}, 1, 1, {{0., 127.}, {64., 40.}, {127., 0.}}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.what);
    Points(0, IVOLUME, k.points);
    ASSERT_EQ(GetRegressions(0), OK);
    EXPECT_EQ(R(IVOLUME).quad12, k.quad12);
    EXPECT_EQ(R(IVOLUME).quad23, k.quad23);
    for (const auto& [x, y] : k.xy) {
      // Starts at -1 so that the check for 0 proves that XtoY wrote the flag.
      int error = -1;
      EXPECT_NEAR(XtoY(x, &R(IVOLUME), &error, 0), y, 0.0001) << x;
      EXPECT_EQ(error, 0);
      EXPECT_NEAR(YtoX(y, &R(IVOLUME), &error, 0), x, 0.001) << y;
      EXPECT_EQ(error, 0);
    }
  }
  // The default pitchbend: slope 400 / 16383 cents.
  ASSERT_EQ(GetRegressions(0), OK);
  EXPECT_EQ(R(IPITCHBEND).quad12 + R(IPITCHBEND).quad23, 0);
  EXPECT_DOUBLE_EQ(R(IPITCHBEND).a12, 400. / 16383.);
  EXPECT_DOUBLE_EQ(R(IPITCHBEND).a23, 400. / 16383.);
}

TEST_F(CsoundMappings, ExponentialAxes) {
  // The x scale logarithmic: values go through exp(6 x / 127) first; they still map both ways.
  Points(0, IVOLUME, {0., 64., 127., 0., 50., 127.});
  // The flag is set before the fit, because the fit works on the transformed points: x 0, 64 and
  // 127 become about 1, 20.6 and 403.4.
  R(IVOLUME).xlog = 1;
  ASSERT_EQ(GetRegressions(0), OK);
  EXPECT_DOUBLE_EQ(R(IVOLUME).xfactor, 6. / 127.);
  int error = 0;
  for (double x : {0., 20., 64., 100., 127.}) {
    const double y = XtoY(x, &R(IVOLUME), &error, 0);
    EXPECT_EQ(error, 0);
    EXPECT_NEAR(YtoX(y, &R(IVOLUME), &error, 0), x, 0.001) << x;
  }
  EXPECT_NEAR(XtoY(64., &R(IVOLUME), &error, 0), 50., 1e-9);
  // The y scale logarithmic instead.
  R(IVOLUME).xlog = 0;
  R(IVOLUME).ylog = 1;
  Points(0, IVOLUME, {0., 64., 127., 1., 50., 127.});
  ASSERT_EQ(GetRegressions(0), OK);
  for (const auto& [x, y] : {std::pair{0., 1.}, {64., 50.}, {127., 127.}})
    EXPECT_NEAR(XtoY(x, &R(IVOLUME), &error, 0), y, 1e-6) << x;
  EXPECT_EQ(error, 0);
}

// Incomplete points and wrong points are told apart: the first are accepted with OK and leave
// values unchanged, the second stop CompileRegressions with ABORT.
TEST_F(CsoundMappings, PointsThatGiveNoMapping) {
  // Incomplete: the identity, and the log flags cleared.
  R(IVOLUME).xlog = 1;
  ASSERT_EQ(GetRegressions(0), OK);
  int error = 0;
  EXPECT_EQ(XtoY(77., &R(IVOLUME), &error, 0), 77.);
  EXPECT_EQ(YtoX(77., &R(IVOLUME), &error, 0), 77.);
  EXPECT_EQ(R(IVOLUME).xlog + R(IVOLUME).ylog, 0);
  EXPECT_EQ(R(IPITCHBEND).xlog + R(IPITCHBEND).ylog, 2);   // complete: kept
  // Not monotonous, or x not increasing.
  for (const std::vector<double>& points : {std::vector<double>{0., 64., 64., 0., 64., 127.},
                                            std::vector<double>{0., 64., 127., 0., 127., 64.}}) {
    // The first set has x2 equal to x3, so segment 2 has no width. The second rises to 127 and
    // falls back to 64, so a y of 100 would have two x values.
    Points(0, IPANORAMIC, points);
    responder.ExpectAlert("Incorrect mapping for panoramic");
    EXPECT_EQ(CompileRegressions(), ABORT);
    EXPECT_EQ(CompiledRegressions, 0);
    EXPECT_EQ(U8(WindowText(wMessage)),
              "Can't determine mapping because functions are not monotonous, or xvalues are not crescent");
  }
  // The controls are fitted in the dialog's order: pressure before modulation.
  Points(0, IPANORAMIC, {0., 64., 127., 0., 64., 127.});
  Points(0, IMODULATION, {0., 1., 1., 0., 1., 2.});
  Points(0, IPRESSURE, {0., 1., 1., 0., 1., 2.});
  // The modulation points are just as wrong, but a single alert is expected: the fit stops at the
  // first control that fails.
  responder.ExpectAlert("Incorrect mapping for pressure");
  EXPECT_EQ(CompileRegressions(), ABORT);
}

TEST_F(CsoundMappings, CompilingEverySlotOnce) {
  ASSERT_EQ(ResizeCsoundInstrumentsSpace(2), OK);
  Points(1, IVOLUME, {0., 64., 127., 0., 100., 127.});
  ASSERT_EQ(CompileRegressions(), OK);
  EXPECT_EQ(CompiledRegressions, 1);
  // The parabola through all three points would turn at 119.5, short of 127, so segment 2 stays
  // straight.
  EXPECT_EQ(R(IVOLUME, 1).quad23, 0);
  // Compiled: the table is not fitted again until it changes.
  Points(1, IVOLUME, {0., 64., 64., 0., 100., 127.});
  // Set by hand, the flag hides the bad table from CompileRegressions; once it is back to 0 the
  // same table is fitted and refused.
  CompiledRegressions = 1;
  EXPECT_EQ(CompileRegressions(), OK);
  CompiledRegressions = 0;
  responder.ExpectAlert("Incorrect mapping for volume");
  EXPECT_EQ(CompileRegressions(), ABORT);
  // The slot that failed is left as the current instrument.
  EXPECT_EQ(iCsoundInstrument, 1);
}

TEST_F(CsoundMappings, ValuesOffTheFittedBranch) {
  (*p_CsInstrumentIndex)[0] = 3;
  // This is y = 1.50397 x - 0.00396825 x², with its top at x = 189.5, y = 142.5. An x of 200 lies
  // past the top, on the branch that belongs to no segment.
  Points(0, IVOLUME, {0., 64., 127., 0., 80., 127.});
  ASSERT_EQ(CompileRegressions(), OK);
  int error = 0;
  responder.ExpectAlert("Parameter value ‘200.00’ is out of range…\rCheck parameter mappings in Csound instrument 3");
  // The result 0 is also what a valid x of 0 gives, so only the error flag tells a failure.
  EXPECT_EQ(Remap(200., 0, IVOLUME, &error), 0.);
  EXPECT_EQ(error, 1);
  responder.ExpectAlert(
      "Parameter value ‘150.00’ does not match specified range: check parameter mappings in Csound instrument 3");
  EXPECT_EQ(YtoX(150., &R(IVOLUME), &error, 0), 0.);   // above the top of the parabola, 142.5
  EXPECT_EQ(error, 1);
  // A straight segment of slope 0 can't be mapped back.
  Regression flat = R(IVOLUME);
  flat.quad12 = 0;
  flat.a12 = 0.;
  responder.ExpectAlert("does not match specified range");
  EXPECT_EQ(YtoX(10., &flat, &error, 0), 0.);
  // Controls other than the five map to themselves.
  EXPECT_EQ(Remap(200., 0, 7, &error), 200.);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(Remap(200., 3, IVOLUME, &error), 200.);
}

// The score's value is read on the straight line from start to end at the given position, then
// joined to the performance's value relative to the control's default.
TEST_F(CsoundMappings, CombiningScoreAndPerformanceValues) {
  DeftVolume = 90;
  DeftPanoramic = 64;
  CsoundInstrument& in = (*p_CsInstrument)[0];
  // The bound for ip: 2 is already past the end, and like -1 it leaves the value as it was.
  in.ipmax = 2;
  in.paramlist = GiveSpaceFor<CsoundParameter>(2);
  ASSERT_NE(in.paramlist, nullptr);
  (*in.paramlist)[0] = CsoundParameter{nullptr, nullptr, MULT, 10, -1, -1, 9, 5, 2.};
  (*in.paramlist)[1] = CsoundParameter{nullptr, nullptr, ADD, 11, -1, -1, 9, 6, 1.};
  const struct {
    int control, ip;
    // Volume at 500 of 1000: the line from 90 to 45 gives 67.5, and 100 * 67.5 / 90 = 75. The
    // pitchbend adds the distance from its centre: 8191.5 + 10000 - 8191.5 = 10000. For the
    // parameters, MULT gives 3 * 4 / 2 = 6 and ADD gives 3 + 4 - 1 = 6.
    double value, position, start, end, expected;
  } kCases[] = {
      {IVOLUME, -1, 100., 0., 90., 45., 100.},       {IVOLUME, -1, 100., 1000., 90., 45., 50.},
      {IVOLUME, -1, 100., 500., 90., 45., 75.},       {IPITCHBEND, -1, 8191.5, 0., 10000., 0., 10000.},
      {IMODULATION, -1, 10., 0., 5., 5., 15.},        {IPRESSURE, -1, 10., 0., 5., 5., 15.},
      {IPANORAMIC, -1, 64., 0., 100., 100., 100.},    {5, 0, 3., 0., 4., 4., 6.},
      {6, 1, 3., 0., 4., 4., 6.},                     {5, 2, 3., 0., 4., 4., 3.},   // no parameter 2
      {5, -1, 3., 0., 4., 4., 3.},
  };
  for (const auto& k : kCases)
    EXPECT_DOUBLE_EQ(CombineScoreValues(k.value, k.position, 1000., k.start, k.end, 0, k.control, k.ip), k.expected)
        << k.control << " " << k.position;
  (*in.paramlist)[0].defaultvalue = 0.;   // a multiplication by a ratio to 0 changes nothing
  EXPECT_EQ(CombineScoreValues(3., 0., 1000., 4., 4., 0, 5, 0), 3.);
  EXPECT_EQ(CombineScoreValues(3., 0., 1000., 4., 4., 1, 5, 0), 3.);   // no slot 1
}

TEST_F(CsoundMappings, TheGENOfEachControl) {
  CsoundInstrument& in = (*p_CsInstrument)[0];
  // Five different numbers, so that a control reading another one's field shows up.
  in.pitchbendGEN = 1;
  in.volumeGEN = 2;
  in.pressureGEN = 3;
  in.modulationGEN = 4;
  in.panoramicGEN = 5;
  in.ipmax = 1;
  in.paramlist = GiveSpaceFor<CsoundParameter>(1);
  ASSERT_NE(in.paramlist, nullptr);
  (*in.paramlist)[0] = CsoundParameter{nullptr, nullptr, ADD, 10, -1, -1, 9, 5, 0.};
  EXPECT_EQ(GetGENtype(0, -1, IPITCHBEND), 1);
  EXPECT_EQ(GetGENtype(0, -1, IVOLUME), 2);
  EXPECT_EQ(GetGENtype(0, -1, IMODULATION), 4);   // control 2 is modulation,
  EXPECT_EQ(GetGENtype(0, -1, IPRESSURE), 3);     // stored after pressure
  EXPECT_EQ(GetGENtype(0, -1, IPANORAMIC), 5);
  EXPECT_EQ(GetGENtype(0, 0, 5), 9);
  // 7 is the answer when the parameter or the slot does not exist; index 1 is already beyond
  // ipmax.
  EXPECT_EQ(GetGENtype(0, 1, 5), 7);
  EXPECT_EQ(GetGENtype(0, -1, 5), 7);
  EXPECT_EQ(GetGENtype(4, -1, IVOLUME), 7);
}

TEST_F(CsoundMappings, CuttingABreakpointTable) {
  const struct {
    std::vector<std::pair<int32_t, double>> table;
    // Fractions of the table's length, held within 0 and 1. In the second case 0.25 and 0.75 of
    // 1000 cut at 250 and 750, where the values are interpolated to 25 and 75; the abscissas are
    // then shifted to start at 0.
    double alpha1, alpha2;
    // 1 when a cut was made, 0 when there is none: a table of two points gives 0, since the cut
    // would hold nothing but its ends.
    int result;
    std::vector<std::pair<double, double>> cut;
  } kCases[] = {
      {{{0, 0.}, {1000, 100.}}, 0.25, 0.75, 0, {}},
      {{{0, 0.}, {500, 50.}, {1000, 100.}}, 0.25, 0.75, 1, {{0., 25.}, {250., 50.}, {500., 75.}}},
      {{{0, 0.}, {500, 50.}, {1000, 100.}}, 0., 1., 1, {{0., 0.}, {500., 50.}, {1000., 100.}}},
      {{{0, 0.}, {500, 50.}, {1000, 100.}}, -1., 2., 1, {{0., 0.}, {500., 50.}, {1000., 100.}}},
      {{{0, 0.}, {100, 10.}, {200, 0.}, {300, 10.}, {400, 0.}}, 0.25, 1., 1,
       {{0., 10.}, {100., 0.}, {200., 10.}, {300., 0.}}},
      {{{0, 0.}, {500, 50.}, {1000, 100.}}, 0.6, 0.6, 0, {}},
      {{{0, 0.}, {500, 50.}, {1000, 100.}}, 0.7, 0.6, 0, {}},
      {{{0, 0.}, {500, 50.}, {400, 100.}}, 0., 1., 0, {}},   // abscissas that go back
      {{{0, 100.}}, 0., 1., 0, {}},   // one point: nothing to cut
  };
  for (const auto& k : kCases) {
    CutTable cut;
    Hdl<Coordinates> table = Table(k.table);
    EXPECT_EQ(GetPartOfTable(&cut, k.alpha1, k.alpha2, HandleCount(table), table), k.result) << k.alpha1;
    EXPECT_EQ(CutPoints(cut), k.cut) << k.alpha1;
    // Runs after a result of 0 too, so it has to accept an empty cut.
    ReleaseCut(&cut);
  }
  CutTable cut;
  EXPECT_EQ(GetPartOfTable(&cut, 0., 1., 3, nullptr), 0);
  Hdl<Coordinates> table = Table({{0, 0.}, {500, 50.}, {1000, 100.}});
  EXPECT_EQ(GetPartOfTable(&cut, 0., 1., 4, table), 0);   // more points than the table holds
  EXPECT_EQ(GetPartOfTable(&cut, 0., 1., 0, table), 0);
  responder.ExpectAlert("QM2 ran out of memory");
  // Armed only after the table is built, so the allocation that fails is the one inside
  // GetPartOfTable. Its -4 sets this apart from 0, nothing to cut.
  plat::FailNextAllocations(1);
  EXPECT_EQ(GetPartOfTable(&cut, 0., 1., 3, table), -4);
  EXPECT_EQ(cut.n, 0);
}

}  // namespace
