#include "midi/midi_listener.h"

#include "core/return_code.h"
#include "scripts/timed_wait.h"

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
  // A script's timed wait that is over ends the performance polling here. The MIDI
  // input is read here once the listener handles it.
  return CheckEndOfWait();
}
