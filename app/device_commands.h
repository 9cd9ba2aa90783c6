#pragma once
// The command handlers of the Devices menu. Each takes the window it acts on
// (normally the front window) and returns a ReturnCode.

int mCsound(int w);   // switches the Csound score output on or off; OK
