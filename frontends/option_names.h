#pragma once
// The names the options take: menu commands (by their item text, or "Menu/Item"),
// windows (by their WindowName), dialogs (a dialog window's name, or a floating
// dialog's title) and the items of a dialog (by their title), each matched without
// regard to case.

#include <cstdint>
#include <string>

#include "platform/windows.h"

// The menu choice of that item text or "Menu/Item" (UTF-8), or 0.
int32_t MenuCommandNamed(const std::string& utf8);

// The window of that name (UTF-8), or -1.
int WindowNamed(const std::string& utf8);

// The dialog of that name (UTF-8) and its window (-1 for a floating dialog), or null.
plat::DialogPtr DialogNamed(const std::string& utf8, int* window);

// The item of dialog d titled title (UTF-8), or 0.
int DialogItemTitled(plat::DialogPtr d, const std::string& title);
