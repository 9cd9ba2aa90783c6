// The Csound instrument table: its slots, their defaults, copies and lookup.

#include <string>

#include "core/memory.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/strings.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "platform/memory.h"
#include "soundobjects/csound_instruments.h"
#include "soundobjects/prototype_store.h"
#include "tests/soundobjects/prototype_fixture.h"

namespace {

// The tests write to the parallel arrays of the table directly. One slot has the same position in
// all of them, and Jinstr says how many slots count.
class CsoundInstruments : public PrototypeTest {
 protected:
  static void Name(int j, const char* name) { ASSERT_EQ(MystrcpyStringToHandle(&(*pp_CsInstrumentName)[j], name), OK); }
  // A missing handle gives a text of its own, so it cannot be mistaken for an empty name.
  static std::string NameOf(int j) {
    const CStringHandle h = (*pp_CsInstrumentName)[j];
    return h != nullptr ? std::string(*h) : "<null>";
  }
  // Slot j gets n additional parameters named p0, p1 ...
  static void GiveParameters(int j, int n) {
    CsoundInstrument& in = (*p_CsInstrument)[j];
    // The list is made for exactly n entries, not IPMAX, so a copy that grows to IPMAX can be told
    // from its source. The slot should have no list yet, since its pointer is overwritten.
    in.paramlist = GiveSpaceFor<CsoundParameter>(n);
    ASSERT_NE(in.paramlist, nullptr);
    in.ipmax = n;
    for (int ip = 0; ip < n; ++ip) {
      CsoundParameter p{};
      // Each parameter gets strings of its own, which must be released along with its slot.
      p.name = Text("p" + std::to_string(ip));
      p.comment = Text("comment " + std::to_string(ip));
      // This and the values below differ from the defaults of a parameter, which are ADD, -1 and
      // GEN 7, so a reset or a missed copy shows.
      p.combinationtype = MULT;
      p.startindex = 11 + ip;
      p.endindex = p.table = -1;
      p.GENtype = 5;
      p.nameindex = 5 + ip;
      p.defaultvalue = 1.;
      (*(*p_CsInstrument)[j].paramlist)[ip] = p;
    }
  }
};

TEST_F(CsoundInstruments, OneDefaultSlotAfterStartUp) {
  ASSERT_EQ(Jinstr, 1);
  // -1 marks a number or an argument that is not set, here and in the indexes below.
  EXPECT_EQ((*p_CsInstrumentIndex)[0], -1);
  EXPECT_EQ(NameOf(0), "");
  EXPECT_EQ((*p_CsPitchFormat)[0], OPPC);
  EXPECT_EQ((*p_CsPitchIndex)[0], 4);
  EXPECT_EQ((*p_CsVolumeStartIndex)[0], 5);
  EXPECT_EQ((*p_CsVolumeEndIndex)[0], 6);
  EXPECT_EQ((*p_CsPitchBendStartIndex)[0], 8);
  EXPECT_EQ((*p_CsPitchBendEndIndex)[0], 9);
  for (Hdl<int32_t> a : {p_CsDilationRatioIndex, p_CsAttackVelocityIndex, p_CsReleaseVelocityIndex,
                         p_CsPressureStartIndex, p_CsPressureEndIndex, p_CsModulationStartIndex,
                         p_CsModulationEndIndex, p_CsPanoramicStartIndex, p_CsPanoramicEndIndex})
    EXPECT_EQ((*a)[0], -1);
  const CsoundInstrument& in = (*p_CsInstrument)[0];
  EXPECT_EQ(in.iargmax, 10);
  EXPECT_EQ(in.ipmax, 0);
  EXPECT_EQ(in.paramlist, nullptr);
  EXPECT_EQ(in.pitchbendrange, -1.);
  EXPECT_EQ(in.volumetable, 7);
  EXPECT_EQ(in.pitchbendtable, 10);
  // Three tables of -1 each add up to -3.
  EXPECT_EQ(in.pressuretable + in.modulationtable + in.panoramictable, -3);
  for (int gen : {in.pitchbendGEN, in.volumeGEN, in.pressureGEN, in.modulationGEN, in.panoramicGEN})
    EXPECT_EQ(gen, 7);
  // Both flags on give 2: pitch bend is logarithmic on x and y, while volume and panoramic are
  // linear on both.
  EXPECT_EQ(in.rPitchbend.xlog + in.rPitchbend.ylog, 2);
  EXPECT_EQ(in.rVolume.xlog + in.rVolume.ylog + in.rPanoramic.xlog + in.rPanoramic.ylog, 0);
  // The order is x1 x2 x3 y1 y2 y3, so a bend of 0 maps to -200, the middle value 8191.5 to 0 and
  // 16383 to 200.
  const double bend[] = {0., 8191.5, 16383., -200., 0., 200.};
  for (int k = 0; k < kMappingPoints; ++k) EXPECT_EQ((*p_CsPitchBend[k])[0], bend[k]) << k;
  EXPECT_EQ((*p_CsModulation[1])[0], 8192.);
  EXPECT_EQ((*p_CsVolume[2])[0], 127.);
  // From 3 on the points are the y values. These controls start with their x values set and no
  // mapping to y.
  for (Hdl<double>* points : {p_CsVolume, p_CsPressure, p_CsModulation, p_CsPanoramic})
    for (int k = 3; k < kMappingPoints; ++k) EXPECT_EQ((*points[k])[0], Infpos1);
}

TEST_F(CsoundInstruments, GrowingAndShrinking) {
  // Taken with one default slot in place, to be compared once the table has grown and shrunk
  // again.
  const int32_t oneSlot = MemoryUsed;
  ASSERT_EQ(ResizeCsoundInstrumentsSpace(3), OK);
  EXPECT_EQ(Jinstr, 3);
  EXPECT_EQ(HandleCount(p_CsInstrument), 3);
  // The arrays are resized one by one, so two different ones are checked for the new count.
  EXPECT_EQ(HandleCount(p_CsPanoramic[5]), 3);
  for (int j = 1; j < 3; ++j) {
    EXPECT_EQ((*p_CsInstrumentIndex)[j], -1);
    EXPECT_EQ(NameOf(j), "");
    EXPECT_EQ((*p_CsInstrument)[j].iargmax, 10);
    EXPECT_EQ((*p_CsPitchBend[5])[j], 200.);
  }
  Name(0, "kept");
  (*p_CsInstrumentIndex)[0] = 3;
  Name(2, "a name that goes");
  GiveParameters(2, 2);
  // The current instrument is a slot about to go, so shrinking has to move it back to 0.
  iCsoundInstrument = 2;
  // Both flags are raised so that the resize can be seen to lower them, since what was compiled no
  // longer fits the table.
  CompiledRegressions = CompiledCsObjects = 1;
  ASSERT_EQ(ResizeCsoundInstrumentsSpace(1), OK);
  EXPECT_EQ(Jinstr, 1);
  EXPECT_EQ(iCsoundInstrument, 0);
  EXPECT_EQ(CompiledRegressions + CompiledCsObjects, 0);
  EXPECT_EQ(NameOf(0), "kept");
  EXPECT_EQ((*p_CsInstrumentIndex)[0], 3);
  // Slots 1 and 2 went with their names, comments and parameters.
  MyDisposeHandle(&(*pp_CsInstrumentName)[0]);
  // The name given above takes more room than the empty one of the start, so it is put back before
  // the memory is compared. Any difference left would come from slots 1 and 2.
  EXPECT_EQ(MystrcpyStringToHandle(&(*pp_CsInstrumentName)[0], ""), OK);
  EXPECT_EQ(MemoryUsed, oneSlot);
  // The same size changes nothing.
  CompiledRegressions = 1;
  ASSERT_EQ(ResizeCsoundInstrumentsSpace(1), OK);
  // The flag stays up, so a call with the size already in force does not force the mappings to be
  // compiled again.
  EXPECT_EQ(CompiledRegressions, 1);
}

TEST_F(CsoundInstruments, AFailedGrowthKeepsTheTable) {
  Name(0, "kept");
  // Only the next allocation fails, so the growth stops there and later calls work again.
  plat::FailNextAllocations(1);
  responder.ExpectAlert("QM2 ran out of memory");
  EXPECT_EQ(ResizeCsoundInstrumentsSpace(4), ABORT);
  EXPECT_EQ(Jinstr, 1);
  EXPECT_EQ(NameOf(0), "kept");
  // The array's own size may be larger than Jinstr after a failed growth. Jinstr is the count to
  // go by.
  EXPECT_GE(HandleCount(p_CsInstrument), 1);
  // Released and made again from nothing.
  EXPECT_EQ(ResizeCsoundInstrumentsSpace(0), OK);
  EXPECT_EQ(Jinstr, 0);
  EXPECT_EQ(p_CsInstrument, nullptr);
  plat::FailNextAllocations(1);
  responder.ExpectAlert("QM2 ran out of memory");
  EXPECT_EQ(ResizeCsoundInstrumentsSpace(2), ABORT);
  EXPECT_EQ(Jinstr, 0);
  // A failure while starting from nothing leaves nothing behind, so the same call can be tried
  // again and succeeds below.
  EXPECT_EQ(p_CsInstrument, nullptr);
  EXPECT_EQ(ResizeCsoundInstrumentsSpace(2), OK);
  EXPECT_EQ(Jinstr, 2);
}

TEST_F(CsoundInstruments, ResettingASlot) {
  ASSERT_EQ(ResizeCsoundInstrumentsSpace(2), OK);
  (*p_CsInstrumentIndex)[1] = 12;
  Name(1, "flute");
  GiveParameters(1, 3);
  (*p_CsPitchIndex)[1] = 7;
  (*p_CsVolume[4])[1] = 100.;
  // Channels hold instrument numbers. The slot to be reset has number 12, played by channels 5 and
  // 9, while channel 3 plays another instrument and must be left alone.
  WhichCsoundInstrument[3] = 4;
  WhichCsoundInstrument[5] = 12;
  WhichCsoundInstrument[9] = 12;
  CompiledRegressions = 1;
  // The Reset button keeps the number and the name; only the first channel playing it loses it.
  ASSERT_EQ(ResetCsoundInstrument(1, 0, 0), OK);
  EXPECT_EQ((*p_CsInstrumentIndex)[1], 12);
  EXPECT_EQ(NameOf(1), "flute");
  EXPECT_EQ((*p_CsPitchIndex)[1], 4);
  EXPECT_EQ((*p_CsVolume[4])[1], Infpos1);
  // The further parameters go on any reset, even when the name is kept.
  EXPECT_EQ((*p_CsInstrument)[1].paramlist, nullptr);
  EXPECT_EQ((*p_CsInstrument)[1].ipmax, 0);
  EXPECT_EQ(CompiledRegressions, 0);
  EXPECT_EQ(WhichCsoundInstrument[3], 4);
  EXPECT_EQ(WhichCsoundInstrument[5], -1);
  EXPECT_EQ(WhichCsoundInstrument[9], 12);
  // With the name: number unset, name and comment emptied.
  ASSERT_EQ(ResetCsoundInstrument(1, 1, 0), OK);
  EXPECT_EQ((*p_CsInstrumentIndex)[1], -1);
  EXPECT_EQ(NameOf(1), "");
  // With two slots the valid ones are 0 and 1. Anything outside gives NO and no alert.
  EXPECT_EQ(ResetCsoundInstrument(2, 1, 0), NO);
  EXPECT_EQ(ResetCsoundInstrument(-1, 1, 0), NO);
}

TEST_F(CsoundInstruments, CopyingASlot) {
  // Slot 0 is the source and slot 1 the destination. Slot 2 keeps its defaults and serves later as
  // a source without parameters.
  ASSERT_EQ(ResizeCsoundInstrumentsSpace(3), OK);
  (*p_CsInstrumentIndex)[0] = 1;
  Name(0, "source");
  (*p_CsPitchFormat)[0] = CPS;
  (*p_CsAttackVelocityIndex)[0] = 11;
  (*p_CsVolume[3])[0] = 10.;
  (*p_CsInstrument)[0].iargmax = 14;
  GiveParameters(0, 2);
  (*p_CsInstrumentIndex)[1] = 2;
  Name(1, "destination");
  // The destination starts with a list of its own, which the copy has to replace.
  GiveParameters(1, 1);
  ASSERT_EQ(CopyCsoundInstrument(0, 1), OK);
  // The number and name identify the destination and are not copied. Otherwise two slots would
  // answer to the same number.
  EXPECT_EQ((*p_CsInstrumentIndex)[1], 2);
  EXPECT_EQ(NameOf(1), "destination");
  EXPECT_EQ((*p_CsPitchFormat)[1], CPS);
  EXPECT_EQ((*p_CsAttackVelocityIndex)[1], 11);
  EXPECT_EQ((*p_CsVolume[3])[1], 10.);
  const CsoundInstrument& to = (*p_CsInstrument)[1];
  EXPECT_EQ(to.iargmax, 14);
  // The source has two parameters, but the copy gets a full list of IPMAX, with the entries from 2
  // on at their defaults.
  ASSERT_EQ(to.ipmax, IPMAX);
  ASSERT_EQ(HandleCount(to.paramlist), IPMAX);
  // A shared list would be released twice, or changed in both slots at once.
  ASSERT_NE(to.paramlist, (*p_CsInstrument)[0].paramlist);
  for (int ip = 0; ip < 2; ++ip) {
    const CsoundParameter& p = (*to.paramlist)[ip];
    const CsoundParameter& q = (*(*p_CsInstrument)[0].paramlist)[ip];
    ASSERT_NE(p.name, q.name);   // strings of its own
    EXPECT_STREQ(*p.name, *q.name);
    EXPECT_STREQ(*p.comment, *q.comment);
    EXPECT_EQ(p.startindex, q.startindex);
    EXPECT_EQ(p.combinationtype, MULT);
  }
  for (int ip = 2; ip < IPMAX; ++ip) {
    const CsoundParameter& p = (*to.paramlist)[ip];
    EXPECT_EQ(p.name, nullptr);
    EXPECT_EQ(p.combinationtype, ADD);
    EXPECT_EQ(p.startindex, -1);
    EXPECT_EQ(p.GENtype, 7);
    EXPECT_EQ(p.nameindex, -1);
  }
  // A source without parameters leaves none.
  ASSERT_EQ(CopyCsoundInstrument(2, 1), OK);
  EXPECT_EQ((*p_CsInstrument)[1].paramlist, nullptr);
  EXPECT_EQ((*p_CsInstrument)[1].ipmax, 0);
  EXPECT_EQ(CopyCsoundInstrument(0, 3), NO);
  // A parameter back to its defaults.
  ASSERT_EQ(ResetMoreParameter(0, 1), OK);
  EXPECT_EQ((*(*p_CsInstrument)[0].paramlist)[1].name, nullptr);
  EXPECT_EQ((*(*p_CsInstrument)[0].paramlist)[1].startindex, -1);
  // Resetting entry 1 leaves its neighbour as it was.
  EXPECT_STREQ(*(*(*p_CsInstrument)[0].paramlist)[0].name, "p0");
}

TEST_F(CsoundInstruments, FindingAnInstrumentByNumberOrName) {
  ASSERT_EQ(ResizeCsoundInstrumentsSpace(3), OK);
  (*p_CsInstrumentIndex)[0] = 12;
  Name(0, "Flute");
  (*p_CsInstrumentIndex)[1] = 4;
  // A name that looks like a negative number. The text -3 has to find this slot by name and give
  // its number, 4.
  Name(1, "-3");
  (*p_CsInstrumentIndex)[2] = 7;
  Name(2, "bass drum");
  // Spaces and tabs around the text are dropped before the search, inside a name they count.
  // Digits alone are searched as a number, anything else as a name.
  const struct {
    const char* text;
    int number;
  } kFound[] = {{"12", 12}, {" 4 ", 4}, {"Flute", 12}, {"  bass drum\t", 7}, {"-3", 4}};
  for (const auto& k : kFound) EXPECT_EQ(FindCsoundInstrument(k.text), k.number) << k.text;
  // A search that succeeds writes nothing to the trace window.
  EXPECT_EQ(Trace(), "");
  const struct {
    const char* text;
    const char* trace;
  } kMissing[] = {
      {"13", "Instrument 13 was not found in the ‘-cs’ instrument file\r"},
      {"99999999999", "Instrument 2147483647 was not found in the ‘-cs’ instrument file\r"},
      {"flute", "Instrument “flute” was not found in the ‘-cs’ instrument file\r"},
      {"  ", "Instrument “” was not found in the ‘-cs’ instrument file\r"},
  };
  // The second case is a number too large for 32 bits, which is held at 2147483647 and not wrapped
  // round. The third shows that capitals matter in names, and the fourth that blank text is
  // searched as an empty name.
  for (const auto& k : kMissing) {
    TEH[wTrace]->SetText("");
    EXPECT_EQ(FindCsoundInstrument(k.text), ABORT) << k.text;
    EXPECT_EQ(Trace(), k.trace);
  }
  // With one instrument or none, the user is reminded of the instruments document first.
  ASSERT_EQ(ResizeCsoundInstrumentsSpace(1), OK);
  TEH[wTrace]->SetText("");
  EXPECT_EQ(FindCsoundInstrument("4"), ABORT);
  EXPECT_EQ(Trace(), "\rYou probably forgot to create or load a ‘-cs’ instrument file\r"
                     "Instrument 4 was not found in the ‘-cs’ instrument file\r");
}

TEST_F(CsoundInstruments, TheMinimumSpecificationsOfAnInstrument) {
  // The default slot has neither a number nor a name, yet one alert is expected: the check stops
  // at the first thing that is missing.
  responder.ExpectAlert("Instrument index should be a positive integer");
  EXPECT_EQ(CheckMinimumSpecsForInstrument(0), 0);
  EXPECT_EQ(FieldText(wCsoundInstruments, 3), "[?]");
  (*p_CsInstrumentIndex)[0] = 2;
  responder.ExpectAlert("Instrument name shouldn't be blank as it is used by QM2");
  EXPECT_EQ(CheckMinimumSpecsForInstrument(0), 0);
  // The window's field gets a placeholder, but the slot's own name still has to be given before
  // the check passes.
  EXPECT_EQ(FieldText(wCsoundInstruments, 5), "[New instrument]");
  Name(0, "organ");
  EXPECT_EQ(CheckMinimumSpecsForInstrument(0), 1);
  // There is only slot 0, so slot 1 fails without an alert.
  EXPECT_EQ(CheckMinimumSpecsForInstrument(1), 0);
}

}  // namespace
