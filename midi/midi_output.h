#pragma once
// The MIDI output services between everything that produces MIDI and the driver:
// SendToDriver, the single entry for timed messages, with its clamping and its mirror
// into the MIDI file being written; the capture of sent events into the capture
// stream; the bookkeeping of program changes; the controller resets, all-notes-off,
// the test melody and the output throttle.

#include <cstdint>

#include "core/engine_state.h"  // VolumeControl, PanoramicControl, PitchbendRange
#include "core/return_code.h"
#include "midi/midi_event.h"
#include "midi/midi_programs.h"

extern int ItemCapture;                          // the performance is captured into the stream
extern int32_t CaptureOrigin;                    // ms of the first captured event, origin of the captured dates

// Sends e at time_ms through the driver and mirrors its bytes into the MIDI file.
// Data bytes above 127 are sent, written and left in e as 127. *last_status becomes
// the status of a three-byte message, else 0 (output never uses running status).
// 1, or ABORT on a panic, an emergency exit, a failed send or a failed write.
ReturnCode SendToDriver(int32_t time_ms, int nseq, int* last_status, MIDIEvent* e);
// Appends e's bytes to the capture stream, dated from the first captured event.
// 1, or 0 when the stream can't grow.
ReturnCode CaptureMidiEvent(int32_t time_ms, int nseq, const MIDIEvent* e);
// A program change sent while the first item plays becomes the channel's program.
void RegisterProgramChange(const MIDIEvent* e);
// On the 16 channels, sends reset values for what the performance changed
// (everything but the switches with all), at 0 (now) or at Tcurr, advancing Tcurr by
// 10 ms per message when spaced. 1, or ABORT when a send fails.
int ResetMIDIControllers(int now, int all, int spaced);
// Controller 123 and a NoteOn of velocity 0 for every key on every channel. 1, or
// ABORT when the driver is off or a send fails.
ReturnCode AllNotesOffAllChannels();
// The test melody on channel channel_index + 1 until a click. 1 after the test, 0 when
// it could not start.
ReturnCode CheckMIDIOutPut(int channel_index);
// The output throttle between events: 1 to go on, or the code that stopped the wait.
ReturnCode CheckMIDIbytes(int tell);

void InitMidiOutputGlobals();
