/*
 * Carries MIDI messages to the driver. SendToDriver checks, clamps and mutes them and hands the
 * bytes it sent to the MIDI file writer; the resets and all-notes-off build theirs with Message3
 * and pass through SendAt. The test melody alone writes to the driver directly. Tcurr counts units
 * of Time_res milliseconds, so dates are multiplied by Time_res at the send. The program, volume
 * and panoramic arrays are indexed by channel 1 to 16 while a status byte carries 0 to 15, hence
 * the + 1 on their indexes.
 */
#include "midi/midi_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/app_hooks.h"
#include "core/default_performance_values.h"
#include "core/dialog_items.h"
#include "core/launching.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/string_lists.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/compiled_grammar.h"
#include "midi/interaction.h"
#include "midi/midi_driver.h"
#include "midi/midi_listener.h"
#include "midi/tick_cycles.h"
#include "platform/events.h"
#include "platform/macroman.h"
#include "platform/windows.h"
#include "soundobjects/midi_file_writer.h"
#include "soundobjects/stream_capture.h"
#include "timing/continuous_control.h"
#include "timing/performance.h"

int ItemCapture;
int32_t CaptureOrigin;
// InitMidiOutputGlobals writes slots 0 to 16 of the channel arrays, so the two constants must stay
// one apart.
static_assert(kChannelSlots == kMIDIchannels + 1);

namespace {

constexpr int kResetButton = 22;   // the control panel's reset button, lit while controllers reset

MIDIEvent Message3(int status, int data1, int data2) {
  return MIDIEvent{Tcurr, kThreeByteEvent, static_cast<uint8_t>(status), static_cast<uint8_t>(data1),
                   static_cast<uint8_t>(data2)};
}

// t is in units of Time_res: with Time_res 10, a t of 250 reaches the driver as 2500 ms. The
// running status is of no use to these callers and is dropped.
ReturnCode SendAt(int32_t t, MIDIEvent e) {
  e.time = t;
  int last = 0;
  return SendToDriver(t * Time_res, 0, &last, &e);
}

void HideWindowOf(int w) {
  if (Window[w] != nullptr) plat::HideWindow(Window[w]);
}

}  // namespace

void InitMidiOutputGlobals() {
  ItemCapture = 0;
  CaptureOrigin = 0;
  for (int c = 0; c <= kMIDIchannels; ++c) {
    // -1 means no volume known yet; SendToDriver replaces it at the channel's first NoteOn into a
    // MIDI file.
    CurrentVolume[c] = -1;
    VolumeControl[c] = VolumeController;
    PanoramicControl[c] = PanoramicController;
    PitchbendRange[c] = DeftPitchbendRange;
  }
}

ReturnCode SendToDriver(int32_t time_ms, int nseq, int* last_status, MIDIEvent* e) {
  if (Panic || EmergencyExit) return ABORT;
  if (e == nullptr || last_status == nullptr) return ABORT;
  // Both short forms keep their data byte in data2; data1 is not used. A raw event is that one
  // byte, a two-byte event has its status before it.
  if (e->type == kRawEvent || e->type == kTwoByteEvent) {
    if (DriverWrite(time_ms, nseq, e) != 0) return ABORT;
    if (e->type == kTwoByteEvent && WriteMIDIbyte(time_ms, e->status) != OK) return ABORT;
    if (WriteMIDIbyte(time_ms, e->data2) != OK) return ABORT;
    *last_status = 0;
    return OK;
  }
  if (e->type != kThreeByteEvent) return OK;   // no other record is ever sent
  *last_status = 0;
  // A status of 0x93 splits into channel 3 and kind 0x90, and its volume is then kept in slot 4.
  const int ch = e->status % 16;
  const int kind = e->status - ch;
  // The volume is followed only while a file is open: a note sent before any volume message makes
  // the channel count as being at DeftVolume.
  if (MIDIfileOn && MIDIfileOpened) {
    if (kind == 0x90 && CurrentVolume[ch + 1] == -1) CurrentVolume[ch + 1] = DeftVolume;
    if (kind == 0xB0 && e->data1 == VolumeControl[ch + 1]) CurrentVolume[ch + 1] = e->data2;
  }
  *last_status = e->status;
  // Data bytes have seven bits. One of 128 or more would be read as a status byte and break the
  // framing of what follows, so 200 goes out as 127.
  if (e->data1 > 127) {
    if (Beta) Println(wTrace, "Err. SendToDriver(). p_e->data1 > 127.");
    e->data1 = 127;
  }
  if (e->data2 > 127) {
    if (Beta) Println(wTrace, "Err. SendToDriver(). p_e->data2 > 127.");
    e->data2 = 127;
  }
  // Muted by an interaction key, the real-time output sounds no new note; the releases
  // still go, so that nothing is left sounding.
  if (Mute && kind == 0x90 && e->data2 > 0 && !MIDIfileOn) return OK;
  // A send that failed is a failure here too, so that nobody counts it as played.
  if (DriverWrite(time_ms, nseq, e) != 0) return ABORT;
  // The file gets its bytes only after the driver took the message, and after the clamping, so
  // both receive the same values.
  for (int b : {static_cast<int>(e->status), static_cast<int>(e->data1), static_cast<int>(e->data2)})
    if (WriteMIDIbyte(time_ms, b) != OK) return ABORT;
  return OK;
}

