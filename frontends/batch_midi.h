#pragma once
// The MIDI of a batch run that plays to real MIDI (a run without --midi-log, or with
// --midi-to as well, whose log then writes what is played): the driver starts as an
// interactive launch starts it, on the back end that the setting QUELMOR_MIDI_BACKEND
// or the detection order chooses, with the destinations and sources that the MIDI
// driver settings choose. Real MIDI plays on the real clock;
// the virtual back end (no MIDI system) keeps the virtual one. After start-up the run
// may choose its destination by name (--midi-to), the driver's start-up lines are
// told on standard error, and a run with no destination to play to has Real-time MIDI
// off. At the end the run waits until the last message sent is due.

#include <iosfwd>
#include <string>

// Before start-up: the back end is chosen now, and the clock with it.
void ChooseBatchMidi();

// --midi-list: the destinations, then the sources, that the back end sees, one a line
// ("destination: NAME", "source: NAME") on out. The exit status: 0, or 1 when the
// MIDI system refused the client (told on err).
int ListMidiEndpoints(std::ostream& out, std::ostream& err);

// After start-up: the driver's start-up lines on err; then, for --midi-to NAME (UTF-8,
// empty for none), the destination whose name is NAME, else the one whose name begins
// with NAME (without regard to case), alone; then the sources the driver listens to
// and the destinations it plays to. With no destination the driver's output is off
// for the run, and so is Real-time MIDI. False, told on err with the names seen, when
// no destination or several fit NAME.
bool TellMidiStartup(const std::string& midiTo, std::ostream& err);

// At the end: waits until the last message sent is due and sent (as a performance's
// end does), then signs the driver out. Nothing without a real MIDI run.
void FinishBatchMidi();
