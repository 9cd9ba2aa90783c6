/*
 * Signs into the MIDI system as one client, dates outgoing messages against a host-time zero and
 * passes incoming packets to the input queue. InitMidiDriverGlobals has to run before
 * InitCoreMidiDriver, since it sets the sizes with which the endpoint arrays are made. Output runs
 * from DriverWrite to each active destination; input enters the queue through CMReadCallback, and
 * GetNextMIDIevent takes it out. Both directions have their own on flag, so one can work without
 * the other. ClockZero ties the clock functions to the send dates: moving it shifts the messages
 * sent afterwards, while packets already handed over keep their stamps.
 */
#include "midi/midi_driver.h"

#include <cstdio>
#include <limits>
#include <string>

#include "core/launching.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/production.h"
#include "midi/endpoint_lists.h"
#include "midi/input_queue.h"
#include "midi/midi_filters.h"
#include "midi/midi_output.h"
#include "midi/tick_cycles.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/macroman.h"
#include "scripts/remote_control.h"
#include "soundobjects/csound_instruments.h"
#include "soundobjects/csound_score_file.h"
#include "soundobjects/midi_file_writer.h"
#include "timing/performance.h"

plat::MIDIClientRef CMClient;
plat::MIDIPortRef CMOutPort;
plat::MIDIPortRef CMInPort;
char CoreMidiOutputOn;
char CoreMidiInputOn;
char CMMidiThruOn;
Hdl<plat::MIDIEndpointRef> CMActiveDestinations;
Hdl<plat::MIDIEndpointRef> CMActiveSources;
int32_t CMActiveDestinationsSize, CMActiveSourcesSize;

uint64_t ClockZero;
int32_t Nbytes, Tbytes2, MaxMIDIbytes;
int32_t RunningStatus;
int32_t Tcurr;

namespace {

// Eight slots hold seven endpoints and the closing 0.
constexpr int32_t kInitialActiveSize = 8;
constexpr int kParamErr = -50;
constexpr int kMemFullErr = -108;

// Nanoseconds in one driver-clock unit: with Time_res 10, 10,000,000. A zero or negative Time_res
// counts as 1 ms, which keeps the division in GetDriverTime defined.
uint64_t UnitNanos() { return static_cast<uint64_t>(Time_res > 0 ? Time_res : 1) * 1000000u; }

// The endpoint's name as the messages show it: Mac Roman, at most 127 characters.
std::string NameOf(plat::MIDIEndpointRef e) {
  std::string utf8;
  if (plat::MIDIEndpointGetName(e, &utf8) != 0 || utf8.empty()) return "<unknown>";
  std::string name = macroman::FromUtf8(utf8);
  // The cut comes after the conversion because Mac Roman takes one byte per character; cutting the
  // UTF-8 text could split a character in two.
  if (name.size() > static_cast<std::size_t>(kEndpointNameMax)) name.resize(kEndpointNameMax);
  return name;
}

// The format must hold exactly one %s. The name goes in as an argument, so a percent sign in a
// device's name is shown as it is, and a line too long for the buffer is cut.
void Tell(const char* format, const std::string& name) {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, format, name.c_str());
  ShowMessage(1, wMessage, line);
}

// The capacity of the array, 0 for null. Loops over the endpoints stop at the first 0 or at this
// count, so a completely filled array is not read past its end.
int ArrayCount(Hdl<plat::MIDIEndpointRef> a) { return a == nullptr ? 0 : HandleCount(a); }

}  // namespace

void InitMidiDriverGlobals() {
  // A second start-up (tests) signs the first client out, so that no callback of the
  // old driver reaches the new one's state.
  if (CMClient != 0) plat::MIDIClientDispose(CMClient);
  // The queue goes only after the client is disposed, because CMReadCallback writes into it from
  // the driver thread.
  CMDisposeQueue();
  CMClient = CMOutPort = CMInPort = 0;
  CoreMidiOutputOn = CoreMidiInputOn = CMMidiThruOn = 0;
  // The blocks of a previous start-up were released with all the others.
  CMActiveDestinations = CMActiveSources = nullptr;
  CMInputListData = CMOutputListData = nullptr;
  CMActiveDestinationsSize = CMActiveSourcesSize = kInitialActiveSize;
  ClockZero = plat::HostTimeNanos();
  Time_res = 10;
  Nbytes = Tbytes2 = 0;
  MaxMIDIbytes = std::numeric_limits<int32_t>::max();
  RunningStatus = 0;
  Tcurr = 0;
  CreateCMSettings();
}

