#pragma once
// The interaction document (keys and controllers bound to performance actions) as
// the tasks load it before they produce or play. Its text form is a script of
// interaction instructions read into the Interaction window and compiled; its older
// numeric form is read value by value into the interaction tables
// (core/interaction_tables.h) and printed as text. Every value is checked against its
// range before it is used; a document that fails leaves the bindings in force.

#include <cstdint>

#include "core/return_code.h"

// With the Interactive switch on, makes sure the interaction named for the project is
// loaded and compiled (anytype: the user may locate a file of any kind). 1 loaded
// or nothing to do; 0 failed (the switch is then turned off).
ReturnCode LoadInteraction(int anytype);

// Reads the open interaction document refnum (named FileName[wInteraction]) and
// closes it: 1 loaded, 0 failed (told; the switch is turned off).
ReturnCode ReadInteraction(int16_t refnum);
