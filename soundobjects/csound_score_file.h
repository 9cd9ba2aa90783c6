#pragma once
// The Csound score file: choosing its name, creating it with its header, keeping it
// open across performances, and closing it with its trailer. A score file reads
//   "; Csound score"
//   the text of the Csound tables window (37), as it stands
//   an empty line
//   for each performance: its tempo statement, then its "f" and "i" statements
//   "e" and "; this score was created by Quelmor QM2 (version %s) on %s"
// with every line ended as CsoundFileFormat says. The file is written beside the
// chosen one and takes its name when it is closed, so that a failed write leaves
// the user's file as it was.
//
// While a prototype's MIDI code is converted (ConvertMIDItoCsound), statements go to
// the prototype's Csound score page (window 32) instead of the file.

#include <cstdint>

#include "core/file_dialogs.h"
#include "core/file_types.h"
#include "core/return_code.h"

extern int16_t CsRefNum;              // the open score, -1 none
extern FileNameBuffer CsFileName;     // its name (at most 31 characters), also shown in the dialog
extern int CsScoreOpened;             // a score is open
extern FileDialogReply CsFileReply;   // the save dialog's reply, released at close
extern int32_t FunctionTable;         // number of the last "f" statement written
extern int ConvertMIDItoCsound;       // statements go to window 32

// Takes the name typed in field 3 of the File save preferences dialog. 1 the name is
// unchanged or empty, 5 a score was made under the new name, 0 the name was too long
// (shortened and shown) or no score was made under it.
int GetCsoundScoreName();
// Makes a new score through the save dialog, proposing name, else the project's name and
// ".sco", else "untitled.sco", and writes its header. OK; 0 when the dialog was
// cancelled or the file could not be made; ABORT when the header could not be written.
ReturnCode MakeCsFile(const char* name);
// Before a performance with Csound output: a score is made when none is open, or the
// open one kept or changed as FileSaveMode says. OK, 0 or ABORT.
ReturnCode PrepareCsFile();
// Ends the open score with "e" and the trailer, and gives it its name. OK always; a
// score that could not be completed is reported and the user's file left as it was.
ReturnCode CloseCsScore();
// Accepts every score file name. 1.
int FixCsoundScoreName();

// Writes one line of the score: into the open file, ended as CsoundFileFormat says, or
// into window 32 while converting. OK; 0 when no score is open; ABORT on a write error.
ReturnCode WriteCsoundScoreLine(const char* line);

void InitCsoundScoreGlobals();
