// Filter words, their coupled pairs, and the classes of status bytes.

#include "midi/midi_filters.h"

#include "core/dialog_items.h"
#include "core/windows.h"
#include "tests/support/qm_test.h"

namespace {

class MidiFilters : public QmTest {
 protected:
  // The flags stand in the order of their bits in the filter word, NoteOffIn at bit 0 to ResetIn
  // at bit 17. Clearing them leaves the word alone until SetInputFilterWord packs it again.
  static void ClearInFlags() {
    for (auto* f : {&NoteOffIn, &NoteOnIn, &KeyPressureIn, &ControlTypeIn, &ProgramTypeIn, &ChannelPressureIn,
                    &PitchBendIn, &SysExIn, &TimeCodeIn, &SongPosIn, &SongSelIn, &TuneTypeIn, &EndSysExIn,
                    &ClockTypeIn, &StartTypeIn, &ContTypeIn, &ActiveSenseIn, &ResetIn})
      *f = 0;
  }
  static void ClearPassFlags() {
    for (int32_t* f : {&NoteOffPass, &NoteOnPass, &KeyPressurePass, &ControlTypePass, &ProgramTypePass,
                       &ChannelPressurePass, &PitchBendPass, &SysExPass, &TimeCodePass, &SongPosPass, &SongSelPass,
                       &TuneTypePass, &EndSysExPass, &ClockTypePass, &StartTypePass, &ContTypePass,
                       &ActiveSensePass, &ResetPass})
      *f = 0;
  }
};

TEST_F(MidiFilters, StartUpWordsAcceptEveryKindAndPassNone) {
  EXPECT_EQ(MIDIinputFilter, 0x3FFFF);   // the default -1, once packed
  EXPECT_EQ(MIDIoutputFilter, 0);
  MIDIinputFilter = 12345;
  MIDIoutputFilter = 7;
  EXPECT_EQ(ResetMIDIFilter(), 1);
  EXPECT_EQ(MIDIinputFilter, 0x3FFFF);
  EXPECT_EQ(MIDIoutputFilter, 0);
}

TEST_F(MidiFilters, PackingCouplesThePairs) {
  struct Case {
    std::atomic<int32_t>* flag;
    int32_t word;
  } cases[] = {
      {&EndSysExIn, (1 << 7) | (1 << 12)}, {&SysExIn, (1 << 7) | (1 << 12)},
      {&NoteOnIn, 0b11},                   {&NoteOffIn, 0b11},
      {&StartTypeIn, (1 << 14) | (1 << 15)}, {&ContTypeIn, (1 << 14) | (1 << 15)},
      {&TimeCodeIn, 1 << 8},               {&ResetIn, 1 << 17},
  };
  // One flag of a pair sets both bits: NoteOnIn alone packs to 0b11, and EndSysExIn alone to bits
  // 7 and 12. TimeCodeIn and ResetIn have no partner and give a single bit.
  for (const Case& c : cases) {
    ClearInFlags();
    *c.flag = 1;
    EXPECT_EQ(SetInputFilterWord(), 1);
    EXPECT_EQ(MIDIinputFilter, c.word);
  }
}

TEST_F(MidiFilters, WhatIsPassedIsAlsoAccepted) {
  ClearInFlags();
  ClearPassFlags();
  // Both sides must start empty: with the start-up word of 0x3FFFF the input would already hold
  // every kind, and the merge below would prove nothing.
  MIDIinputFilter = 0;
  SetInputFilterWord();
  ControlTypePass = 1;
  NoteOffPass = 1;
  EXPECT_EQ(SetOutputFilterWord(), 1);
  // ControlTypePass is bit 3 and NoteOffPass bit 0, which brings in its partner, bit 1: 8 + 2 + 1
  // = 0b1011. The same bits are added to the input word.
  EXPECT_EQ(MIDIoutputFilter, 0b1011);
  EXPECT_EQ(MIDIinputFilter, 0b1011);
  EXPECT_EQ(ControlTypeIn.load(), 1);   // the In flags show the merged word
  EXPECT_EQ(NoteOnIn.load(), 1);
  EXPECT_EQ(NoteOnPass, 1);
  EXPECT_EQ(AcceptEvent(0xB3), 1);
  EXPECT_EQ(PassEvent(0xB3), 1);
  EXPECT_EQ(PassEvent(0xE0), 0);

  // Unpacking gives each flag its bit, bits 18-31 ignored.
  MIDIoutputFilter = static_cast<int32_t>(0xFFFC0000u | (1u << 16));
  GetOutputFilterWord();
  EXPECT_EQ(ActiveSensePass, 1);
  EXPECT_EQ(ResetPass, 0);
  // NoteOffPass was 1 from the packing above, so unpacking also clears flags whose bit is 0.
  EXPECT_EQ(NoteOffPass, 0);
}

TEST_F(MidiFilters, EachStatusByteIsClassifiedUnderItsKind) {
  // Every kind on: all status bytes but 0xF1 and the undefined ones are accepted.
  for (int s = 0; s < 256; ++s) {
    const bool refused = s < 0x80 || s == 0xF1 || s == 0xF4 || s == 0xF5 || s == 0xF9 || s == 0xFD;
    EXPECT_EQ(AcceptEvent(s), refused ? 0 : 1) << s;
  }
  struct Case {
    int status;
    std::atomic<int32_t>* flag;
  } cases[] = {{0x80, &NoteOffIn},      {0x9F, &NoteOnIn},      {0xA5, &KeyPressureIn}, {0xB0, &ControlTypeIn},
               {0xC2, &ProgramTypeIn},  {0xD0, &ChannelPressureIn}, {0xEF, &PitchBendIn}, {0xF0, &SysExIn},
               {0xF2, &SongPosIn},      {0xF3, &SongSelIn},     {0xF6, &TuneTypeIn},    {0xF7, &EndSysExIn},
               {0xF8, &ClockTypeIn},    {0xFA, &StartTypeIn},   {0xFB, &StartTypeIn},   {0xFC, &StartTypeIn},
               {0xFE, &ActiveSenseIn},  {0xFF, &ResetIn}};
  for (const Case& c : cases) {
    // AcceptEvent follows the flags themselves, as nothing packs the word here. One flag covers
    // 0xFA, 0xFB and 0xFC: StartTypeIn decides them even with ContTypeIn at 0.
    ClearInFlags();
    *c.flag = 1;
    EXPECT_EQ(AcceptEvent(c.status), 1) << c.status;
    *c.flag = 0;
    EXPECT_EQ(AcceptEvent(c.status), 0) << c.status;
  }
  // Time code stays refused whatever its flags say.
  TimeCodeIn = 1;
  TimeCodePass = 1;
  EXPECT_EQ(AcceptEvent(0xF1), 0);
  EXPECT_EQ(PassEvent(0xF1), 0);
  EXPECT_EQ(PassEvent(0x40), 0);
}

TEST_F(MidiFilters, StatusClasses) {
  EXPECT_EQ(ChannelEvent(0x80), 1);
  EXPECT_EQ(ChannelEvent(0xEF), 1);
  EXPECT_EQ(ChannelEvent(0xF0), 0);
  EXPECT_EQ(ChannelEvent(0x7F), 0);
  EXPECT_EQ(TwoByteEvent(0xF3), 1);
  // The low four bits of a channel status are the channel, so 0xC5 and 0xDF count like 0xC0 and
  // 0xD0. A value below 0x80 is data and belongs to no class, whatever its low bits.
  EXPECT_EQ(TwoByteEvent(0xC5), 1);
  EXPECT_EQ(TwoByteEvent(0xDF), 1);
  EXPECT_EQ(TwoByteEvent(0x43), 0);
  EXPECT_EQ(TwoByteEvent(0xF2), 0);
  EXPECT_EQ(ThreeByteChannelEvent(0xE0), 1);
  EXPECT_EQ(ThreeByteChannelEvent(0x80), 1);
  EXPECT_EQ(ThreeByteChannelEvent(0xC0), 0);
  EXPECT_EQ(ThreeByteChannelEvent(0xD0), 0);
  EXPECT_EQ(ThreeByteChannelEvent(0xF0), 0);
  EXPECT_EQ(ThreeByteEvent(0xF2), 1);
  EXPECT_EQ(ThreeByteEvent(0x93), 1);
  EXPECT_EQ(ThreeByteEvent(0xC3), 0);
  EXPECT_EQ(ThreeByteEvent(0x13), 0);
}

TEST_F(MidiFilters, TheDialogShowsOneBoxPerRow) {
  ClearInFlags();
  ClearPassFlags();
  KeyPressureIn = 1;   // row 2
  ResetPass = 1;       // row 15, pass column
  EXPECT_EQ(SetFilterDialog(), 1);
  EXPECT_EQ(GetCtrlValue(wMIDIfilter, 2), 1);
  EXPECT_EQ(GetCtrlValue(wMIDIfilter, 1), 0);
  // Three coupled pairs leave 15 rows for the 18 kinds, so the pass box of a row is item row + 15:
  // ResetPass on row 15 is item 30.
  EXPECT_EQ(GetCtrlValue(wMIDIfilter, 30), 1);
  EXPECT_EQ(GetCtrlValue(wMIDIfilter, 15), 0);
}

}  // namespace
