#include "midi/midi_listener.h"

#include "core/return_code.h"

int PedalOrigin;
int PedalPosition;
double OldPclock, OldQclock;
int Nalpha;
int SynchroSignal;
int Newstatus;

void InitMidiListenerGlobals() {
  PedalOrigin = -1;
  PedalPosition = 0;
  OldPclock = OldQclock = 1.;
  Nalpha = 100;
  SynchroSignal = 0;
  Newstatus = 0;
}

int ListenMIDI(int /*x*/, int /*y*/, int /*z*/) {
  // No MIDI input reaches the program until the driver exists.
  return OK;
}
