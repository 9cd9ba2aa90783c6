#pragma once
// The names the options take: windows (by their WindowName), floating dialogs (by
// their title), and the items of a dialog (by their title), each matched without
// regard to case.

#include <string>

#include "platform/windows.h"

// The window of that name (UTF-8), or -1.
int WindowNamed(const std::string& utf8);

// The floating dialog (one without a window index) of that title (UTF-8), or null.
plat::DialogPtr FloatingDialogNamed(const std::string& utf8);
