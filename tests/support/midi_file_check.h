#pragma once
// Standard MIDI files read back by two readers, ours and mido (python3-mido, run with
// /usr/bin/python3, installed by tools/install-deps.sh), each listing the messages as
// "DATE TRACK: HEX BYTES" lines: in date order, the lower track first on one date,
// every date in whole ms (tests/soundobjects/midi_listing.py --messages describes
// mido's side). A file this program writes must read back through its own reader with
// the messages mido finds in it.

#include <string>

// /usr/bin/python3 with mido is there.
bool HaveMido();

// The messages of the file at path as our reader gives them; "refused: REASON" when it
// does not take the file.
std::string ReaderMessages(const std::string& path);

// The same listing from mido; "unreadable: REASON" when mido refuses the file.
std::string MidoMessages(const std::string& path);

// Both readers read the file at path, which our reader must take, with the same
// messages. A test of its own (a gtest expectation) without mido.
void ExpectReadBackAlike(const std::string& path);
