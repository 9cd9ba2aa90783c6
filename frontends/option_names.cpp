/*
 * Finds menu commands, windows, dialogs and their items by name. A lookup converts the UTF-8 name
 * to Mac Roman, the encoding of the program's own titles, and tries the stricter matches before
 * the looser ones; DialogNamed builds on WindowNamed, and DialogItemTitled on DialogItemName. The
 * functions that return lists gather the names a lookup could take, and NearestNames ranks such a
 * list against a name that failed. Nothing is kept between calls: menus, windows and dialogs are
 * read as they stand at that moment.
 */
#include "frontends/option_names.h"

#include <strings.h>

#include <algorithm>
#include <cctype>

#include "app/window_menus.h"
#include "core/app_hooks.h"
#include "core/floating_dialogs.h"
#include "core/window_table.h"
#include "midi/endpoint_lists.h"
#include "platform/dialogs.h"
#include "platform/macroman.h"
#include "platform/menus.h"

namespace {

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// A menu item's text as a name: "Metronome..." may be written "Metronome".
bool SameItemText(const std::string& item, const std::string& name) {
  if (SameName(item, name)) return true;
  // The ellipsis is one byte in Mac Roman, so these names must be compared before any conversion
  // to UTF-8.
  for (const std::string tail : {"...", "\xC9"})   // three dots, or the ellipsis
    if (item.size() > tail.size() && item.compare(item.size() - tail.size(), tail.size(), tail) == 0 &&
        SameName(item.substr(0, item.size() - tail.size()), name))
      return true;
  return false;
}

// The menu item (Mac Roman) that shows a window or dialog, written "Item" or "Menu/Item".
const WindowMenuItem* WindowMenuNamed(const std::string& name) {
  // The first entry that fits wins, so the table's order decides between items of the same text.
  for (const WindowMenuItem& m : WindowMenuItems()) {
    if (SameItemText(m.item, name)) return &m;
    // The whole name is tried before it is split, so an item whose own text holds a slash can
    // still be found; the split is at the first slash only.
    const std::size_t slash = name.find('/');
    if (slash != std::string::npos && SameName(m.menu, name.substr(0, slash)) &&
        SameItemText(m.item, name.substr(slash + 1)))
      return &m;
  }
  return nullptr;
}

std::string Lower(std::string s) {
  // The character is taken as unsigned because std::tolower is undefined for negative values,
  // which bytes of UTF-8 above 0x7F would be in a signed char.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// The edit distance between a and b (insertions, deletions, substitutions).
std::size_t Distance(const std::string& a, const std::string& b) {
  // One row of the usual table is enough. Before pass i, row[j] is the distance from the first i -
  // 1 characters of a to the first j of b; the pass replaces it with the distance for i
  // characters. From "cat" to "cart" the last cell ends at 1, for the inserted r.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The old value is saved before it is overwritten, as it is the diagonal of the next column.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

int32_t MenuCommandNamed(const std::string& utf8) {
  const std::string text = macroman::FromUtf8(utf8);
  // The menus' own lookup goes first, so the loop below only widens what it accepts.
  const int32_t exact = MenuChoiceOf(text.c_str());
  if (exact != 0) return exact;
  // Without regard to case, as the menus' own command keys are.
  const auto choice = [](const plat::Menu* m, std::size_t index) {
    // The menu's id goes in the high 16 bits and the item's number, counted from 1, in the low 16:
    // id 3 and index 4 give 0x00030005.
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(m->id)) << 16) |
                                static_cast<uint16_t>(index + 1));
  };
  const std::size_t slash = text.find('/');
  for (const plat::Menu* m : plat::MenuBar()) {
    for (std::size_t i = 0; i < m->items.size(); ++i) {
      const plat::MenuItem& it = m->items[i];
      // A separator can't be chosen but still takes up an index, so the numbers of the items after
      // it stay right.
      if (it.separator) continue;
      if (SameName(it.text, text) ||
          (slash != std::string::npos && SameName(m->title, text.substr(0, slash)) &&
           SameName(it.text, text.substr(slash + 1))))
        return choice(m, i);
    }
  }
  return 0;
}

