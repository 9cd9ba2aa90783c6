// The script instructions that change settings: the note convention, the run
// switches of the control panel, further on/off flags and numeric settings. In the
// check modes they do nothing.

#include <cstdint>

#include "core/app_hooks.h"
#include "core/display_settings.h"
#include "core/keyboard_tokens.h"
#include "core/metronome_settings.h"
#include "core/random.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/buffer_settings.h"
#include "grammar/metronome_procedures.h"
#include "midi/midi_driver.h"
#include "midi/note_names.h"
#include "midi/tick_cycles.h"
#include "midi/time_base_dialog.h"
#include "scripts/do_script.h"
#include "soundobjects/csound_score_file.h"
#include "soundobjects/midi_file_writer.h"
#include "timing/performance.h"

namespace {

// The off/on pairs of the run switches; after setting, the panel is redrawn unless
// the pair sets the value only.
struct SwitchPair {
  int off, on;
  int* flag;
  bool panel;
};
// The on number is not always the higher one: 186 turns CsoundTrace on and 187 turns it off.
// Matching therefore goes by column, never by parity or order.
const SwitchPair kSwitches[] = {
    {113, 114, &Improvize, true},        {115, 116, &CyclicPlay, true},      {117, 118, &UseEachSub, true},
    {119, 120, &AllItems, true},         {121, 122, &DisplayItems, true},    {123, 124, &ShowGraphic, true},
    {125, 126, &AllowRandomize, true},   {152, 153, &DisplayTimeSet, true},  {154, 155, &StepTimeSet, true},
    {156, 157, &TraceTimeSet, true},     {187, 186, &CsoundTrace, false},    {129, 130, &SynchronizeStart, true},
    {111, 112, &ComputeWhilePlay, true}, {131, 132, &Interactive, true},     {133, 134, &ResetWeights, true},
    {135, 136, &ResetFlags, true},       {141, 142, &ResetControllers, true}, {137, 138, &NoConstraint, true},
    {185, 184, &WriteMIDIfile, true},    {139, 140, &ShowMessages, true},    {23, 22, &OutCsound, true},
};

// The plain on/off flags: instruction, flag, value.
struct FlagSet {
  int n;
  int* flag;
  int value;
};
// These flags are only stored, with no redraw or other follow-up. The value stands in the table
// because the order varies: 40 sets FreezeWindows to 1, while 43 sets Nature_of_time to 0.
const FlagSet kFlags[] = {
    {40, &FreezeWindows, 1},  {41, &FreezeWindows, 0}, {43, &Nature_of_time, 0}, {44, &Nature_of_time, 1},
    {49, &StartFromOne, 0},   {50, &StartFromOne, 1},  {52, &QuantizeOK, 1},     {72, &QuantizeOK, 0},
    {66, &Token, 1},          {67, &Token, 0},         {165, &HideTicks, 0},     {166, &HideTicks, 1},
};

ReturnCode Panel() {
  SetButtons(1);
  return OK;
}

ReturnCode SetSwitch(const SwitchPair& s, bool on) {
  // The old value is read before the store so that the MIDI file or Csound score is closed only
  // when its switch really goes from on to off; repeating the off instruction closes nothing.
  const int was = *s.flag;
  *s.flag = on ? 1 : 0;
  if (s.flag == &WriteMIDIfile && !on && was) CloseMIDIFile();
  if (s.flag == &OutCsound && !on && was) CloseCsScore();
  // Turning ResetWeights on also clears NeverResetWeights; turning it off leaves that flag as it
  // is.
  if (s.flag == &ResetWeights && on) NeverResetWeights = 0;
  return s.panel ? Panel() : OK;
}

ReturnCode MidiOutputOn() {
  const int was = OutMIDI;
  OutMIDI = 1;
  Panel();
  // The driver is reset only when output was off before, so repeating the instruction does not
  // reset it again. OutMIDI is read anew because the panel is redrawn in between.
  if (!was && OutMIDI) ResetMIDI(0);
  return OK;
}

// Carries out one numeric or colour setting. Its cases must match the list in IsValueInstruction:
// a number listed there but lacking here would end as 0, a refused line.
ReturnCode Value(int n) {
  switch (n) {
    // Both numbers are stored before either call, so tempo and time base are set from the new
    // pair.
    case 45:
      Qclock = static_cast<double>(ArgInt(0));
      Pclock = static_cast<double>(ArgInt(1));
      SetTempo();
      SetTimeBase();
      return OK;
    // The argument n is stored as 2n + 2, so 100 gives 202; instruction 73 applies the same
    // formula to the default size.
    case 48: BufferSize = 2 * ArgInt(0) + 2; SetBufferSize(); return OK;
    case 73: DeftBufferSize = 2 * ArgInt(0) + 2; SetBufferSize(); return OK;
    // The second argument is divided as an integer: 25 gives 2.
    case 51: GraphicScaleP = ArgInt(0); GraphicScaleQ = ArgInt(1) / 10; return OK;
    case 53: ResetKeyboard(1); return OK;
    case 54: {
      // Output must drain before Time_res changes, because event times are sent to the driver
      // multiplied by it. If the wait ends early, the old resolution stays.
      if (const int r = WaitForEmptyBuffer(); r != OK) return r;
      Time_res = ArgInt(0);
      ResetDriver();
      return OK;
    }
    case 55: ResetRandom(); return OK;
    case 56: ReseedOrShuffle(-3); return OK;
    case 57:
      // The mask keeps the seed within 0..32767: an argument of 32760 with Seed at 10 makes 32770,
      // which becomes 2.
      SeedRandom(static_cast<uint32_t>((ArgInt(0) + Seed) & 0x7FFF));
      UsedRandom = 1;
      return OK;
    case 65: Quantization = ArgInt(0); return OK;
    case 46: case 47: UseBufferLimit = n == 46 ? 1 : 0; SetBufferSize(); return OK;
    case 159: case 160:
      ForceTextColor = n == 159 ? 1 : -1;
      UseTextColor = n == 159 ? 1 : 0;
      return OK;
    case 162: case 163:
      ForceGraphicColor = n == 162 ? 1 : -1;
      UseGraphicsColor = n == 162 ? 1 : 0;
      return OK;
    case 176: ResetTickInItemFlag = 1; return OK;
    case 177: PlayTicks = 0; Hooks.SetTickParameters(0, 40); return OK;
    case 178: PlayTicks = 1; ResetTickFlag = 1; Hooks.SetTickParameters(0, 40); return OK;
    default: return 0;
  }
}

// Decides whether DoSettingInstruction claims a number for Value. A case added to Value alone
// would never be reached.
bool IsValueInstruction(int n) {
  switch (n) {
    case 45: case 46: case 47: case 48: case 51: case 53: case 54: case 55: case 56: case 57: case 65: case 73:
    case 159: case 160: case 162: case 163: case 176: case 177: case 178: return true;
    default: return false;
  }
}

}  // namespace