ReturnCode CaptureMidiEvent(int32_t time_ms, int nseq, const MIDIEvent* e) {
  if (e == nullptr || Stream.code == nullptr) return 0;
  // One event adds up to three entries. Growing as soon as five or fewer slots are left keeps room
  // for them: with 100 slots, an event at index 94 still fits and one at 95 grows the stream
  // first.
  if (Stream.i >= HandleCount(Stream.code) - 5) {
    Hdl<MIDIcode> grown = IncreaseSpace(Stream.code);
    if (grown == nullptr) return 0;
    Stream.code = grown;
  }
  // An empty stream takes its origin from this event. With a first event at 2000 ms, one at 2350
  // ms is dated 350.
  if (Stream.i == 0) CaptureOrigin = time_ms;
  const int32_t t = time_ms - CaptureOrigin;
  int bytes[3];
  int n = 0;
  switch (e->type) {
    case kRawEvent: bytes[n++] = e->data2; break;
    case kTwoByteEvent:
      bytes[n++] = e->status;
      bytes[n++] = e->data2;
      break;
    case kThreeByteEvent:
      bytes[n++] = e->status;
      bytes[n++] = e->data1;
      bytes[n++] = e->data2;
      break;
    default: return OK;
  }
  // Each byte gets its own entry, and the bytes of one message share its date and nseq.
  for (int k = 0; k < n; ++k) (*Stream.code)[Stream.i++] = MIDIcode{t, bytes[k], nseq};
  return OK;
}

// The data byte counts programs from 0 and the tables from 1: status 0xC9 with data 0 makes
// program 1 current on channel 10. A program already current changes nothing, so the dialogs
// aren't redrawn for it.
void RegisterProgramChange(const MIDIEvent* e) {
  if (e == nullptr || (e->status & 0xF0) != 0xC0) return;
  const int ch = e->status & 0x0F;
  const int program = e->data2 + 1;
  // A data byte above 127 names no program.
  if (program > kMIDIprograms || program == CurrentMIDIprogram[ch + 1]) return;
  // Evaluated before the table changes, since the old program's button must be unlit. A channel
  // that had no program gets no highlight here.
  const bool shown = ch + 1 == TestMIDIChannel && CurrentMIDIprogram[ch + 1] > 0;
  if (shown) {
    HiliteProgramButton(CurrentMIDIprogram[ch + 1], 0);
    HiliteProgramButton(program, kLitButton);
  }
  CurrentMIDIprogram[ch + 1] = program;
  // The name follows the button: the program now current.
  if (shown) WritePatchName();
  if (GeneralMIDIpatchName(program) != nullptr) SetField(nullptr, wMIDIorchestra, ch + 1, ProgramText(program).c_str());
}

