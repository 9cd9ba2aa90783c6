#pragma once
// The command handlers of the Action menu. Each takes the window it acts on
// (normally the front window) and returns a ReturnCode.

int mProduce(int w);   // produces items from the start string; NO when refused
int mResume(int w);    // ends a pause: RESUME
