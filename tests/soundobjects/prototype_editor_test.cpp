// The prototype editor's pages: what they show of a prototype in both units, and what
// reading them back takes, refuses (in the page's words) or replaces.

#include <string>

#include "core/dialog_items.h"
#include "core/metronome_settings.h"
#include "core/window_table.h"
#include "soundobjects/prototype_editor.h"
#include "tests/soundobjects/prototype_fixture.h"

namespace {

class PrototypeEditor : public PrototypeTest {
 protected:
  void SetUp() override {
    PrototypeTest::SetUp();
    MakePrototypes();
    GiveMIDI(a, Note(0, 1000));
    (*p_Type)[a] = kMIDISequenceKind;
    iProto = a;
  }
  void Field(int w, int item, const std::string& text) { SetField(nullptr, w, item, MR(text).c_str()); }
};

TEST_F(PrototypeEditor, LimitsAreShownInBothUnits) {
  (*p_CoverBeg)[a] = 0;
  (*p_MaxCoverBeg)[a] = 25;
  (*p_CoverBegMode)[a] = kModePercent;
  ASSERT_EQ(SetPrototype(a), OK) << Trace();
  EXPECT_EQ((*p_Dur)[a], 1000);
  EXPECT_EQ(FieldText(wPrototypes3, 5), "250");
  EXPECT_EQ(FieldText(wPrototypes3, 7), "25");
  EXPECT_EQ(FieldText(wPrototypes, 2), "<<a>>");
  EXPECT_EQ(FieldText(wPrototypes, 32), "[Comment on this prototype]");
  EXPECT_EQ(FieldText(wPrototypes, 39), "1000");
  // A duration in beats of the reference period, and its whole number.
  const struct {
    int32_t length;
    const char* beats;
    const char* rounded;
  } cases[] = {{250, "2.500", "2.0"}, {260, "2.600", "3.0"}};
  (*p_Tref)[a] = 100;
  for (const auto& k : cases) {
    GiveMIDI(a, Note(0, k.length));
    ASSERT_EQ(SetPrototype(a), OK);
    EXPECT_EQ(FieldText(wPrototypes5, 49), k.beats);
    EXPECT_EQ(FieldText(wPrototypes5, 10), k.rounded);
  }
}

TEST_F(PrototypeEditor, ReadingBackRefusesOrReplaces) {
  GiveMIDI(a, Note(0, 100));
  (*p_PeriodMode)[a] = kModeMs;
  ASSERT_EQ(SetPrototype(a), OK);
  // A before-period longer than the object: told, and the duration stored instead.
  Field(wPrototypes6, 5, "150");
  // A negative dilation ratio is refused, the field shows "[?]", the ratio stays.
  const double alphaMin = (*p_AlphaMin)[a];
  (*p_OkExpand)[a] = (*p_OkCompress)[a] = (*p_FixScale)[a] = 0;
  Field(wPrototypes2, 6, "-2");
  // A comment typed is kept; the placeholder never is.
  Field(wPrototypes, 32, "a riff");
  responder.ExpectAlert("Minimum ratio can't be negative");
  responder.ExpectAlert("Initial part before period can't be longer than 100ms");
  EXPECT_EQ(GetPrototype(YES), OK) << Trace();
  EXPECT_EQ((*p_AlphaMin)[a], alphaMin);
  EXPECT_EQ(FieldText(wPrototypes2, 6), "[?]");
  EXPECT_FLOAT_EQ((*p_BeforePeriod)[a], 100.f);
  EXPECT_EQ(FieldText(wPrototypes6, 5), "100");
  ASSERT_NE((*pp_Comment)[a], nullptr);
  EXPECT_EQ(std::string(*(*pp_Comment)[a]), "a riff");
  Field(wPrototypes, 32, "[Comment on this prototype]");
  EXPECT_EQ(GetPrototype(YES), OK);
  EXPECT_EQ((*pp_Comment)[a], nullptr);

  // Steps per beat set the quantization only once a step is set.
  (*p_Tref)[a] = 1000;
  (*p_Quan)[a] = 0.;
  ASSERT_EQ(SetPrototype(a), OK);
  Field(wPrototypes5, 20, "4");
  EXPECT_EQ(GetPrototype(YES), OK);
  EXPECT_EQ((*p_Quan)[a], 0.);
  (*p_Quan)[a] = 100.;
  Field(wPrototypes5, 20, "4");
  EXPECT_EQ(GetPrototype(YES), OK);
  EXPECT_DOUBLE_EQ((*p_Quan)[a], 250.);

  // An instrument assigned to a prototype that has a score of its own is refused.
  GiveScore(a, {{0, 400.}});
  ASSERT_EQ(SetPrototype(a), OK);
  Field(wPrototypes8, 20, "2");
  responder.ExpectAlert("This sound-object prototype contains a Csound score.\rConversion from MIDI will therefore never occur");
  EXPECT_EQ(GetPrototype(YES), OK);
  EXPECT_EQ((*p_CsoundAssignedInstr)[a], -1);
  EXPECT_EQ(FieldText(wPrototypes8, 20), "[None]");
}

TEST_F(PrototypeEditor, PlayingNeedsTheMIDISequenceKind) {
  (*p_Type)[a] = 0;
  const double p = Pclock, q = Qclock;
  responder.ExpectAlert("Can't play this sound-object unless ‘MIDI sequence’ is checked");
  EXPECT_EQ(PlayPrototype(a), 5);
  EXPECT_EQ(Pclock, p);
  EXPECT_EQ(Qclock, q);
  GiveMIDI(b, {});
  responder.ExpectAlert("This sound-object contains no MIDI message");
  EXPECT_EQ(PlayPrototype(b), STOP);
}

}  // namespace
