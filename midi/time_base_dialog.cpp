/*
 * Moves the metronome and tick settings between the engine's variables and two dialogs, wTimeBase
 * and wTickSettings. The Set functions show the variables in fields and boxes; the Get functions
 * parse the fields, mark a refused one, and dirty the document only when a value differs. The
 * clock is a ratio, Qclock beats in Pclock seconds, with Pclock 0 for no clock, so typed fractions
 * become whole terms without rounding. The cell functions work on the cell that iTick and jTick
 * pick. A tick can also be taken from the MIDI keyboard.
 */
#include "midi/time_base_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>

#include "core/app_hooks.h"
#include "core/dialog_items.h"
#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/launching.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/ratio.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/tick_tables.h"
#include "core/time_base_document.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/metronome_procedures.h"
#include "midi/midi_driver.h"
#include "midi/tick_cycles.h"
#include "platform/controls.h"
#include "platform/cursors.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/macroman.h"
#include "soundobjects/prototype_store.h"

namespace {

constexpr int64_t kLargestTerm = 2147483647;   // the largest term of the metronome's ratio
// Items of wTickSettings: on/off and cycle values/own values are two exclusive pairs, so
// SetThisTick always writes both radios of a pair.
constexpr int kOnRadio = 3, kOffRadio = 4, kCycleValuesRadio = 5, kOwnValuesRadio = 6;
constexpr int kChannelField = 7, kKeyField = 8, kVelocityField = 9;
constexpr int kCellHighlight = plat::kControlCheckBoxPart;   // a cell that plays its cycle's click

// The format may hold at most three conversions, all %ld; arguments it doesn't use are ignored,
// and a long text is cut to kMessageSize.
std::string Formatted(const char* format, long a, long b = 0, long c = 0) {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, format, a, b, c);
  return line;
}

void ShowNumber(int w, int item, long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld", value);
  SetField(nullptr, w, item, text);
}

// A refused field: its message, "[?]" in it, selected. 0.
ReturnCode Refuse(int w, int item, const std::string& message) {
  // The bracket matters: ReadRatio takes "[?]" as no number, so ReadWhole refuses the field again
  // until it is retyped.
  RefuseValue(message.c_str());
  SetField(nullptr, w, item, "[?]");
  SelectField(nullptr, w, item, 1);
  return 0;
}

// A field's number as the exact ratio *p / *q (q > 0): a decimal or "a/b".
// Returns 1 read, 0 no number (the text is empty or a bracketed note), -1 not a number.
int ReadRatio(const std::string& text, int64_t* p, int64_t* q) {
  *p = 0;
  *q = 1;
  // A note such as "[no clock]" leaves 0/1, which GetTimeBase takes as no clock.
  if (text.empty() || text[0] == '[') return 0;
  const auto decimal = [](const std::string& s, int64_t* num, int64_t* den) {
    int32_t n = 0, d = 1;
    // A result below Infneg counts as unreadable text. The sign is then moved to the numerator, so
    // both denominators start positive.
    if (s.empty() || Myatof(s.c_str(), &n, &d) < static_cast<double>(Infneg) || d == 0) return false;
    *num = d < 0 ? -static_cast<int64_t>(n) : n;
    *den = d < 0 ? -static_cast<int64_t>(d) : d;
    return true;
  };
  const std::size_t slash = text.find('/');
  int64_t n1 = 0, d1 = 1;
  if (slash == std::string::npos) {
    if (!decimal(text, &n1, &d1)) return -1;
  } else {
    int64_t n2 = 0, d2 = 1;
    if (!decimal(text.substr(0, slash), &n1, &d1) || !decimal(text.substr(slash + 1), &n2, &d2) || n2 == 0)
      return -1;
    // (n1 / d1) / (n2 / d2), each term below 2^31: the products stay within 64 bits.
    n1 *= d2;
    // With n2 negative the denominator turns negative here; the swap below restores q > 0.
    d1 *= n2;
    if (d1 < 0) {
      n1 = -n1;
      d1 = -d1;
    }
  }
  // Reducing lets callers test for a whole number with q == 1: "4/2" gives 2/1 and passes, "3/2"
  // does not. For zero the gcd is d1, giving 0/1.
  const int64_t g = std::gcd(n1 < 0 ? -n1 : n1, d1);
  *p = g > 0 ? n1 / g : n1;
  *q = g > 0 ? d1 / g : d1;
  return 1;
}

