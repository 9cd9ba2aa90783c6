#pragma once
// The capture stream: the one buffer through which MIDI material reaches a
// sound-object prototype (a captured performance, a tick cycle, a MIDI file, the
// code of another prototype). A capture replaces what it held; a paste does not
// consume it, so one capture can be pasted into several prototypes.

#include <cstdint>

#include "core/memory.h"
#include "core/return_code.h"
#include "soundobjects/prototype_store.h"

struct MIDIstream {
  int32_t i;          // records captured so far (the fill index), or a track's read index
  int32_t imax;       // records in the stream; 0 empty
  int32_t pclock;     // the stream's beat lasts pclock / qclock seconds; pclock 0: no beat
  int32_t qclock;
  int32_t tempo;      // microseconds per quarter note (MIDI-file tracks)
  int32_t cycle;      // a captured tick cycle's length in ms, else 0
  Hdl<MIDIcode> code; // dates from the stream's origin
  char cyclic;        // the stream is one period of a tick cycle
};

extern MIDIstream Stream;

// Copies prototype j's MIDI code into Stream, its beat the prototype's reference
// period, after the user's Yes to "Capture the MIDI stream of this sound-object
// prototype to paste it later to another prototype" (and, when Stream holds records,
// to "This will delete currently captured codes. Proceed anyway"). 1, also when
// declined; ABORT when memory fails (Stream unchanged).
ReturnCode CaptureCodes(int32_t j);

void InitStreamCaptureGlobals();
