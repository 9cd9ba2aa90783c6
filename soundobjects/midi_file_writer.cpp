#include "soundobjects/midi_file_writer.h"

#include "core/return_code.h"

int MIDIfileOn;
int MIDIfileOpened;

int ResetMIDIfile() {
  // No MIDI file is written before the file writer exists: nothing is open.
  return OK;
}

int WriteMIDIbyte(int32_t /*time_ms*/, int /*byte*/) {
  // Nothing is open before the file writer exists, so there is nothing to write to.
  return OK;
}

void InitMidiFileWriterGlobals() {
  MIDIfileOn = 0;
  MIDIfileOpened = 0;
}
