#pragma once
// File names typed into dialog fields are kept below 32 characters.

#include "platform/windows.h"

// A name of 32 characters or more is cut to 30 and '…', the user is told, and the field item
// of the dialog (or of window w's dialog) shows and selects the cut name: 1. Otherwise 0.
int TooLongFileName(char* name, plat::WindowRecord* dialog, int w, int item);
