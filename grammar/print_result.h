#pragma once
// Printing an item into a text window, expanded on its time grid when it allows it.

#include "core/return_code.h"
#include "grammar/tokens.h"

// Prints the item at the end of window w. display and expand ask for the period
// layout and the polymetric expansion, arrow tells that the item is a rule. The
// printer's result (1), RESUME while printing, ABORT, QUIT.
ReturnCode PrintResult(int display, int w, int expand, int arrow, TokenArray* pp_item);