int InitCoreMidiDriver() {
  // A client that exists already makes a second call do nothing, so the ports and arrays are not
  // made twice.
  if (CMClient != 0) return 0;
  int status = plat::MIDIClientCreate("Quelmor", CMNotifyCallback, nullptr, &CMClient);
  if (status != 0) {
    CMClient = 0;
    ShowMessage(1, wMessage, "Error: Could not sign into CoreMIDI.");
    return status;
  }
  ShowMessage(1, wMessage, "Signed into CoreMIDI.");
  if (plat::MidiBackendFellBack())
    ShowMessage(1, wMessage, "No MIDI system was found: MIDI goes to virtual endpoints.");

  status = plat::MIDIOutputPortCreate(CMClient, "QM OutPort", &CMOutPort);
  if (status != 0) {
    // A failed output port does not end the start-up: input is still tried, and its port step then
    // replaces this status.
    CMOutPort = 0;
    ShowMessage(1, wMessage, "Error: Could not create a MIDI output port.");
  } else {
    CMActiveDestinations = GiveSpaceFor<plat::MIDIEndpointRef>(CMActiveDestinationsSize);
    if (CMActiveDestinations == nullptr) {
      CMActiveDestinationsSize = 0;
      Alert1("Not enough memory to allocate MIDI destinations array!");
      return kMemFullErr;
    }
    (*CMActiveDestinations)[0] = 0;
    CoreMidiOutputOn = 1;
  }

  // Without a queue no input port is made, since its callback would have nowhere to put packets.
  // CoreMidiInputOn stays 0 even on success here; CMConnectToSources sets it once a source is
  // connected.
  if (CMCreateAndInitQueue() == 0) {
    status = plat::MIDIInputPortCreate(CMClient, "QM InPort", CMReadCallback, nullptr, &CMInPort);
    if (status != 0) {
      CMInPort = 0;
      ShowMessage(1, wMessage, "Error: Could not create a MIDI input port.");
    } else {
      CMActiveSources = GiveSpaceFor<plat::MIDIEndpointRef>(CMActiveSourcesSize);
      if (CMActiveSources == nullptr) {
        CMActiveSourcesSize = 0;
        Alert1("Not enough memory to allocate MIDI sources array!");
        return kMemFullErr;
      }
      (*CMActiveSources)[0] = 0;
    }
  }

  if (CoreMidiOutputOn && plat::MIDIGetNumberOfDestinations() == 0)
    ShowMessage(1, wMessage, "No MIDI destinations present.");
  if (CMInPort != 0 && plat::MIDIGetNumberOfSources() == 0) ShowMessage(1, wMessage, "No MIDI sources present.");

  if (UpdateCMSettingsListBoxes(1) != OK) return -1;
  return status;
}

char IsMidiDriverOn() { return CoreMidiOutputOn || CoreMidiInputOn ? 1 : 0; }

namespace {

ReturnCode RestartDriver() {
  // The filter words come first: when they fail, the clock and the counters are left as they were.
  if (SetOutputFilterWord() != OK) return ABORT;
  SetDriverTime(0);
  Tbytes2 = Nbytes = 0;
  Tcurr = 0;
  RunningStatus = 0;
  Dirty[wTimeAccuracy] = 0;
  return OK;
}

}  // namespace

ReturnCode SetDriver() {
  if (RestartDriver() != OK) return ABORT;
  MaxMIDIbytes = std::numeric_limits<int32_t>::max();
  return OK;
}

ReturnCode ResetDriver() {
  if (RestartDriver() != OK) return ABORT;
  ResetTickFlag = 1;
  return OK;
}

ReturnCode ResetMIDI(int wait) {
  // With AEventOn, a driver that is off counts as nothing to do, not as an error.
  if (!OutMIDI || (AEventOn && !IsMidiDriverOn())) return OK;
  if (!IsMidiDriverOn()) {
    if (Beta) Alert1("Err. ResetMIDI(). Driver is OFF");
    return 0;
  }
  int result = OK;
  if (wait && !InitOn) {
    if (!WaitOn) result = WaitForLastTicks();
    // InitOn and WaitOn are read again because they may have changed during the first wait. An
    // interrupted wait skips this one but not the flush and reset below; its code is returned at
    // the end.
    if (result == OK && !InitOn && !WaitOn) result = WaitForEmptyBuffer();
  }
  WaitABit(200);
  // The flush precedes ResetDriver so that output dated on the old clock is dropped before the
  // clock restarts at 0.
  FlushDriver();
  WaitABit(200);
  ResetDriver();
  ResetTicks(0, 1, 0, 0);
  return result;
}

