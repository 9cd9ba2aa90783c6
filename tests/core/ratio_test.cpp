#include <cmath>
#include <limits>
#include <string>

#include "core/messages.h"
#include "core/ratio.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "tests/support/qm_test.h"

namespace {

using Ratio = QmTest;

constexpr double L = kRatioBound;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const std::string kNotice = "Formula is too complex. Roundings are performed…";

TEST_F(Ratio, GCDAndRound) {
  EXPECT_EQ(GCD(12, 18), 6u);
  EXPECT_EQ(GCD(18, 12), 6u);
  EXPECT_EQ(GCD(12.7, 18), 6u);   // truncation
  EXPECT_EQ(GCD(0, 5), 0u);
  EXPECT_EQ(GCD(5, 4294967295.), 0u);
  EXPECT_EQ(GCD(kNaN, 5), 0u);
  EXPECT_EQ(GCD(5, kInf), 0u);
  EXPECT_EQ(Round(2.5), 3.);
  EXPECT_EQ(Round(-2.5), -3.);
  EXPECT_EQ(Round(-2.4), -2.);
  EXPECT_EQ(Round(2.49), 2.);
  uint32_t quotient = 7, remainder = 7;
  EXPECT_EQ(Eucl(17, 5, &quotient, &remainder), 0);
  EXPECT_EQ(quotient, 3u);
  EXPECT_EQ(remainder, 2u);
  EXPECT_EQ(Eucl(17, 0, &quotient, &remainder), -1);
  EXPECT_EQ(quotient, 3u);   // untouched
}

TEST_F(Ratio, Simplify) {
  struct Case {
    double limit, p, q;
    int result;
    double p2, q2;
  };
  const Case cases[] = {
      {1000000, 6, 4, 1, 3, 2},
      {1000000, -6, 4, 1, -3, 2},
      {100, 999, 40, 1, 25, 1},   // 999 > 100: 100/4, then reduced
      {L, 0, 7, 1, 0, 1},
      {L, 3, 0, 0, 3, 0},
      {L, -3, 0, 0, -3, 0},
      {1000000, 2.5, 1, 1, 5, 2},
      {1000000, 0.5, 3, 1, 1, 6},
      {1000000, 1, 0.3333, 1, 3, 1},    // 3000.3/1000 keeps three decimals: 3000/1000
      {L, 1.005, 1, 1, 201, 200},       // a fraction above 0.001 is scaled
      {L, 1, 1.005, 1, 200, 201},
      {1000000, 6, -4, 1, -3, 2},   // the sign moves onto p
      {10, 1, 1000, 1, 0, 1},       // the numerator is rounded away: 0
      {10, 1000, 1, 0, 10, 0},      // the denominator is rounded away
      // Terms that are not numbers, or grow past any double, fail instead of looping.
      {L, kNaN, 3, 0, 0, 1},
      {L, 3, kInf, 0, 0, 1},
      {L, 1e308, 0.5, 0, 0, 1},
      {kNaN, 6, 4, 0, 0, 1},
      {-1, 6, 4, 0, 0, 1},          // a limit below 0 can't be met
  };
  for (const Case& c : cases) {
    double p2 = -99, q2 = -99;
    EXPECT_EQ(Simplify(c.limit, c.p, c.q, &p2, &q2), c.result) << c.p << "/" << c.q << " limit " << c.limit;
    EXPECT_EQ(p2, c.p2) << c.p << "/" << c.q;
    EXPECT_EQ(q2, c.q2) << c.p << "/" << c.q;
  }
}

TEST_F(Ratio, LCMAndItsTable) {
  int overflow = -1;
  EXPECT_EQ(LCM(4, 6, &overflow), 12.);
  EXPECT_EQ(overflow, 0);
  EXPECT_EQ(LCM(7, 7, &overflow), 7.);
  EXPECT_EQ(LCM(0, 3, &overflow), 0.);
  EXPECT_EQ(overflow, 1);
  EXPECT_EQ(LCM(kNaN, 3, &overflow), 0.);
  EXPECT_EQ(overflow, 1);
  EXPECT_EQ(WindowText(wInfo), "");
  EXPECT_EQ(LCM(5e9, 3, &overflow), 5e9);
  EXPECT_EQ(overflow, 1);
  EXPECT_EQ(U8(WindowText(wInfo)), kNotice);
  // Equal terms are their own multiple, whatever their size.
  EXPECT_EQ(LCM(5e9, 5e9, &overflow), 5e9);
  EXPECT_EQ(overflow, 0);
  EXPECT_EQ(LCM(0.5, 0.5, &overflow), 0.5);
  EXPECT_EQ(overflow, 0);

  const uint32_t a[] = {2, 3, 4};
  const uint32_t b[] = {3, 0, 5};
  const uint32_t c[] = {65536, 65537, 3};   // the product passes the bound: stops, flag clear
  const uint32_t d[] = {65535, 65537};      // a multiple of exactly 2^32 - 1 is too large
  EXPECT_EQ(LCMofTable(a, 3, &overflow), 12u);
  EXPECT_EQ(overflow, 0);
  EXPECT_EQ(LCMofTable(a, 0, &overflow), 1u);
  EXPECT_EQ(LCMofTable(b, 3, &overflow), 3u);
  EXPECT_EQ(overflow, 1);
  EXPECT_EQ(LCMofTable(c, 3, &overflow), 65536u * 65537u);
  EXPECT_EQ(overflow, 0);
  EXPECT_EQ(LCMofTable(d, 2, &overflow), 65535u);
  EXPECT_EQ(overflow, 0);
}

TEST_F(Ratio, MakeRatio) {
  struct Case {
    double limit, x;
    int result;
    double p, q;
  };
  const Case cases[] = {
      {L, 0.75, 1, 3, 4},
      {L, -0.1, 1, -1, 10},
      {50, 0.75, 1, 4, 5},
      {L, 0.0000000001, 1, 0, 1},
      {L, 12.5, 1, 25, 2},
      {50, 0.1, 1, 1, 10},    // at the threshold of a small limit: kept
      {1000000, 2000. / 3., 1, 666667, 1000},
      {100, 10.5, 1, 10, 1},   // snapped to 1 at one digit, then 10 at the limit
      {L, 1e300, 0, 1e9, 0},  // no denominator of at least 1 fits
      {L, kInf, 0, 0, 1},     // would never get below 10
      {L, kNaN, 0, 0, 1},
      {kNaN, 0.5, 0, 0, 1},   // the limit would never be reached
  };
  for (const Case& c : cases) {
    double p = -99, q = -99;
    EXPECT_EQ(MakeRatio(c.limit, c.x, &p, &q), c.result) << c.x;
    EXPECT_EQ(p, c.p) << c.x;
    EXPECT_EQ(q, c.q) << c.x;
  }
  EXPECT_EQ(U8(WindowText(wInfo)), kNotice);
}

TEST_F(Ratio, AddAndSubstract) {
  struct Case {
    double p1, q1, p2, q2;
    int result;
    double p, q;
  };
  const Case adds[] = {
      {1, 3, 1, 6, 1, 1, 2},
      {2, 4, 0, 5, 1, 2, 4},     // p2 = 0: p1/q1 unreduced
      {1, 2, -1, 2, 1, 0, 1},    // 0 is 0/1
      {-1, 2, -1, 2, 1, -1, 1},
      {1, 0, 1, 2, 0, -99, -99},
      {1, 2, 1, 0, 0, -99, -99},
      {kNaN, 2, 1, 2, 0, -99, -99},
      {1, 2, kInf, 2, 0, -99, -99},
  };
  for (const Case& c : adds) {
    double p = -99, q = -99;
    int approx = -1;
    EXPECT_EQ(Add(c.p1, c.q1, c.p2, c.q2, &p, &q, &approx), c.result) << c.p1 << "/" << c.q1 << " + " << c.p2;
    EXPECT_EQ(p, c.p) << c.p1 << "/" << c.q1 << " + " << c.p2 << "/" << c.q2;
    EXPECT_EQ(q, c.q) << c.p1 << "/" << c.q1 << " + " << c.p2 << "/" << c.q2;
    EXPECT_EQ(approx, 0);
  }
  // Denominators past the bound: approximated.
  double p = 0, q = 0;
  int approx = 0;
  EXPECT_EQ(Add(1, 5e9, 1, 3, &p, &q, &approx), 1);
  EXPECT_EQ(approx, 1);
  EXPECT_NEAR(p / q, 1. / 3. + 1. / 5e9, 1e-9);
  // 65535 * 65537 is exactly 2^32 - 1: no exact common denominator.
  EXPECT_EQ(Add(1, 65535, 1, 65537, &p, &q, &approx), 1);
  EXPECT_EQ(approx, 1);
  EXPECT_NEAR(p / q, 1. / 65535. + 1. / 65537., 1e-9);
  int sign = 0;
  EXPECT_EQ(Substract(1, 65535, 1, 65537, &p, &q, &sign, &approx), 1);
  EXPECT_EQ(approx, 1);
  EXPECT_EQ(sign, 1);
  EXPECT_NEAR(p / q, 1. / 65535. - 1. / 65537., 1e-9);

  EXPECT_EQ(Substract(1, 3, 1, 2, &p, &q, &sign, &approx), 1);
  EXPECT_EQ(p, 1.);
  EXPECT_EQ(q, 6.);
  EXPECT_EQ(sign, -1);
  EXPECT_EQ(Substract(1, 2, 1, 3, &p, &q, &sign, &approx), 1);
  EXPECT_EQ(sign, 1);
  EXPECT_EQ(Substract(1, 2, 1, 2, &p, &q, &sign, &approx), 1);   // equal operands: 0 with sign -1
  EXPECT_EQ(p, 0.);
  EXPECT_EQ(sign, -1);
  EXPECT_EQ(Substract(1, 0, 1, 2, &p, &q, &sign, &approx), 0);    // no division by the zero denominator
  EXPECT_EQ(Substract(kNaN, 1, 1, 2, &p, &q, &sign, &approx), 0);
  // No exact common denominator, and a difference too large to approximate: MakeRatio's refusal.
  EXPECT_EQ(Substract(1e20, 65535, 1, 65537, &p, &q, &sign, &approx), 0);
  EXPECT_EQ(approx, 1);
  EXPECT_EQ(sign, 1);
}

TEST_F(Ratio, Equal) {
  struct Case {
    double tolerance, p1, q1, p2, q2;
    int result, approx;
  };
  const Case cases[] = {
      {0.01, 1, 3, 2, 6, 1, 0},
      {0.01, 1, 3, 1, 4, 0, 0},
      {0.01, 0, 5, 0, 7, 1, 0},
      {0.01, 1, 0, 1, 2, ABORT, 1},
      {0.01, 1, 5e9, 1.0000001, 5e9, 1, 1},   // compared within the tolerance
      {0.01, 0, 5e9, 1, 5e9, 0, 1},           // relative to 0: no division
      {0.01, 1, 65535, 1, 65537, 1, 1},       // common denominator 2^32 - 1: compared within the tolerance
      // Equal only when the relative difference is below the tolerance (0.75 against 0.5 is 0.5).
      {0.5, 4294967296., 8589934592., 6442450944., 8589934592., 0, 1},
      {0.5000001, 4294967296., 8589934592., 6442450944., 8589934592., 1, 1},
      {0, 1, 8589934592., 1, 8589934592., 0, 1},
      {0.01, kNaN, 3, 1, 3, ABORT, 1},
      {0.01, 1, kInf, 1, 3, ABORT, 1},
  };
  for (const Case& c : cases) {
    int approx = -1;
    EXPECT_EQ(Equal(c.tolerance, c.p1, c.q1, c.p2, c.q2, &approx), c.result) << c.p1 << "/" << c.q1;
    EXPECT_EQ(approx, c.approx) << c.p1 << "/" << c.q1;
  }
}

TEST_F(Ratio, MyIntAbsorbsRepresentationErrors) {
  EXPECT_EQ(MyInt(2.9999999), 3);
  EXPECT_EQ(MyInt(-2.9999999), -3);
  EXPECT_EQ(MyInt(2.5), 2);
  EXPECT_EQ(MyInt(kNaN), 0);
  EXPECT_EQ(MyInt(1e20), Infpos);
  EXPECT_EQ(MyInt(-1e20), Infneg);
}

TEST_F(Ratio, Myatof) {
  struct Case {
    const char* text;
    double value;
    int32_t num, den;
    const char* trace;   // UTF-8
  };
  const std::string nines(11, '9');
  const Case cases[] = {
      {" -2.50", -2.5, -250, 100, ""},
      {"3,2", 3.2, 32, 10, ""},
      {"+7", 7, 7, 1, ""},
      {"1.2.3", kNotANumber, 0, 1, "Two decimal points or commas. Can't accept ‘1.2.3’ as a number…"},
      {"-+3", kNotANumber, 0, 1, ""},
      {"12a", kNotANumber, 0, 1, ""},
      {"12 ", kNotANumber, 0, 1, ""},
      {nines.c_str(), kNotANumber, 0, 1, "Number ‘99999999999’ creates overflow. Max value is 2147483647…"},
      // After the separator the overflowing digit ends the number.
      {"2147483.6479", 2147483.647, 2147483647, 1000,
       "Number ‘2147483.6479’ creates overflow. Max value is 2147483647…"},
      {"21474836.485", 21474836.4, 214748364, 10, "Number ‘21474836.485’ creates overflow. Max value is 2147483647…"},
      // Past nine decimals the digits are dropped, so den stays a 32-bit power of ten.
      {"0.12345678912", 0.123456789, 123456789, 1000000000, ""},
      {"", 0, 0, 1, ""},
      {"   ", 0, 0, 1, ""},
  };
  for (const Case& c : cases) {
    ClearMessage();
    TEH[wTrace]->SetText("");
    int32_t num = -99, den = -99;
    const double v = Myatof(c.text, &num, &den);
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    EXPECT_EQ(num, c.num) << c.text;
    EXPECT_EQ(den, c.den) << c.text;
    EXPECT_EQ(U8(WindowText(wTrace)), c.trace) << c.text;
  }
  EXPECT_LT(kNotANumber, static_cast<double>(Infneg));
}

TEST_F(Ratio, FloatToNiceRatio) {
  struct Case {
    const char* text;
    int result;
    uint32_t p, q;
  };
  const Case cases[] = {
      {"0.25", 1, 1, 4}, {"1,5", 1, 3, 2}, {"-2", 1, 0, 1}, {"0.00001", 1, 0, 1}, {"0.0001", 1, 1, 10000},
      {"72", 1, 72, 1},  {"x", 0, 77, 77},   // not a number: p and q untouched
  };
  for (const Case& c : cases) {
    uint32_t p = 77, q = 77;
    EXPECT_EQ(FloatToNiceRatio(c.text, &p, &q), c.result) << c.text;
    EXPECT_EQ(p, c.p) << c.text;
    EXPECT_EQ(q, c.q) << c.text;
  }
}

TEST_F(Ratio, TellComplexOncePerItem) {
  TellComplex();
  EXPECT_EQ(U8(WindowText(wInfo)), kNotice);
  EXPECT_EQ(U8(WindowText(wMessage)), kNotice);   // ShowMessages is on by default
  FlashInfo("");
  ClearMessage();
  TellComplex();
  EXPECT_EQ(WindowText(wInfo), "");
  EXPECT_EQ(WindowText(wMessage), "");
  SaidTooComplex = 0;   // a new item
  TellComplex();
  EXPECT_EQ(U8(WindowText(wInfo)), kNotice);
}

}  // namespace
