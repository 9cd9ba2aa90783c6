#pragma once
// The diagrams and pictures drawn in graphic windows. The lower layers reach
// KillDiagrams through core's hook table (core/app_hooks.h).

#include "core/app_hooks.h"

namespace app {

// Disposes of the diagrams and pictures drawn in window w and resets its graphic extents; 1.
int KillDiagrams(int w);

}  // namespace app
