#pragma once
// The interaction document (keys and controllers bound to performance actions) as
// the tasks load it before they produce or play.

// With the Interactive switch on, makes sure the interaction named for the project is
// loaded and compiled (anytype: the user may locate a file of any kind). 1 loaded
// or nothing to do; 0 failed (the switch is then turned off).
int LoadInteraction(int anytype);