// Does nothing and answers OK with the driver off, the output off or a MIDI file open. Each flag
// is cleared just before its message is sent, so a later call without all skips what was already
// reset.
int ResetMIDIControllers(int now, int all, int spaced) {
  if (!IsMidiDriverOn() || !OutMIDI || MIDIfileOpened) return OK;
  SwitchOn(nullptr, wControlPannel, kResetButton);
  const int32_t t = now ? 0 : Tcurr;
  // Ten milliseconds in units of Time_res: 5 when Time_res is 2. The test keeps a Time_res of 0
  // from dividing by zero.
  const int32_t step = 10 / (Time_res > 0 ? Time_res : 1);
  auto send = [&](MIDIEvent e) {
    const int r = SendAt(t, e);
    if (spaced) Tcurr += step;
    return r;
  };
  // Every early exit goes through here, so that the reset button doesn't stay lit after a failed
  // send.
  auto failed = [] {
    SwitchOff(nullptr, wControlPannel, kResetButton);
    return ABORT;
  };
  // The remembered values are brought in line with the reset only when the table exists and covers
  // all 16 channels; the messages go out either way.
  OldValue* old = p_Oldvalue != nullptr && HandleCount(p_Oldvalue) >= kMIDIchannels ? *p_Oldvalue : nullptr;
  for (int i = 0; i < kMIDIchannels; ++i) {
    // Not widened by all: the switches cost 32 messages a channel, so only a channel that used
    // them gets them.
    if (ChangedSwitch[i]) {
      ChangedSwitch[i] = 0;
      for (int c = 64; c <= 95; ++c)
        if (send(Message3(0xB0 + i, c, 0)) != OK) return failed();
    }
    if (ChangedPitchbend[i] || all) {
      ChangedPitchbend[i] = 0;
      if (old) old[i].pitchbend = 8191;
      // The low seven bits come first: 127 + 63 * 128 = 8191, the value remembered above.
      if (send(Message3(0xE0 + i, 127, 63)) != OK) return failed();
    }
    if (ChangedPressure[i] || all) {
      ChangedPressure[i] = 0;
      if (old) old[i].pressure = 0;
      MIDIEvent e{Tcurr, kTwoByteEvent, static_cast<uint8_t>(0xD0 + i), 0, 0};
      if (send(e) != OK) return failed();
    }
    if (ChangedModulation[i] || all) {
      ChangedModulation[i] = 0;
      if (old) old[i].modulation = 0;
      // Both halves of the modulation count as one message for the spacing.
      if (SendAt(t, Message3(0xB0 + i, 1, 0)) != OK) return failed();
      // Controller 1 is the coarse half of the modulation and controller 33 its fine half.
      if (send(Message3(0xB0 + i, 33, 0)) != OK) return failed();
    }
    if (ChangedVolume[i] || all) {
      ChangedVolume[i] = 0;
      if (old) old[i].volume = static_cast<uint8_t>(DeftVolume);
      // The controller number is looked up per channel, as VolumeControl may differ from the
      // default.
      if (send(Message3(0xB0 + i, VolumeControl[i + 1], DeftVolume)) != OK) return failed();
    }
    if (ChangedPanoramic[i] || all) {
      ChangedPanoramic[i] = 0;
      if (old) old[i].panoramic = static_cast<uint8_t>(DeftPanoramic);
      if (send(Message3(0xB0 + i, PanoramicControl[i + 1], DeftPanoramic)) != OK) return failed();
    }
  }
  HideTicks = 0;
  if (now) WaitABit(500);
  SwitchOff(nullptr, wControlPannel, kResetButton);
  return OK;
}

// Sends the release twice over: controller 123 first, then 16 * 128 = 2048 single NoteOns of
// velocity 0, which act as NoteOffs, for devices that ignore the controller.
ReturnCode AllNotesOffAllChannels() {
  if (!IsMidiDriverOn()) {
    Alert1("Can't send ‘AllNotesOff’ because no MIDI output is active"_mr);
    return ABORT;
  }
  if (!OutMIDI) {
    Alert1("All Notes Off won't work since MIDI output is not active");
    return OK;
  }
  ShowMessage(1, wMessage, "Sending AllNotesOffs and NoteOffs…"_mr);
  for (int ch = 0; ch < kMIDIchannels; ++ch) {
    if (SendAt(Tcurr, Message3(0xB0 + ch, 123, 0)) != OK) return ABORT;
    Tcurr += 3;
  }
  // The controllers are let out before the burst of releases is queued behind them.
  WaitForEmptyBuffer();
  for (int ch = 0; ch < kMIDIchannels; ++ch)
    for (int key = 0; key < 128; ++key)
      if (SendAt(Tcurr, Message3(0x90 + ch, key, 0)) != OK) return ABORT;
  ClearMessage();
  return OK;
}

