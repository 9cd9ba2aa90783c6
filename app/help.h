#pragma once
// Help on the word under the caret, the menu items and the buttons. The lower layers
// reach FilterHelpSelector and DisplayHelp through core's hook table (core/app_hooks.h).

#include "core/app_hooks.h"

namespace app {

int FilterHelpSelector(char* selector);   // normalises a help selector in place; 1
int DisplayHelp(char* selector);          // shows the matching help entry in the Help window; 1

}  // namespace app

// The Help command: with the help file open, help mode is on, so that the next menu
// choice, button click or clicked word shows its entry instead of acting. OK.
int mHelp(int w);
