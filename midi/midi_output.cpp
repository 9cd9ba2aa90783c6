#include "midi/midi_output.h"

#include "core/return_code.h"

int ResetMIDIControllers(int /*now*/, int /*all*/, int /*spaced*/) {
  // Nothing is sent before the performance exists, so nothing has changed that a
  // reset would have to send back.
  return OK;
}
