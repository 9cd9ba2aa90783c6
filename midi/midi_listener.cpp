/*
 * Takes received MIDI bytes from the driver's queue, rebuilds messages from them and acts on each.
 * ListenMIDI reads a first byte and hands it to Frame, which completes the message and sends it to
 * SystemMessage or ChannelMessage. A three-byte message then goes through thru, capture, typing,
 * recording and tracking, and what is left reaches Ctrl_adjust, Interaction and ChangeStatus; an
 * earlier stage may end the journey. RunningStatus carries the framing from one call to the next,
 * and a status byte that Ctrl_adjust reads too far goes back to Frame. The return codes tell the
 * caller to go on, abort, play at once, play again or stop repeating.
 */
#include "midi/midi_listener.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/app_hooks.h"
#include "core/display_settings.h"
#include "core/engine_state.h"
#include "core/file_save_preferences.h"
#include "core/input_transposition.h"
#include "core/interaction_tables.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/ratio.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/strings.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/derivation.h"
#include "grammar/grammar_compiler.h"
#include "grammar/k_parameters.h"
#include "grammar/metronome_procedures.h"
#include "midi/control_capture.h"
#include "midi/midi_driver.h"
#include "midi/midi_filters.h"
#include "midi/note_names.h"
#include "midi/tick_cycles.h"
#include "midi/time_base_dialog.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "scripts/execution.h"
#include "scripts/recording.h"
#include "scripts/script_line.h"
#include "scripts/timed_wait.h"
#include "timing/continuous_control.h"
#include "timing/play_road.h"
#include "timing/time_setting.h"

// The first pedal value received since the last reset, or -1 when the next one is to become the
// origin.
int PedalOrigin;
int PedalPosition;
// The metronome as it stood when PedalOrigin was taken.
double OldPclock, OldQclock;
int Nalpha;
// 1 after the play key, 2 after the play forever key, and 0 again after a repeat count or the
// end-repeat key.
int SynchroSignal;
// Set to 1 by the changes of tempo, of striated time and of the constraint flag.
int Newstatus;
// The last Start, Continue or Stop byte received, 0 before the first one.
int LastRealTimeByte;

void InitMidiListenerGlobals() {
  LastRealTimeByte = 0;
  PedalOrigin = -1;
  PedalPosition = 0;
  OldPclock = OldQclock = 1.;
  Nalpha = 100;
  SynchroSignal = 0;
  Newstatus = 0;
  OldModulation = 0;
}

