#include "core/interaction_document.h"

#include "core/app_hooks.h"
#include "core/document_loaders.h"
#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/return_code.h"
#include "core/run_switches.h"
#include "core/window_table.h"
#include "core/windows.h"

int LoadInteraction(int /*anytype*/) {
  if (!Interactive) return OK;
  if (!ScriptExecOn) ShowWindowInFront(wInteraction);
  if (LoadedIn) return CompiledIn ? OK : Hooks.CompileInteraction();
  // Reading the interaction document joins with the MIDI interaction. Until then it
  // is the path of a document that can't be had: interaction off, the settings changed.
  if (FileName[wInteraction][0] != '\0') TellNotLoaded(wInteraction, FileName[wInteraction]);
  Interactive = 0;
  SetButtons(1);
  UpdateDirty(1, wSettings);
  return 0;
}