// Returns false, leaving *p_r untouched, when the number belongs to no setting here. Otherwise it
// returns true with the result in *p_r. After the note conventions and instruction 58, the order
// is window refusal, then check mode, then the change itself.
bool DoSettingInstruction(ScriptCall& c, ReturnCode* p_r) {
  const int n = c.n;
  // The note conventions are allowed in every window.
  if (n == 1 || n == 2 || n == 3 || n == 88) {
    if (c.Run()) NoteConvention = n == 1 ? FRENCH : n == 2 ? ENGLISH : n == 3 ? KEYS : INDIAN;
    *p_r = OK;
    return true;
  }
  // The text colours too.
  const bool everyWindow = n == 159 || n == 160;
  bool mine = n == 20 || n == 21 || n == 127 || n == 128 || n == 58 || IsValueInstruction(n);
  for (const SwitchPair& s : kSwitches) mine = mine || n == s.off || n == s.on;
  for (const FlagSet& f : kFlags) mine = mine || n == f.n;
  if (!mine) return false;
  // Handled ahead of the general window test because it is refused only in the Interaction window
  // and stays allowed in the Glossary.
  if (n == 58) {
    if (c.window == wInteraction) {
      *p_r = 0;
    } else if (!c.Run()) {
      *p_r = OK;
    } else if (static_cast<uint32_t>(ArgInt(0)) > 2000u) {
      Print(wTrace, "Incorrect MIDI set-up time.  (Range 0..2000)\r");
      *p_r = ABORT;
    } else {
      SetUpTime = ArgInt(0);
      *p_r = OK;
    }
    return true;
  }
  if (c.InGlossaryOrInteraction() && !everyWindow) {
    *p_r = 0;
    return true;
  }
  // Everything past this point changes settings, so a check of a recognised line has to end here.
  if (!c.Run()) {
    *p_r = OK;
    return true;
  }
  if (n == 20 || n == 128) {
    *p_r = MidiOutputOn();
    return true;
  }
  if (n == 127) {
    OutMIDI = 0;
    *p_r = Panel();
    return true;
  }
  // Unlike 127, which cuts output at once, 21 lets the pending events play out first; if the wait
  // fails, OutMIDI stays on and the wait's code is passed up.
  if (n == 21) {
    const int r = WaitForEmptyBuffer();
    if (r != OK) {
      *p_r = r;
      return true;
    }
    OutMIDI = 0;
    *p_r = Panel();
    return true;
  }
  for (const SwitchPair& s : kSwitches)
    if (n == s.off || n == s.on) {
      *p_r = SetSwitch(s, n == s.on);
      return true;
    }
  // A number that matches neither table can only be a value instruction, since the test of mine
  // has already turned away the rest.
  for (const FlagSet& f : kFlags)
    if (n == f.n) {
      *f.flag = f.value;
      *p_r = OK;
      return true;
    }
  *p_r = Value(n);
  return true;
}
