#pragma once
// The file-output preferences of the File save preferences dialog that the score
// and MIDI file writers read (stored in the settings document). The dialog's pair is
// soundobjects/file_save_dialog.h.

extern int FileSaveMode;       // when a new item is performed: 0 keep writing the open file,
                               // 1 ask whether to change it, 2 always begin a new file
extern int FileWriteMode;      // 1: with real-time MIDI on, a performance is played first and written to
                               // the file only when asked after it; 0: it goes to the file at once
extern int CsoundFileFormat;   // line ends of Csound score files: 0 CR, 1 CR LF, 2 LF
extern int MIDIfileType;       // standard MIDI file type written: 0, 1 or 2
extern float MIDIfadeOut;      // seconds of volume fade-out at the end of a MIDI file or track, 0..100

void InitFileSavePreferences();
