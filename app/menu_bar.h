#pragma once
// The menu bar: the menus 128 to 137 made from the resource file.

#include "core/app_hooks.h"
#include "core/return_code.h"
#include "platform/menus.h"

inline constexpr int kMenuCount = 10;
extern plat::MenuHandle myMenus[kMenuCount];   // the menus 128 to 137, in the bar in that order

ReturnCode SetUpMenus();      // makes the menus and puts them in the bar; OK, ABORT when one is missing
// Gives the menu's items the icons of table (a count, then one icon per item, 0 none); OK.
ReturnCode QMSetMenuItemIcons(plat::MenuHandle menu, const int16_t* table);
