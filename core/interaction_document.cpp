#include "core/interaction_document.h"

#include "core/app_hooks.h"
#include "core/document_loaders.h"
#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/macroman.h"

int LoadInteraction(int /*anytype*/) {
  if (!Interactive) return OK;
  if (!ScriptExecOn) ShowWindowInFront(wInteraction);
  if (LoadedIn) return CompiledIn ? OK : Hooks.CompileInteraction();
  // Reading the interaction document joins with the MIDI interaction. Until then it
  // is the path of a document that can't be had: interaction off, the settings changed.
  if (FileName[wInteraction][0] != '\0') {
    TellNotLoaded(wInteraction, FileName[wInteraction]);
  } else {
    // Nothing names one, and none can be located: the task that needs it says why it stops.
    const char* line = "The ‘Interactive’ switch is on, but this version can't read an interaction document "
                       "yet: the switch was turned off"_mr;
    Println(wTrace, line);
    TellFailure(line);
  }
  Interactive = 0;
  SetButtons(1);
  UpdateDirty(1, wSettings);
  return 0;
}
