#pragma once
// Window activation.

extern int Nw;   // the front window, -1 before the first activation

// Makes window w the front and current window. Modes: -10 full activation,
// -6 without the prototype check, -5 the plain activation of the print family.
int QMActivateWindow(int mode, int w);

// Reads the dialog w back into its globals before another window or a command
// takes over. OK, or the refusal of a field that holds a wrong value (the dialog
// keeps the focus).
int GetDialogValues(int w);

// Shows window w just behind the front window, without taking the focus.
void ShowWindowBehind(int w);

void InitWindowActivation();
