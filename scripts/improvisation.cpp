/*
 * Runs ProduceItems on the Start string under temporarily changed play switches, after a separate
 * step has reset the item count and loaded an interaction where one is needed.
 */
#include "scripts/improvisation.h"

#include "core/document_windows.h"
#include "core/interaction_document.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/window_table.h"
#include "grammar/k_parameters.h"
#include "grammar/production.h"
#include "midi/midi_driver.h"
#include "scripts/remote_control.h"

ReturnCode PrepareImprovisation(int32_t maxItems) {
  ItemNumber = 0;
  Maxitems = maxItems;
  ReadKeyBoardOn = 0;
  Jcontrol = -1;
  if (OutMIDI && Interactive && !LoadedIn) {
    // The Grammar window is tried only when the Data window gives 0.
    if (!GetInName(wData)) GetInName(wGrammar);
    return LoadInteraction(1);
  }
  return OK;
}

ReturnCode Improvise(bool midiOutput) {
  const int cyclic = CyclicPlay, improvize = Improvize, display = DisplayItems, midi = OutMIDI;
  CyclicPlay = 0;
  Improvize = 1;
  DisplayItems = 0;
  if (midiOutput && !OutCsound) {
    OutMIDI = 1;
    // midi still holds the setting from before the call, so output that was already on is not
    // reset.
    if (!midi) ResetMIDI(0);
  }
  SetButtons(1);
  GetValues(1);
  Ctrlinit();
  HideMessageWindow();
  const int r = ProduceItems(wStartString, 0, 0, nullptr);
  CyclicPlay = cyclic;
  Improvize = improvize;
  DisplayItems = display;
  OutMIDI = midi;
  SetButtons(1);
  return r;
}
