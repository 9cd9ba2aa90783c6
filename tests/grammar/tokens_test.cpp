#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/memory.h"
#include "grammar/tokens.h"
#include "platform/memory.h"
#include "tests/support/qm_test.h"

namespace {

using TokenArrays = QmTest;

constexpr const char* kTooLarge = "Structure is getting too large. Task will be cancelled";

// A token array holding these words, then the end pair.
TokenArray Tokens(std::initializer_list<int32_t> words) {
  TokenArray h = GiveSpaceFor<int32_t>(static_cast<int64_t>(words.size()) + 2);
  int32_t i = 0;
  for (int32_t w : words) (*h)[i++] = w;
  (*h)[i] = (*h)[i + 1] = kEndMark;
  return h;
}

std::vector<int32_t> Content(TokenArray h) {
  const int32_t n = LengthOf(&h);
  return std::vector<int32_t>(*h, *h + n + 2);
}

TEST_F(TokenArrays, LengthStopsAtTheEndPairAndNeverReadsPastTheHandle) {
  TokenArray none = nullptr;
  EXPECT_EQ(LengthOf(&none), 0);
  EXPECT_EQ(LengthOf(nullptr), 0);

  TokenArray empty = Tokens({});
  EXPECT_EQ(LengthOf(&empty), 0);

  // Content shorter than the handle: only the words before the end pair count.
  TokenArray a = GiveSpaceFor<int32_t>(20);
  const int32_t words[] = {T3, 2, T0, kSignPeriod, T3, 3, kEndMark, kEndMark, T3, 9};
  std::memcpy(*a, words, sizeof words);
  EXPECT_EQ(LengthOf(&a), 6);

  // (-1, x) is no end pair; a handle without one has length 0.
  TokenArray open = GiveSpaceFor<int32_t>(4);
  const int32_t noEnd[] = {kEndMark, 5, T3, 2};
  std::memcpy(*open, noEnd, sizeof noEnd);
  EXPECT_EQ(LengthOf(&open), 0);
}

TEST_F(TokenArrays, CopyBufCopiesWithTheEndPairAndGrowsTheDestination) {
  TokenArray src = Tokens({T3, 2, T3, 3, T3, 4});
  TokenArray dst = GiveSpaceFor<int32_t>(2);
  EXPECT_EQ(CopyBuf(&src, &dst), 6);
  EXPECT_EQ(Content(dst), Content(src));
  // Grown to 1.5 times the 8 words it needed.
  EXPECT_EQ(MyGetHandleSize(dst), 8 * 4 * 3 / 2);

  TokenArray empty = Tokens({});
  EXPECT_EQ(CopyBuf(&empty, &dst), 0);
  EXPECT_EQ((*dst)[0], kEndMark);
  EXPECT_EQ((*dst)[1], kEndMark);

  // A source without an end pair copies as the empty array, not as two stray words.
  TokenArray open = GiveSpaceFor<int32_t>(2);
  (*open)[0] = T3;
  (*open)[1] = 7;
  EXPECT_EQ(CopyBuf(&open, &dst), 0);
  EXPECT_EQ(LengthOf(&dst), 0);

  TokenArray none = nullptr;
  EXPECT_EQ(CopyBuf(&none, &dst), ABORT);
  EXPECT_EQ(CopyBuf(&src, &none), ABORT);

  // Memory refused while growing: ABORT after the memory layer's alert.
  TokenArray small = GiveSpaceFor<int32_t>(2);
  plat::FailNextAllocations(1);
  responder.ExpectAlert("ran out of memory");
  EXPECT_EQ(CopyBuf(&src, &small), ABORT);
}

TEST_F(TokenArrays, NumbersTakeTwoHalves) {
  int32_t hi = -1, lo = -1;
  SplitNumber(4294967295u, &hi, &lo);   // the largest typed number
  EXPECT_EQ(hi, 1);
  EXPECT_EQ(lo, 2147483647);
  SplitNumber(static_cast<uint32_t>(4294967296ull), &hi, &lo);   // 2^32 wraps to 0
  EXPECT_EQ(hi, 0);
  EXPECT_EQ(lo, 0);
  SplitNumber(2147483648u, &hi, &lo);
  EXPECT_EQ(hi, 1);
  EXPECT_EQ(lo, 0);
  EXPECT_DOUBLE_EQ(NumberValue(1, 2147483647), 4294967295.0);

  // Other writers store doubles; values past two full halves keep the largest halves.
  SplitDouble(5.0 * 2147483648.0 + 7.9, &hi, &lo);
  EXPECT_EQ(hi, 5);
  EXPECT_EQ(lo, 7);
  SplitDouble(4611686018427387904.0, &hi, &lo);   // 2^62
  EXPECT_EQ(hi, 2147483647);
  EXPECT_EQ(lo, 2147483647);
  SplitDouble(-3.0, &hi, &lo);
  EXPECT_EQ(hi, 0);
  EXPECT_EQ(lo, 0);
}

TEST_F(TokenArrays, TempoSignsReadTheNumberThatFollows) {
  // /3 *2 \4 **5 and the ratio 3/2 written as 3 /2.
  TokenArray h = Tokens({T0, kSignSpeed, T1, 0, T1, 3,
                         T0, kSignScale, T1, 0, T1, 2,
                         T0, kSignInverseSpeed, T1, 0, T1, 4,
                         T0, kSignInverseScale, T1, 1, T1, 5,
                         T1, 0, T1, 3, T0, kSignSpeed, T1, 0, T1, 2});
  EXPECT_DOUBLE_EQ(GetScalingValue(h, 0), 3.0);
  EXPECT_DOUBLE_EQ(GetScalingValue(h, 6), 2.0);
  EXPECT_DOUBLE_EQ(GetScalingValue(h, 12), 4.0);
  EXPECT_DOUBLE_EQ(GetScalingValue(h, 18), 2147483648.0 + 5.0);
  EXPECT_DOUBLE_EQ(GetScalingValue(h, 28), 2.0);

  // A negative half, a sign at the end of the handle, or no handle: 1.0.
  TokenArray bad = Tokens({T0, kSignSpeed, T1, -1, T1, 3, T0, kSignSpeed});
  EXPECT_DOUBLE_EQ(GetScalingValue(bad, 0), 1.0);
  EXPECT_DOUBLE_EQ(GetScalingValue(bad, 6), 1.0);
  EXPECT_DOUBLE_EQ(GetScalingValue(bad, -2), 1.0);
  EXPECT_DOUBLE_EQ(GetScalingValue(nullptr, 0), 1.0);
}

TEST_F(TokenArrays, SignTableAndControlCodes) {
  const std::string signs(Code + 1, Code + 24);
  EXPECT_EQ(signs, MR("?#+:;=•()S/{},<>…&&!*{}"));
  EXPECT_EQ(static_cast<unsigned char>(Code[kSignPeriod]), 0xA5);
  EXPECT_EQ(static_cast<unsigned char>(Code[kSignRest]), 0xC9);
  EXPECT_EQ(Code[0], 0);
  EXPECT_EQ(Code[kSignInverseScale], 0);
  EXPECT_EQ(Code[kSignInverseSpeed], 0);
  EXPECT_EQ(CodeSign(26), 0);
  EXPECT_EQ(CodeSign(-1), 0);
  EXPECT_EQ(CodeSign(kSignNegation), '#');

  struct Case {
    int32_t code, value;
    int control;
  } cases[] = {{T12, 0, 2},  {T12, 9, 18},  {T12, 10, 21}, {T12, 17, 28}, {T12, 18, 39},
               {T12, 19, 37}, {T12, 21, 48}, {T12, 24, 51}, {T12, 25, 53}, {T12, 30, 64},
               {T12, 31, -1}, {T12, -1, -1}, {T20, 5, 19},  {T20, -130, 20}, {T10, 3, 0},
               {T35, 0, 44},  {T43, 1, 61},  {T25, 60, -1}, {T3, 2, -1},    {T0, 1, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(PerformanceControlOfToken(c.code, c.value), c.control) << c.code << "," << c.value;
  EXPECT_TRUE(TokenMayHoldK(T20));
  EXPECT_TRUE(TokenMayHoldK(T39));
  EXPECT_FALSE(TokenMayHoldK(T14));
}

TEST_F(TokenArrays, PeriodAndStructureAreFoundBeforeTheEnd) {
  TokenArray plain = GiveSpaceFor<int32_t>(6);
  const int32_t words[] = {T3, 2, kEndMark, kEndMark, T0, kSignPeriod};   // the period lies past the end
  std::memcpy(*plain, words, sizeof words);
  EXPECT_EQ(FoundPeriod(&plain), 0);
  EXPECT_EQ(HasStructure(plain), 0);

  TokenArray period = Tokens({T3, 2, T0, kSignPeriod, T3, 3});
  EXPECT_EQ(FoundPeriod(&period), 1);
  EXPECT_EQ(HasStructure(period), 0);
  TokenArray none = nullptr;
  EXPECT_EQ(FoundPeriod(&none), 0);
  EXPECT_EQ(HasStructure(nullptr), 0);

  for (TokenArray h : {Tokens({T5, 0, T3, 2}), Tokens({T0, kSignMaster}), Tokens({T0, kSignOpenBracket, T2, 0})})
    EXPECT_EQ(HasStructure(h), 1);
}

TEST_F(TokenArrays, FreshItemBuffer) {
  TokenArray h = nullptr;
  BufferSize = 10;
  EXPECT_EQ(CreateBuffer(&h), OK);
  EXPECT_EQ(MyGetHandleSize(h), 4000);
  EXPECT_EQ(LengthOf(&h), 0);
  EXPECT_EQ(BufferSize, 1000);

  // A larger settings value gets a buffer that holds as many words as it announces.
  DeftBufferSize = 5000;
  EXPECT_EQ(CreateBuffer(&h), OK);
  EXPECT_EQ(BufferSize, 5000);
  EXPECT_GE(MyGetHandleSize(h), 4 * 5000);
  EXPECT_EQ(LengthOf(&h), 0);

  TokenArray failed = nullptr;
  plat::FailNextAllocations(1);
  responder.ExpectAlert("ran out of memory");
  EXPECT_EQ(CreateBuffer(&failed), ABORT);
  EXPECT_EQ(failed, nullptr);
}

TEST_F(TokenArrays, CheckBufferGrowsByHalfWithTheHandle) {
  TokenArray h = GiveSpaceFor<int32_t>(100);
  int32_t size = 100;
  EXPECT_EQ(CheckBuffer(100, &size, &h), 1);
  EXPECT_EQ(size, 100);
  EXPECT_EQ(MyGetHandleSize(h), 400);

  EXPECT_EQ(CheckBuffer(160, &size, &h), 1);   // 150, then 225
  EXPECT_EQ(size, 225);
  EXPECT_GE(MyGetHandleSize(h), 4 * 225);

  // A handle smaller than its counter is brought up to it.
  TokenArray tight = GiveSpaceFor<int32_t>(10);
  int32_t big = 1000;
  EXPECT_EQ(CheckBuffer(1200, &big, &tight), 1);
  EXPECT_EQ(big, 1500);
  EXPECT_GE(MyGetHandleSize(tight), 4 * 1500);

  // Tiny capacities still grow.
  int32_t tiny = 0;
  EXPECT_EQ(CheckBuffer(3, &tiny, &h), 1);
  EXPECT_EQ(tiny, 3);

  // Memory refused: ABORT after the memory alert, the counter as it was.
  int32_t before = size;
  plat::FailNextAllocations(1);
  responder.ExpectAlert("ran out of memory");
  EXPECT_EQ(CheckBuffer(size + 1, &size, &h), ABORT);
  EXPECT_EQ(size, before);

  // The counter is compared as unsigned: growth to 2^32 - 1 words is refused.
  int32_t huge = static_cast<int32_t>(2863311530u);
  responder.ExpectAlert(kTooLarge);
  EXPECT_EQ(CheckBuffer(-1, &huge, &h), ABORT);
  EXPECT_EQ(huge, static_cast<int32_t>(2863311530u));
}

}  // namespace
