#pragma once
// The command that ends a running or paused task: Stop. (Resume is with the Action
// menu's handlers, app/action_commands.h.)

// Ends the pause or the running task: STOP, or QUIT when waiting for the last sounds
// was quit. A running script goes on only when the user says so.
int mStop(int w);
