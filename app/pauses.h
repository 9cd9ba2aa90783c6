#pragma once
// The questions of the step-by-step time-setting. The lower layers reach them
// through core's hook table (core/app_hooks.h): both are modal prompts of the
// responder.

#include "core/app_hooks.h"

namespace app {

// The pause alert (142): its items 2, 3 and 4 give 'S', 'U' and 'Q'; any other ' '.
int Pause();

// Shows the end of the Trace window and "Type answer!", and waits for a key: its
// character upper-cased. 'Q' when the wait was cancelled, or when the grammar lost
// its compiled state meanwhile ("Grammar changed. Must recompile…"), or the alphabet
// was edited ("Alphabet changed. Must recompile…").
int GetCap();

}  // namespace app