int WindowNamed(const std::string& utf8) {
  const std::string name = macroman::FromUtf8(utf8);
  // A pass with exact case comes first, so that of two names differing only in case each can be
  // reached.
  for (int w = 0; w < WMAX; ++w)
    if (name == WindowName[w]) return w;
  for (int w = 0; w < WMAX; ++w)
    if (SameName(name, WindowName[w])) return w;
  const WindowMenuItem* m = WindowMenuNamed(name);
  return m != nullptr ? m->window : -1;
}

std::vector<plat::DialogPtr> FloatingDialogs() {
  std::vector<plat::DialogPtr> dialogs;
  // A pointer that is null is left out, so the list holds only the dialogs there are at the time
  // of the call.
  for (plat::DialogPtr d : {TuningPtr, DefaultPerformanceValuesPtr, StrikeModePtr, FileSavePreferencesPtr,
                            MIDIkeyboardPtr, CMSettings, CsoundInstrMorePtr, MIDIprogramPtr, SixteenPtr})
    if (d != nullptr) dialogs.push_back(d);
  return dialogs;
}

plat::DialogPtr DialogNamed(const std::string& utf8, int* window) {
  const std::string name = macroman::FromUtf8(utf8);
  *window = WindowNamed(utf8);
  // A name that finds a window is settled here: one that is no dialog gives null, with *window
  // still set, and the floating dialogs aren't tried.
  if (*window >= 0) return IsDialog[*window] ? gpDialogs[*window] : nullptr;
  for (plat::DialogPtr d : FloatingDialogs())
    if (SameName(d->title, name)) return d;
  // WindowNamed has searched the same table, so an entry found here has a negative window. Its
  // floating member points to the dialog's pointer, which is read now and may be null.
  const WindowMenuItem* m = WindowMenuNamed(name);
  return m != nullptr && m->floating != nullptr ? *m->floating : nullptr;
}

std::string DialogItemName(plat::DialogPtr d, int item) {
  const std::string title = plat::GetDialogItemText(d, item);
  const plat::DialogItem* it = plat::DialogItemAt(d, item);
  // Only a control gets a caption in front; other items keep their title even when it is shared.
  if (title.empty() || it == nullptr || it->control == nullptr) return title;
  const int count = plat::CountDITL(d);
  for (int other = 1; other <= count; ++other) {
    const plat::DialogItem* o = plat::DialogItemAt(d, other);
    // One other control with the same title is enough to need the caption.
    if (other == item || o == nullptr || o->control == nullptr || plat::GetDialogItemText(d, other) != title) continue;
    const std::string label = plat::ItemRowLabel(d, item);
    return label.empty() ? title : label + ": " + title;
  }
  return title;
}

int DialogItemTitled(plat::DialogPtr d, const std::string& title) {
  const std::string name = macroman::FromUtf8(title);
  const int count = plat::CountDITL(d);
  // The full names go first, so "Volume: x log" picks its own control and not the first "x log".
  for (int item = 1; item <= count; ++item)
    if (SameName(DialogItemName(d, item), name)) return item;
  // A title that several items share names the first of them.
  for (int item = 1; item <= count; ++item)
    if (SameName(plat::GetDialogItemText(d, item), name)) return item;
  // An item without a title (a cell of the Time base dialog) is named by its number.
  if (!name.empty() && name.size() < 6 && name.find_first_not_of("0123456789") == std::string::npos) {
    // At most five digits get here, so std::stoi can't overflow. The number comes last, so an item
    // titled "12" wins over item 12.
    const int item = std::stoi(name);
    if (item >= 1 && item <= count) return item;
  }
  return 0;
}

plat::ControlHandle DialogControlTitled(plat::DialogPtr d, const std::string& title) {
  const std::string name = macroman::FromUtf8(title);
  if (!plat::IsLiveWindow(d)) return nullptr;
  // Controls with a nonzero item are left to DialogItemTitled.
  for (const auto& c : d->controls)
    if (c->item == 0 && c->visible && SameName(c->title, name)) return c.get();
  return nullptr;
}

plat::ControlHandle DialogListRowTitled(plat::DialogPtr d, const std::string& title, int32_t* row) {
  const std::string name = macroman::FromUtf8(title);
  if (!plat::IsLiveWindow(d)) return nullptr;
  for (const auto& c : d->controls) {
    if (c->kind != plat::listBoxProc || !c->visible) continue;
    for (std::size_t i = 0; i < c->rows.size(); ++i) {
      // *row counts from 0 and is written only on a match.
      if (!SameName(c->rows[i], name)) continue;
      *row = static_cast<int32_t>(i);
      return c.get();
    }
  }
  return nullptr;
}

