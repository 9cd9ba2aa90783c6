#pragma once
// The menu items that bring a window or a floating dialog to the front, so that a
// front end can name a window the way a user reaches it: "Metronome..." for the Tempo
// window, "Control panel" for the Control pannel window, "Tuning..." for the Tuning
// dialog.

#include <vector>

namespace plat {
struct WindowRecord;
}

struct WindowMenuItem {
  const char* menu;                          // the menu's title
  const char* item;                          // the item's text (Mac Roman), as the menu has it
  int window;                                // the window it shows (0 to 38), or -1 for a floating dialog
  plat::WindowRecord* const* floating;       // that floating dialog, when window is -1
};

// Every such item, in the order of the menus.
const std::vector<WindowMenuItem>& WindowMenuItems();
