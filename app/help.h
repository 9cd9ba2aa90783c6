#pragma once
// Help on menu items, buttons and words. The lower layers reach the first two
// through core's hook table (core/app_hooks.h).

#include "core/app_hooks.h"

namespace app {

int FilterHelpSelector(char* selector);   // normalises a help selector in place; 1
int DisplayHelp(char* selector);          // shows the matching help entry in the Help window; 1

}  // namespace app

// The Help command: when the help file can be opened, help mode begins (the next menu
// choice, button or word shows its help entry) with the help cursor. OK.
int mHelp(int w);
