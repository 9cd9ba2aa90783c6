#pragma once
// The argument of a performance control typed in a text window, taken from what the
// user plays: after "_vel(" the velocity of the next NoteOn, after "_pitchbend(" the
// position of the bender, and so on. Arming selects the argument's place; every
// suitable message that the listener hands over rewrites it, until a key or a click
// clears Jcontrol.

#include <cstdint>

#include "core/return_code.h"

// name is the word typed, ending with the "(" typed after it. Sets Jcontrol to the
// index of the control of exactly that name (-1 none); controls 0, 1, 5, 8, 11, 16,
// 35, 36 and 41 arm a capture, told in the Message window; the text of w from the
// selection's end up to the next ")" is selected. For pitch bend, volume and
// panoramic, PitchbendRange[0], VolumeControl[0] and PanoramicControl[0] are reset
// to their defaults, then taken from "_pitchrange(x)", "_volumecontrol(x)" and
// "_pancontrol(x)" written earlier on the same line. OK when a capture was armed;
// 0 otherwise (Jcontrol then -1; a value out of its range is told).
ReturnCode SelectControlArgument(int w, const char* name);

// A key c typed into text window w (after it went into the text). While notes are
// typed from the MIDI keyboard into a window other than the Script window, a "("
// typed right after the name of a control whose argument MIDI gives (such as
// "_vel(") arms its capture as SelectControlArgument does; the argument's place is
// the text up to a ")" that closes it on the line, or else the empty place after
// the "(". Any other key ends a capture (Jcontrol -1). OK.
ReturnCode CaptureControlAfterTyping(int w, char c);

// One message received while Jcontrol is set (status, first and second data byte):
// when it gives the awaited value, that value replaces the selection of
// LastEditWindow as "%ld", left selected. Reads Jcontrol, the capture settings of
// SelectControlArgument; sets OldModulation. OK when it did, else 0.
ReturnCode ReadMIDIparameter(int status, int d1, int d2);

extern int32_t OldModulation;   // the coarse modulation x 128 of the last controller 1 received