// Reduced p1 q2 / (q1 p2) within 64 bits, or false.
bool Quotient(int64_t p1, int64_t q1, int64_t p2, int64_t q2, int64_t* p, int64_t* q) {
  // Cancelling across the two fractions before multiplying keeps the products small, and reduced
  // inputs give a reduced result. Seconds 1/2 over beats 3/4: b = 2 leaves 1*2 / (1*3) = 2/3. p1
  // and p2 must be above zero, which GetTimeBase checks first.
  const int64_t a = std::gcd(p1, p2), b = std::gcd(q2, q1);
  p1 /= a;
  p2 /= a;
  q2 /= b;
  q1 /= b;
  // Tested by division, since the products themselves could overflow.
  if (p1 > INT64_MAX / std::max<int64_t>(q2, 1) || q1 > INT64_MAX / std::max<int64_t>(p2, 1)) return false;
  *p = p1 * q2;
  *q = q1 * p2;
  return true;
}

// Cycle i's whole number in item: OK read into *value (an empty field gives empty_value);
// 0 refused with the message from range (a text that is no whole number: "Incorrect
// numerical value").
ReturnCode ReadWhole(int item, int32_t* value, int32_t empty_value, int32_t low, int32_t high, const char* range) {
  const std::string text = FieldText(nullptr, wTimeBase, item);
  // The empty value is taken as it is, without the range test, so callers must pass one within
  // range.
  if (text.empty()) {
    *value = empty_value;
    return OK;
  }
  int64_t p = 0, q = 1;
  if (ReadRatio(text, &p, &q) != 1 || q != 1) return Refuse(wTimeBase, item, "Incorrect numerical value");
  if (p < low || p > high) {
    const long shown = static_cast<long>(std::clamp<int64_t>(p, INT32_MIN, INT32_MAX));
    // The cycle's message names the range's top before the value.
    const std::string format = range;
    // Two %ld mean the message wants MAXTICKBEATS first, then the value; with one or none, find
    // and rfind agree and only the value is passed.
    const bool twice = format.find("%ld") != format.rfind("%ld");
    return Refuse(wTimeBase, item, twice ? Formatted(range, MAXTICKBEATS, shown) : Formatted(range, shown));
  }
  *value = static_cast<int32_t>(p);
  return OK;
}

void Changed() { UpdateDirty(1, wTimeBase); }

// A cell's box: on or off by its bit 0, highlighted when it plays its cycle's click.
void ShowCell(int i, int j, bool inCycle) {
  // A cell past the cycle's end is drawn off and plain, but its stored value stays and shows again
  // if the cycle is lengthened.
  const int32_t cell = ThisTick[i][j];
  SwitchOnOffHilited(wTimeBase, TickCellItem(i, j), inCycle && (cell & 1) ? 1 : 0,
                     inCycle && cell <= 1 ? kCellHighlight : 0);
}

bool CellPicked() { return iTick >= 0 && iTick < NTICKCYCLES && jTick >= 0 && jTick < MAXTICKBEATS; }

}  // namespace

