/*
 * Keeps the MIDI filters in two forms, one flag per kind of message and one packed word per
 * direction, and converts between them. A status byte is turned into a bit number by KindOf, and
 * AcceptEvent and PassEvent look that number up in the flag tables. The dialog code reads and
 * switches the flags alone, so the words follow only once SetOutputFilterWord has packed them.
 * After a change of the words, the Get functions must run before the next packing, or the old
 * flags overwrite the new words.
 */
#include "midi/midi_filters.h"

#include "core/dialog_items.h"
#include "core/return_code.h"
#include "core/windows.h"

std::atomic<int32_t> NoteOffIn, NoteOnIn, KeyPressureIn, ControlTypeIn, ProgramTypeIn, ChannelPressureIn, PitchBendIn,
    SysExIn, TimeCodeIn, SongPosIn, SongSelIn, TuneTypeIn, EndSysExIn, ClockTypeIn, StartTypeIn, ContTypeIn,
    ActiveSenseIn, ResetIn;
int32_t NoteOffPass, NoteOnPass, KeyPressurePass, ControlTypePass, ProgramTypePass, ChannelPressurePass,
    PitchBendPass, SysExPass, TimeCodePass, SongPosPass, SongSelPass, TuneTypePass, EndSysExPass, ClockTypePass,
    StartTypePass, ContTypePass, ActiveSensePass, ResetPass;

namespace {

// The flags by bit.
std::atomic<int32_t>* const kInFlags[kFilterKinds] = {
    &NoteOffIn,  &NoteOnIn,   &KeyPressureIn, &ControlTypeIn, &ProgramTypeIn, &ChannelPressureIn,
    &PitchBendIn, &SysExIn,   &TimeCodeIn,    &SongPosIn,     &SongSelIn,     &TuneTypeIn,
    &EndSysExIn, &ClockTypeIn, &StartTypeIn,  &ContTypeIn,    &ActiveSenseIn, &ResetIn};
int32_t* const kPassFlags[kFilterKinds] = {
    &NoteOffPass,  &NoteOnPass,    &KeyPressurePass, &ControlTypePass, &ProgramTypePass, &ChannelPressurePass,
    &PitchBendPass, &SysExPass,    &TimeCodePass,    &SongPosPass,     &SongSelPass,     &TuneTypePass,
    &EndSysExPass, &ClockTypePass, &StartTypePass,   &ContTypePass,    &ActiveSensePass, &ResetPass};

enum Kind { kNoteOff, kNoteOn, kSysEx = 7, kEndSysEx = 12, kStart = 14, kCont = 15 };

// The bits that the dialog's rows show, in item order (items 1-15 In, 16-30 Pass).
constexpr int kDialogBits[15] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 16, 17};

// The kind a status byte is classified under, or -1 when no filter lets it through.
int KindOf(int status) {
  if (status >= 0x80 && status <= 0xEF) {
    static constexpr int kChannelKinds[7] = {0, 1, 2, 3, 4, 5, 6};
    // The high nibble selects the kind: 0x93 gives 9 - 8 = 1, NoteOn, whatever the channel.
    return kChannelKinds[(status >> 4) - 8];
  }
  switch (status) {
    case 0xF0: return kSysEx;
    case 0xF2: return 9;
    case 0xF3: return 10;
    case 0xF6: return 11;
    case 0xF7: return kEndSysEx;
    case 0xF8: return 13;
    // Continue and Stop are classified with Start, so the ContType flag decides nothing here and
    // is only kept equal by the coupling.
    case 0xFA: case 0xFB: case 0xFC: return kStart;
    case 0xFE: return 16;
    case 0xFF: return 17;
    default: return -1;   // data bytes, 0xF1 time code, the undefined system bytes
  }
}

template <class Flag>
void Couple(Flag* const* flags) {
  // Coupling only switches on: one flag set in a pair sets both. To switch a pair off, both flags
  // must be cleared first, as SwitchFilterBox does.
  for (auto [a, b] : {std::pair{kEndSysEx, kSysEx}, std::pair{kStart, kCont}, std::pair{kNoteOn, kNoteOff}}) {
    if (*flags[a]) *flags[b] = 1;
    if (*flags[b]) *flags[a] = 1;
  }
}

template <class Flag>
MIDIFilterWord Pack(Flag* const* flags) {
  uint32_t w = 0;
  // Any nonzero flag counts as on, and bits 18 and above come out as 0.
  for (int i = 0; i < kFilterKinds; ++i)
    if (*flags[i]) w |= 1u << i;
  return static_cast<MIDIFilterWord>(w);
}

template <class Flag>
void Unpack(MIDIFilterWord word, Flag* const* flags) {
  const uint32_t w = static_cast<uint32_t>(word);
  for (int i = 0; i < kFilterKinds; ++i) *flags[i] = static_cast<int32_t>((w >> i) & 1u);
}

}  // namespace

