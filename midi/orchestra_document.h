#pragma once
// The MIDI orchestra document ("-or.", window MIDI orchestra 38): the General MIDI
// program of each of the 16 channels. After the header, "16", then one line per
// channel: "%ld %s", the program (1 to 128, 0 for none) and its name, which readers
// ignore. The documents that name an orchestra reach the loader through core's hook
// table.

#include <cstdint>

// Reads a MIDI orchestra document: the open file refnum, or with open the file the
// user chooses (all files with the option key). A document read whole sets every
// channel's program, shows it and, while the driver runs, sends it. A program out of
// 0..128, a cut or unreadable line ("Can't read MIDI orchestra file…") changes
// nothing. 1 read; 0 cancelled, not opened, refused or not read.
int LoadMIDIorchestra(int16_t refnum, int open);

// Saves the orchestra: rewritten in place when it has a file of this run and ask is
// 0, else in the file chosen in the save dialog. The new file takes the document's
// place only once complete. 1 saved; 0 cancelled or failed (told, the document left
// as it was).
int SaveMIDIorchestra(int ask);