int SetTimeBase() {
  // Shows the clock after reducing it: 60 seconds for 90 beats becomes Pclock 2, Qclock 3. Without
  // a clock Qclock is set to 1, so that it stays usable as a divisor.
  if (Pclock > 0.) {
    double q = Qclock, p = Pclock;
    // A reduction that rounded a term away would stop the clock: the terms stay then.
    if (Simplify(2147483647., Qclock, Pclock, &q, &p) == 1 && p >= 1. && q >= 1.) {
      Qclock = q;
      Pclock = p;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", Qclock);
    SetField(nullptr, wTimeBase, kTickBeatsField, text);
    std::snprintf(text, sizeof text, "%.0f", Pclock);
    SetField(nullptr, wTimeBase, kTickSecondsField, text);
  } else {
    SetField(nullptr, wTimeBase, kTickBeatsField, "[no clock]");
    SetField(nullptr, wTimeBase, kTickSecondsField, "1");
    Qclock = 1.;
  }
  return 1;
}

ReturnCode GetTimeBase() {
  int64_t p[2] = {0, 0}, q[2] = {1, 1};
  // Index 0 is seconds and index 1 beats throughout, so the quotient below is seconds per beat:
  // Pclock over Qclock.
  const int items[2] = {kTickSecondsField, kTickBeatsField};
  std::string texts[2];
  for (int k = 0; k < 2; ++k) {
    texts[k] = FieldText(nullptr, wTimeBase, items[k]);
    const int r = ReadRatio(texts[k], &p[k], &q[k]);
    if (r < 0) return Refuse(wTimeBase, items[k], "Incorrect numerical value");
    if (p[k] < 0)
      return Refuse(wTimeBase, items[k], "Can't accept negative values like ‘"_mr + texts[k] + "’"_mr);
  }
  double pclock = 0., qclock = 1.;
  // A zero or missing number in either field means no clock, leaving pclock 0.
  if (p[0] != 0 && p[1] != 0) {
    int64_t np = 0, nq = 1;
    if (!Quotient(p[0], q[0], p[1], q[1], &np, &nq) || np > kLargestTerm || nq > kLargestTerm)
      return Refuse(wTimeBase, kTickSecondsField,
                    "The time base can't hold ‘"_mr + texts[1] + "’ beats in ‘"_mr + texts[0] +
                        "’ seconds: the terms of its ratio must stay below 2147483648"_mr);
    pclock = static_cast<double>(np);
    qclock = static_cast<double>(nq);
    for (int k = 0; k < 2; ++k)
      if (q[k] != 1) ShowMessage(1, wMessage, ("Non-integer value ‘"_mr + texts[k] + "’ has been converted."_mr).c_str());
  }
  // Without a clock Qclock has no meaning, so a difference in it alone is no change.
  if (pclock == Pclock && (pclock == 0. || qclock == Qclock)) return OK;
  Pclock = pclock;
  Qclock = qclock;
  // The order counts: the variables are stored first because SetTimeBase shows them, and
  // SetTickParameters recomputes the common period from the new clock.
  SetTimeBase();
  SetTempo();
  SetTickParameters(0, MAXTICKBEATS);
  ResetTickFlag = 1;
  Changed();
  return OK;
}

// which 0 shows the values of all cycles and checks their common period; 1..NTICKCYCLES shows the
// cells of cycle which - 1. The play and mute boxes are redrawn in either case. old_length is used
// only for cells.
int SetTickParameters(int which, int old_length) {
  if (which == 0) {
    for (int i = 0; i < NTICKCYCLES; ++i) {
      ShowNumber(wTimeBase, TickKeyItem(i), TickKey[i]);
      ShowNumber(wTimeBase, TickChannelItem(i), TickChannel[i]);
      ShowNumber(wTimeBase, TickVelocityItem(i), TickVelocity[i]);
      ShowNumber(wTimeBase, TickCycleItem(i), TickCycle[i]);
      ShowNumber(wTimeBase, PtickItem(i), Ptick[i]);
      ShowNumber(wTimeBase, QtickItem(i), Qtick[i]);
      ShowNumber(wTimeBase, TickDurationItem(i), TickDuration[i]);
    }
    SetField(nullptr, wTimeBase, kTimeBaseComment, TimeBaseComment.c_str());
    int culprit = 0;
    bool onQ = false;
    if (TickCommonPeriod(&culprit, &onQ) != OK) {
      const long value = onQ ? Qtick[culprit] : Ptick[culprit];
      const std::string line = Formatted("Combination of cycles is too complex. You should reduce ‘%ld’"_mr, value);
      Alert1(line.c_str());
      TellFailure(line.c_str());
      SelectField(nullptr, wTimeBase, onQ ? QtickItem(culprit) : PtickItem(culprit), 1);
      // Cleared before the play box is drawn below, so the box shows ticks off.
      PlayTicks = 0;
    }
  } else if (which >= 1 && which <= NTICKCYCLES) {
    const int i = which - 1;
    const int32_t length = std::clamp<int32_t>(TickCycle[i], 1, MAXTICKBEATS);
    for (int j = 0; j < length; ++j) {
      ShowCell(i, j, true);
      // TickThere is only raised here; a caller that may have removed ticks must clear it first
      // and recount, as GetTickParameters does.
      if (ThisTick[i][j] & 1) TickThere = 1;
    }
    // Erases the cells a shortened cycle left behind: from 8 to 5, boxes 5 to 7 are switched off.
    for (int j = length; j < std::clamp(old_length, 0, MAXTICKBEATS); ++j) ShowCell(i, j, false);
  }
  SwitchOnOff(nullptr, wTimeBase, kPlayTicksBox, PlayTicks ? 1 : 0);
  for (int i = 0; i < NTICKCYCLES; ++i) SwitchOnOff(nullptr, wTimeBase, TickMuteItem(i), MuteTick[i] ? 1 : 0);
  return 1;
}

ReturnCode GetTimeBaseComment() {
  if (gpDialogs[wTimeBase] == nullptr) return OK;
  const plat::DialogItem* it = plat::DialogItemAt(gpDialogs[wTimeBase], kTimeBaseComment);
  if (it == nullptr || it->text == TimeBaseComment) return OK;
  TimeBaseComment = it->text;
  Changed();
  return OK;
}

// Reads cycle by cycle and stops at the first refused field with 0; what was accepted before it
// stays stored.
ReturnCode GetTickParameters() {
  for (int i = 0; i < NTICKCYCLES; ++i) {
    int32_t speed[2] = {Ptick[i], Qtick[i]};
    const int items[2] = {PtickItem(i), QtickItem(i)};
    for (int k = 0; k < 2; ++k) {
      const std::string text = FieldText(nullptr, wTimeBase, items[k]);
      int64_t p = 1, q = 1;
      // An empty field passes with p still 1, so it means a speed term of 1.
      if (!text.empty() && (ReadRatio(text, &p, &q) != 1 || q != 1 || p < 1 || p > kLargestTerm))
        return Refuse(wTimeBase, items[k], "Can't accept ‘"_mr + text + "’ in speed ratio. Must be positive integer"_mr);
      speed[k] = static_cast<int32_t>(p);
    }
    if (speed[0] != Ptick[i] || speed[1] != Qtick[i]) {
      Ptick[i] = speed[0];
      Qtick[i] = speed[1];
      ResetTickFlag = 1;
      Changed();
    }
    int32_t key = 0, channel = 0, velocity = 0;
    // All three are read before any is stored, so a refusal leaves the cycle's old key, channel
    // and velocity together.
    if (ReadWhole(TickKeyItem(i), &key, 64, 0, 127, "Tick key should be in range 0..127. Can't accept ‘%ld’"_mr) != OK ||
        ReadWhole(TickChannelItem(i), &channel, 1, 1, 16, "Tick channel should be in range 1..16. Can't accept ‘%ld’"_mr) !=
            OK ||
        ReadWhole(TickVelocityItem(i), &velocity, 127, 1, 127,
                  "Tick velocity should be in range 1..127. Can't accept ‘%ld’"_mr) != OK)
      return 0;
    if (key != TickKey[i] || channel != TickChannel[i] || velocity != TickVelocity[i]) {
      TickKey[i] = key;
      TickChannel[i] = channel;
      TickVelocity[i] = velocity;
      Changed();
    }
    int32_t duration = 0;
    if (ReadWhole(TickDurationItem(i), &duration, 2 * Time_res, 0, INT32_MAX, "Incorrect numerical value") != OK)
      return 0;
    if (Pclock >= 1. && Qclock > 0.) {
      // The ms between two ticks. With one beat per second, Ptick 4 and Qtick 1 it is 250; a
      // Time_res of 10 then allows durations 20 to 228. For very fast cycles max keeps high from
      // falling below low.
      const double period = Pclock * 1000. * Qtick[i] / (Qclock * Ptick[i]);
      const int64_t low = 2 * static_cast<int64_t>(Time_res);
      const int64_t high =
          std::max<int64_t>(low, static_cast<int64_t>(std::floor(period - 2. * Time_res - 2.)));
      if (duration < low || duration > high) {
        ShowWindowBehind(wTimeAccuracy);
        char line[kMessageSize];
        std::snprintf(line, sizeof line, "Tick duration must be in range %ld .. %ldms.\r(See time resolution)\rCan't accept ‘%ld’"_mr,
                      static_cast<long>(low), static_cast<long>(high), static_cast<long>(duration));
        Alert1(line);
        // Unlike the other fields, a duration out of range is not refused but moved to the nearest
        // limit and shown.
        duration = static_cast<int32_t>(duration < low ? low : high);
        ShowNumber(wTimeBase, TickDurationItem(i), duration);
      }
    }
    if (duration != TickDuration[i]) {
      TickDuration[i] = duration;
      Changed();
    }
    int32_t length = 0;
    if (ReadWhole(TickCycleItem(i), &length, 4, 1, MAXTICKBEATS, "Cycle should be in range 1..%ld. Can't accept ‘%ld’"_mr) !=
        OK)
      return 0;
    if (length != TickCycle[i]) {
      const int32_t old = TickCycle[i];
      TickCycle[i] = length;
      // The shortened cycle may have lost its last tick while another cycle still has one, so the
      // flag is recounted over all cycles. TickCycle is set beforehand because SetTickParameters
      // reads the new length from it.
      TickThere = 0;
      SetTickParameters(i + 1, old);
      for (int c = 0; c < NTICKCYCLES; ++c)
        for (int j = 0; j < TickCycle[c] && j < MAXTICKBEATS; ++j)
          if (ThisTick[c][j] & 1) TickThere = 1;
      ResetTickFlag = 1;
      Changed();
    }
  }
  return 1;
}

ReturnCode SetThisTick() {
  if (!CellPicked()) {
    if (Beta) Alert1("Err. SetThisTick()");
    return 0;
  }
  const int32_t cell = ThisTick[iTick][jTick];
  SwitchOnOff(nullptr, wTickSettings, kOnRadio, cell & 1);
  SwitchOnOff(nullptr, wTickSettings, kOffRadio, (cell & 1) ? 0 : 1);
  const bool own = cell > 1;
  SwitchOnOff(nullptr, wTickSettings, kCycleValuesRadio, own ? 0 : 1);
  SwitchOnOff(nullptr, wTickSettings, kOwnValuesRadio, own ? 1 : 0);
  int velocity = TickVelocity[iTick], channel = TickChannel[iTick], key = TickKey[iTick];
  // Replaces the cycle's defaults only for a cell above 1, so the fields hold the values that will
  // sound in either case.
  FindTickValues(cell, &velocity, &channel, &key);
  ShowNumber(wTickSettings, kVelocityField, velocity);
  ShowNumber(wTickSettings, kChannelField, channel);
  ShowNumber(wTickSettings, kKeyField, key);
  if (plat::DialogPtr d = gpDialogs[wTickSettings]) {
    for (const int item : {kVelocityField, kChannelField, kKeyField}) {
      if (own) plat::ShowDialogItem(d, item);
      else plat::HideDialogItem(d, item);
    }
  }
  return 1;
}

// Packs the dialog into one cell. The three fields are read only when the own-values radio is on,
// and all must pass before the cell changes.
ReturnCode GetThisTick() {
  if (!CellPicked()) return 0;
  int32_t cell = GetCtrlValue(wTickSettings, kOnRadio) > 0 ? 1 : 0;
  if (GetCtrlValue(wTickSettings, kOwnValuesRadio) > 0) {
    struct Field {
      int item, low, high;
      const char* message;
      int32_t value;
    } fields[] = {{kVelocityField, 0, 127, "Velocity range is 0..127\rCan't accept %ld", 0},
                  {kChannelField, 1, 16, "Channel range is 1..16\rCan't accept %ld", 0},
                  {kKeyField, 0, 127, "Key range is 0..127\rCan't accept %ld", 0}};
    for (Field& f : fields) {
      int64_t p = 0, q = 1;
      const std::string text = FieldText(nullptr, wTickSettings, f.item);
      if (ReadRatio(text, &p, &q) != 1 || q != 1) return Refuse(wTickSettings, f.item, "Incorrect numerical value");
      if (p < f.low || p > f.high)
        return Refuse(wTickSettings, f.item, Formatted(f.message, static_cast<long>(std::clamp<int64_t>(p, INT32_MIN, INT32_MAX))));
      f.value = static_cast<int32_t>(p);
    }
    // Bit 0 stays the on/off flag; above it lie 7 bits of velocity, 7 of channel less 1, then the
    // key. Velocity 100, channel 2, key 60 gives 100 + 128 + 983040 = 983268, doubled 1966536, or
    // 1966537 when on. The largest cell, 4165631, fits in 32 bits.
    cell += 2 * (fields[0].value + 128 * (fields[1].value - 1) + 16384 * fields[2].value);
  }
  if (cell != ThisTick[iTick][jTick]) {
    ThisTick[iTick][jTick] = cell;
    Changed();
  }
  SwitchOnOff(nullptr, wTimeBase, TickCellItem(iTick, jTick), cell & 1);
  if (cell & 1) TickThere = 1;
  return 1;
}

// Takes the first sounding note as a tick: kind 0 for the given cycle, 1 for the prototype tick, 3
// for the cell in the settings dialog. A click ends the wait with nothing stored, still returning
// 1.
ReturnCode RecordTick(int kind, int cycle) {
  if (!OutMIDI) {
    Alert1("Cannot record tick because MIDI output is inactive");
    TellFailure("Cannot record tick because MIDI output is inactive");
    return 0;
  }
  plat::SetCursorById(plat::watchCursor);
  ShowMessage(0, wMessage, "Play tick on MIDI keyboard. (Click mouse to abort)");
  ResetMIDI(0);
  ReadKeyBoardOn = 1;
  int status = 0, key = -1, velocity = 0;
  // A NoteOn of velocity above 0; the other bytes are passed over.
  while (!plat::Button()) {
    MIDIEvent e{};
    if (GetNextMIDIevent(&e, 0, 0) != OK) {
      if (plat::NoUserToWaitFor("Play tick on MIDI keyboard. (Click mouse to abort)")) break;
      WaitABit(10);
      continue;
    }
    const int byte = e.data2;
    if (byte >= 0x80) {
      // A new status drops a half-read note, so its key can't pair with a later velocity.
      status = byte;
      key = -1;
    } else if ((status & 0xF0) == 0x90 && key < 0) {
      key = byte;
    } else if ((status & 0xF0) == 0x90) {
      velocity = byte;
      if (velocity > 0) break;
      // Velocity 0 is a release. Only the key is forgotten, so running status works: 0x90 60 0 62
      // 100 skips the first pair and gives key 62, velocity 100.
      key = -1;
    }
  }
  ReadKeyBoardOn = 0;
  // Discards the aborting click, which would otherwise remain queued as an event for the dialogs.
  plat::FlushEvents(plat::MaskOf(plat::mouseDown) | plat::MaskOf(plat::mouseUp));
  HideMessageWindow();
  plat::SetArrowCursor();
  if (velocity < 1 || key < 0) return 1;
  // The low four bits count channels from 0: status 0x91 is channel 2.
  const int channel = (status & 0x0F) + 1;
  if (kind == 0 && cycle >= 0 && cycle < NTICKCYCLES) {
    TickKey[cycle] = key;
    TickChannel[cycle] = channel;
    TickVelocity[cycle] = velocity;
  } else if (kind == 1) {
    PrototypeTickKey = key;
    PrototypeTickChannel = channel;
    PrototypeTickVelocity = velocity;
  } else if (kind == 3) {
    ShowNumber(wTickSettings, kVelocityField, velocity);
    ShowNumber(wTickSettings, kKeyField, key);
    ShowNumber(wTickSettings, kChannelField, channel);
    // Goes through the fields so that the cell gets the same checks and packing as typed values;
    // they reach it only with the own-values radio on.
    GetThisTick();
  }
  return 1;
}

ReturnCode ClearCycle(int cycle) {
  if (cycle < 0 || cycle >= NTICKCYCLES) return 1;
  // Anything but YES leaves the cycle alone; the result is 1 either way.
  if (Answer("Clear all ticks in this cycle", 'N') != YES) return 1;
  // Clears the whole row, including cells beyond the current TickCycle, and with each cell its own
  // velocity, channel and key.
  for (int32_t& cell : ThisTick[cycle]) cell = 0;
  return 1;
}
