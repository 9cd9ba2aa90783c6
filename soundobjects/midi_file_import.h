#pragma once
// A standard MIDI file imported as the MIDI code of a sound-object prototype: the
// file chosen in the open dialog is read (soundobjects/midi_file_reader.h) into the
// capture stream Stream, with the channels kept or forced as the user says, then
// pasted into the prototype, whose reference period becomes the file's beat. A file
// that can't be read whole is refused with the byte, the track and the reason; the
// prototype then keeps the code it had.

#include <cstddef>
#include <cstdint>

#include "core/return_code.h"

// Imports a file into prototype j. 0 when j is not a terminal's prototype (2 .. Jvok
// - 1); 5 when no file was read (refused, cancelled or stopped: j keeps its code);
// otherwise the result of the paste (1, or ABORT).
// Reads iProto, Pclock, Qclock; sets j's MIDI code, p_Tref, p_DefaultChannel (-1 when
// the channels were kept), p_Type (flag 1 when j is the prototype shown) and Stream,
// emptied after the paste; closes the MIDI file being written.
ReturnCode ImportMIDIfile(int32_t j);

// Reads a file chosen by the user into Stream. 1 read (also a file without events);
// 0 not read (the error told, the user stopped, or the first question cancelled);
// ABORT when the open dialog or a channel question is cancelled, or memory fails.
// *preserve: 1 when the user chose to keep the channels, else 0. Stream is replaced
// only by a file read whole.
// Reads Pclock, Qclock, Beta; sets Stream, LastAction.
ReturnCode ReadMIDIfile(int* preserve);

// The part of ReadMIDIfile after the file is read: its n bytes into Stream, asking
// about the channels, telling what was passed over and the errors. The same results.
ReturnCode ReadMIDIbytes(const unsigned char* bytes, std::size_t n, int* preserve);
