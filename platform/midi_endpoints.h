#pragma once
// MIDI endpoints and the host clock: the stand-in for the host's MIDI services.
// One client signs in with one output and one input port; the MIDI system reports
// sources (that send to us) and destinations (that we play to), each with a
// reference, a unique ID that stays the same from one run to the next, and a name.
// Sends carry a host-time stamp and are held until due; a flush drops what is still
// held. Received bytes reach the client's read procedure on a driver thread of the
// back end; set-up changes (endpoints added, removed, renamed) are noted there and
// delivered to the notify procedure on the main thread, by the event calls.
//
// Three back ends stand behind the same calls: virtual endpoints (tests and batch
// runs, see platform/midi_virtual.h), the ALSA sequencer and JACK MIDI; the last two
// exist only when the build found their libraries.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace plat {

using OSStatus = int32_t;          // 0: no error
using MIDIClientRef = uint32_t;    // 0: none
using MIDIPortRef = uint32_t;      // 0: none
using MIDIEndpointRef = uint32_t;  // 0: none; the same endpoint keeps its reference for the session

// Error codes of the MIDI calls.
inline constexpr OSStatus kMIDIParamErr = -50;          // a null argument
inline constexpr OSStatus kMIDIInvalidClient = -5100;   // no client signed in
inline constexpr OSStatus kMIDIInvalidPort = -5101;
inline constexpr OSStatus kMIDIUnknownEndpoint = -5102;
inline constexpr OSStatus kMIDISendFailed = -5103;      // the back end took nothing
inline constexpr OSStatus kMIDIServerFailed = -5104;    // the MIDI system refused or is gone
inline constexpr OSStatus kMIDIForcedFailure = -5105;   // a failure a test asked for

// Notification numbers given to the notify procedure.
inline constexpr int32_t kMIDIMsgSetupChanged = 1;

// The largest packet: one message, or a part of a system-exclusive message.
inline constexpr std::size_t kMIDIPacketBytes = 256;

// Bytes with their host-time stamp (ns; 0 on a send means now).
struct MIDIPacket {
  uint64_t timeStamp = 0;
  uint16_t length = 0;
  uint8_t data[kMIDIPacketBytes] = {};
};

// Called on the back end's driver thread with the packets received from connected
// sources, in order. It must not block beyond a short lock.
using MIDIReadProc = void (*)(const MIDIPacket* packets, std::size_t count, void* refCon);
// Called on the main thread with a notification number.
using MIDINotifyProc = void (*)(int32_t message, void* refCon);

// The back ends.
enum class MidiBackendKind { Virtual, Alsa, Jack };

const char* MidiBackendName(MidiBackendKind kind);   // "virtual", "ALSA", "JACK"
bool MidiBackendBuilt(MidiBackendKind kind);         // compiled into this build
bool MidiBackendPresent(MidiBackendKind kind);       // built, and its MIDI system answers now
// The back end the next client signs into. Without a choice: the setting (the
// environment variable QUELMOR_MIDI_BACKEND, "virtual", "alsa" or "jack") when that
// back end is present, then the ALSA sequencer, then a JACK server, then virtual.
void SelectMidiBackend(MidiBackendKind kind);
void SelectMidiBackendAutomatically();
// Makes the automatic choice now, as the next sign-in would (the setting, then what
// is present), and keeps it for that sign-in: a front end knows before start-up
// which back end it will play to. A choice already made is returned as it is.
MidiBackendKind ChooseMidiBackendNow();
// The names the setting takes, and its value when it is set to none of them (empty
// when it is unset, empty, or a back end's name), which the automatic choice passes over.
inline constexpr const char* kMidiBackendSettingNames = "alsa, jack or virtual";
std::string UnknownMidiBackendSetting();
MidiBackendKind CurrentMidiBackend();   // the back end of the signed-in client (or the next one)
// The automatic choice found no MIDI system and fell back to virtual endpoints.
bool MidiBackendFellBack();
// Whether connections between programs are the user's patchbay's on that back end
// (JACK): a program makes none of its own accord, and its own ports are listed as
// the first choice of source and destination (see MIDIGetPatchbaySource).
bool MidiBackendHasPatchbay(MidiBackendKind kind);

// The host clock: monotonic nanoseconds. On the virtual clock it is the virtual time
// (platform/clock.h), so that stamps and waits agree; back-end threads use the
// real one.
uint64_t HostTimeNanos();
uint64_t RealHostTimeNanos();

// Client and ports. Only one client exists; a second MIDIClientCreate fails.
OSStatus MIDIClientCreate(const char* name, MIDINotifyProc notify, void* refCon, MIDIClientRef* out);
OSStatus MIDIClientDispose(MIDIClientRef client);   // stops the back end's threads
OSStatus MIDIOutputPortCreate(MIDIClientRef client, const char* name, MIDIPortRef* out);
OSStatus MIDIInputPortCreate(MIDIClientRef client, const char* name, MIDIReadProc read, void* refCon,
                             MIDIPortRef* out);

// The endpoints the MIDI system reports now (our own ports excluded). The count
// takes a fresh look; the getters read that look (0 past the end).
std::size_t MIDIGetNumberOfSources();
MIDIEndpointRef MIDIGetSource(std::size_t index);
std::size_t MIDIGetNumberOfDestinations();
MIDIEndpointRef MIDIGetDestination(std::size_t index);
// On a back end with a patchbay, our own input and output ports as endpoints (named
// as the MIDI system names them): a source whose connections, or a destination whose
// connections, the user's patchbay makes. 0 elsewhere, or before the port exists.
MIDIEndpointRef MIDIGetPatchbaySource();
MIDIEndpointRef MIDIGetPatchbayDestination();
// An endpoint's properties; kMIDIUnknownEndpoint for a reference never seen.
OSStatus MIDIEndpointGetUniqueID(MIDIEndpointRef endpoint, int32_t* out);
OSStatus MIDIEndpointGetName(MIDIEndpointRef endpoint, std::string* utf8);

OSStatus MIDIPortConnectSource(MIDIPortRef inPort, MIDIEndpointRef source);
OSStatus MIDIPortDisconnectSource(MIDIPortRef inPort, MIDIEndpointRef source);

// Sends one packet to a destination, held until its stamp is due.
OSStatus MIDISend(MIDIPortRef outPort, MIDIEndpointRef destination, const MIDIPacket& packet);
// Drops what is still held for the destination.
OSStatus MIDIFlushOutput(MIDIEndpointRef destination);
// Told of each packet a send handed to its back end (main thread), whatever the back
// end: a log of what is played. Empty: nobody.
using MIDISendObserver = std::function<void(MIDIEndpointRef destination, const MIDIPacket& packet)>;
void SetMIDISendObserver(MIDISendObserver observer);

// Main thread: hands a pending set-up change to the notify procedure. The number
// of notifications delivered (0 or 1).
int DeliverMIDINotifications();
// Main thread: hands what a back end's real-time thread left in its input ring to
// the read procedure, in order (a back end whose thread may wait delivers on it at
// once, and this does nothing). The number of packets a full ring lost since the
// last call: it keeps the newest, and what it hands over after a loss begins with
// a status byte.
std::size_t DeliverMIDIInput();

// A unique ID made from an endpoint's name: the same name gives the same ID in
// every run; never 0.
int32_t UniqueIDFromName(const std::string& name);

}  // namespace plat