ReturnCode SetDriverTime(uint32_t t) {
  // Signed 64 bits: a date ahead of the host clock's start puts the zero before it.
  const int64_t zero = static_cast<int64_t>(plat::HostTimeNanos()) - static_cast<int64_t>(t * UnitNanos());
  ClockZero = static_cast<uint64_t>(zero);
  return OK;
}

uint32_t GetDriverTime() {
  // Unsigned subtraction also works for a zero that lies before the host clock's start: at host
  // time 5 s, setting 1000 units of 10 ms stores -5 s wrapped round, and the difference is still
  // 10 s, read as 1000. Part units are dropped, so 19 ms reads 1.
  const uint64_t elapsed = plat::HostTimeNanos() - ClockZero;
  return static_cast<uint32_t>(elapsed / UnitNanos());
}

int DriverWrite(int32_t time_ms, int nseq, MIDIEvent* e) {
  if (e == nullptr || EmergencyExit) return 0;
  if (Panic || InitOn) return 0;
  // Capture comes before the output tests, so events are captured even when MIDI output is off or
  // a MIDI file is being written. A failed capture stops the event here, and the caller still gets
  // 0.
  if ((ItemCapture && ItemOutPutOn) || TickCaptureStarted) {
    if (CaptureMidiEvent(time_ms, nseq, e) != OK) return 0;
  }
  if (!OutMIDI || MIDIfileOn) return 0;
  if (e->type == kTwoByteEvent && SoundOn && !ConvertMIDItoCsound && !ItemCapture && !PlayPrototypeOn &&
      ItemNumber <= 1)
    RegisterProgramChange(e);
  if (!CoreMidiOutputOn) return 0;
  if (time_ms < 0) {
    if (Beta) {
      char line[kMessageSize];
      std::snprintf(line, sizeof line, "Err. DriverWrite(). time  = %ld", static_cast<long>(time_ms));
      Alert1(line);
    }
    // A negative date becomes 0, the moment of ClockZero.
    time_ms = 0;
  }
  plat::MIDIPacket packet;
  // The date is in milliseconds, not in driver units, so Time_res plays no part: 1500 gives
  // ClockZero + 1,500,000,000 ns, which is unit 150 when Time_res is 10.
  packet.timeStamp = ClockZero + static_cast<uint64_t>(time_ms) * 1000000u;
  switch (e->type) {
    case kRawEvent:
      // A raw event carries its single byte in data2, the field GetNextMIDIevent's callers also
      // read.
      packet.data[0] = e->data2;
      packet.length = 1;
      break;
    case kThreeByteEvent:
      packet.data[0] = e->status;
      packet.data[1] = e->data1;
      packet.data[2] = e->data2;
      packet.length = 3;
      break;
    case kTwoByteEvent:
      packet.data[0] = e->status;
      // The second byte of a two-byte message is taken from data2; data1 is not sent.
      packet.data[1] = e->data2;
      packet.length = 2;
      break;
    default: return 0;
  }
  // A failed send is told back to the caller and not counted.
  int status = 0;
  const int n = ArrayCount(CMActiveDestinations);
  for (int i = 0; i < n && (*CMActiveDestinations)[i] != 0; ++i) {
    const plat::OSStatus r = plat::MIDISend(CMOutPort, (*CMActiveDestinations)[i], packet);
    // Counts packets, not bytes: a three-byte message sent to two destinations adds 2. A failure
    // at one destination does not keep the message from the others.
    if (r == 0) ++Nbytes;
    else status = static_cast<int16_t>(r);
  }
  return status;
}