namespace {

constexpr int kNoteOn = 0x90, kControl = 0xB0, kProgram = 0xC0, kPressure = 0xD0, kPitchBend = 0xE0;
constexpr int kSysEx = 0xF0, kEndSysEx = 0xF7, kSongPosition = 0xF2, kSongSelect = 0xF3;
constexpr int kStart = 0xFA, kContinue = 0xFB, kStop = 0xFC;
constexpr int kSustainPedal = 64;

// The next received byte (no wait): true with *byte.
bool NextByte(int* byte) {
  MIDIEvent e{};
  // An empty queue and a failed read look the same to the callers: no byte.
  if (GetNextMIDIevent(&e, 0, 0) != OK) return false;
  *byte = e.data2;
  return true;
}

bool IsData(int byte) { return byte >= 0 && byte < 0x80; }
bool Matches(int status, int key, int32_t boundKey, int32_t boundChan) {
  // 0x8F plus the channel is a Note On status, 0x90 for channel 1 and 0x9F for channel 16. A
  // binding whose channel is outside 1..16 matches nothing. The velocity is not looked at, so
  // callers must rule out velocity 0 themselves.
  return boundChan >= 1 && boundChan <= 16 && status == 0x8F + boundChan && key == boundKey;
}

void HideWindowOf(int w) {
  if (Window[w] != nullptr) plat::HideWindow(Window[w]);
}

void Tell(const char* text) { ShowMessage(1, wMessage, text); }
void TellIf(const char* text) {
  if (ShowMessages) Tell(text);
}

std::string Formatted(const char* format, long a, long b = 0) {
  char s[kMessageSize];
  // The formats take long arguments (%ld). One with a single field simply ignores b, and a text
  // too long for the buffer is cut.
  std::snprintf(s, sizeof s, format, a, b);
  return s;
}

const char* TrueFalse(int flag) { return flag ? "true" : "false"; }

void SendNow(int status, int data1, int data2, bool threeBytes) {
  MIDIEvent e{};
  e.type = threeBytes ? kThreeByteEvent : kTwoByteEvent;
  e.status = static_cast<uint8_t>(status);
  e.data1 = static_cast<uint8_t>(data1);
  e.data2 = static_cast<uint8_t>(data2);
  DriverWrite(0, 0, &e);
}

void SendRaw(int byte) {
  MIDIEvent e{};
  e.type = kRawEvent;
  e.data2 = static_cast<uint8_t>(byte);
  DriverWrite(0, 0, &e);
}

bool TypingFromKeyboard() { return ReadKeyBoardOn && LastEditWindow != wScript; }

// The End-repeat key's note for the messages of the repeat keys.
std::string EndRepeatNote() {
  char note[kNoteTextSize];
  PrintNote(EndRepeatKey, EndRepeatChan, -1, note);
  return note;
}

// Rescales the metronome from the tempo keys' range: the key's place between the two
// ends, the ends' metronome values interpolated.
void TempoFromKey(int key) {
  // Signed on purpose of the arithmetic: when the lower tempo is bound to the higher key, r and d
  // are both negative and the quotient still comes out right.
  const double r = static_cast<double>(MaxTclockKey) - MinTclockKey;
  if (r == 0.) {
    // One key for both ends: the lower end's tempo.
    Pclock = 100. * MinPclock;
    Qclock = 100. * MinQclock;
  } else {
    // Both values are worked out a hundredfold, so truncation keeps two decimals. With keys 60 to
    // 72, Pclock 60 to 120 and Qclock 1 at both ends, key 66 gives d = 600 and r = 12, so Pclock =
    // 6000 + 3000 = 9000 and Qclock = 100, a ratio of 90.
    const double d = (static_cast<double>(key) - MinTclockKey) * 100.;
    Pclock = 100. * MinPclock + std::trunc((MaxPclock - MinPclock) * d / r);
    Qclock = 100. * MinQclock + std::trunc(d * (MaxQclock - MinQclock) / r);
  }
  double p = Pclock, q = Qclock;
  // The simplified pair is taken only when both terms are at least 1; otherwise the hundredfold
  // pair stays, which has the same ratio.
  if (Pclock > 0. && Simplify(2147483647., Pclock, Qclock, &p, &q) == 1 && p >= 1. && q >= 1.) {
    Pclock = p;
    Qclock = q;
  }
  Nalpha = 100;
  // The pedal starts afresh from the tempo the key has set: its next value becomes the origin.
  PedalOrigin = -1;
  SetTempo();
  SetTimeBase();
  ShowWindowInFront(wMetronom);   // the user sees the tempo the key set
  Newstatus = 1;
}

// A three-byte channel message: thru, typing, recording, tracking, interaction.
ReturnCode ChannelMessage(int s, int d1, int d2, int* p_next);

// A system or two-byte message whose status is s.
ReturnCode SystemMessage(int s) {
  const int kind = s & 0xF0;
  if (s == kSysEx) {
    // Passed through as it comes, to its end; the queue may end it early.
    if (SysExPass) SendRaw(s);
    int b = 0;
    // Only 0xF7 or an empty queue ends the loop; other bytes, status bytes included, count as part
    // of the message. Bytes are taken off the queue even when they are not passed, so they can't
    // be mistaken for new messages.
    while (NextByte(&b)) {
      if (SysExPass) SendRaw(b);
      if (b == kEndSysEx) break;
    }
    return OK;
  }
  // Noted whatever the switches say; the byte then goes on to the filter at the end of the method.
  if (s == kStart || s == kStop || s == kContinue) LastRealTimeByte = s;
  if ((s == kStart || s == kStop || s == kContinue) && TypingFromKeyboard() && Jcontrol == -1) {
    const int w = LastEditWindow;
    if (IsWindowIndex(w) && Editable[w])
      PrintBehind(w, s == kStart ? " Start" : s == kStop ? " Stop" : " Continue");
  }
  if (s == kSongPosition || s == kSongSelect) {
    int a = 0, b = 0;
    const bool gotA = NextByte(&a);
    // A second byte is read only for a song position whose first byte came. Reading one for a song
    // select would swallow the start of the next message.
    const bool gotB = s == kSongPosition && gotA && NextByte(&b);
    const bool pass = s == kSongPosition ? SongPosPass : SongSelPass;
    if (pass) {
      SendRaw(s);
      if (gotA) SendRaw(a);
      if (gotB) SendRaw(b);
    }
    return OK;
  }
  if (kind == kProgram) {
    int p = 0;
    const bool got = NextByte(&p) && IsData(p);
    if (ProgramTypePass) {
      SendRaw(s);
      if (got) SendRaw(p);
    }
    // Recording doesn't depend on the pass filter.
    if (got) RecordMIDIMessage(s, p, 0);
    return OK;
  }
  if (kind == kPressure) {
    int v = 0;
    if (!NextByte(&v) || !IsData(v)) return OK;
    if (ChannelPressurePass) SendNow(s, 0, v, false);
    // The capture reads a two-byte message's value as its second data byte.
    if (Jcontrol >= 0) ReadMIDIparameter(s, 0, v);
    if (Interactive && Jcontrol == -1) {
      const int channel = (s & 0x0F) + 1;
      TellIf(Formatted("Pressure = %ld channel %ld", v, channel).c_str());
      // The table may be absent or hold fewer than 16 channels. It is indexed from 0, while the
      // channel shown to the user counts from 1.
      if (p_Oldvalue != nullptr && channel - 1 < HandleCount(p_Oldvalue)) {
        (*p_Oldvalue)[channel - 1].pressure = static_cast<uint8_t>(v);
        ChangedPressure[channel - 1] = 1;
      }
    }
    return OK;
  }
  // What remains has no data bytes to fetch, such as clock, tune request or active sensing. Start,
  // Continue and Stop arrive here too.
  if (PassEvent(s)) SendRaw(s);
  return OK;
}

// Completes the message that begins with byte and dispatches it. One call normally handles one
// message; it goes round again only when a status byte turned up where data was expected, or when
// ChannelMessage hands back a byte it read ahead.
ReturnCode Frame(int byte) {
  int next = -1;
  // The limit keeps a steady stream of input from holding the caller here for ever.
  for (int round = 0; round < 1000; ++round) {
    int s = 0, d1 = 0, d2 = 0;
    if (IsData(byte)) {
      // Running status: this is the first data byte of another message of that status.
      if (RunningStatus <= 0) return OK;
      // After 0x90 60 100, a following 64 100 is another Note On: the next call starts with byte =
      // 64, which becomes d1 under the remembered 0x90. A data byte with no remembered status is
      // dropped.
      s = RunningStatus;
      d1 = byte;
      if (!NextByte(&d2)) {
        RunningStatus = 0;
        return OK;
      }
    } else if (ThreeByteChannelEvent(byte & 0xF0)) {
      RunningStatus = byte;
      s = byte;
      if (!NextByte(&d1) || !NextByte(&d2)) {
        // Cut short: what comes later is no part of it.
        RunningStatus = 0;
        return OK;
      }
    } else {
      RunningStatus = 0;
      return SystemMessage(byte);
    }
    if (!IsData(d1) || !IsData(d2)) {
      // A status byte inside a message: the message is lost and framing starts again there.
      RunningStatus = 0;
      // In 0x90 60 0xB0, d1 is data, so framing restarts at 0xB0 and only the cut note is lost.
      byte = IsData(d1) ? d2 : d1;
      continue;
    }
    const int r = ChannelMessage(s, d1, d2, &next);
    // ChannelMessage sets next only when it returns OK, so going round again hides no other
    // result.
    if (next < 0) return r;
    byte = next;
    next = -1;
  }
  return OK;
}

// Handles a key pressed during interaction; ChannelMessage lets only Note On with velocity 1 or
// more come here. The tests run in order, so when two functions share a key the earlier one wins.
// Script lines are the exception: after they have run, the search goes on to the K parameters and
// ChangeStatus.
ReturnCode Interaction(int s, int d1, int d2) {
  if (Matches(s, d1, EndRepeatKey, EndRepeatChan)) {
    Nplay = 1;
    SynchroSignal = 0;
    Tell("Stop repeating!");
    return ENDREPEAT;
  }
  if (Matches(s, d1, MuteOnKey, MuteOnChan)) {
    Mute = 1;
    Tell("Received MIDI message telling to mute output");
    FlashInfo("MUTE is ON…   cmd-space will turn if off"_mr);
    return OK;
  }
  if (Matches(s, d1, MuteOffKey, MuteOffChan)) {
    Mute = 0;
    Tell("Received MIDI message telling to stop muting output");
    HideWindowOf(wInfo);
    return OK;
  }
  if (Matches(s, d1, QuitKey, QuitChan)) {
    SkipFlag = 0;
    Tell("Abort!");
    return ABORT;
  }
  if (Matches(s, d1, PlayKey, PlayChan)) {
    SynchroSignal = 1;
    Tell("Play now!");
    return QUICK;
  }
  if (Matches(s, d1, EverKey, EverChan)) {
    SynchroSignal = 2;
    ShowMessage(1, wMessage, ("Play forever! (" + EndRepeatNote() + " will stop)").c_str());
    return OK;
  }
  if (Matches(s, d1, RepeatKey, RepeatChan)) {
    // The velocity is the number of repetitions, 1 to 127: a key struck at velocity 5 plays five
    // times.
    Nplay = d2;
    SynchroSignal = 0;
    ShowMessage(1, wMessage,
                (Formatted("Playing %ld times… ("_mr, Nplay) + EndRepeatNote() + " will stop)").c_str());
    return OK;
  }
  if (Matches(s, d1, AgainKey, AgainChan)) {
    Tell("Play again!");
    return AGAIN;
  }
  if (Matches(s, d1, DeriveFurtherKey, DeriveFurtherChan)) {
    DeriveFurther = 1 - DeriveFurther;
    Tell(DeriveFurther ? "Derive further flag ON" : "Derive further flag OFF");
    return OK;
  }
  for (int32_t j = 1; p_INscript != nullptr && j <= Jinscript && j < HandleCount(p_INscript); ++j) {
    // The entry and its text are copied before the line runs, and the loop tests the table and its
    // size again on each round, so nothing here points into the table while the script works.
    // Several entries may share a key; the first result other than OK stops the rest.
    const INscriptEntry e = (*p_INscript)[j];
    if (!Matches(s, d1, e.key, e.chan) || e.line == nullptr) continue;
    const std::string line = std::string(*e.line).substr(0, 200);
    if (ShowMessages) Tell(line.c_str());
    const int r = RunScriptLine(line.c_str());
    if (r != OK) return r;
    if (ShowMessages) HideWindowOf(wMessage);
  }
  if (ParamControlChan > 0) {
    for (int i = 1; i <= MAXPARAMCTRL; ++i) {
      if (!Matches(s, d1, ParamKey[i], ParamChan[i])) continue;
      // The velocity becomes the parameter's value. The first match ends the search, whereas one
      // controller in Ctrl_adjust can set several parameters.
      ParamValue[i] = d2;
      Tell(Formatted("K%ld = %ld", i, d2).c_str());
      return OK;
    }
  }
  return ChangeStatus(s, d1, d2);
}

// Reports the continuous values received and, when Interactive, stores them per channel with a
// flag marking the change. The first branch that fits wins: if the volume controller is set to 70,
// it is followed as volume and not recorded as a switch. VolumeControl and PanoramicControl are
// indexed from 1, the stored values and their flags from 0.
ReturnCode Tracking(int s, int d1, int d2) {
  const int channel = (s & 0x0F) + 1, kind = s & 0xF0;
  OldValue* last = p_Oldvalue != nullptr && channel - 1 < HandleCount(p_Oldvalue) ? &(*p_Oldvalue)[channel - 1] : nullptr;
  if (kind == kControl && Jcontrol == -1 && d1 == VolumeControl[channel]) {
    TellIf(Formatted("Volume = %ld channel %ld", d2, channel).c_str());
    if (Interactive && last != nullptr) {
      last->volume = static_cast<uint8_t>(d2);
      ChangedVolume[channel - 1] = 1;
    }
  } else if (kind == kControl && Jcontrol == -1 && d1 == PanoramicControl[channel]) {
    TellIf(Formatted("Panoramic = %ld channel %ld", d2, channel).c_str());
    if (Interactive && last != nullptr) {
      last->panoramic = static_cast<uint8_t>(d2);
      ChangedPanoramic[channel - 1] = 1;
    }
  } else if (kind == kControl && d1 == 1) {
    // Modulation comes in two halves: controller 1 gives the high part and 33 the low part. Values
    // 5 and then 3 make 5 * 128 + 3 = 643. Only the arrival of the low part updates the stored
    // value.
    OldModulation = d2 * 128;
    if (Jcontrol == -1) TellIf(Formatted("Modulation = %ld channel %ld", OldModulation, channel).c_str());
  } else if (kind == kControl && d1 == 33 && Jcontrol == -1) {
    const int value = OldModulation + d2;
    TellIf(Formatted("Modulation = %ld channel %ld", value, channel).c_str());
    if (Interactive && last != nullptr) {
      last->modulation = value;
      ChangedModulation[channel - 1] = 1;
    }
  } else if (kind == kControl && d1 >= 64 && d1 <= 95) {
    if (Jcontrol == -1) TellIf(Formatted(d2 != 0 ? "Switch %ld ON channel %ld" : "Switch %ld OFF channel %ld", d1, channel).c_str());
    RecordMIDIMessage(s, d1, d2);
  } else if (kind == kPitchBend && Jcontrol == -1) {
    // The first data byte is the low part: 0 and 64 give 8192, the centre of the 0..16383 range.
    const int value = d2 * 128 + d1;
    TellIf(Formatted("Pitchbend = %ld channel %ld", value, channel).c_str());
    if (Interactive && last != nullptr) {
      last->pitchbend = value;
      ChangedPitchbend[channel - 1] = 1;
    }
  }
  return OK;
}

ReturnCode ChannelMessage(int s, int d1, int d2, int* p_next) {
  const int kind = s & 0xF0, channel = (s & 0x0F) + 1;
  // Thru comes first, so no later stage that ends the method can hold the message back.
  if (PassEvent(s)) SendNow(s, d1, d2, true);
  // A control's argument being captured takes its value from what is played.
  if (Jcontrol >= 0) ReadMIDIparameter(s, d1, d2);
  if (TypingFromKeyboard() && Jcontrol == -1) {
    const int w = LastEditWindow;
    bool wrote = false;
    if (kind == kControl && d1 == kSustainPedal) {
      // Pressing the pedal types a "-"; releasing it types nothing and lets the message go on.
      if (d2 > 0 && IsWindowIndex(w) && Editable[w]) {
        if (SplitTimeObjects && !EmptyBeat) PrintBehind(w, " ");
        PrintBehind(w, "-");
        EmptyBeat = 0;
        FoundNote = 1;
        wrote = true;
      }
    } else {
      GetControlParameters();
      wrote = ReadNoteOn(s, d1, d2, w) == 1;
    }
    // A message that was typed stops here, so a note entered in a text doesn't also set off the
    // function bound to its key.
    if (wrote) {
      ShowSelect(1, w);
      return OK;
    }
  }
  const bool listening = Interactive || ScriptRecOn || ReadKeyBoardOn;
  // These controllers end here and, like those from 122 up, never reach Ctrl_adjust while
  // Interactive is on.
  if (listening && kind == kControl && d1 >= 96 && d1 <= 121) {
    RecordMIDIMessage(s, d1, d2);
    if (Interactive && ShowMessages) {
      char t[kMessageSize];
      std::snprintf(t, sizeof t, "Controller #%ld = %ld channel %ld", static_cast<long>(d1), static_cast<long>(d2),
                    static_cast<long>(channel));
      Tell(t);
    }
    return OK;
  }
  if ((Interactive || ScriptRecOn) && kind == kControl && d1 >= 122) {
    // n stays 0 for controller 123 and for 122 with a value from 1 to 126; such a message ends
    // here without being recorded.
    int n = 0;
    if (d1 == 122 && d2 == 0) n = 76;
    else if (d1 == 122 && d2 == 127) n = 77;
    else if (d1 == 124 && d2 == 0) n = 79;
    else if (d1 == 125 && d2 == 0) n = 80;
    else if (d1 == 127 && d2 == 0) n = 82;
    else if (d1 == 126 || d1 == 124 || d1 == 125 || d1 == 127) n = 81;
    static const char* const kTexts[] = {"Local control off channel %ld", "Local control on channel %ld",
                                         "Omni mode off channel %ld", "Omni mode on channel %ld",
                                         "Poly mode on channel %ld"};
    if (n != 0) {
      RecordMIDIMessage(s, d1, d2);
      std::string text;
      if (n == 81) {
        char t[kMessageSize];
        std::snprintf(t, sizeof t, "Mono mode on (%ld channels) channel %ld", static_cast<long>(d2),
                      static_cast<long>(channel));
        text = t;
      } else {
        const int k = n == 76 ? 0 : n == 77 ? 1 : n == 79 ? 2 : n == 80 ? 3 : 4;
        text = Formatted(kTexts[k], channel);
      }
      TellIf(text.c_str());
    }
    return OK;
  }
  if (listening) Tracking(s, d1, d2);
  if (!Interactive) return OK;
  // A controller that Tracking follows is not offered to Ctrl_adjust as well.
  const bool tracked = kind == kControl && (d1 == VolumeControl[channel] || d1 == PanoramicControl[channel] ||
                                             d1 == 1 || d1 == 33 || (d1 >= 64 && d1 <= 95));
  if ((kind == kControl && !tracked) || kind == kNoteOn || kind == 0x80) {
    MIDIEvent e{};
    // Stands for "nothing read ahead". Ctrl_adjust changes the type to kRawEvent when it has taken
    // a status byte that belongs to the next message, and that byte then goes back to Frame
    // through p_next.
    e.type = kEndOfInput;
    const int r = Ctrl_adjust(&e, s, d1, d2);
    if (r == ABORT) return ABORT;
    if (r == 1) {
      if (e.type == kRawEvent) *p_next = e.data2;
      return OK;
    }
  }
  // Note Off ends here, and so does Note On with velocity 0, which MIDI uses as a Note Off.
  if (kind != kNoteOn || d2 < 1) return OK;
  return Interaction(s, d1, d2);
}

}  // namespace

