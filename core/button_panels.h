#pragma once
// The button panels of the dialogs: the reference constant of a dialog resource
// encodes a panel of radio buttons, push buttons or check boxes whose titles come
// from a string list; the panel's buttons go into Hbutt (core/window_table.h).
//
// Bits of the reference constant m: 0-1 the kind (1 radio, 2 push, 3 check), 2-7 the
// string list (300 + value), 8-16 the right limit (0: the window's width), 17-25 the
// bottom limit (0: its height), 26-28 the left origin (value * 64 + 4), 29-30 the top
// origin (value * 64 + 4). The titles fill columns from the top.

#include "core/return_code.h"

// Makes the panel of dialog w; OK, or ABORT after the alert that says what is wrong
// (EmergencyExit is then set).
ReturnCode MakeButtonPanel(int w);