ReturnCode FlushDriver() {
  if (!IsMidiDriverOn()) {
    if (Beta) Alert1("Err. FlushDriver(). Driver is OFF");
    return ABORT;
  }
  RunningStatus = Tbytes2 = Nbytes = 0;
  if (CoreMidiOutputOn) {
    const int n = ArrayCount(CMActiveDestinations);
    for (int i = 0; i < n && (*CMActiveDestinations)[i] != 0; ++i) plat::MIDIFlushOutput((*CMActiveDestinations)[i]);
  }
  if (CoreMidiInputOn) {
    plat::DeliverMIDIInput();   // what a back end's ring still holds goes with the queue
    CMReInitQueue();
  }
  return OK;
}

ReturnCode GetNextMIDIevent(MIDIEvent* e, int wait, int /*ignored*/) {
  if (e == nullptr || !CoreMidiInputOn) return 0;
  for (;;) {
    // What the queue holds came first. Then a back end whose real-time thread hands
    // input over through a ring: its packets join the queue here, and what its full
    // ring lost counts as the queue's overflow.
    if (CMRemoveEventFromQueue(e)) return OK;
    if (plat::DeliverMIDIInput() > 0) CMNoteOverflow();
    if (CMRemoveEventFromQueue(e)) return OK;
    if (!wait) return 0;
    // The button is looked at only when the queue is empty, so bytes that have already arrived are
    // handed out before a click ends the wait.
    if (plat::Button() || plat::NoUserToWaitFor("Waiting for MIDI input…"_mr)) return ABORT;
    // On the real clock the next look comes a millisecond later: the wait never spins.
    if (plat::CurrentClockMode() == plat::ClockMode::Real) plat::WaitMicroseconds(1000);
  }
}

int CMConnectToSources(Hdl<plat::MIDIEndpointRef> array, int tell) {
  if (array == nullptr) return kParamErr;
  // Input counts as off until a source connects, so an empty list leaves it off and returns 0. One
  // success is enough to turn it on, even if the error of another source is returned.
  CoreMidiInputOn = 0;
  int last = 0;
  const int n = ArrayCount(array);
  for (int i = 0; i < n && (*array)[i] != 0; ++i) {
    const plat::MIDIEndpointRef src = (*array)[i];
    const plat::OSStatus r = plat::MIDIPortConnectSource(CMInPort, src);
    if (r == 0) {
      CoreMidiInputOn = 1;
      if (tell) Tell("Receiving Midi from source: %s.", NameOf(src));
    } else {
      last = r;
      if (tell) ShowMessage(1, wMessage, "Error: Could not connect to a selected MIDI input source.");
    }
  }
  return last;
}

int CMDisconnectFromSources(Hdl<plat::MIDIEndpointRef> array) {
  if (array == nullptr) return kParamErr;
  // A failure does not stop the loop: the remaining sources are still disconnected, and the last
  // error is returned.
  int last = 0;
  const int n = ArrayCount(array);
  for (int i = 0; i < n && (*array)[i] != 0; ++i) {
    const plat::OSStatus r = plat::MIDIPortDisconnectSource(CMInPort, (*array)[i]);
    if (r != 0) last = r;
  }
  return last;
}

int TellDestinations(Hdl<plat::MIDIEndpointRef> array) {
  if (array == nullptr) return kParamErr;
  const int n = ArrayCount(array);
  for (int i = 0; i < n && (*array)[i] != 0; ++i) Tell("Sending Midi to destination: %s.", NameOf((*array)[i]));
  return 0;
}

int TellSources(Hdl<plat::MIDIEndpointRef> array) {
  if (array == nullptr) return kParamErr;
  const int n = ArrayCount(array);
  for (int i = 0; i < n && (*array)[i] != 0; ++i) Tell("Receiving Midi from source: %s.", NameOf((*array)[i]));
  return 0;
}

void CMReadCallback(const plat::MIDIPacket* packets, std::size_t count, void* /*refCon*/) {
  // The driver thread: only the filter flags and the queue are touched here.
  for (std::size_t i = 0; i < count; ++i) {
    const plat::MIDIPacket& p = packets[i];
    // The filter judges a packet by its first byte alone, and the packet is then queued or dropped
    // whole. Empty packets are skipped because they have no first byte to test.
    if (p.length > 0 && AcceptEvent(p.data[0])) CMAddEventToQueue(p);
  }
}

void CMNotifyCallback(int32_t message, void* /*refCon*/) {
  // Only a changed setup leads to a new scan of the endpoints; other notifications are ignored.
  if (message == plat::kMIDIMsgSetupChanged) UpdateCMSettingsListBoxes(1);
}
