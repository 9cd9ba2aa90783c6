#pragma once
// The actions of the dialogs, one function per dialog, which DoDialog
// (app/dialog_controller.h) calls with the item clicked once it has found the dialog
// and the item, answered help requests and set Option. Each returns what DoDialog
// returns: kDialogUsed, kDialogNotUsed, or a ReturnCode that goes up to the event
// loop. Most of them end with DialogCommonEnd.

#include "app/dialog_controller.h"
#include "platform/windows.h"

// The end common to the dialogs: the Message window hidden, result returned.
int DialogCommonEnd(int result);

// The control panel (window 20): its field is read first; each button runs its
// command, whose result is dropped but for the repeat (Repeat returns what ended the
// replayed production, normally the STOP of the stop command). Leaves the Message
// window as it is. kDialogUsed.
int ControlPannelAction(int item);

// The numbered settings dialogs. Each reads its fields first (a refusal uses the
// click up: kDialogUsed; the Metronom returns its reader's 0).
int MetronomAction(int item);          // radios 2 smooth, 3 striated
int BufferAction(int item);            // radios 2 no limit, 3 limit
int GraphicSettingsAction(int item);   // radios 4 beats from 0, 5 from 1
int FindReplaceAction(int item);       // 1 find, 6 cancel, 7 replace all, boxes 8 and 9
int TimeAccuracyAction(int item);      // radios 2 quantize off, 3 on
int RandomAction(int item);            // 1 reset, 2 randomize
int KeyboardAction(int item);          // 1 OK, 2 load, 3 save, box 108 token mode, 109 reset
int ScriptDialogAction(int item);      // 1 execute, 2 save, 3 load, 4 clear, 5 REC, 6 sync, 7 check

// The Time base dialog (window 16): its fields are read first (a refusal uses the
// click up); the Play ticks and mute boxes, the record, clear, restart, new, open,
// save, save as and capture buttons, and the cells (an option-click opens the cell in
// the Tick settings dialog; a cell beyond its cycle offers to lengthen the cycle).
int TimeBaseAction(int item);
// The Tick settings dialog (window 34) of the cell picked: 1 OK, radios 3/4 on/off and
// 5/6 the cycle's or its own values, 13 record; ABORT when no cell is picked.
int TickSettingsAction(int item);

// The floating dialogs.
int PauseAction(plat::DialogPtr dialog, int item);   // Resume/Stop and Resume/Undo/Stop
int NoteNamesAction(int item);
int StrikeModeAction(int item);
int FileSavePreferencesAction(int item);
int TuningAction(int item);
int DefaultPerformanceValuesAction();

// The MIDI dialogs. The filter (window 33): boxes 1-15 receive and 16-30 pass
// through each kind of message, with their couplings; buttons 48 reset, 49 receive
// all, 50 receive and pass none, 51 receive and pass all, 52 pass none; the settings
// are marked changed. The orchestra (window 38): 17 save as, 18 open, 19 clear. The
// General MIDI program dialog: its channel field read first, then 1-128 the programs
// (a program chosen twice plays the test melody), 131 test, 135 list all, 136 the
// orchestra, 137 a note, 138 all notes off. The sixteen-channel dialog: 1 close,
// 2-17 the channels 1-16 (each played to with the test melody), 19 the programs.
// A test melody or an all-notes-off that could not start returns ABORT (told).
int MIDIfilterAction(int item);
int MIDIorchestraAction(int item);
int MIDIprogramAction(int item);
int SixteenChannelsAction(int item);

// The Csound instruments dialog (window 35): its buttons, the pitch format radios
// 17-19 and the log boxes of the mappings; the further-parameters dialog: OK and the
// MULT and ADD radios; the Csound tables window (37): its OK.
int CsoundInstrumentsAction(int item);
int CsoundMoreParametersAction(int item);
int CsoundTablesAction(int item);

// The front page of the prototype editor (window 26) and its page 5 (window 30): the
// import of a MIDI file into the prototype shown (item 47 of the front page, 37 of page
// 5); kDialogNotUsed for the other items, which this version has no action for yet.
int PrototypeImportAction(int w, int item);

// Page 4 of the prototype editor (window 29): the pre-roll and the post-roll, in ms
// (radios 21, 27) or in percent of the duration (23, 29).
int PrototypeRollAction(int item);
// The pages of the prototype editor (windows 26 to 32 and 36): their buttons, radio
// groups and check boxes on the prototype iProto. kDialogNotUsed for another window.
int PrototypePageAction(int w, int item);
