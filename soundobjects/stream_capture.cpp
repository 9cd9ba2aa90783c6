/*
 * Copies a prototype's MIDI code into the shared Stream, which later pastes read. The new block is
 * allocated and filled before Stream is touched, so a failure on the way leaves the former capture
 * whole.
 */
#include "soundobjects/stream_capture.h"

#include "core/messages.h"
#include "soundobjects/prototype_code.h"

MIDIstream Stream;

ReturnCode CaptureCodes(int32_t j) {
  if (!IsTerminalPrototype(j)) return OK;
  if (Answer("Capture the MIDI stream of this sound-object prototype to paste it later to another prototype", 'Y') !=
      YES)
    return OK;
  if (Stream.imax > 0 && Stream.code != nullptr &&
      Answer("This will delete currently captured codes. Proceed anyway", 'N') != YES)
    return OK;
  PleaseWait();
  const PointCode code = CodeInPointForm(j);
  for (const CodeRecord& r : code)
    if (r.time > 2147483647) return ABORT;
  // A prototype without code still gets a one-record block; imax 0 then marks the stream as empty.
  Hdl<MIDIcode> fresh = GiveSpaceFor<MIDIcode>(static_cast<int64_t>(code.size() > 0 ? code.size() : 1));
  if (fresh == nullptr) return ABORT;
  for (std::size_t i = 0; i < code.size(); ++i)
    (*fresh)[i] = MIDIcode{static_cast<int32_t>(code[i].time), code[i].byte, code[i].sequence};
  MyDisposeHandle(&Stream.code);
  Stream.code = fresh;
  Stream.i = 0;
  Stream.imax = static_cast<int32_t>(code.size());
  // With qclock 1000, pclock is in ms: a reference period of 500 gives a beat of 500 / 1000 = 0.5
  // s.
  Stream.pclock = (*p_Tref)[j];
  Stream.qclock = 1000;
  Stream.cycle = 0;
  Stream.cyclic = 0;
  return OK;
}

void InitStreamCaptureGlobals() {
  // The code block of a previous start-up went with all the others.
  Stream = MIDIstream{};
}
