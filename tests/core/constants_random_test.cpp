/*
 * Checks the tables that give names and numbers a fixed index, the search of an item for variables
 * that need the glossary, and the random sequence with its seed. The tables live in global handles
 * that grow on demand and are made again after a release, so the indices expected here depend on
 * the order of the calls before them. The random tests share one global generator: each draw moves
 * it on and each seeding restarts it. Expected and actual draws are therefore taken one after the
 * other and compared only afterwards.
 */
#include <climits>
#include <string>
#include <vector>

#include "core/constants.h"
#include "core/dialog_items.h"
#include "core/memory.h"
#include "core/random.h"
#include "core/run_switches.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/variables.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "scripts/script_line.h"
#include "tests/support/qm_test.h"

namespace {

using Constants = QmTest;
using RandomSeed = QmTest;

// FixStringConstant takes a writable char pointer, so it is handed a copy and the caller's string
// cannot be altered.
int Intern(const std::string& s) {
  std::string copy = s;
  return FixStringConstant(copy.data());
}

// Works on a copy for the same reason as Intern.
int InternNumber(const std::string& s) {
  std::string copy = s;
  return FixNumberConstant(copy.data());
}

TEST_F(Constants, StringConstants) {
  EXPECT_EQ(Intern("volume"), 1);
  EXPECT_EQ(HandleCount(p_StringConstant), 10);
  EXPECT_EQ(Intern("  panoramic \t"), 4);
  // The built-in names take the indices below 5, so p0 to p4 get 5 to 9 and exactly fill the ten
  // entries. The next new name needs index 10 and forces the table to grow.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Intern("p" + std::to_string(i)), 5 + i);
  EXPECT_EQ(HandleCount(p_StringConstant), 10);
  EXPECT_EQ(Intern("p5"), 10);   // the sixth new name grows the table
  EXPECT_GT(HandleCount(p_StringConstant), 11);
  // The entry after the last name must be null once the table has grown.
  EXPECT_EQ((*p_StringConstant)[11], nullptr);
  EXPECT_EQ(Intern("p0"), 5);
  EXPECT_EQ(Intern("Volume"), 11);   // exact case

  responder.ExpectAlert("Missing parameter name");
  EXPECT_EQ(Intern("   "), ABORT);
  // Index 11 went to "Volume", so the filling starts at 12 and ends at 255, the last index below
  // the limit of 256.
  for (int i = 12; i < kMaxConstants; ++i) ASSERT_EQ(Intern("q" + std::to_string(i)), i);
  responder.ExpectAlert("Too many identifiers found (max 256)\rCan't store ‘one more’\r");
  EXPECT_EQ(Intern("one more"), ABORT);
  // A full table refuses new names only; a name already stored is still found.
  EXPECT_EQ(Intern("q255"), 255);

  EXPECT_EQ(ReleaseConstants(), OK);
  EXPECT_EQ(p_StringConstant, nullptr);
  EXPECT_EQ(Intern("modulation"), 2);   // made again with the built-in names
}

TEST_F(Constants, NumberConstants) {
  // The first value interned is 0: it keeps index 0, so slot 1 is not handed out and reused.
  EXPECT_EQ(InternNumber("0"), 0);
  EXPECT_EQ(InternNumber("2.5"), 1);
  EXPECT_EQ(InternNumber("0.0"), 0);
  // Blanks around the number are ignored and a comma serves as the decimal sign, so this is the
  // 2.5 already at index 1.
  EXPECT_EQ(InternNumber(" 2,5 "), 1);
  EXPECT_EQ(InternNumber("-1"), 2);
  EXPECT_EQ((*p_NumberConstant)[1], 2.5);

  ReleaseConstants();
  EXPECT_EQ(InternNumber("7"), 1);   // a first non-zero value goes to 1
  EXPECT_EQ(InternNumber("0"), 0);
  EXPECT_EQ(InternNumber("8"), 2);

  responder.ExpectAlert("Missing value");
  EXPECT_EQ(InternNumber(""), ABORT);
  responder.ExpectAlert("Incorrect numerical value\rCan't store ‘loud’\r");
  EXPECT_EQ(InternNumber("loud"), ABORT);   // never stored as a number
  // Index i receives the value 100 + i, so 355 sits in the last slot, 255, and must still be found
  // there once the table is full.
  for (int i = 3; i < kMaxConstants; ++i) ASSERT_EQ(InternNumber(std::to_string(100 + i)), i);
  responder.ExpectAlert("Too many numeric constants found (max 256)\rCan't store ‘9999’\r");
  EXPECT_EQ(InternNumber("9999"), ABORT);
  EXPECT_EQ(InternNumber("355"), 255);
}

// Items are read as pairs of words. A pair 4, n refers to variable n, and only variable 2 is
// flagged here. The first item is read as (1,5), (4,1), (4,2) and answers 1 at its third pair.
TEST_F(Constants, NeedGlossary) {
  Jvar = 3;
  p_VarStatus = GiveSpaceFor<int32_t>(4);
  for (int i = 0; i < 4; ++i) (*p_VarStatus)[i] = 0;
  (*p_VarStatus)[2] = kVarInGlossary | 1;
  // The block is exactly as long as the words given, so an item without its end pair also has
  // nothing readable behind it.
  auto item = [](std::vector<int32_t> words) {
    Hdl<int32_t> h = GiveSpaceFor<int32_t>(static_cast<int64_t>(words.size()));
    for (std::size_t i = 0; i < words.size(); ++i) (*h)[i] = words[i];
    return h;
  };
  EXPECT_EQ(NeedGlossary(item({1, 5, 4, 1, 4, 2, -1, -1})), 1);
  EXPECT_EQ(NeedGlossary(item({4, 1, 4, 3, -1, -1})), 0);
  EXPECT_EQ(NeedGlossary(item({4, 7, 4, 2, -1, -1})), 0);   // beyond Jvar: the walk stops
  EXPECT_EQ(NeedGlossary(item({4, 1, 4, 1})), 0);           // no end pair: stops at the block's end
  // The end pair comes first, so the flagged variable behind it is not reached.
  EXPECT_EQ(NeedGlossary(item({-1, -1, 4, 2})), 0);
  p_VarStatus = nullptr;
  EXPECT_EQ(NeedGlossary(item({4, 2, -1, -1})), 0);
}

std::vector<int32_t> Draws(int n) {
  std::vector<int32_t> v;
  for (int i = 0; i < n; ++i) v.push_back(DrawRandom());
  return v;
}

// Restarts the shared generator and leaves it three draws on. Calling it beside a Draws in one
// expression would make the result depend on the order of evaluation, so callers store their own
// draws first.
std::vector<int32_t> SequenceOf(uint32_t seed) {
  SeedRandom(seed);
  return Draws(3);
}

TEST_F(RandomSeed, OneSequencePerSeedEverywhere) {
  // Fixed values: a seed must give the same items on every machine and in every build.
  EXPECT_EQ(SequenceOf(1), (std::vector<int32_t>{1216681718, 1601554128, 2085212535}));
  EXPECT_EQ(SequenceOf(1), SequenceOf(1));
  EXPECT_NE(SequenceOf(1), SequenceOf(2));
  SeedRandom(12345);
  for (int32_t v : Draws(1000)) {
    EXPECT_GE(v, 0);
    EXPECT_LE(v, kRandMax);
  }
}

TEST_F(RandomSeed, DrawsWorkedOutAheadAreTheSequencesOwn) {
  // The comma operator seeds before drawing, so want holds the first 40 values of seed 9.
  const std::vector<int32_t> want = (SeedRandom(9), Draws(40));
  SeedRandom(9);
  DrawsAhead ahead;
  for (uint64_t k = 0; k < 30; ++k) EXPECT_EQ(ahead.Peek(k), want[k]) << k;
  // Many at once, however many, are the same values.
  for (int n = 0; n <= DrawsAhead::kMany; ++n) {
    // Draws are never negative, so -1 marks the places PeekMany must leave alone: with n = 2,
    // entries 0 and 1 hold draws and the rest stay -1.
    std::vector<int32_t> many(DrawsAhead::kMany, -1);
    ahead.PeekMany(many.data(), n);
    for (int k = 0; k < DrawsAhead::kMany; ++k) EXPECT_EQ(many[static_cast<std::size_t>(k)], k < n ? want[static_cast<std::size_t>(k)] : -1) << n;
  }
  // Peeking takes nothing; taking moves the sequence on, and the peeks with it.
  ahead.Take(3);
  EXPECT_EQ(ahead.Peek(0), want[3]);
  // Three values taken and this one drawn put the sequence at want[4]. A new DrawsAhead therefore
  // peeks want[5] at offset 1, and 36 of the 40 values remain for the last check.
  EXPECT_EQ(DrawRandom(), want[3]);
  DrawsAhead later;
  later.Take(0);
  EXPECT_EQ(later.Peek(1), want[5]);
  EXPECT_EQ(Draws(36), std::vector<int32_t>(want.begin() + 4, want.end()));
}

TEST_F(RandomSeed, ReseedOrShuffle) {
  EXPECT_EQ(Seed, 1);
  EXPECT_EQ(UsedRandom, 0);
  const std::vector<int32_t> fromSeed = SequenceOf(1);
  ResetRandom();
  const std::vector<int32_t> afterReset = Draws(3);
  EXPECT_EQ(afterReset, fromSeed);

  // Any other mode: the sequence of (Seed + mode) mod 32768.
  Seed = 32766;
  // 32766 + 5 = 32771, which is 3 modulo 32768.
  ReseedOrShuffle(5);
  EXPECT_EQ(UsedRandom, 1);
  const std::vector<int32_t> got = Draws(3);
  EXPECT_EQ(got, SequenceOf(3));
  Seed = 10;
  ReseedOrShuffle(-5);
  const std::vector<int32_t> fromFive = Draws(3);
  EXPECT_EQ(fromFive, SequenceOf(5));
  ReseedOrShuffle(INT_MAX);   // wraps without overflowing
  const std::vector<int32_t> wrapped = Draws(3);
  // The sum is formed unsigned, since 10 + 2147483647 does not fit an int; its low 15 bits give
  // seed 9.
  EXPECT_EQ(wrapped, SequenceOf((10u + 2147483647u) & 0x7FFFu));

  // -1: the sequence goes on untouched.
  SeedRandom(77);
  // Two draws put the generator in mid-sequence; a restart by mode -1 would then show as the first
  // value instead of the third.
  Draws(2);
  ReseedOrShuffle(-1);
  const int32_t next = DrawRandom();
  SeedRandom(77);
  Draws(2);
  EXPECT_EQ(DrawRandom(), next);

  // -2 and -3: a sequence from the clock, restarted from one draw mod 32768.
  plat::AdvanceClock(123456789);
  // The expected sequence is worked out by hand from the same clock reading that the two calls
  // below must use.
  SeedRandom(static_cast<uint32_t>(plat::Microseconds()));
  const uint32_t r = static_cast<uint32_t>(DrawRandom()) % 32768u;
  const std::vector<int32_t> shuffled = SequenceOf(r);
  UsedRandom = 0;
  ReseedOrShuffle(-2);
  const std::vector<int32_t> afterMinus2 = Draws(3);
  EXPECT_EQ(afterMinus2, shuffled);
  // Mode -2 leaves Seed alone and sets UsedRandom, while -3 stores the drawn value in Seed and
  // clears UsedRandom.
  EXPECT_EQ(Seed, 10);
  EXPECT_EQ(UsedRandom, 1);
  ReseedOrShuffle(-3);
  const std::vector<int32_t> afterMinus3 = Draws(3);
  EXPECT_EQ(afterMinus3, shuffled);
  EXPECT_EQ(Seed, static_cast<int>(r));
  EXPECT_EQ(UsedRandom, 0);
}

TEST_F(RandomSeed, RandomizeRecordsTheSeed) {
  Randomize();
  EXPECT_GE(Seed, 0);
  EXPECT_LE(Seed, kMaxSeed);
  // The seed chosen is also written, as text, into the first argument of the script line.
  EXPECT_EQ(std::string(*(*ScriptLine.argtext)[0]), std::to_string(Seed));
}

TEST_F(RandomSeed, TheSeedFieldHoldsZeroTo32767) {
  Seed = 321;
  EXPECT_EQ(SetSeed(), 1);
  EXPECT_EQ(plat::GetDialogItemText(gpDialogs[wRandomSequence], 3), "321");
  struct Case {
    const char* field;
    int result, seed;
  };
  // A refused field leaves the seed as it was.
  const Case cases[] = {{"32767", 1, 32767}, {"32768", 0, 32767}, {"3.7", 1, 3},
                        {"-2", 0, 3},        {"many", 0, 3},       {"0", 1, 0}};
  Seed = 1;
  // The rows depend on their order, as a refused one expects the seed left by the row before:
  // 32768 leaves 32767, and "-2" and "many" leave the 3 that "3.7" was cut to.
  for (const Case& c : cases) {
    plat::SetDialogItemText(gpDialogs[wRandomSequence], 3, c.field);
    if (c.result == 0) responder.ExpectAlert("Random seed must be in range [0..32767]");
    EXPECT_EQ(GetSeed(), c.result) << c.field;
    EXPECT_EQ(Seed, c.seed) << c.field;
  }
}

}  // namespace