// Polls the input once without waiting. The end of a wait and the high-level events are checked
// before the MIDI switches, so they are served even when no MIDI input is in use.
ReturnCode ListenMIDI(int /*x*/, int /*y*/, int /*z*/) {
  if (EmergencyExit || Panic) return OK;
  if (CheckEndOfWait() != OK) return ABORT;
  if (const int r = Hooks.GetHighLevelEvent(); r != OK) return r;
  // When nothing uses the input or output, the queue is left unread.
  if (!OutMIDI && !Interactive && !ReadKeyBoardOn && !ScriptRecOn) return OK;
  // Without a driver no input can come: the task goes on (a batch run without MIDI).
  if (!IsMidiDriverOn()) return OK;
  int byte = 0;
  if (!NextByte(&byte)) return OK;
  return Frame(byte);
}

// Applies a control change to the K parameters and the speed pedal. Returns 1 when it was used, 0
// when it concerns neither, and ABORT when the driver is off. e may be null; otherwise it receives
// a status byte read too far.
ReturnCode Ctrl_adjust(MIDIEvent* e, int s, int controller, int value) {
  if (!IsMidiDriverOn()) return ABORT;
  int result = 0;
  // Only a control change sets a K parameter or the tempo.
  if ((s & 0xF0) != kControl) return 0;
  if (ParamControlChan > 0) {
    for (int i = 1; i <= MAXPARAMCTRL; ++i) {
      // 0xAF plus the channel is a control change status, 0xB0 for channel 1. The loop doesn't
      // stop at a match, since several parameters may share a controller.
      if (ParamChan[i] < 1 || ParamChan[i] > 16 || s != 0xAF + ParamChan[i] || controller != ParamControl[i]) continue;
      ParamValue[i] = value;
      Tell(Formatted("K%ld = %ld", i, value).c_str());
      ParamControlChan = ParamChan[i];
      result = 1;
    }
  }
  if (!(SpeedChan > 0 && SpeedChan <= 16 && s == 0xAF + SpeedChan && controller == SpeedCtrl)) return result;
  // The pedal's repeats in running status: only the last value counts.
  int b = 0;
  // Each round takes a pair of data bytes and keeps the second. With value 40 and 7 50 7 60 0x90
  // waiting, value ends as 60 and 0x90 goes back through e. A pair whose second byte is missing
  // leaves the last complete value in force.
  while (NextByte(&b)) {
    if (!IsData(b)) {
      if (e != nullptr) {
        e->type = kRawEvent;
        e->data2 = static_cast<uint8_t>(b);
      }
      break;
    }
    int v = 0;
    if (!NextByte(&v)) break;
    if (!IsData(v)) {
      if (e != nullptr) {
        e->type = kRawEvent;
        e->data2 = static_cast<uint8_t>(v);
      }
      break;
    }
    value = v;
  }
  Newstatus = 1;
  // The first value only fixes the origin and remembers the current metronome; the tempo is
  // recomputed from a later value that differs from it.
  if (PedalOrigin == -1) {
    PedalOrigin = value;
    OldPclock = Pclock;
    OldQclock = Qclock;
    Nalpha = 100;
  } else {
    PedalPosition = value;
    if (PedalPosition != PedalOrigin) {
      SetTempo();
      SetTimeBase();
      ShowWindowInFront(wMetronom);
    }
  }
  return 1;
}

