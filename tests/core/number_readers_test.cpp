/*
 * Checks the readers that take a number out of a text line, and the writer that prints a double
 * back. A reader starts at a position, leaves it where it stopped, and reports trouble by a
 * special value, mostly with a message in the Trace window. Tables of cases drive most of the
 * tests, and TakeTrace() empties the window between checks, because the window and InitOn are
 * shared state.
 */
#include <string>

#include "core/numbers.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "tests/support/qm_test.h"

namespace {

class NumberReaders : public QmTest {
 protected:
  // The text is copied before the window is emptied, so each check sees only what was written
  // since the last call.
  std::string TakeTrace() {
    const std::string t = WindowText(wTrace);
    TEH[wTrace]->SetText("");
    return t;
  }
};

constexpr const char* kMissing = "\rNumber missing.\r";
constexpr const char* kMaxLong = "\rMaximum value: 2147483646.\r";

// The signed readers: the value, where the position stops, and what the Trace window shows.
TEST_F(NumberReaders, SignedReaders) {
  struct Case {
    const char* line;
    int32_t pos;
    int32_t value;
    int32_t endPos;
    const char* trace;
  };
  // On overflow the position stays on the digit that would pass the bound: "99999999999" stops at
  // 9 because its first nine digits still fit.
  const Case longs[] = {
      {"-12a", 0, -12, 3, ""},
      {"--5", 0, Infpos, 1, kMissing},
      {"x=010;", 2, 10, 5, ""},   // decimal, not octal
      {"2147483646", 0, 2147483646, 10, ""},
      {"2147483647", 0, Infpos, 9, kMaxLong},
      {"-2147483647", 0, Infpos, 10, kMaxLong},
      {"99999999999", 0, Infpos, 9, kMaxLong},
      {"12", 2, Infpos, 2, ""},   // at the end: no message
      {"12", 7, Infpos, 7, ""},
  };
  for (const Case& c : longs) {
    int32_t pos = c.pos;
    EXPECT_EQ(GetLong(c.line, &pos), c.value) << c.line;
    EXPECT_EQ(pos, c.endPos) << c.line;
    EXPECT_EQ(TakeTrace(), c.trace) << c.line;
  }
  // GetInteger reads the same way and is bounded the same way; quiet or at start-up it says nothing.
  const Case integers[] = {
      {"-12a", 0, -12, 3, ""},
      {"--5", 0, Infpos, 1, kMissing},
      {"010", 0, 10, 3, ""},
      {"2147483647", 0, Infpos, 9, kMaxLong},
      {"12", 2, Infpos, 2, kMissing},   // not quiet: the end is a missing number
  };
  for (const Case& c : integers) {
    int32_t pos = c.pos;
    EXPECT_EQ(GetInteger(0, c.line, &pos), c.value) << c.line;
    EXPECT_EQ(pos, c.endPos) << c.line;
    EXPECT_EQ(TakeTrace(), c.trace) << c.line;
    // The first call moved pos, so the quiet call needs it set back to read the same number.
    pos = c.pos;
    EXPECT_EQ(GetInteger(1, c.line, &pos), c.value) << c.line;
    EXPECT_EQ(TakeTrace(), "") << c.line;
  }
  InitOn = 1;
  int32_t pos = 0;
  EXPECT_EQ(GetInteger(0, "x", &pos), Infpos);
  EXPECT_EQ(TakeTrace(), "");
  // InitOn is a global: left at 1, it would keep GetInteger silent after this check.
  InitOn = 0;
}

TEST_F(NumberReaders, HexaAndUnsigned) {
  int32_t pos = 0;
  EXPECT_EQ(GetHexa("7fZ", &pos), 127);
  EXPECT_EQ(pos, 2);
  pos = 0;
  EXPECT_EQ(GetHexa("-7f", &pos), Infpos);
  EXPECT_EQ(TakeTrace(), "\rHexadecimal number should not be negative");
  pos = 0;
  EXPECT_EQ(GetHexa("7f-1", &pos), 127);   // after a digit a '-' simply ends it
  pos = 0;
  EXPECT_EQ(GetHexa("g", &pos), Infpos);
  EXPECT_EQ(TakeTrace(), kMissing);
  pos = 0;
  EXPECT_EQ(GetHexa("ffffffffff", &pos), Infpos);   // would wrap
  EXPECT_EQ(TakeTrace(), kMaxLong);
  // Position 3 is the end of "7ff": Infpos again, but without the message that "g" gives.
  pos = 3;
  EXPECT_EQ(GetHexa("7ff", &pos), Infpos);
  EXPECT_EQ(TakeTrace(), "");

  struct Case {
    const char* line;
    uint32_t value;
    const char* trace;
  };
  // 4294967293 is the largest value accepted. An empty line gives kUnsignedError too, in silence,
  // so the value alone doesn't tell it from an overflow.
  const Case cases[] = {
      {"4294967293", 4294967293u, ""},
      {"4294967294", kUnsignedError, "\rMaximum unsigned value: 4294967293.\r"},
      {"010", 10u, ""},
      {"-3", kUnsignedError, "\rUnsigned integer should not be negative"},
      {"x", kUnsignedError, kMissing},
      {"", kUnsignedError, ""},
  };
  for (const Case& c : cases) {
    pos = 0;
    EXPECT_EQ(GetUnsigned(c.line, &pos), c.value) << c.line;
    EXPECT_EQ(TakeTrace(), c.trace) << c.line;
  }
}

TEST_F(NumberReaders, Double) {
  struct Case {
    const char* line;
    double value;
    int32_t endPos;
    const char* trace;
  };
  // The failure value -1 is also a readable number, so the trace has to tell them apart. A sign
  // after a digit is an error here, while in GetHexa it ends the number.
  const Case cases[] = {
      {".5", 0.5, 2, ""},
      {"-12.25x", -12.25, 6, ""},
      {"+3", 3, 2, ""},
      {"+-3", -1, 1, "\rIncorrect sign in float number.\r"},
      {"3-", -1, 1, "\rIncorrect sign in float number.\r"},
      {"1..2", -1, 2, "\rSeveral decimal points in float number.\r"},
      {"-x", -1, 1, "\rFloat number incorrect or missing.\r"},
      {"1e3", 1, 1, ""},   // no exponent
      {"", -1, 0, ""},
  };
  for (const Case& c : cases) {
    int32_t pos = 0;
    EXPECT_DOUBLE_EQ(GetDouble(c.line, &pos), c.value) << c.line;
    EXPECT_EQ(pos, c.endPos) << c.line;
    EXPECT_EQ(TakeTrace(), c.trace) << c.line;
  }
}

TEST_F(NumberReaders, WriteFloatToLine) {
  struct Case {
    double x;
    const char* text;
  };
  // Whole values print without decimals, 2.5 with two. Beyond 2147483647 the size is clamped and
  // the sign kept, so -1e300 gives "-2147483647".
  const Case cases[] = {{3.0, "3"},        {2.5, "2.50"},         {-4, "-4"},
                        {2147483647., "2147483647"}, {3e12, "2147483647"}, {-1e300, "-2147483647"}};
  for (const Case& c : cases) {
    char line[kFloatLineSize];
    WriteFloatToLine(line, c.x);
    EXPECT_STREQ(line, c.text) << c.x;
  }
}

}  // namespace
