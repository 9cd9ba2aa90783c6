#include "soundobjects/stream_capture.h"

MIDIstream Stream;

void InitStreamCaptureGlobals() {
  // The code block of a previous start-up went with all the others.
  Stream = MIDIstream{};
}