// Tries the keys that switch settings, one function per note. OK also means that no key matched,
// so the caller can't tell the two apart.
ReturnCode ChangeStatus(int s, int key, int velocity) {
  if (!IsMidiDriverOn()) return ABORT;
  const auto buttons = [] {
    if (!Improvize) SetButtons(1);
  };
  if (Matches(s, key, ResetWeightKey, ResetWeightChan)) {
    // The switches here are inverted by 1 - x, which needs them to hold 0 or 1.
    ResetWeights = 1 - ResetWeights;
    // Resetting weights and never resetting them exclude each other, so switching the first on
    // clears the second.
    if (ResetWeights) NeverResetWeights = 0;
    Tell((std::string("Reset weights: ") + TrueFalse(ResetWeights)).c_str());
    buttons();
    return OK;
  }
  if (SUBthere && Matches(s, key, UseEachSubKey, UseEachSubChan)) {
    UseEachSub = 1 - UseEachSub;
    Tell((std::string("Play each substitution: ") + TrueFalse(UseEachSub)).c_str());
    buttons();
    return OK;
  }
  if (Matches(s, key, SynchronizeStartKey, SynchronizeStartChan)) {
    SynchronizeStart = 1 - SynchronizeStart;
    Tell((std::string("Synchronize start: ") + TrueFalse(SynchronizeStart)).c_str());
    buttons();
    return OK;
  }
  if (Improvize && velocity > 0 && Matches(s, key, SetTimeKey, SetTimeChan)) {
    // Velocity gives the limit in milliseconds: 1 makes 472, and 127 makes 59944, shown as 59.94
    // s.
    TimeMax = velocity * 472;
    LimTimeSet = LimCompute = 1;
    char t[kMessageSize];
    std::snprintf(t, sizeof t, "Max computation time: %4.2f s.", TimeMax / 1000.);
    Tell(t);
    return OK;
  }
  if (Matches(s, key, StriatedKey, StriatedChan)) {
    Nature_of_time = 1 - Nature_of_time;
    Tell((std::string("Striated time: ") + TrueFalse(Nature_of_time)).c_str());
    // The tempo and time base are set again because the nature of time has just changed.
    SetTempo();
    SetTimeBase();
    Newstatus = 1;
    return OK;
  }
  if (Matches(s, key, NoConstraintKey, NoConstraintChan)) {
    NoConstraint = 1 - NoConstraint;
    Tell((std::string("Ignore constraints: ") + TrueFalse(NoConstraint)).c_str());
    buttons();
    Newstatus = 1;
    return OK;
  }
  const int low = MinTclockKey < MaxTclockKey ? MinTclockKey : MaxTclockKey;
  const int high = MinTclockKey < MaxTclockKey ? MaxTclockKey : MinTclockKey;
  // The two ends may be bound in either order; a negative one, which is no key, disables the
  // range.
  if (TclockChan >= 1 && TclockChan <= 16 && s == 0x8F + TclockChan && key >= low && key <= high && low >= 0) {
    TempoFromKey(key);
    return OK;
  }
  if (!Improvize) return OK;
  if (Matches(s, key, SkipKey, SkipChan)) {
    SkipFlag = 1;
    Tell("Skip next item");
  }
  return OK;
}

