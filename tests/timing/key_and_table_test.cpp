// The key transforms of a performance and the reader of continuous-parameter tables.

#include <cstring>
#include <vector>

#include "core/constants.h"
#include "core/memory.h"
#include "core/return_code.h"
#include "grammar/k_parameters.h"
#include "tests/support/qm_test.h"
#include "timing/continuous_control.h"
#include "timing/key_transforms.h"

namespace {

using KeyTransforms = QmTest;
using TableValues = QmTest;

// The key is taken by value and changed in place through its address, so a table row can compare
// the result directly.
int Transposed(int key, int32_t cents) {
  TransposeKey(&key, cents);
  return key;
}

// The index of number constant x.
int Constant(const char* x) {
  // FixNumberConstant gets a writable array, not the literal itself; text beyond 31 characters
  // would be cut.
  char text[32];
  std::snprintf(text, sizeof text, "%s", x);
  return FixNumberConstant(text);
}

TEST_F(KeyTransforms, Transposition) {
  // Cents round to whole semitones, halves away from zero: 249 gives +2, 250 gives +3, -250 gives
  // -3. A key outside 0..127 then moves by whole octaves: 127 + 1 = 128 becomes 116.
  const struct {
    int key;
    int32_t cents;
    int result;
  } kCases[] = {
      {60, 0, 60},          {60, 200, 62},         {60, 249, 62},        {60, 250, 63},
      {60, -250, 57},       {120, 1200, 120},      {127, 100, 116},      {0, -100, 11},
      {16384 + 2, -500, 16384 + 9}, {16384 + 60, 1200, 16384 + 72},      {60, 1200000000, 120},
      {60, -1200000000, 0},
  };
  for (const auto& k : kCases) EXPECT_EQ(Transposed(k.key, k.cents), k.result) << k.key << " " << k.cents;
  EXPECT_EQ(TransposeKey(nullptr, 100), 1);
}

TEST_F(KeyTransforms, Expansion) {
  const int two = Constant("2"), half = Constant("0.5"), big = Constant("1000000");
  // A negative factor index leaves the key unchanged, so a failed lookup has to stop the test
  // here.
  ASSERT_GE(two, 0);
  ASSERT_GE(half, 0);
  const struct {
    int key, centre, factor, result;
  } kCases[] = {
      {64, 60, two, 68},  {58, 60, two, 56},   {65, 60, half, 63},   {16384 + 64, 60, two, 16384 + 68},
      {100, 60, two, 116},                                            // 140 folded down by two octaves
      {64, -1, two, 64},  {64, -5, two, 64},   {64, 60, 30000, 64},    {64, 60, -2, 64},
      {61, 60, big, 124},
  };
  for (const auto& k : kCases) EXPECT_EQ(ExpandKey(k.key, k.centre, k.factor), k.result) << k.key << " " << k.centre;
  // A centre above 127 is a K parameter.
  ParamValue[3] = 48;
  // K3 supplies the centre 48, hence 48 + 2 * (52 - 48) = 56.
  EXPECT_EQ(ExpandKey(52, 128 + 3, two), 56);
  ParamValue[3] = kNoParamValue;
  EXPECT_EQ(ExpandKey(52, 128 + 3, two), 52);
  EXPECT_EQ(ExpandKey(52, 128 + 500, two), 52);
}

TEST_F(TableValues, StraightOrAlongTheTable) {
  // With no points the value runs straight from 10 to 20, alpha being held within 0..1.
  EXPECT_EQ(GetTableValue(0.25, 0, nullptr, 10., 20.), 12.5);
  EXPECT_EQ(GetTableValue(-1., 0, nullptr, 10., 20.), 10.);
  EXPECT_EQ(GetTableValue(2., 0, nullptr, 10., 20.), 20.);
  Hdl<Coordinates> t = GiveSpaceFor<Coordinates>(3);
  ASSERT_NE(t, nullptr);
  (*t)[0] = {100, 5.};
  (*t)[1] = {200, 15.};
  (*t)[2] = {400, 35.};
  // Alpha is scaled to the last x, 400: 0.375 reads x = 150, halfway between 5 and 15. At 0.2, x =
  // 80 precedes the first point and takes its value.
  const struct {
    double alpha, value;
  } kCases[] = {{0., 5.}, {0.2, 5.}, {0.25, 5.}, {0.375, 10.}, {0.5, 15.}, {0.75, 25.}, {1., 35.}, {3., 35.}};
  for (const auto& k : kCases) EXPECT_DOUBLE_EQ(GetTableValue(k.alpha, 3, t, 0., 0.), k.value) << k.alpha;
  // Tables that can't be read.
  EXPECT_EQ(GetTableValue(0.5, 3, nullptr, 0., 0.), Infpos);
  EXPECT_EQ(GetTableValue(0.5, -1, t, 0., 0.), Infpos);
  // The handle holds three points, so a count of four is refused.
  EXPECT_EQ(GetTableValue(0.5, 4, t, 0., 0.), Infpos);
  (*t)[0] = {-20, 0.};
  (*t)[1] = {-30, 0.};
  (*t)[2] = {-10, 0.};
  EXPECT_EQ(GetTableValue(0.5, 3, t, 0., 0.), Infpos);
}

}  // namespace
