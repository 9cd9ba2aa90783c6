#include "frontends/option_names.h"

#include <strings.h>

#include "core/app_hooks.h"
#include "core/floating_dialogs.h"
#include "core/window_table.h"
#include "midi/endpoint_lists.h"
#include "platform/dialogs.h"
#include "platform/macroman.h"
#include "platform/menus.h"

namespace {

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The floating dialog (one without a window index) of that title (Mac Roman), or null.
plat::DialogPtr FloatingDialogNamed(const std::string& name) {
  for (plat::DialogPtr d : {TuningPtr, DefaultPerformanceValuesPtr, StrikeModePtr, FileSavePreferencesPtr,
                            MIDIkeyboardPtr, CMSettings})
    if (d != nullptr && SameName(d->title, name)) return d;
  return nullptr;
}

}  // namespace

int32_t MenuCommandNamed(const std::string& utf8) {
  const std::string text = macroman::FromUtf8(utf8);
  const int32_t exact = MenuChoiceOf(text.c_str());
  if (exact != 0) return exact;
  // Without regard to case, as the menus' own command keys are.
  const auto choice = [](const plat::Menu* m, int item) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(m->id)) << 16) |
                                static_cast<uint16_t>(item));
  };
  const std::size_t slash = text.find('/');
  for (const plat::Menu* m : plat::MenuBar()) {
    for (std::size_t i = 0; i < m->items.size(); ++i) {
      const plat::MenuItem& it = m->items[i];
      if (it.separator) continue;
      if (SameName(it.text, text) ||
          (slash != std::string::npos && SameName(m->title, text.substr(0, slash)) &&
           SameName(it.text, text.substr(slash + 1))))
        return choice(m, static_cast<int>(i) + 1);
    }
  }
  return 0;
}

int WindowNamed(const std::string& utf8) {
  const std::string name = macroman::FromUtf8(utf8);
  for (int w = 0; w < WMAX; ++w)
    if (name == WindowName[w]) return w;
  for (int w = 0; w < WMAX; ++w)
    if (SameName(name, WindowName[w])) return w;
  return -1;
}

plat::DialogPtr DialogNamed(const std::string& utf8, int* window) {
  *window = WindowNamed(utf8);
  if (*window >= 0) return IsDialog[*window] ? gpDialogs[*window] : nullptr;
  return FloatingDialogNamed(macroman::FromUtf8(utf8));
}

int DialogItemTitled(plat::DialogPtr d, const std::string& title) {
  const std::string name = macroman::FromUtf8(title);
  const int count = plat::CountDITL(d);
  for (int item = 1; item <= count; ++item)
    if (SameName(plat::GetDialogItemText(d, item), name)) return item;
  return 0;
}
