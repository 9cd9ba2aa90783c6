#include "soundobjects/midi_file_writer.h"

#include "core/return_code.h"

int ResetMIDIfile() {
  // No MIDI file is written before the file writer exists: nothing is open.
  return OK;
}
