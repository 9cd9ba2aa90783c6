#pragma once
// The batch command line's MIDI log (--midi-log FILE): the driver plays to one virtual
// destination on the virtual clock, and every message sent is written as one line
// "MS: HEX BYTES", MS being the date it is due in driver milliseconds.

#include <string>

// Signs the driver in on the virtual back end with the log's destination, and starts
// writing. False (with the reason in *error) when the file can't be made.
bool StartMidiLog(const std::string& path, std::string* error);
// Writes out what is pending and closes the file; false when a write failed.
bool FinishMidiLog();
