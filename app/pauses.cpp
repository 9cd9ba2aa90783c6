/*
 * Puts the two modal questions of a stepped run to the user and turns each reply into one
 * character code, with AlertOn raised here only while plat::Ask waits.
 */
#include "app/pauses.h"

#include <string>

#include "core/characters.h"
#include "core/engine_state.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/cursors.h"
#include "platform/macroman.h"
#include "platform/responder.h"

int app::Pause() {
  plat::SetArrowCursor();
  plat::Prompt p;
  p.kind = plat::PromptKind::Alert;
  p.text = "Time-setting paused.";
  p.buttons = {"Go on", "Step", "Other", "Quit"};
  p.defaultItem = 1;
  ++AlertOn;
  const plat::Reply r = plat::Ask(p);
  --AlertOn;
  switch (r.item) {
    case 2: return 'S';
    case 3: return 'U';
    case 4: return 'Q';
    default: return ' ';
  }
}

int app::GetCap() {
  if (TEH[wTrace] != nullptr) {
    const int32_t end = GetTextHandleLength(TEH[wTrace]);
    SetSelect(end, end, TEH[wTrace]);
    ShowSelect(1, wTrace);
  }
  QMActivateWindow(-10, wTrace);
  ShowMessage(0, wMessage, "Type answer!");
  // Whoever answers may edit meanwhile (a front end runs the event loop while it
  // waits): an edited alphabet or a grammar no longer compiled ends the time-setting.
  const int compiled = CompiledGr;
  // The flag is cleared for the wait, so that finding it set afterwards proves an edit made
  // meanwhile; without one the earlier value is put back.
  const int alphabetDirty = Dirty[wAlphabet];
  Dirty[wAlphabet] = 0;
  plat::Prompt p;
  p.kind = plat::PromptKind::KeyWait;
  p.text = "Type answer!";
  ++AlertOn;
  const plat::Reply r = plat::Ask(p);
  --AlertOn;
  if (Dirty[wAlphabet]) {
    Alert1("Alphabet changed. Must recompile…"_mr);
    return 'Q';
  }
  Dirty[wAlphabet] = alphabetDirty;
  // An empty reply leaves here, so r.text[0] below exists.
  if (r.cancelled || r.text.empty()) return 'Q';
  // Only a compiled state lost during the wait ends the run; a grammar that was not compiled
  // before passes.
  if (compiled && !CompiledGr) {
    Alert1("Grammar changed. Must recompile…"_mr);
    return 'Q';
  }
  return static_cast<unsigned char>(UpperCase(r.text[0]));
}
