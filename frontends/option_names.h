#pragma once
// The names the options take: menu commands (by their item text, or "Menu/Item"),
// windows (by their WindowName, or the menu item that shows them: "Metronome..." for
// Tempo), dialogs (a dialog window's name, a floating dialog's title, or the menu item
// that shows them) and the items of a dialog (by their title), each matched without
// regard to case. A name that matches none is answered with the nearest names.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/windows.h"

// The menu choice of that item text or "Menu/Item" (UTF-8), or 0.
int32_t MenuCommandNamed(const std::string& utf8);

// The window of that name (UTF-8), or -1.
int WindowNamed(const std::string& utf8);

// The dialog of that name (UTF-8) and its window (-1 for a floating dialog), or null.
plat::DialogPtr DialogNamed(const std::string& utf8, int* window);

// The item of dialog d titled title (UTF-8), or 0.
int DialogItemTitled(plat::DialogPtr d, const std::string& title);
// The name (Mac Roman) by which --click takes item of dialog d: its title, or, for a
// control whose title another control shares, "LABEL: TITLE" with the caption at its
// left ("Volume: x log").
std::string DialogItemName(plat::DialogPtr d, int item);
// The control of dialog d titled title (UTF-8) that is no item of it (the check boxes
// of a run-switch window), or null.
plat::ControlHandle DialogControlTitled(plat::DialogPtr d, const std::string& title);
// The list box of dialog d holding a row of that text (*row its index), null none.
plat::ControlHandle DialogListRowTitled(plat::DialogPtr d, const std::string& title, int32_t* row);

// The names (UTF-8) that each option could have taken, for the nearest-name answer.
std::vector<std::string> MenuCommandNames(bool withMenus);   // item texts, or "Menu/Item"
std::vector<std::string> TextWindowNames();                  // the windows --dump takes
std::vector<std::string> DialogNames();                      // the dialogs --click takes
std::vector<std::string> DialogItemNames(plat::DialogPtr d); // the titled items and controls of d
std::vector<std::string> FieldNames(plat::DialogPtr d);      // the fields of d: their labels, or numbers

// " (nearest: 'a', 'b'; --help TOPIC lists them all)": the few names nearest to
// given (by edit distance, without regard to case), for a message about it; only
// " (--help TOPIC lists them all)" when none is near.
std::string NearestNames(const std::string& given, const std::vector<std::string>& names, const char* topic);

// The floating dialogs --click takes, in the order --help lists them.
std::vector<plat::DialogPtr> FloatingDialogs();