std::vector<std::string> MenuCommandNames(bool withMenus) {
  std::vector<std::string> names;
  for (const plat::Menu* m : plat::MenuBar())
    for (const plat::MenuItem& it : m->items)
      if (!it.separator) names.push_back(macroman::ToUtf8(withMenus ? m->title + "/" + it.text : it.text));
  return names;
}

std::vector<std::string> TextWindowNames() {
  std::vector<std::string> names;
  for (int w = 0; w < WMAX; ++w)
    if (Editable[w]) names.push_back(macroman::ToUtf8(WindowName[w]));
  // A window of -1 would index outside Editable, so the sign is tested first.
  for (const WindowMenuItem& m : WindowMenuItems())
    if (m.window >= 0 && Editable[m.window]) names.push_back(macroman::ToUtf8(m.item));
  return names;
}

std::vector<std::string> DialogNames() {
  std::vector<std::string> names;
  for (int w = 0; w < WMAX; ++w)
    if (IsDialog[w]) names.push_back(macroman::ToUtf8(WindowName[w]));
  for (plat::DialogPtr d : FloatingDialogs()) names.push_back(macroman::ToUtf8(d->title));
  for (const WindowMenuItem& m : WindowMenuItems())
    if (m.window < 0 || IsDialog[m.window]) names.push_back(macroman::ToUtf8(m.item));
  return names;
}

std::vector<std::string> DialogItemNames(plat::DialogPtr d) {
  // Items come first, then loose controls, then list rows; repeated names stay in, as NearestNames
  // drops them.
  std::vector<std::string> names;
  const int count = plat::CountDITL(d);
  for (int item = 1; item <= count; ++item) {
    const std::string title = DialogItemName(d, item);
    if (!title.empty()) names.push_back(macroman::ToUtf8(title));
  }
  if (plat::IsLiveWindow(d))
    for (const auto& c : d->controls)
      if (c->item == 0 && !c->title.empty()) names.push_back(macroman::ToUtf8(c->title));
  if (plat::IsLiveWindow(d))
    for (const auto& c : d->controls)
      if (c->kind == plat::listBoxProc && c->visible)
        for (const std::string& r : c->rows) names.push_back(macroman::ToUtf8(r));
  return names;
}

std::vector<std::string> FieldNames(plat::DialogPtr d) {
  std::vector<std::string> names;
  for (const int f : plat::EditFields(d)) {
    const std::string label = plat::FieldLabel(d, f);
    // A field without a caption is listed by its item number.
    names.push_back(label.empty() ? std::to_string(f) : macroman::ToUtf8(label));
  }
  return names;
}

std::string NearestNames(const std::string& given, const std::vector<std::string>& names, const char* topic) {
  constexpr std::size_t kShown = 3;
  const std::string lower = Lower(given);
  std::vector<std::pair<std::size_t, std::string>> ranked;
  for (const std::string& n : names) {
    if (std::any_of(ranked.begin(), ranked.end(), [&n](const auto& r) { return r.second == n; })) continue;
    // The distance counts bytes of UTF-8, so one accented letter can weigh more than one edit.
    ranked.emplace_back(Distance(lower, Lower(n)), n);
  }
  // Stable, so names equally near keep the order of the list given.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // A name that needs more than half of it changed is no near name.
  const std::size_t bound = std::max<std::size_t>(2, given.size() / 2);
  // For "Tmpo" the bound is max(2, 4 / 2) = 2: "Tempo" leads at distance 1, a name at 2 may follow
  // it, and one at 3 may not.
  std::string text;
  for (std::size_t i = 0; i < ranked.size() && i < kShown; ++i) {
    // Only the names about as near as the nearest one.
    if (ranked[i].first > bound || (i > 0 && ranked[i].first > ranked[0].first + 1)) break;
    text += (i == 0 ? "" : ", ") + ("'" + ranked[i].second + "'");
  }
  if (text.empty()) return std::string(" (--help ") + topic + " lists them all)";
  return " (nearest: " + text + "; --help " + topic + " lists them all)";
}
