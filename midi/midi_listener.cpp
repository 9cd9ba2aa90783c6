#include "midi/midi_listener.h"

#include "core/return_code.h"

int PedalOrigin;
int SynchroSignal;
int Newstatus;

void InitMidiListenerGlobals() {
  PedalOrigin = -1;
  SynchroSignal = 0;
  Newstatus = 0;
}

int ListenMIDI(int /*x*/, int /*y*/, int /*z*/) {
  // No MIDI input reaches the program until the driver exists.
  return OK;
}
