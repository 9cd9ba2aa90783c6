/*
 * Checks how the prototype store fills, resizes, resets and frees its per-slot arrays, and how a
 * stored "none" is read. View gathers one slot's values into a SlotView, which is compared whole
 * with one of the expected rows, while ExpectCommonValues checks what the rows leave out. Slots 0
 * and 1 are built in, terminals follow up to Jvok - 1, and time patterns start at Jvok. Compiling
 * an alphabet only sets the counts; ResizeObjectSpace must follow before the new slots can be
 * read. Leaks are found by comparing MemoryUsed before and after.
 */
#include <ostream>

#include "core/memory.h"
#include "soundobjects/csound_instruments.h"
#include "soundobjects/prototype_durations.h"
#include "soundobjects/prototype_store.h"
#include "tests/soundobjects/prototype_fixture.h"

namespace {

// The properties in which the three sets of initial values differ, and a few of
// those they share.
struct SlotView {
  // View and the expected rows fill these members by position, so a member added or moved here
  // must be added or moved there too.
  int relocate, breakTempo, transp, articul, volume, pan, map, velocity, coverBeg, coverEnd;
  int32_t maxCoverBeg, maxCoverEnd;
  int ctrlNr, ctrlChan;
  int32_t dur, tref, tpict;
  int compiled;
  bool operator==(const SlotView&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in SlotView's namespace;
// without it a mismatch would be shown as raw bytes.
void PrintTo(const SlotView& v, std::ostream* os) {
  *os << "reloc " << v.relocate << " break " << v.breakTempo << " transp " << v.transp << " artic " << v.articul
      << " vol " << v.volume << " pan " << v.pan << " map " << v.map << " vel " << v.velocity << " cover "
      << v.coverBeg << "/" << v.coverEnd << " max " << v.maxCoverBeg << "/" << v.maxCoverEnd << " ctrl " << v.ctrlNr
      << "/" << v.ctrlChan << " dur " << v.dur << " tref " << v.tref << " tpict " << v.tpict << " compiled "
      << v.compiled;
}

// Indexes the arrays without checking j, so the slot must already exist.
SlotView View(int32_t j) {
  return {(*p_OkRelocate)[j], (*p_BreakTempo)[j], (*p_OkTransp)[j], (*p_OkArticul)[j], (*p_OkVolume)[j],
          (*p_OkPan)[j],      (*p_OkMap)[j],      (*p_OkVelocity)[j], (*p_CoverBeg)[j], (*p_CoverEnd)[j],
          (*p_MaxCoverBeg)[j], (*p_MaxCoverEnd)[j], (*p_AlphaCtrlNr)[j], (*p_AlphaCtrlChan)[j], (*p_Dur)[j],
          (*p_Tref)[j],       (*p_Tpict)[j],      (*p_CompiledCsoundScore)[j]};
}

//                                reloc brk tr ar vo pa ma ve cov   maxcov    ctrl   dur   tref  tpict   comp
const SlotView kReset           {1,    0,  1, 1, 1, 1, 1, 1, 1, 1, 100, 100, -1, -1, 0,    1000, 0,      0};
// Differs from kReset in the tempo flag alone: a reset made by resizing sets it, ResetPrototype
// clears it.
const SlotView kResetByResize   {1,    1,  1, 1, 1, 1, 1, 1, 1, 1, 100, 100, -1, -1, 0,    1000, 0,      0};
// A slot that was added but not reset: its flags are mostly off, its controller is 0 rather than
// -1, and it counts as compiled although it has no score.
const SlotView kNewSlot         {0,    1,  0, 0, 0, 0, 0, 0, 0, 0, 0,   0,   0,  1,  0,    1000, Infneg, 1};
// The only row whose tref is 0.
const SlotView kUnderscore      {1,    1,  0, 0, 0, 0, 0, 0, 1, 1, 100, 100, 0,  1,  0,    0,    Infneg, 1};
const SlotView kSilence         {1,    1,  0, 0, 1, 1, 1, 1, 1, 1, 100, 100, 0,  1,  1000, 1000, Infneg, 1};

// The values all three sets share.
void ExpectCommonValues(int32_t j) {
  // Adds the slot number to each failure below, since callers run this for several slots.
  SCOPED_TRACE(j);
  EXPECT_EQ((*p_Type)[j], 0);
  // One check for two flags: with values of 0 or 1, only 1 + 1 gives 2.
  EXPECT_EQ((*p_OkExpand)[j] + (*p_OkCompress)[j], 2);
  EXPECT_EQ((*p_AlphaMax)[j], 100.);
  EXPECT_EQ((*p_MaxBegGap)[j], Infpos);
  EXPECT_EQ((*p_ContBegMode)[j], -1);
  EXPECT_EQ((*p_CoverEndMode)[j], 0);
  EXPECT_EQ((*p_TruncBegMode)[j], 0);
  EXPECT_EQ((*p_PivType)[j], 1);
  EXPECT_EQ((*p_PivMode)[j], -1);
  EXPECT_EQ((*p_PreRollMode)[j], 0);
  EXPECT_EQ((*p_PeriodMode)[j], -2);
  EXPECT_EQ((*p_StrikeAgain)[j], -1);
  EXPECT_EQ((*p_Resolution)[j], 1);
  EXPECT_EQ((*p_ObjectColor)[j], (plat::RGBColor{65535, 65535, 65535}));
  EXPECT_EQ((*p_CsoundAssignedInstr)[j], -1);
  EXPECT_EQ((*p_CsoundSize)[j], 0);
  EXPECT_EQ((*pp_Comment)[j], nullptr);
  EXPECT_EQ((*pp_CsoundScore)[j], nullptr);
  EXPECT_EQ((*pp_CsoundTime)[j], nullptr);
  EXPECT_EQ((*pp_CsoundScoreText)[j], nullptr);
}

using PrototypeStore = PrototypeTest;

TEST_F(PrototypeStore, FreshStoreHasTheTwoBuiltInSlots) {
  ASSERT_EQ(PrototypeSlots(), 2);
  EXPECT_EQ(View(0), kUnderscore);
  EXPECT_EQ(View(1), kSilence);
  for (int32_t j : {0, 1}) ExpectCommonValues(j);
  EXPECT_EQ((*pp_MIDIcode)[0], nullptr);
  // "-" holds one timing clock that its count leaves unplayed.
  ASSERT_NE((*pp_MIDIcode)[1], nullptr);
  // Must stop the test on failure, because the next line reads element 0.
  ASSERT_EQ(HandleCount((*pp_MIDIcode)[1]), 1);
  const MIDIcode clock = (*(*pp_MIDIcode)[1])[0];
  EXPECT_EQ(clock.time, 0);
  EXPECT_EQ(clock.byte, 0xF8);
  EXPECT_EQ(clock.sequence, 0);
  // The size is a count kept apart from the handle's length: one record is held, yet 0 are
  // counted.
  EXPECT_EQ((*p_MIDIsize)[1], 0);
  EXPECT_EQ(iProto + ObjectMode + ObjectTry + NeedAlphabet + PointMIDI + PointCsound + CompiledCsObjects, 0);
  // No terminal has a slot yet.
  EXPECT_FALSE(IsPrototypeSlot(2));
  // A slot that doesn't exist yet is reported as empty.
  EXPECT_EQ(CheckPrototypeSize(2), 0);
}

TEST_F(PrototypeStore, TerminalSlotsFromResizingAndFromReset) {
  CompileTerminals();
  ASSERT_EQ(Jvok, 5);
  // With 0 as first argument the added slots get the new-slot values, not the reset ones.
  ASSERT_EQ(ResizeObjectSpace(0, Jvok + Jpatt, 0), OK);
  ASSERT_EQ(PrototypeSlots(), 5);
  for (int32_t j = a; j <= c; ++j) {
    EXPECT_EQ(View(j), kNewSlot) << j;
    ExpectCommonValues(j);
    EXPECT_EQ((*pp_MIDIcode)[j], nullptr);
  }
  EXPECT_EQ(View(1), kSilence);

  (*p_PasteDone)[b] = 1;
  (*p_CsoundTempo)[b] = 120.f;
  // Set beforehand so that the reset is seen to clear it.
  CompiledCsObjects = 1;
  ASSERT_EQ(ResetPrototype(b), OK);
  EXPECT_EQ(View(b), kReset);
  ExpectCommonValues(b);
  EXPECT_EQ((*p_PasteDone)[b], 0);
  EXPECT_EQ((*p_CsoundTempo)[b], 120.f);   // left as it was
  EXPECT_EQ(CompiledCsObjects, 0);

  // With init every terminal is reset, and may break the tempo.
  SetField(nullptr, wPrototypes5, 16, "90");
  // Slot b holds kReset at this point, so finding kResetByResize shows that it was reset again and
  // not skipped.
  ASSERT_EQ(ResizeObjectSpace(1, Jvok + Jpatt, 0), OK);
  for (int32_t j = a; j <= c; ++j) EXPECT_EQ(View(j), kResetByResize) << j;
  EXPECT_EQ(FieldText(wPrototypes5, 16), "64");
  EXPECT_EQ(FieldText(wPrototypes5, 17), "64");
}

TEST_F(PrototypeStore, ResetRefusesTheBuiltInSlotsAndSlotsBeyondTheTerminals) {
  // Announced before the calls that lead to the alert.
  responder.ExpectAlert("Since time-patterns are used you might want to use smooth time");
  CompileTerminals("a b c\rTIMEPATTERNS:\rt1 = 1/2\r----\r");
  ASSERT_EQ(CompilePatterns(), OK) << Trace();
  ASSERT_EQ(ResizeObjectSpace(1, Jvok + Jpatt, 0), OK);
  (*p_Tpict)[1] = 5;
  (*p_Tpict)[Jvok] = 7;
  // With one pattern there are 6 slots: Jvok (5) is the pattern's own, and Jvok + 5 (10) lies past
  // the end. The 5 and 7 stored above would reveal a write made despite the refusal.
  for (int32_t j : {-1, 0, 1, Jvok, Jvok + 5}) EXPECT_EQ(ResetPrototype(j), 0) << j;
  EXPECT_EQ((*p_Tpict)[1], 5);
  EXPECT_EQ((*p_Tpict)[Jvok], 7);
}

// A small ratio is scaled by 100, so 3/2 becomes 300/200, whereas 150/120 is kept as written and
// not reduced. For the third, 30000000 x 100 = 3000000000 exceeds the 32-bit maximum of
// 2147483647.
TEST_F(PrototypeStore, TimePatternSlotsTakeTheirRatio) {
  responder.ExpectAlert("Since time-patterns are used you might want to use smooth time");
  CompileTerminals("a b c\rTIMEPATTERNS:\rt1 = 3/2 t2 = 150/120 t3 = 30000000/7\r----\r");
  ASSERT_EQ(CompilePatterns(), OK) << Trace();
  ASSERT_EQ(Jpatt, 3);
  ASSERT_EQ(ResizeObjectSpace(1, Jvok + Jpatt, 0), OK);
  // Two built-in slots, three terminals and three patterns.
  ASSERT_EQ(PrototypeSlots(), 8);
  const int32_t t1 = Jvok, t2 = Jvok + 1, t3 = Jvok + 2;
  EXPECT_EQ((*p_Dur)[t1], 300);
  EXPECT_EQ((*p_Tref)[t1], 200);
  EXPECT_EQ((*p_Ppatt)[0], 300);
  EXPECT_EQ((*p_Qpatt)[0], 200);
  EXPECT_EQ((*p_Dur)[t2], 150);
  EXPECT_EQ((*p_Tref)[t2], 120);
  // Scaling this one by 100 would overflow its numerator: it stays as it is.
  EXPECT_EQ((*p_Ppatt)[2], 30000000);
  EXPECT_EQ((*p_Qpatt)[2], 7);
  EXPECT_EQ((*p_Dur)[t3], 30000000);
  EXPECT_EQ((*p_Tref)[t3], 7);
  EXPECT_EQ((*p_OkRelocate)[t1], 0);
  EXPECT_EQ((*p_Tpict)[t1], Infneg);

  // While a terminal is being inserted at Jvok, the patterns move up one slot.
  ASSERT_EQ(ResizeObjectSpace(0, Jvok + Jpatt + 1, 1), OK);
  // Slot 5 is now the gap, with new-slot values; the patterns formerly at 5 to 7 are at 6 to 8,
  // ratios unchanged.
  EXPECT_EQ((*p_Dur)[Jvok], 0);
  EXPECT_EQ((*p_Tref)[Jvok], 1000);
  EXPECT_EQ((*p_Dur)[Jvok + 1], 300);
  EXPECT_EQ((*p_Tref)[Jvok + 3], 7);
}

TEST_F(PrototypeStore, ResizingFreesWhatItReplacesAndClearsWhatItAdds) {
  MakePrototypes();
  // Taken once the empty slots exist, so that only what GiveEverything adds can make a difference.
  const int32_t start = MemoryUsed;
  for (int32_t j = a; j <= c; ++j) GiveEverything(j);
  // Without this, the equalities below would also hold if nothing had been allocated.
  ASSERT_GT(MemoryUsed, start);

  // Resetting every terminal frees what they held; resizing twice leaks nothing.
  ASSERT_EQ(ResizeObjectSpace(1, Jvok + Jpatt, 0), OK);
  EXPECT_EQ(MemoryUsed, start);
  GiveEverything(b);
  ASSERT_EQ(ResizeObjectSpace(1, Jvok + Jpatt, 0), OK);
  EXPECT_EQ(MemoryUsed, start);

  // Cutting slots frees theirs; the slots the store gets back hold nothing.
  GiveEverything(c);
  // Only the built-in slots remain, so the terminals found after growing again are new ones.
  ASSERT_EQ(ResizeObjectSpace(0, 2, 0), OK);
  ASSERT_EQ(ResizeObjectSpace(0, Jvok, 0), OK);
  for (int32_t j = a; j <= c; ++j) {
    EXPECT_EQ((*pp_MIDIcode)[j], nullptr) << j;
    EXPECT_EQ((*p_MIDIsize)[j], 0) << j;
    EXPECT_EQ(View(j), kNewSlot) << j;
  }

  // The whole store, made twice larger and brought back, costs nothing more.
  ASSERT_EQ(ResizeObjectSpace(1, 2, 0), OK);
  // A new baseline is needed because the earlier one included the terminals' slots.
  const int32_t builtIn = MemoryUsed;
  ASSERT_EQ(ResizeObjectSpace(1, 40, 0), OK);
  GiveEverything(a);
  // The last of the 40 slots, so that freeing is checked at the far end as well.
  GiveEverything(39);
  ASSERT_EQ(ResizeObjectSpace(1, 2, 0), OK);
  EXPECT_EQ(MemoryUsed, builtIn);
  EXPECT_EQ(PrototypeSlots(), 2);
  EXPECT_EQ(View(1), kSilence);
  EXPECT_NE((*pp_MIDIcode)[1], nullptr);
}

TEST_F(PrototypeStore, ReleaseFreesEveryPrototypeAndResetsTheFrontPage) {
  MakePrototypes();
  const int32_t before = MemoryUsed;
  for (int32_t j = a; j <= c; ++j) GiveEverything(j);
  ObjectTry = ObjectMode = 1;
  AskedTempMemory = 1;
  SetField(nullptr, wPrototypes, 2, "<<a>>");
  SwitchOn(nullptr, wPrototypes, 3);
  ASSERT_EQ(ReleaseObjectPrototypes(), OK);
  EXPECT_EQ(PrototypeSlots(), 2);
  // Strictly less, because the terminals' slots go too and not just their contents: the baseline
  // was taken while those slots were still empty.
  EXPECT_LT(MemoryUsed, before);
  EXPECT_EQ(ObjectTry + ObjectMode + AskedTempMemory, 0);
  EXPECT_EQ(FieldText(wPrototypes, 2), "[no sound-object prototype]");
  EXPECT_EQ(FieldText(wPrototypes, 39), "0");
  EXPECT_EQ(FieldText(wPrototypes, 31), "[Comments on file]");
  EXPECT_EQ(FieldText(wPrototypes, 32), "[Comments on prototype]");
  EXPECT_EQ(GetCtrlValue(wPrototypes, 3), 0);
  EXPECT_EQ(Created[wPrototypes] + Dirty[wPrototypes], 0);
}

// Cancelling has to take effect before anything is freed or cleared, so slots, memory, MIDI code,
// mode and the unsaved mark are all compared with their earlier state.
TEST_F(PrototypeStore, ReleaseCancelledAtTheSaveQuestionChangesNothing) {
  MakePrototypes();
  GiveEverything(a);
  iProto = a;
  Dirty[wPrototypes] = 1;
  ObjectMode = 1;
  const int32_t used = MemoryUsed;
  responder.ExpectQuestion("Save changes for", 3);   // Cancel
  EXPECT_EQ(ReleaseObjectPrototypes(), 0);
  EXPECT_EQ(PrototypeSlots(), Jvok);
  EXPECT_EQ(MemoryUsed, used);
  EXPECT_EQ((*p_MIDIsize)[a], 6);
  EXPECT_EQ(ObjectMode, 1);
  EXPECT_EQ(Dirty[wPrototypes], 1);
}

// Either a score alone (a) or MIDI code alone (b) makes a prototype count as non-empty; indices
// outside the store give 0 instead of being read.
TEST_F(PrototypeStore, PrototypeSizeAndEditorPages) {
  MakePrototypes();
  EXPECT_EQ(CheckPrototypeSize(a), 0);
  GiveScore(a, {{0, 100.}});
  EXPECT_EQ(CheckPrototypeSize(a), 1);
  GiveMIDI(b, Note(0, 10));
  EXPECT_EQ(CheckPrototypeSize(b), 1);
  EXPECT_EQ(CheckPrototypeSize(-1), 0);
  EXPECT_EQ(CheckPrototypeSize(Jvok), 0);
  for (int w = 0; w < WMAX; ++w)
    EXPECT_EQ(PrototypeWindow(w), (w >= 26 && w <= 32) || w == 36 ? 1 : 0) << w;
}

// None is -1 inside the program; documents wrote it 255 (and newer ones -1).
TEST_F(PrototypeStore, StoredFormsOfNone) {
  // 254 stays a number although its neighbour 255 means none, and a negative other than -1 is read
  // as none too.
  const struct {
    long stored;
    int ctrl, instrument;
  } cases[] = {{-1, -1, -1}, {255, -1, -1}, {0, 0, 0}, {7, 7, 7}, {127, 127, 127}, {254, 254, 254}, {-5, -1, -1}};
  for (const auto& k : cases) {
    EXPECT_EQ(AlphaCtrlNrFromStored(k.stored), k.ctrl) << k.stored;
    EXPECT_EQ(ChannelInstrumentFromStored(k.stored), k.instrument) << k.stored;
  }
  EXPECT_EQ(StoredAlphaCtrlNr(-1), 255);
  EXPECT_EQ(StoredAlphaCtrlNr(64), 64);
  // Writing turns -1 into 255 and reading turns it back, so none survives a round trip.
  EXPECT_EQ(AlphaCtrlNrFromStored(StoredAlphaCtrlNr(-1)), -1);
  for (int ch = 1; ch <= 16; ++ch) EXPECT_EQ(WhichCsoundInstrument[ch], -1) << ch;
}

}  // namespace