ReturnCode CheckMIDIOutPut(int channel_index) {
  if (!OutMIDI) {
    Alert1("MIDI output is off,  Check the Drivers menu.");
    return 0;
  }
  if (Mute) {
    Alert1("The ‘Mute’ button was checked on the control pannel…"_mr);
    // Clears the mute but still answers 0: the user has to start the test again.
    Mute = 0;
    HideWindowOf(wInfo);
    ShowWindowInFront(wControlPannel);
    return 0;
  }
  if (SoundOn) {
    Alert1("QM2 is already sending messages to the MIDI output…"_mr);
    return 0;
  }
  if (channel_index < 0 || channel_index >= kMIDIchannels) return 0;
  ResetMIDIControllers(1, 1, 1);
  char line[kMessageSize];
  std::snprintf(line, sizeof line, "Playing test on MIDI channel %ld… (Click to stop)"_mr,
                static_cast<long>(channel_index + 1));
  FlashInfo(line);
  ShowMessage(1, wMessage, "Tempo is set by the metronome. Click and type cmd-M to modify it.");
  ResetMIDI(0);
  // Without a metronome the notes last three tenths of a second, so that the test
  // never turns into a burst of notes of no length.
  const double beatMs = Pclock > 0 && Qclock > 0 ? 1000.0 * Pclock / Qclock : 1000.0;
  // With Pclock 1 and Qclock 2 a beat is 500 ms and a note 150 ms, or 15 units when Time_res is
  // 10. The minimum of one unit keeps Tcurr moving at very fast tempos.
  const int32_t length = std::max<int32_t>(1, static_cast<int32_t>(std::floor(0.3 * beatMs / Time_res)));
  // The seed comes from the monotonic clock, so that a test run plays the same keys.
  double x = static_cast<double>((plat::HostTimeNanos() / 1000000u) % 998u + 1u) / 1000.0;
  const int status = 0x90 + channel_index;
  bool stop = false;
  while (!stop) {
    // x stays strictly between 0 and 1, so the keys run from 48 to 71.
    const int key = static_cast<int>(std::floor(24.0 * x)) + 48;
    MIDIEvent on{Tcurr, kThreeByteEvent, static_cast<uint8_t>(status), static_cast<uint8_t>(key), 60};
    DriverWrite(Tcurr * Time_res, 0, &on);
    Tcurr += length;
    MIDIEvent off{Tcurr, kThreeByteEvent, static_cast<uint8_t>(status), static_cast<uint8_t>(key), 0};
    DriverWrite(Tcurr * Time_res, 0, &off);
    // The logistic map gives an irregular melody without a random generator. From x = 0.5 (key 60)
    // it goes to 0.99975 (key 71), then to about 0.001 (key 48). The seed avoids 0 and 1, from
    // which it would stay at 0.
    x = 3.999 * x * (1.0 - x);
    // Both events are already queued, so the loop only lets the driver's clock catch up. A click
    // is noted but the note keeps its full length.
    while (static_cast<int64_t>(GetDriverTime()) < Tcurr) {
      if (plat::Button()) stop = true;
      WaitABit(1);
    }
    if (plat::Button() || plat::NoUserToWaitFor(line)) stop = true;
  }
  plat::WaitMouseUp();
  ResetMIDI(0);
  // The click that ended the test must not be handled afterwards as a click in a window.
  plat::FlushEvents(plat::MaskOf(plat::mouseDown) | plat::MaskOf(plat::mouseUp));
  HideWindowOf(wInfo);
  return OK;
}

// Works in two steps. When Nbytes passes half of MaxMIDIbytes the current date is noted; when it
// passes the whole, the call waits until the driver's clock reaches that date. With a maximum of
// 1000, the date is taken at 501 bytes or more and the wait comes at 1001 or more.
ReturnCode CheckMIDIbytes(int tell) {
  if (!IsMidiDriverOn() || MIDIfileOn || !OutMIDI) return OK;
  if (Nbytes > MaxMIDIbytes / 2 && Tbytes2 == 0) {
    HideWindowOf(wInfo);
    HideWindowOf(wMessage);
    Tbytes2 = Tcurr;
  }
  if (Nbytes <= MaxMIDIbytes) return OK;
  int32_t shown = -1;
  while (static_cast<int64_t>(GetDriverTime()) < Tbytes2) {
    // Whole seconds left, rounded down; the message adds one, so 2500 ms shows as 3 sec. It is
    // rewritten only when the number changes.
    const int32_t left = static_cast<int32_t>((static_cast<int64_t>(Tbytes2) - GetDriverTime()) * Time_res / 1000);
    if (tell && left != shown) {
      shown = left;
      char line[kMessageSize];
      std::snprintf(line, sizeof line, "Idling (%ld sec)", static_cast<long>(left + 1));
      ShowMessage(0, wMessage, line);
    }
    const int poll = MyButton(0);
    if (poll == 1 || poll == RESUME) {
      // Remembered because the user may change the grammar during the pause: if it is no longer
      // compiled, the performance can't go on and the wait ends with ABORT.
      const int compiled = CompiledGr;
      if (poll == 1) {
        for (;;) {
          const int r = MainEvent();
          if (r == QUIT || r == STOP) return r;
          if (r == RESUME) break;
        }
      }
      // An event state left over from the pause would otherwise end the wait just below.
      EventState = 0;
      if (compiled && !CompiledGr) return ABORT;
      if (LoadedIn && !CompiledIn) {
        const int r = CompileInteraction();
        if (r != OK) return r;
      }
    } else if (poll != 0) {
      return poll;
    }
    if (EventState != 0) return EventState;
    const int r = ListenMIDI(0, 0, 0);
    // Other answers of the listener, such as QUICK or AGAIN, don't end the wait.
    if (r == QUIT || r == ABORT || r == ENDREPEAT) return r;
    WaitABit(1);
  }
  HideWindowOf(wMessage);
  Tbytes2 = 0;
  // What was sent up to the noted date has had its time to play, so about half the maximum is
  // still counted as waiting. With Tbytes2 at 0, the next bytes counted make a new date be noted.
  Nbytes = MaxMIDIbytes / 2;
  return OK;
}