// Types the note into window w. Returns 1 when it was written, 0 when the window can't take text
// or the message is no sounding Note On, and ABORT when the driver is off.
ReturnCode ReadNoteOn(int s, int key, int velocity, int w) {
  if (w < 0 || w > 38 || !Editable[w] || TEH[w] == nullptr) return 0;
  if (!IsMidiDriverOn()) return ABORT;
  if ((s & 0xF0) != kNoteOn || velocity < 1) return 0;
  // The beat's mark comes before the note typed on it.
  if (PlayTicks && ReadKeyBoardOn && Jcontrol == -1) PlayTick(/*typing=*/1);
  if (SplitTimeObjects && !EmptyBeat) PrintBehind(w, " ");
  // Transposition can leave the range 0..127: key 120 raised by 10 gives 130, which is folded to
  // 118, the same note an octave lower.
  if (TransposeInput) key += TransposeValue;
  // Back into the keyboard's range by octaves.
  while (key < 0) key += 12;
  while (key >= 128) key -= 12;
  char note[kNoteTextSize];
  PrintNote(key, 0, w, note);
  FoundNote = 1;
  // The beat now holds something, so with SplitTimeObjects on, the next note gets a space before
  // it.
  EmptyBeat = 0;
  TickDone = 0;
  return 1;
}
