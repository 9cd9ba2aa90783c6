#pragma once
// The batch command line's MIDI log (--midi-log FILE): the driver plays to one virtual
// destination on the virtual clock (or, with --midi-to, to the real destination on the
// real clock), and every message sent is written as one line
// "MS: HEX BYTES", MS being the date it is due in milliseconds of one clock for the
// whole run: the driver clock as it first started, so that a restart of the driver
// clock between performances never dates a line before the lines above it.

#include <cstdint>
#include <string>
#include <vector>

// Starts the log: every message sent is written, the lines kept until the file is
// opened. The driver is signed in on the virtual back end with the log's destination,
// unless the run plays to real MIDI (--midi-to), whose messages are then written as
// they go, dated on the real clock.
// With withInput a virtual source is made for the input log (frontends/midi_in_log.h)
// before the driver signs in, and the log's clock is fixed at the driver's start.
void StartMidiLog(bool toRealMidi, bool withInput);
// Host ns at which the log's clock reads 0.
uint64_t MidiLogZero();
// Opens the log's file once the run's documents are read, and writes the lines kept.
// False (with the reason in *error) when the file can't be made; *isDocument is set
// when the file is one of the documents (host paths), which the log would replace.
bool OpenMidiLogFile(const std::string& path, const std::vector<std::string>& documents, bool* isDocument,
                     std::string* error);
// Writes out what is pending and closes the file; false when a write failed.
bool FinishMidiLog();
