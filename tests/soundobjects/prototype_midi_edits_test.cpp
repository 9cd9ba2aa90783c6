// The edits of a prototype's MIDI code, the paste of the capture stream and its undo,
// and the listing of a code: the dates they leave, and a declined or refused edit
// leaving the prototype as it was.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/window_table.h"
#include "platform/responder.h"
#include "soundobjects/prototype_code_listing.h"
#include "soundobjects/prototype_midi_edits.h"
#include "soundobjects/stream_capture.h"
#include "soundobjects/stream_paste.h"
#include "tests/soundobjects/prototype_fixture.h"

namespace {

// The buttons of a question, the default first: Yes to a question whose default is No
// is the second, and so is No to one whose default is Yes.
constexpr int kDefault = 1, kOther = 2;

class PrototypeEdits : public PrototypeTest {
 protected:
  void SetUp() override {
    PrototypeTest::SetUp();
    MakePrototypes();
  }
  void TearDown() override {
    MyDisposeHandle(&Stream.code);
    Stream = MIDIstream{};
    PrototypeTest::TearDown();
  }
  // The code of slot j as (date from the start, byte) pairs.
  std::vector<std::pair<int32_t, int32_t>> Points(int32_t j) {
    std::vector<std::pair<int32_t, int32_t>> v;
    int32_t t = 0;
    for (int32_t i = 0; i < (*p_MIDIsize)[j]; ++i) {
      t += (*(*pp_MIDIcode)[j])[i].time;
      v.emplace_back(t, (*(*pp_MIDIcode)[j])[i].byte);
    }
    return v;
  }
  // A code given as (date, byte) pairs, stored in delta form.
  void GivePoints(int32_t j, const std::vector<std::pair<int32_t, int32_t>>& points) {
    std::vector<MIDIcode> codes;
    int32_t last = 0;
    for (const auto& [t, b] : points) {
      codes.push_back({t - last, b, 0});
      last = t;
    }
    GiveMIDI(j, codes);
    (*p_Dur)[j] = last;
  }
  void Yes(const std::string& question) { responder.ExpectQuestion(question, kOther); }
  void Choose(int item) {
    plat::Reply r;
    r.item = item;
    responder.Expect(plat::PromptKind::Alert, "Paste the captured stream into this prototype:", r);
  }
};

TEST_F(PrototypeEdits, DoublingTheDurationStretchesFromThePreRoll) {
  GivePoints(a, {{50, 0x90}, {50, 60}, {50, 64}, {600, 0x80}, {600, 60}, {600, 0}, {1000, 0xF8}});
  (*p_PreRoll)[a] = 100;
  (*p_PostRoll)[a] = 100;
  (*p_Dur)[a] = 1000;
  responder.ExpectQuestion("Adjusting duration can't be undone. Proceed anyway", kDefault);
  EXPECT_EQ(AdjustDuration(a, 2000), 0);
  EXPECT_EQ(Points(a)[3].first, 600);   // declined: as it was
  Yes("Adjusting duration can't be undone. Proceed anyway");
  EXPECT_EQ(AdjustDuration(a, 2000), OK);
  const auto p = Points(a);
  EXPECT_EQ(p[0].first, 50);     // before the pre-roll: kept
  EXPECT_EQ(p[3].first, 1100);   // 100 + 500 x 2
  EXPECT_EQ(p[6].first, 1900);
  EXPECT_EQ((*p_Dur)[a], 2000);
}

TEST_F(PrototypeEdits, VelocitiesAndQuantization) {
  GivePoints(a, {{0, 0x90}, {0, 60}, {0, 40}, {149, 0x90}, {149, 62}, {149, 60}, {151, 0x90}, {151, 64}, {151, 80},
                 {400, 0x80}, {400, 60}, {400, 0}});
  Yes("Adjusting velocities can't be undone. Proceed anyway");
  EXPECT_EQ(AdjustVelocities(a, 10, 110), OK);
  auto p = Points(a);
  EXPECT_EQ(std::vector<int32_t>({p[2].second, p[5].second, p[8].second}), std::vector<int32_t>({10, 60, 110}));
  (*p_Quan)[a] = 100;
  Yes("Quantizing can't be undone. Proceed anyway");
  EXPECT_EQ(QuantizeNoteOn(a), OK);
  p = Points(a);
  EXPECT_EQ(std::vector<int32_t>({p[3].first, p[4].first, p[6].first, p[8].first}),
            std::vector<int32_t>({100, 100, 200, 200}));
  (*p_Quan)[a] = 2;   // too fine a step: nothing done, nothing asked
  EXPECT_EQ(QuantizeNoteOn(a), OK);
  EXPECT_EQ(Points(a), p);
}

TEST_F(PrototypeEdits, AChordMadeMonodicLeavesNoNoteHanging) {
  // C E G struck together and released G, C, E: only one note sounds at a time,
  // and each key ends once.
  GivePoints(a, {{0, 0x90}, {0, 60}, {0, 64}, {0, 0x90}, {0, 64}, {0, 64}, {0, 0x90}, {0, 67}, {0, 64},
                 {500, 0x80}, {500, 67}, {500, 0}, {600, 0x80}, {600, 60}, {600, 0}, {700, 0x80}, {700, 64},
                 {700, 0}});
  Yes("Make monodic can't be undone. Proceed anyway");
  EXPECT_EQ(MakeMonodic(a), OK);
  const auto p = Points(a);
  int on = 0, most = 0;
  for (std::size_t i = 0; i + 2 < p.size(); i += 3) {
    const bool noteOn = (p[i].second & 0xF0) == 0x90 && p[i + 2].second > 0;
    on += noteOn ? 1 : -1;
    most = std::max(most, on);
    EXPECT_GE(on, 0) << i;
  }
  EXPECT_EQ(most, 1);
  EXPECT_EQ(on, 0);   // nothing left sounding
}

TEST_F(PrototypeEdits, ExpandingDurationsStopsAtTheNextNoteOnOfTheKey) {
  // Key 60 for 50 ms, struck again at 100 ms for 50 ms; key 62 for 50 ms alone.
  GivePoints(a, {{0, 0x90}, {0, 60}, {0, 64}, {0, 0x90}, {0, 62}, {0, 64}, {50, 0x80}, {50, 60}, {50, 0},
                 {50, 0x80}, {50, 62}, {50, 0}, {100, 0x90}, {100, 60}, {100, 64}, {150, 0x80}, {150, 60}, {150, 0}});
  Yes("Expand durations can't be undone. Proceed anyway");
  EXPECT_EQ(ExpandDurations(a, 200), OK);
  const auto p = Points(a);
  int32_t end60 = -1, again60 = -1, end62 = -1;
  for (std::size_t i = 0; i + 2 < p.size(); i += 3) {
    const bool off = (p[i].second & 0xF0) == 0x80 || ((p[i].second & 0xF0) == 0x90 && p[i + 2].second == 0);
    const bool noteOn = (p[i].second & 0xF0) == 0x90 && p[i + 2].second > 0;
    if (off && p[i + 1].second == 60 && end60 < 0) end60 = p[i].first;
    if (noteOn && p[i + 1].second == 60 && p[i].first > 0) again60 = p[i].first;
    if (off && p[i + 1].second == 62) end62 = p[i].first;
    if (i >= 3) {
      EXPECT_LE(p[i - 3].first, p[i].first) << "dates sorted at " << i;
    }
  }
  EXPECT_EQ(again60, 100);
  EXPECT_LE(end60, again60);   // never past the key's next NoteOn
  EXPECT_EQ(end62, 200);       // lengthened to the minimum
}

TEST_F(PrototypeEdits, TheInitialDelayGoesWithAClockOnly) {
  // A code that starts 500 ms late with a NoteOn: removing the clocks keeps the delay.
  GivePoints(a, {{500, 0x90}, {500, 60}, {500, 64}, {900, 0xF8}, {1000, 0x80}, {1000, 60}, {1000, 0}});
  Yes("Suppress messages can't be undone. Proceed anyway");
  EXPECT_EQ(SuppressMessages(0, a, 248), OK);
  EXPECT_EQ(Points(a).front().first, 500);
  EXPECT_EQ(Points(a).size(), 6u);
  // One that starts with a clock loses the delay with it.
  GivePoints(b, {{500, 0xF8}, {700, 0x90}, {700, 60}, {700, 64}});
  Yes("Suppress messages can't be undone. Proceed anyway");
  EXPECT_EQ(SuppressMessages(0, b, 248), OK);
  EXPECT_EQ(Points(b).front(), std::make_pair(200, 0x90));
}

TEST_F(PrototypeEdits, SilencesAndAllNotesOff) {
  GivePoints(a, {{0, 0x90}, {0, 60}, {0, 64}, {300, 0x80}, {300, 60}, {300, 0}});
  (*p_Tpict)[a] = Infneg;
  responder.ExpectAlert("A silence with negative duration does not make sense.\rYou perhaps want to set the pre-roll");
  EXPECT_EQ(InsertSilence(a, -5), 0);
  Yes("Insert silence can't be undone. Proceed anyway");
  responder.ExpectQuestion("May be you want to set up a negative pre-roll value", kOther);
  EXPECT_EQ(InsertSilence(a, 500), OK);
  EXPECT_EQ(Points(a).front().first, 500);
  EXPECT_EQ(Points(a).back().first, 800);
  responder.ExpectQuestion("May be you want to set up a positive post-roll value", kOther);
  EXPECT_EQ(AppendSilence(a, 100), OK);
  EXPECT_EQ(Points(a).back(), std::make_pair(900, 0xF8));
  EXPECT_EQ(AppendAllNotesOff(a), OK);
  const auto p = Points(a);
  EXPECT_EQ(std::vector<int32_t>({p[p.size() - 3].second, p[p.size() - 2].second, p.back().second}),
            std::vector<int32_t>({0xB0, 123, 0}));
}

TEST_F(PrototypeEdits, APasteAtTheBeginningAndItsUndo) {
  // The old code: a note from 0 to 300 ms.
  GivePoints(a, {{0, 0x90}, {0, 60}, {0, 64}, {300, 0x80}, {300, 60}, {300, 0}});
  (*p_Tref)[a] = 500;
  (*p_Tpict)[a] = Infneg;
  const std::vector<MIDIcode> before(*(*pp_MIDIcode)[a], *(*pp_MIDIcode)[a] + 6);
  // A stream of 10 records lasting 400 ms at one beat a second: pasted at half its dates.
  Stream.code = GiveSpaceFor<MIDIcode>(10);
  ASSERT_NE(Stream.code, nullptr);
  const int32_t dates[10] = {0, 0, 0, 100, 100, 100, 200, 200, 200, 400};
  const int32_t bytes[10] = {0x90, 62, 64, 0x80, 62, 0, 0x90, 64, 64, 0xF8};
  for (int k = 0; k < 10; ++k) (*Stream.code)[k] = MIDIcode{dates[k], bytes[k], 0};
  Stream.imax = 10;
  Stream.pclock = Stream.qclock = 1;
  Choose(2);   // at the beginning
  ASSERT_EQ(PasteStreamToPrototype(a), OK);
  const auto p = Points(a);
  ASSERT_EQ(p.size(), 16u);
  EXPECT_EQ(p[3].first, 50);
  EXPECT_EQ(p[9].first, 200);
  EXPECT_EQ(p[10].first, 200);   // the old code delayed by 200 ms
  EXPECT_EQ(p[13].first, 500);
  EXPECT_EQ((*p_Ifrom)[a], 0);
  EXPECT_EQ((*p_PasteDone)[a], 1);
  // The stream replaced meanwhile: the undo still removes what that paste added.
  Stream.imax = 3;
  ASSERT_EQ(UndoPasteSelection(a), OK);
  ASSERT_EQ((*p_MIDIsize)[a], 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ((*(*pp_MIDIcode)[a])[i].time, before[static_cast<std::size_t>(i)].time) << i;
    EXPECT_EQ((*(*pp_MIDIcode)[a])[i].byte, before[static_cast<std::size_t>(i)].byte) << i;
  }
  EXPECT_EQ((*p_PasteDone)[a], 0);

  // Into a prototype without a reference period: the stream's beat becomes it, dates kept.
  Stream.imax = 10;
  (*p_Tref)[b] = 0;
  ASSERT_EQ(PasteStreamToPrototype(b), OK);   // no code: replaced without a question
  EXPECT_EQ((*p_Tref)[b], 1000);
  EXPECT_EQ(Points(b)[9].first, 400);
  // Insert, merge and replace-part need an insert point.
  (*p_Tpict)[b] = Infneg;
  Choose(4);
  responder.ExpectAlert("Can't insert because insert point is not defined or out of range");
  EXPECT_EQ(PasteStreamToPrototype(b), OK);
  EXPECT_EQ((*p_MIDIsize)[b], 10);
}

TEST_F(PrototypeEdits, TheCodesListing) {
  GivePoints(a, {{500, 0x91}, {500, 60}, {500, 64}, {800, 0x81}, {800, 60}, {800, 0}, {800, 0xB1}, {800, 123},
                 {800, 0}});
  EXPECT_EQ(ShowCodes(a), 1);
  EXPECT_EQ(U8(WindowText(wNotice)), "Silence=500ms NoteOn#60[2] NoteOff#60[2] AllNotesOff[2] \r");
  GiveMIDI(b, {});
  EXPECT_EQ(ShowCodes(b), 1);
  EXPECT_EQ(U8(WindowText(wNotice)).substr(0, 19), "This object is empt");
}

}  // namespace
