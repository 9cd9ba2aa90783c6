#pragma once
// The Csound instruments document ("-cs.", extension ".qmcs", window 35): the
// instrument table, the default instrument of each MIDI channel, the orchestra file
// name and the text of the Csound tables window (37). After the two header lines,
// one value a line (numbers in decimal, names and comments in the HTML coding of
// the document layer):
//   "16", then the default instrument number of channels 1 to 16 (-1 none)
//   the orchestra file name (from QM2.7 on)
//   the number of instruments N (1 or more), then for each:
//     name, comment, number of arguments, instrument number (-1 unset), the
//     arguments of the dilation ratio, the attack and the release velocities and the
//     pitch, the pitch format (0 OPPC, 1 OPD, 2 CPS), the pitchbend range in cents
//     ("%.4f", -1.0000 unset); 10 log flags (x then y of each control), the 5 start,
//     5 end and 5 table arguments and (from QM2.7.2 on) the 5 GEN numbers, each list
//     in the order pitchbend, volume, pressure, modulation, panoramic; 30 mapping
//     points (x1 of the five controls, then x2 ... y3; an unset one as 2147483647);
//     the number of further parameters, then for each: name, comment, start and end
//     arguments and (from QM2.7.1 on) table argument, default value ("%.3f"), GEN
//     number and combination type (0 MULT, 1 ADD)
//   "_begin tables", then "<HTML>" and the Csound tables text as HTML, "</HTML>".
// A document is read whole before anything of it takes effect: a document that does
// not read, or that claims more than it holds, leaves the instruments in force as
// they were. A document saved again keeps the line ends and character set it was
// read with.

#include <cstdint>

#include "core/return_code.h"

// Reads a Csound instruments document: the open file refnum (always closed here), or
// with open the file chosen in the open dialog. A document read whole replaces the
// table, the channels' instruments, the orchestra name and the Csound tables, and
// the dialog shows its first instrument. 1 read; 0 cancelled, refused or not read
// (told: "This file is empty or in an unknown format", "Error reading ‘%s’ Csound
// instrument file…"). Reads FileName[35]; sets the instrument table,
// WhichCsoundInstrument, CsoundOrchestraName, the Csound tables window,
// LoadedCsoundInstruments, Created[35], Dirty[35], ReadForm[35].
ReturnCode LoadCsoundInstruments(int16_t refnum, int open);

// Saves the instruments: rewritten in place when the document has a file of this run
// and ask is 0, else into the file chosen in the save dialog; either way the new file
// takes the document's place only once it is complete. The dialog is read back first
// when it is shown (a refused value saves nothing). 1 saved; 0 cancelled or failed
// (told, the document left as it was). Sets FileName[35] and its folder, Created[35],
// Dirty[35].
ReturnCode SaveCsoundInstruments(int ask);
