#include "midi/midi_programs.h"

int CurrentMIDIprogram[kMIDIchannels + 1];
int TestMIDIChannel;
int ChangedMIDIprogram;
int NewOrchestra;

void InitMidiProgramGlobals() {
  for (int& p : CurrentMIDIprogram) p = 0;
  TestMIDIChannel = 1;
  ChangedMIDIprogram = 0;
  NewOrchestra = 1;
}
