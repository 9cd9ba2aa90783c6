/*
 * Builds one fixed table that ties menu texts to what they bring up, and hands out a reference to
 * it. A row names either a window by its index, with a null dialog pointer, or a floating dialog,
 * with -1 as the window and the address of the global that holds the dialog. A reader of the table
 * therefore tests the window number first and goes through the pointer only at -1.
 */
#include "app/window_menus.h"

#include "core/floating_dialogs.h"
#include "core/windows.h"
#include "midi/endpoint_lists.h"

const std::vector<WindowMenuItem>& WindowMenuItems() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The rows store the address of each dialog global, not its value, so a dialog set after
  // this point is still found.
  static const std::vector<WindowMenuItem> items = {
      {"Settings", "Metronome...", wMetronom, nullptr},
      {"Settings", "Computation settings", wComputationSettings, nullptr},
      {"Settings", "Input and output settings", wSettings, nullptr},
      {"Settings", "Random sequence...", wRandomSequence, nullptr},
      {"Settings", "Time accuracy...", wTimeAccuracy, nullptr},
      {"Settings", "Buffer size...", wBuffer, nullptr},
      {"Settings", "Graphic settings...", wGraphicSettings, nullptr},
      {"Settings", "Default performance values...", -1, &DefaultPerformanceValuesPtr},
      {"Settings", "Default strike mode...", -1, &StrikeModePtr},
      {"Settings", "File save preferences...", -1, &FileSavePreferencesPtr},
      {"Settings", "Tuning...", -1, &TuningPtr},
      {"Devices", "MIDI filter...", wMIDIfilter, nullptr},
      {"Devices", "MIDI orchestra", wMIDIorchestra, nullptr},
      {"Devices", "Csound instruments", wCsoundInstruments, nullptr},
      {"Devices", "MIDI devices...", -1, &CMSettings},
      {"Windows", "Grammar", wGrammar, nullptr},
      {"Windows", "Alphabet", wAlphabet, nullptr},
      {"Windows", "Data", wData, nullptr},
      {"Windows", "Object prototypes", wPrototypes, nullptr},
      {"Windows", "Time base", wTimeBase, nullptr},
      {"Windows", "Interaction", wInteraction, nullptr},
      {"Windows", "Script", wScript, nullptr},
      {"Windows", "Glossary", wGlossary, nullptr},
      {"Windows", "Keyboard", wKeyboard, nullptr},
      {"Windows", "Control panel", wControlPannel, nullptr},
      {"Windows", "Graphic", wGraphic, nullptr},
      {"Windows", "Trace", wTrace, nullptr},
      {"Windows", "Start string", wStartString, nullptr},
      {"Windows", "Scrap", wScrap, nullptr},
      {"Windows", "Notice", wNotice, nullptr},
      {"Windows", "Show messages", wMessage, nullptr},
  };
  return items;
}
