#pragma once
// The MIDI driver: the system's only road to and from MIDI devices. It signs into
// the MIDI system as one client with an output port and an input port, sends each
// MIDIEvent as a time-stamped packet to every active destination, receives packets
// from every active source on the driver thread into the input queue
// (midi/input_queue.h), and keeps a clock on the host time base. Which endpoints are
// active is decided by the endpoint lists (midi/endpoint_lists.h).
//
// The driver clock counts Time_res milliseconds from ClockZero; senders date events
// in those units (Tcurr) and pass the send date in ms. Received bytes carry ms of host
// time.

#include <cstdint>

#include "core/engine_state.h"  // Time_res
#include "core/memory.h"
#include "core/return_code.h"
#include "midi/midi_event.h"
#include "platform/midi_endpoints.h"

extern plat::MIDIClientRef CMClient;    // the client "Quelmor"
extern plat::MIDIPortRef CMOutPort;     // "QM OutPort"
extern plat::MIDIPortRef CMInPort;      // "QM InPort"
extern char CoreMidiOutputOn;           // the output port and the destination array exist
extern char CoreMidiInputOn;            // at least one active source is connected
extern char CMMidiThruOn;               // always 0: pass-through is the listener's
// The selected online endpoints, ended by a 0 entry, and their capacities (8 at start).
extern Hdl<plat::MIDIEndpointRef> CMActiveDestinations;
extern Hdl<plat::MIDIEndpointRef> CMActiveSources;
extern int32_t CMActiveDestinationsSize, CMActiveSourcesSize;

extern uint64_t ClockZero;      // host ns at which the driver clock reads 0
// Time_res, the milliseconds per driver-clock unit, is in core/engine_state.h.
extern int32_t Nbytes;          // packets sent (one per destination per message) since the last flush
extern int32_t Tbytes2;         // the throttle's resume date
extern int32_t MaxMIDIbytes;    // the throttle's limit
extern int32_t RunningStatus;   // the last channel status the listener saw on input
extern int32_t Tcurr;           // the real-time player's scheduling date, in driver units

// Start-up: signs in, makes the ports, the arrays and the input queue, scans the
// endpoints. 0, the status of the last port step, or -1 when the scan failed.
int InitCoreMidiDriver();
// 1 when output or input through the driver is on.
char IsMidiDriverOn();
// Packs the filter words, restarts the clock at 0, zeroes the counters and Tcurr, sets
// MaxMIDIbytes to the largest int32. 1, or ABORT when the filter words can't be set.
ReturnCode SetDriver();
// SetDriver, keeping MaxMIDIbytes and asking the tick cycles to restart.
ReturnCode ResetDriver();
// 1 at once when MIDI output is off, 0 when the driver is off; otherwise (wait: after
// the last ticks and the queued output) the driver is flushed and reset: 1, or the
// code that interrupted the wait.
ReturnCode ResetMIDI(int wait);

// The clock.
ReturnCode SetDriverTime(uint32_t t);   // the clock reads t now; 1
uint32_t GetDriverTime();        // driver units since ClockZero; never fails

// Sends e at time_ms (driver-clock ms) to every active destination. 0 when sent or
// not to be sent (panic, start-up, output off, MIDI file, no destination), else the
// status of the last failed send. nseq reaches the capture only.
int DriverWrite(int32_t time_ms, int nseq, MIDIEvent* e);
// Drops what the destinations still hold and empties the input queue (growing it
// after an overflow). 1, or ABORT when the driver is off.
ReturnCode FlushDriver();
// The oldest received byte into e (raw type, time of reception, data2). 1, 0 when
// input is off or (wait 0) nothing is queued; with wait 1 it polls until a byte comes
// and returns ABORT once the mouse button is down.
ReturnCode GetNextMIDIevent(MIDIEvent* e, int wait, int ignored);

// Connections of the 0-ended arrays.
int CMConnectToSources(Hdl<plat::MIDIEndpointRef> array, int tell);   // 0, the last error, -50 for none
int CMDisconnectFromSources(Hdl<plat::MIDIEndpointRef> array);
int TellDestinations(Hdl<plat::MIDIEndpointRef> array);               // "Sending Midi to destination: %s."
int TellSources(Hdl<plat::MIDIEndpointRef> array);                    // "Receiving Midi from source: %s."

// The callbacks the MIDI system calls: read on the driver thread, notify on the main thread.
void CMReadCallback(const plat::MIDIPacket* packets, std::size_t count, void* refCon);
void CMNotifyCallback(int32_t message, void* refCon);

// Start-up defaults; signs a previous client out (tests start again) and makes the
// endpoint lists.
void InitMidiDriverGlobals();
