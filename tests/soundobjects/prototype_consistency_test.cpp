/*
 * Exercises the repair of sound-object prototypes by CheckConsistency, and the validation of a
 * channel by CheckChannelRange. Most tests write deliberately wrong or extreme values straight
 * into the attribute tables of prototype a, run the check, then read the same tables back. The
 * second argument of CheckConsistency turns the report in the trace window on or off; its result
 * is 1 even when values had to be corrected. Tables and trace keep their state between calls
 * within a test, so later steps build on what earlier ones left, and the trace is emptied where a
 * fresh report is expected.
 */
#include <string>
#include <tuple>
#include <vector>

#include "soundobjects/prototype_consistency.h"
#include "soundobjects/prototype_store.h"
#include "tests/soundobjects/prototype_fixture.h"

namespace {

class PrototypeConsistency : public PrototypeTest {
 protected:
  void SetUp() override {
    PrototypeTest::SetUp();
    MakePrototypes();
    // Has to come last: tests compare the whole trace text, so anything left from the setup would
    // make them fail.
    TEH[wTrace]->SetText("");
  }
  // Gives prototype a a duration of dur ms through its MIDI code.
  void Lasting(int32_t dur) { GiveMIDI(a, Note(0, dur)); }
};

constexpr const char* kReport = "Found inconsistencies in sound-object prototype 'a'. These have been corrected.\r";

TEST_F(PrototypeConsistency, KindFlagsFollowTheContent) {
  GiveScore(a, {{0, 100.}});
  (*p_Type)[a] = kMIDISequenceKind;
  iProto = a;
  // The content is a score while the flag says MIDI; the content wins.
  ASSERT_EQ(CheckConsistency(a, 1), 1);
  EXPECT_EQ((*p_Type)[a], kCsoundScoreKind);
  EXPECT_EQ(GetCtrlValue(wPrototypes, 5), 1);
  EXPECT_EQ(Trace(), "");   // not a counted correction

  (*p_CsoundInstr)[a] = 3;
  SwitchOn(nullptr, wPrototypes8, 14);
  ASSERT_EQ(ReleaseCsoundScore(a), OK);
  // With the score released, nothing justifies the kind or the instrument number 3, so both drop
  // to 0. Control 14 was switched on beforehand to prove that the check turns it off and 16 on.
  ASSERT_EQ(CheckConsistency(a, 0), 1);
  EXPECT_EQ((*p_Type)[a], 0);
  EXPECT_EQ((*p_CsoundInstr)[a], 0);
  EXPECT_EQ(GetCtrlValue(wPrototypes, 5), 0);
  EXPECT_EQ(GetCtrlValue(wPrototypes8, 16), 1);
  EXPECT_EQ(GetCtrlValue(wPrototypes8, 14), 0);

  // Flag 1 is never set here.
  Lasting(500);
  ASSERT_EQ(CheckConsistency(a, 0), 1);
  EXPECT_EQ((*p_Type)[a], 0);
}

TEST_F(PrototypeConsistency, WrongPivotsAreReportedOnce) {
  Lasting(1000);
  // Both values lie outside the pivot types 1 to 6 used in this file, one on each side.
  for (int type : {0, 9}) {
    TEH[wTrace]->SetText("");
    (*p_PivType)[a] = static_cast<int8_t>(type);
    (*p_PivMode)[a] = 5;
    (*p_MaxCoverBeg)[a] = -3;
    (*p_CoverBeg)[a] = 0;
    ASSERT_EQ(CheckConsistency(a, 1), 1);
    EXPECT_EQ((*p_PivType)[a], 1);
    EXPECT_EQ((*p_PivMode)[a], -1);
    EXPECT_EQ((*p_MaxCoverBeg)[a], 0);
    // Type, mode and covering limit were all wrong, yet one call gives a single line, not one per
    // correction.
    EXPECT_EQ(Trace(), kReport) << type;
  }
  // Without report nothing is printed; a consistent prototype prints nothing either.
  TEH[wTrace]->SetText("");
  (*p_PivType)[a] = 0;
  // This silent call already repairs type 0, so the reporting call after it finds nothing left to
  // say.
  ASSERT_EQ(CheckConsistency(a, 0), 1);
  ASSERT_EQ(CheckConsistency(a, 1), 1);
  EXPECT_EQ(Trace(), "");
}

// Times are relative to the previous event, so 100 + 100 + 500 + 300 gives 1000 ms.
TEST_F(PrototypeConsistency, PivotsFromTheNotes) {
  // A NoteOn with velocity 0 ends a note; the first real NoteOn comes at 200 ms.
  GiveMIDI(a, {{100, 0x90, 0}, {0, 62, 0}, {0, 0, 0},      // 100: a note end
               {100, 0x90, 0}, {0, 60, 0}, {0, 64, 0},     // 200: the first NoteOn
               {500, 0x80, 0}, {0, 60, 0}, {0, 0, 0},      // 700: the last note end
               {300, 0xB0, 0}, {0, 123, 0}, {0, 0, 0}});   // 1000: the end
  // Type 3 takes the first NoteOn (200 of 1000 ms, 20 %), type 4 the last note end (70 %), type 6
  // the middle of the two, (200 + 700) / 2 = 450 ms. A preroll of 100 ms is subtracted: 200 - 100
  // gives 10 %.
  const struct {
    int type, preroll;
    float pos;
  } cases[] = {{3, 0, 20.f}, {4, 0, 70.f}, {6, 0, 45.f}, {3, 100, 10.f}};
  for (const auto& k : cases) {
    (*p_PivType)[a] = static_cast<int8_t>(k.type);
    (*p_PreRoll)[a] = k.preroll;
    ASSERT_EQ(CheckConsistency(a, 1), 1);
    const float dur = static_cast<float>((*p_Dur)[a]);
    EXPECT_EQ((*p_PivType)[a], k.type);
    EXPECT_EQ((*p_PivMode)[a], 0);
    // Scaled by the duration read back after the check, so that the expectation doesn't depend on
    // it being exactly 1000 ms.
    EXPECT_FLOAT_EQ((*p_PivPos)[a], k.pos * 1000.f / dur) << k.type << " " << k.preroll;
  }
  EXPECT_EQ(Trace(), "");

  // Without a NoteOn the pivot falls back to the beginning, counted.
  GiveMIDI(b, {{300, 0x80, 0}, {0, 60, 0}, {0, 0, 0}, {700, 0xB0, 0}, {0, 7, 0}, {0, 90, 0}});
  (*p_PivType)[b] = 6;
  (*p_PivPos)[b] = 33.f;
  ASSERT_EQ(CheckConsistency(b, 1), 1);
  EXPECT_EQ((*p_PivType)[b], 1);
  EXPECT_EQ(Trace(), "Found inconsistencies in sound-object prototype 'b'. These have been corrected.\r");

  // The fixed pivots.
  const std::vector<std::tuple<int, float, int>> fixed = {{1, 0.f, -1}, {2, 100.f, 0}, {5, 50.f, 0}};
  for (const auto& [type, pos, mode] : fixed) {
    (*p_PivType)[a] = static_cast<int8_t>(type);
    ASSERT_EQ(CheckConsistency(a, 0), 1);
    EXPECT_EQ((*p_PivPos)[a], pos);
    EXPECT_EQ((*p_PivMode)[a], mode);
  }
}

// Limits in percent of a 1000 ms object: (beginning, end) -> (beginning, end).
struct LimitCase {
  int32_t beg, end, begAfter, endAfter;
};

TEST_F(PrototypeConsistency, CoveringLeavesAtLeastOneMillisecond) {
  Lasting(1000);
  // 60 % from the beginning leaves 400 ms; one must stay free, and 399 ms is 39.9 %, cut down to
  // 39. The beginning keeps its limit and the end gives way. In the last two cases a side at 100 %
  // doesn't restrict the other, and 150 is first clamped to 100.
  for (const LimitCase& k : {LimitCase{60, 50, 60, 39}, LimitCase{60, 40, 60, 39}, LimitCase{30, 30, 30, 30},
                             LimitCase{0, 100, 0, 100}, LimitCase{150, 20, 100, 20}}) {
    (*p_CoverBeg)[a] = (*p_CoverEnd)[a] = 0;
    (*p_CoverBegMode)[a] = (*p_CoverEndMode)[a] = 0;
    (*p_MaxCoverBeg)[a] = k.beg;
    (*p_MaxCoverEnd)[a] = k.end;
    ASSERT_EQ(CheckConsistency(a, 0), 1);
    EXPECT_EQ((*p_MaxCoverBeg)[a], k.begAfter) << k.beg << "/" << k.end;
    EXPECT_EQ((*p_MaxCoverEnd)[a], k.endAfter) << k.beg << "/" << k.end;
  }
  // 100 % is covering without limit.
  EXPECT_EQ((*p_CoverBeg)[a], 1);
  EXPECT_EQ((*p_CoverEnd)[a], 0);
  // A covering without limit shows 100 %.
  (*p_MaxCoverEnd)[a] = 7;
  (*p_CoverEndMode)[a] = -1;
  (*p_CoverEnd)[a] = 1;
  ASSERT_EQ(CheckConsistency(a, 0), 1);
  EXPECT_EQ((*p_MaxCoverEnd)[a], 100);
  EXPECT_EQ((*p_CoverEndMode)[a], 0);
}

TEST_F(PrototypeConsistency, TruncationsLeaveAtLeastOneMillisecond) {
  Lasting(1000);
  const struct {
    int mode;
    // The same four numbers serve both modes: percent in mode 0, milliseconds in mode -1. In ms
    // nothing is lost to rounding: 1000 - 600 - 1 = 399.
    LimitCase limits;
  } cases[] = {
      {0, {60, 50, 60, 39}},
      {0, {60, 40, 60, 39}},     // together the whole object: it would vanish
      {0, {50, 49, 50, 49}},
      {-1, {600, 500, 600, 399}},
      {-1, {600, 400, 600, 399}},
      {-1, {999, 0, 999, 0}},
  };
  for (const auto& k : cases) {
    (*p_TruncBeg)[a] = (*p_TruncEnd)[a] = 0;
    (*p_TruncBegMode)[a] = (*p_TruncEndMode)[a] = static_cast<int8_t>(k.mode);
    (*p_MaxTruncBeg)[a] = k.limits.beg;
    (*p_MaxTruncEnd)[a] = k.limits.end;
    ASSERT_EQ(CheckConsistency(a, 0), 1);
    EXPECT_EQ((*p_MaxTruncBeg)[a], k.limits.begAfter) << k.mode << ": " << k.limits.beg << "/" << k.limits.end;
    EXPECT_EQ((*p_MaxTruncEnd)[a], k.limits.endAfter) << k.mode << ": " << k.limits.beg << "/" << k.limits.end;
  }
  // In ms beside percent: 600 ms and 50 % of 1000 ms.
  (*p_TruncBegMode)[a] = -1;
  (*p_TruncEndMode)[a] = 0;
  (*p_MaxTruncBeg)[a] = 600;
  (*p_MaxTruncEnd)[a] = 50;
  ASSERT_EQ(CheckConsistency(a, 0), 1);
  // The beginning takes 600 ms, leaving at most 399 ms for the end, which its own unit expresses
  // as 39 %.
  EXPECT_EQ((*p_MaxTruncEnd)[a], 39);
}

TEST_F(PrototypeConsistency, LimitsOfLongObjectsDoNotOverflow) {
  // 100,000,000 ms: a limit in ms times 100 does not fit 32 bits.
  GiveMIDI(a, {{0, 0x90, 0}, {0, 60, 0}, {0, 64, 0}, {90000000, 0x80, 0}, {0, 60, 0}, {0, 0, 0},
               {10000000, 0xB0, 0}, {0, 123, 0}, {0, 0, 0}});
  (*p_CoverBeg)[a] = (*p_CoverEnd)[a] = 0;
  (*p_MaxCoverBeg)[a] = 60;
  (*p_MaxCoverEnd)[a] = 50;
  (*p_TruncBegMode)[a] = (*p_TruncEndMode)[a] = 0;
  (*p_MaxTruncBeg)[a] = 60;
  (*p_MaxTruncEnd)[a] = 40;
  (*p_PivType)[a] = 4;
  ASSERT_EQ(CheckConsistency(a, 0), 1);
  ASSERT_EQ((*p_Dur)[a], 100000000);
  // 60 % takes 60,000,000 ms; the 39,999,999 ms still allowed are just under 40 %, hence 39. The
  // product with 100 is about 4,000,000,000, beyond a signed 32-bit integer.
  EXPECT_EQ((*p_MaxCoverEnd)[a], 39);
  EXPECT_EQ((*p_MaxTruncEnd)[a], 39);
  EXPECT_FLOAT_EQ((*p_PivPos)[a], 90.f);
}

TEST_F(PrototypeConsistency, ObjectsOfTwoMillisecondsOrLess) {
  GiveMIDI(a, Note(0, 2));
  (*p_PivType)[a] = 5;
  (*p_PivPos)[a] = 50.f;
  (*p_ContBegMode)[a] = (*p_CoverBegMode)[a] = (*p_TruncEndMode)[a] = 0;
  (*p_CoverBeg)[a] = 0;
  (*p_MaxCoverBeg)[a] = 40;
  (*p_TruncEnd)[a] = 1;
  (*p_MaxTruncEnd)[a] = 30;
  ASSERT_EQ(CheckConsistency(a, 0), 1);
  // A length of 2 ms counts as no duration at all, so percentages have no base: the pivot returns
  // to the beginning, modes become -1 and limits 0.
  EXPECT_EQ((*p_Dur)[a], 0);
  EXPECT_EQ((*p_PivType)[a], 1);
  EXPECT_EQ((*p_PivPos)[a], 0.f);
  for (Hdl<int8_t> mode : {p_CoverBegMode, p_CoverEndMode, p_TruncBegMode, p_TruncEndMode, p_ContBegMode,
                           p_ContEndMode})
    EXPECT_EQ((*mode)[a], -1);
  // Covering ends up allowed on both sides, truncation on neither.
  EXPECT_EQ((*p_CoverBeg)[a] + (*p_CoverEnd)[a], 2);
  EXPECT_EQ((*p_MaxCoverBeg)[a] + (*p_MaxCoverEnd)[a], 0);
  EXPECT_EQ((*p_TruncBeg)[a] + (*p_TruncEnd)[a], 0);
  EXPECT_EQ((*p_MaxTruncBeg)[a] + (*p_MaxTruncEnd)[a], 0);
}

TEST_F(PrototypeConsistency, ScaleReferencePeriodAndResolution) {
  Lasting(1000);
  (*p_FixScale)[a] = 1;
  (*p_Tref)[a] = 2;
  (*p_OkRelocate)[a] = 0;
  ASSERT_EQ(CheckConsistency(a, 0), 1);
  EXPECT_EQ((*p_OkExpand)[a] + (*p_OkCompress)[a], 0);
  EXPECT_EQ((*p_Tref)[a], 0);
  EXPECT_EQ((*p_OkRelocate)[a], 1);

  (*p_Resolution)[a] = 0;
  // A zero resolution is refused rather than corrected: the result is 0, and the trace stays empty
  // even with the report on.
  EXPECT_EQ(CheckConsistency(a, 1), 0);
  // Slots that are no terminal's prototype are left alone.
  for (int32_t j : {-1, 0, 1, Jvok, 99}) EXPECT_EQ(CheckConsistency(j, 1), 1) << j;
  EXPECT_EQ(Trace(), "");
}

TEST_F(PrototypeConsistency, ChannelRange) {
  const struct {
    // p and q are passed by address and may be rewritten. The upper bound depends on q: 33 passes
    // with q = 2, while 17 fails with q = 1.
    long p, q;
    int result;
    const char* alert;
  } cases[] = {
      {1, 1, 1, nullptr},
      {16, 1, 1, nullptr},
      {33, 2, 1, nullptr},
      {17, 1, 0, "MIDI channel should be in range 1..16. Can't accept 17"},
      {0, 0, 0, "MIDI channel should be in range 1..16. Can't accept 0"},
      {-3, 1, 0, "MIDI channel should be in range 1..16. Can't accept -3"},
  };
  for (const auto& k : cases) {
    long p = k.p, q = k.q;
    // The alert must be announced before the call that raises it.
    if (k.alert) responder.ExpectAlert(k.alert);
    EXPECT_EQ(CheckChannelRange(&p, &q), k.result) << k.p << "/" << k.q;
    // A refusal resets both to 1, and 1 * 100 + 1 = 101 checks them together; accepted values must
    // come back unchanged.
    if (k.result == 0) EXPECT_EQ(p * 100 + q, 101);
    else EXPECT_EQ(p * 100 + q, k.p * 100 + k.q);
  }
}

}  // namespace
