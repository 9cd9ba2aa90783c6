#pragma once
// The paged chooser: a dialog (resource 550) that lays out names as buttons in
// columns, page by page ("==>" next page, "<==" previous page), and returns the
// one the user picks. It serves to pick a performance control, a grammar
// procedure, a prototype and the like.

#include <cstdint>

#include "core/strings.h"

// Refuses a position by returning anything but OK.
using ChooserCheck = int (*)(int position);

// Button kinds of the chooser, as in the button panels.
inline constexpr int kChooserRadio = 1;
inline constexpr int kChooserPush = 2;
inline constexpr int kChooserCheck = 3;

// The position (first <= position < end) of the chosen name, or ABORT when the user
// cancels or the names can't be laid out. The name of position j is names[j], or
// names[order[j]] with an order map. width: the widest name in characters. A
// position that check refuses is alerted with message and the page shown again.
int DoThings(CStringTable names, int first, int end, Hdl<int32_t> order, int width, ChooserCheck check,
             const char* message, int kind);
