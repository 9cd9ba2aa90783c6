#include "soundobjects/midi_file_writer.h"

#include "core/return_code.h"

int MIDIfileOn;
int MIDIfileOpened;
char MIDIfileName[kFileNameSize];

int CloseMIDIFile() {
  // Nothing is open before the file writer exists.
  MIDIfileOpened = 0;
  return 1;
}

int PrepareMIDIFile() {
  // No file can be made before the file writer exists: nothing is performed into one.
  return 0;
}

int GetMIDIfileName() {
  // No file is open, so the field has no file to name.
  return 1;
}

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
  MIDIfileName[0] = '\0';
}
