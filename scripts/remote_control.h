#pragma once
// Remote control by high-level events: the standard events that open the
// application, give it documents and quit it, and the state they leave for
// start-up. AEventOn and SkipFlag are declared with the state core reads
// (core/engine_state.h).

#include "core/engine_state.h"
#include "platform/events.h"

extern int Maxitems;               // items an improvisation plays before it stops (0: no limit)
extern int ReceivedOpenAppEvent;   // the application was opened plainly, without documents (read by start-up)
extern int LoadedScript;           // the open-documents event brought a script, which start-up runs

// Dispatches a high-level event to its installed handler, with AEventOn raised
// meanwhile (and left raised after a quit, until the program ends). 1.
int DoHighLevelEvent(const plat::Event& e);
int GoodEvent();                   // every high-level event is accepted: 1

// The handlers of the standard events, each an OS error code (0).
int MyHandleOAPP(const plat::HighLevel& event);   // ReceivedOpenAppEvent = 1
int MyHandleQUIT(const plat::HighLevel& event);   // EventState = QUIT

void InitRemoteControlGlobals();
