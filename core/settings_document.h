#pragma once
// The settings document ("-se.", ".qmse", window 25): the settings of every
// subsystem and the text of the Start string window; "-se.startup" is the one read
// at start, from the Quelmor preferences folder or else the application's folder.

// Reads the settings document: "-se.startup" with startup, else FileName[wSettings]
// in the settings' folder. anytype: the user may locate a file of any kind;
// applysizes: the window font sizes and rectangles are applied; tellothers: the
// header lines of the other documents take the settings' name. *p_out is set to 0.
// 1 loaded; 0 (or the locate dialog's result) when the file is not found; 0 after a
// read error; ClearWindow's result when the Start string window can't be cleared.
int LoadSettings(int anytype, int applysizes, int startup, int tellothers, int* p_out);