ReturnCode GetInputFilterWord() {
  Unpack(MIDIinputFilter, kInFlags);
  return OK;
}

ReturnCode SetInputFilterWord() {
  Couple(kInFlags);
  MIDIinputFilter = Pack(kInFlags);
  return OK;
}

ReturnCode GetOutputFilterWord() {
  Unpack(MIDIoutputFilter, kPassFlags);
  return OK;
}

ReturnCode SetOutputFilterWord() {
  // The In flags are packed first because the input word is rebuilt below and unpacked over them;
  // a change not yet packed would be lost. With NoteOnPass alone set, the output word becomes 3,
  // the input word gains bits 0 and 1, and both note In flags come on.
  if (SetInputFilterWord() != OK) return ABORT;
  Couple(kPassFlags);
  MIDIoutputFilter = Pack(kPassFlags);
  MIDIinputFilter |= MIDIoutputFilter;
  GetInputFilterWord();
  return OK;
}

ReturnCode ResetMIDIFilter() {
  MIDIinputFilter = MIDIinputFilterstartup;
  MIDIoutputFilter = MIDIoutputFilterstartup;
  // The flags must be unpacked before SetOutputFilterWord, which packs both words from them.
  GetInputFilterWord();
  GetOutputFilterWord();
  SetOutputFilterWord();
  return OK;
}

int AcceptEvent(int status) {
  const int k = KindOf(status);
  // The sign test comes first, since -1 is no index. One flag is read on its own, so relaxed order
  // is enough.
  return k >= 0 && kInFlags[k]->load(std::memory_order_relaxed) ? 1 : 0;
}

int PassEvent(int status) {
  const int k = KindOf(status);
  return k >= 0 && *kPassFlags[k] ? 1 : 0;
}

int ChannelEvent(int status) { return status >= 0x80 && status <= 0xEF ? 1 : 0; }

int TwoByteEvent(int status) {
  // Without this test a negative value could pass the mask: -64 & 0xF0 is 0xC0.
  if (status < 0x80) return 0;
  const int kind = status & 0xF0;
  return status == 0xF3 || kind == 0xC0 || kind == 0xD0 ? 1 : 0;
}

int ThreeByteChannelEvent(int kind) {
  // The argument must already be masked: 0xC5 would slip past the comparison with 0xC0.
  return kind >= 0x80 && kind <= 0xE0 && kind != 0xC0 && kind != 0xD0 ? 1 : 0;
}

int ThreeByteEvent(int status) {
  if (status < 0x80) return 0;
  return status == 0xF2 || ThreeByteChannelEvent(status & 0xF0) ? 1 : 0;
}

ReturnCode SetFilterDialog() {
  for (int row = 0; row < 15; ++row) {
    const int bit = kDialogBits[row];
    SwitchOnOff(nullptr, wMIDIfilter, row + 1, kInFlags[bit]->load() ? 1 : 0);
    SwitchOnOff(nullptr, wMIDIfilter, row + 16, *kPassFlags[bit] ? 1 : 0);
  }
  return OK;
}

FilterBoxChange SwitchFilterBox(int item) {
  constexpr int kRows = 15;
  if (item < 1 || item > 2 * kRows) return FilterBoxChange::None;
  const bool pass = item > kRows;
  // Both halves share the rows: item 22 gives 21 % 15 = 6, bit 7, SysEx in the Pass half.
  const int bit = kDialogBits[(item - 1) % kRows];
  // The kind that moves with this one, or the kind itself.
  const int partner = bit == kNoteOff ? kNoteOn : bit == kSysEx ? kEndSysEx : bit == kStart ? kCont : bit;
  if (pass) {
    const int32_t on = *kPassFlags[bit] ? 0 : 1;
    *kPassFlags[bit] = *kPassFlags[partner] = on;
    // Switching Pass off leaves reception as it was.
    if (on) *kInFlags[bit] = *kInFlags[partner] = 1;
    return FilterBoxChange::Switched;
  }
  const int32_t on = kInFlags[bit]->load() ? 0 : 1;
  *kInFlags[bit] = *kInFlags[partner] = on;
  if (on) return FilterBoxChange::Switched;
  *kPassFlags[bit] = *kPassFlags[partner] = 0;
  return bit == kNoteOff ? FilterBoxChange::NoteOnInputOff : FilterBoxChange::Switched;
}

void InitMidiFilterGlobals() {
  // All bits on; the packing in ResetMIDIFilter leaves the eighteen real ones, 0x3FFFF.
  MIDIinputFilter = MIDIinputFilterstartup = -1;
  MIDIoutputFilter = MIDIoutputFilterstartup = 0;
  ResetMIDIFilter();
}
