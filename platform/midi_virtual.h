#pragma once
// The virtual MIDI system behind the virtual back end: endpoints that tests and batch
// runs make, input injected with its stamp and delivered on a real driver thread,
// every message sent recorded with its stamp, and failures on demand. Its state
// outlives the client, so endpoints can be made before the driver signs in.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/midi_endpoints.h"

namespace plat::vmidi {

// A message handed to the virtual system.
struct SentMessage {
  MIDIEndpointRef destination = 0;
  uint64_t timeStamp = 0;       // host ns: the date it is due
  std::vector<uint8_t> bytes;
  bool flushed = false;         // still held when its destination was flushed: never played
};

// Endpoints; a uniqueID of 0 is made from the name. A change is noted for the
// notify procedure.
MIDIEndpointRef AddSource(const std::string& name, int32_t uniqueID = 0);
MIDIEndpointRef AddDestination(const std::string& name, int32_t uniqueID = 0);
bool RemoveEndpoint(MIDIEndpointRef endpoint);   // false for an unknown one
bool RenameEndpoint(MIDIEndpointRef endpoint, const std::string& name);

// Bytes from a source, cut into packets of at most kMIDIPacketBytes, all stamped
// stampNs, given to the read procedure in one call on the driver thread when the
// source is connected to the input port. False for an unknown source or no bytes.
bool InjectInput(MIDIEndpointRef source, const std::vector<uint8_t>& bytes, uint64_t stampNs);
// Several packets in one call of the read procedure.
bool InjectPackets(MIDIEndpointRef source, const std::vector<MIDIPacket>& packets);
void WaitForInput();
// Input due at host date dueNs: handed over as InjectInput does (stamped dueNs) by the
// first poll of the input on the main thread (DeliverMIDIInput) at or after that date.
// On the virtual clock a wait that only the user could end moves the clock on to the
// next such date instead (NoUserToWaitFor). False for an unknown source or no bytes.
bool ScheduleInput(MIDIEndpointRef source, const std::vector<uint8_t>& bytes, uint64_t dueNs);
bool NextScheduledInput(uint64_t* p_dueNs);   // the date of the next one; false when none is left
std::size_t DeliverDueInput();                // hands over those due now; how many                        // until everything injected was handed over
bool IsConnected(MIDIEndpointRef source);   // connected to the input port

// What was sent, in the order sent.
std::vector<SentMessage> Sent();
void ClearSent();
// Also told of each message as it is sent (main thread); empty: nobody.
void SetSendObserver(std::function<void(const SentMessage&)> observer);

// The next `times` calls of an operation fail with kMIDIForcedFailure.
enum class Operation { SignIn, OutputPort, InputPort, Connect, Send, Flush };
void FailNext(Operation op, int times = 1);

// As a fresh process has it: no endpoints (their references are made again from 1),
// nothing sent, no failures, no observer. A client signed in keeps its own record of
// the endpoints it saw until it signs out.
void Reset();

}  // namespace plat::vmidi
