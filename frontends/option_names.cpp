#include "frontends/option_names.h"

#include <strings.h>

#include "core/floating_dialogs.h"
#include "core/window_table.h"
#include "midi/endpoint_lists.h"
#include "platform/macroman.h"

int WindowNamed(const std::string& utf8) {
  const std::string name = macroman::FromUtf8(utf8);
  for (int w = 0; w < WMAX; ++w)
    if (name == WindowName[w]) return w;
  for (int w = 0; w < WMAX; ++w)
    if (strcasecmp(name.c_str(), WindowName[w]) == 0) return w;
  return -1;
}

plat::DialogPtr FloatingDialogNamed(const std::string& utf8) {
  const std::string name = macroman::FromUtf8(utf8);
  for (plat::DialogPtr d : {TuningPtr, DefaultPerformanceValuesPtr, StrikeModePtr, FileSavePreferencesPtr,
                            MIDIkeyboardPtr, CMSettings})
    if (d != nullptr && strcasecmp(d->title.c_str(), name.c_str()) == 0) return d;
  return nullptr;
}
