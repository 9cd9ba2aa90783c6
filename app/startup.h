#pragma once
// Start-up, the session and shutdown, in the order the program runs them:
//
//   Inits          every default, the menus, the windows and the initial data spaces
//   StartUp        the start-up files, then the events the program was launched with
//                  (up to 50: documents, a plain launch, a quit) and what they ask
//   RunEventLoop   the event loop, until a quit
//   QuitSession    the shut-down script
//   Shutdown       the advice about memory, the output files closed and the locked tables freed
//
// Every way out of a running session goes through QuitSession and Shutdown: a quit
// chosen from the menu, sent by another application or run by a script alike.

#include <cstdint>
#include <string>
#include <vector>

#include "core/return_code.h"

extern uint64_t SessionTime;   // the clock (microseconds) when the event loop started, or when it was reset

// A script document the application is launched with runs once start-up is done;
// the batch command line only opens it (its commands run it). True by default.
extern bool RunScriptOfLaunch;
// A plain launch with no start-up script offers the start-up choice; the batch
// command line, whose options say what to do, does not. True by default.
extern bool OfferStartUpChoice;

ReturnCode Inits();          // sets every default and makes the initial data spaces; OK or ABORT

// What a session made, released as a fresh process would find it: every file closed,
// every block freed but the tables that start-up makes once per process
// (plat::KeepBlock), the window texts, windows, dialogs and menus taken down, the
// pending events, the button and the failures told dropped. Nothing of the session
// may be used after it but Inits. A fuzz harness ends each input with it, so that
// the input leaves the heap as it found it.
void EndSession();

// Start-up made again in the same process for a new project (each input of a fuzz
// harness): EndSession, then Inits. OK or ABORT as Inits.
ReturnCode RestartSession();

// The start of the session once Inits has run: the help file, "-se.startup" and
// "-md.startup", then the first 50 events. A plain launch (the open-application
// event) runs "+sc.startup" and, when no start-up script ran, offers the start-up
// choice. OK to enter the event loop; QUIT when a quit was asked meanwhile (the
// session ends through QuitSession); ABORT when start-up can't go on or the user
// chose to quit at once (straight to Shutdown).
ReturnCode StartUp();

// The lines the MIDI driver's start-up showed in the Message window (signing in, the
// endpoints, the reading of "-md.startup"), oldest first, in Mac Roman: a front end
// without a Message window repeats them.
std::vector<std::string> MidiStartupMessages();

ReturnCode RunEventLoop();   // MainEvent turns until one returns QUIT or EventState holds it; QUIT
ReturnCode QuitSession();    // the shut-down script unless a script runs or memory ran out; OK
// Advises more memory when some was missing (unless a script or a remote event runs),
// closes the output, help, trace and temporary files and frees the locked tables; OK.
ReturnCode Shutdown();

// The documents that are changed and not saved, each the window of a document that has
// a file: what quitting now would leave unsaved.
std::vector<int> ChangedDocuments();
