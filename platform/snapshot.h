#pragma once
// A printable snapshot of the window model: the screen, the cursor, the menu bar
// with its items, and every window front to back with its controls and dialog
// items. UTF-8 text with LF line ends, for tests and front ends.

#include <string>

#include "platform/windows.h"

namespace plat {

std::string ModelSnapshot();                 // everything
std::string WindowSnapshot(WindowPtr w);     // one window with its controls and items
std::string MenuBarSnapshot();

}  // namespace plat
