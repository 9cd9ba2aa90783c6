#pragma once
// The driver's block of the MIDI driver settings document (core/midi_driver_settings.h
// writes and reads the envelope): which sources the driver listens to and which
// destinations it plays to, by unique ID and name, so that a set-up survives devices
// being unplugged and plugged in again. And the MIDI devices dialog's buttons.
//
// The block, one value per line:
//   "2"  the block's version;  "2"  a second number, at most 2 to be read;  "0"  MIDI thru;
//   five lines "0";
//   the number of selected sources, then for each, in list order: its unique ID, its
//   name and "65535" (that line is absent from a block of version 1);
//   the destinations in the same form.

#include <cstdint>

#include "core/return_code.h"
#include "platform/dialogs.h"

// Writes the block. 1, or the failing write's result.
ReturnCode WriteCoreMIDISettings(int16_t refnum);

// Reads the block from *p_pos and selects the endpoints it names: those known by
// unique ID, else by name; an absent one becomes an offline entry (reference 0),
// selected, which a later scan brings online by its unique ID. The active arrays and
// the connections are rebuilt. A block that is cut, unreadable or of a second number
// above 2 changes nothing. 1, or 0.
int ReadCoreMIDISettings(int16_t refnum, int32_t* p_pos);

// The destination list selects its entry index alone, and the driver plays to it
// (once online): a front end's choice for one run. 1, or 0 for no such entry or
// when memory fails.
int ChooseOnlyDestination(int32_t index);

// A click in the MIDI devices dialog: 4 and 5 the lists (the active arrays follow
// their selection), 9 the settings saved as the start-up ones, 10 saved under a name,
// 11 a settings document opened. 5 when handled (also any other item), or the
// failing step's result.
int DoCMSettingsEvent(plat::DialogPtr dialog, int item);
