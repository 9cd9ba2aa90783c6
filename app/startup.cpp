#include "app/startup.h"

#include "app/display_settings.h"
#include "app/event_loop.h"
#include "app/floating_dialogs.h"
#include "app/run_state.h"
#include "app/run_switches.h"
#include "app/string_lists.h"
#include "app/window_activation.h"
#include "core/html.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/window_table.h"
#include "grammar/derivation_display.h"
#include "timing/item_timing.h"
#include "core/windows.h"
#include "midi/interaction.h"
#include "scripts/execution.h"
#include "scripts/remote_control.h"

// The order matters: later steps use what earlier ones set.
int Inits() {
  // Diagnostics, run state and memory accounting first: everything after allocates.
  InitRunState();
  InitMemoryGlobals();
  InitScriptGlobals();
  InitRemoteControlGlobals();
  InitInteractionGlobals();
  InitHTMLGlobals();
  InitStringListGlobals();
  if (InitMessageGlobals() != OK) return ABORT;
  if (MakeEmergencyReserve() != OK) return ABORT;
  InitWindowTableState();
  InitDisplaySettings();
  InitFloatingDialogs();
  if (MakeWindows() != OK) return ABORT;
  InitWindowActivation();
  InitDerivationDisplay();
  InitItemTiming();
  if (InitButtons() != OK) return ABORT;
  // The blocks made at start-up are not counted as the session's.
  MaxHandles = 0;
  NoCursor = 0;   // the cursors are loaded
  return DoSystem();
}

int Shutdown() {
  ClearLockedSpace();
  return OK;
}
