#include "scripts/remote_control.h"

#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/windows.h"
#include "platform/macroman.h"
#include "platform/remote_events.h"

int Maxitems;
int ReceivedOpenAppEvent;
int LoadedScript;

void InitRemoteControlGlobals() {
  AEventOn = 0;
  SkipFlag = 0;
  Maxitems = 0;
  ReceivedOpenAppEvent = LoadedScript = 0;
}

int DoHighLevelEvent(const plat::Event& e) {
  ++AEventOn;
  plat::AEProcessAppleEvent(e);
  // After a quit the questions stay unasked until the program ends.
  if (EventState != QUIT && AEventOn > 0) --AEventOn;
  return 1;
}

int GoodEvent() { return 1; }

int MyHandleOAPP(const plat::HighLevel& /*event*/) {
  ReceivedOpenAppEvent = 1;
  return 0;
}

int MyHandleQUIT(const plat::HighLevel& /*event*/) {
  EventState = QUIT;
  ShowMessage(1, wMessage, "Received Apple Event of class 'aevt' ID 'quit'. Quitting QM2…"_mr);
  return 0;
}
