#pragma once
// The command handlers of the Devices menu. Each takes the window it acts on
// (normally the front window) and returns a ReturnCode.

int mMIDI(int w);       // switches the real-time MIDI output on or off; OK
int mMIDIfile(int w);   // switches the standard MIDI file output on or off; OK
int mCsound(int w);     // switches the Csound score output on or off; OK
