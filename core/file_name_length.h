#pragma once
// File names typed into dialog fields are kept below 32 characters.

#include "core/field_reading.h"

#if __has_include("core/dialog_items.h")
using FieldDialog = decltype(DialogParameterOf(&SetField));

// A name of 32 characters or more is cut to 30 and '…', the user is told, and the field item
// of the dialog (or of window w's dialog) shows and selects the cut name: 1. Otherwise 0.
int TooLongFileName(char* name, FieldDialog dialog, int w, int item);
#endif
