#pragma once
// Script recording.

#include "platform/files.h"

// While a script is recorded, records the instructions that select the folder of a
// file just chosen in an open dialog. OK.
int RecordVrefInScript(const plat::FSSpec& spec);
