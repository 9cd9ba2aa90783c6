#pragma once
// The command handlers of the Edit menu. Each takes the window it acts on (normally
// the front window) and returns a ReturnCode.

int mSelectAll(int w);   // selects the whole text, or the current field of a dialog; NO when w has none
