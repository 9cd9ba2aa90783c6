#pragma once
// Help on the word under the caret. The lower layers reach these through core's
// hook table (core/app_hooks.h).

#include "core/app_hooks.h"

namespace app {

int FilterHelpSelector(char* selector);   // normalises a help selector in place; 1
int DisplayHelp(char* selector);          // shows the matching help entry in the Help window; 1

}  // namespace app
