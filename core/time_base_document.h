#pragma once
// The time-base document ("-tb."): the three metronome tick cycles (core/tick_tables.h)
// and a comment, one value a line. Every count and value read is checked against its
// range before it is used; a document that fails leaves the cycles in force.

#include <cstdint>
#include <string>

#include "core/return_code.h"
#include "platform/files.h"

extern std::string TimeBaseComment;   // the time base's comment (Mac Roman)

// Reads an open time-base document and closes it; 1, or 0 after an error (told).
ReturnCode LoadTimeBase(int16_t refnum);
// Saves the cycles under FileName[wTimeBase] (in place when it was read or made in
// this run), else where the save dialog says; *spec names the file. 1 saved; 0
// cancelled or failed (told).
ReturnCode SaveTimeBase(plat::FSSpec* spec);
