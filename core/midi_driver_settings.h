#pragma once
// The MIDI driver settings document ("-md.", ".qmmd"; window 17 stands for it):
// which endpoints the driver uses and how. "-md.startup" is the one read at start.

// Loads the driver settings that window w's header lines name, looked for in w's
// own folder. 1 loaded; 0 none named or not loaded.
int LoadLinkedMidiDriverSettings(int w);
