/*
 * Prints the three listings behind --help TOPIC by walking the live tables of menus, windows and
 * dialogs. HelpTopicNamed turns what the user typed into a canonical topic word, and
 * PrintHelpTopic picks the printer by exact comparison with it. The dialog list reads gpDialogs
 * and the controls of each dialog, so main asks for a topic only after start-up has succeeded.
 * Menu and dialog lines share MenuItemsShowing's lookup with the window list, and titles are
 * converted from Mac Roman as they are written.
 */
#include "frontends/help_topics.h"

#include <strings.h>

#include <ostream>
#include <vector>

#include "app/commands.h"
#include "app/window_menus.h"
#include "core/window_table.h"
#include "frontends/option_names.h"
#include "platform/dialogs.h"
#include "platform/macroman.h"
#include "platform/menus.h"
#include "platform/resources.h"

namespace {

// Packs the menu id into the high 16 bits and the item number, counted from 1, into the low 16: id
// 3 with index 0 gives 0x00030001. ChooseFromMenu in main.cpp takes a choice apart the same way.
int32_t ChoiceOf(const plat::Menu* m, std::size_t index) {
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(m->id)) << 16) |
                              static_cast<uint16_t>(index + 1));
}

// The menu items that show a window or a floating dialog, "Menu/Item; ...".
std::string MenuItemsShowing(int window, plat::DialogPtr floating) {
  std::string items;
  for (const WindowMenuItem& m : WindowMenuItems()) {
    // A window number of 0 or more decides alone; a negative one switches to the floating dialog.
    // m.floating points to a dialog pointer, so it is tested before it is read through.
    const bool shows = window >= 0 ? m.window == window : (m.floating != nullptr && *m.floating == floating);
    if (shows) items += (items.empty() ? "" : ", ") + std::string(m.menu) + "/" + macroman::ToUtf8(m.item);
  }
  return items;
}

void PrintMenus(std::ostream& out) {
  for (const plat::Menu* m : plat::MenuBar()) {
    for (std::size_t i = 0; i < m->items.size(); ++i) {
      const plat::MenuItem& it = m->items[i];
      const int32_t choice = ChoiceOf(m, i);
      // The Script menu's templates are no commands: they are typed into a script.
      if (it.separator || (m->title == "Script" && !HasCommand(choice))) continue;
      // An item without a command is still listed, with a note: FindCommands refuses to run it.
      out << macroman::ToUtf8(m->title) << "/" << macroman::ToUtf8(it.text)
          << (HasCommand(choice) ? "" : " (not available in this version)") << "\n";
    }
  }
}

void PrintWindows(std::ostream& out) {
  for (int w = 0; w < WMAX; ++w) {
    // The first flag that is set wins, so an Editable window prints as "text" whatever its other
    // flags.
    const char* kind = Editable[w] ? "text" : IsDialog[w] ? "dialog" : GrafWindow[w] ? "graphic" : "window";
    const std::string menus = MenuItemsShowing(w, nullptr);
    out << macroman::ToUtf8(WindowName[w]) << " (" << kind << (menus.empty() ? "" : "; " + menus) << ")\n";
  }
}

// Null means either that the item can't be read or that its type isn't listed here; PrintDialog
// skips both.
const char* ItemKind(plat::DialogPtr d, int item) {
  int16_t type = 0;
  plat::ControlHandle control = nullptr;
  plat::Rect rect;
  if (!plat::GetDialogItem(d, item, &type, &control, &rect)) return nullptr;
  // The disable bit is masked off so that a disabled item still matches its kind.
  switch (type & ~plat::itemDisable) {
    case plat::kButtonItem: return "button";
    case plat::kCheckBoxItem: return "check box";
    case plat::kRadioButtonItem: return "radio button";
    case plat::userItem: return "drawing";
    default: return nullptr;
  }
}

// A dialog's buttons, boxes and radios by their titles (the boxes of a run-switch
// window too, which are no items), then its fields by the names --field takes.
void PrintDialog(std::ostream& out, const std::string& name, plat::DialogPtr d, const std::string& menus) {
  out << name << (menus.empty() ? "" : " (" + menus + ")") << "\n";
  const int count = plat::CountDITL(d);
  for (int item = 1; item <= count; ++item) {
    const char* kind = ItemKind(d, item);
    const std::string title = DialogItemName(d, item);
    if (kind == nullptr || title.empty()) continue;
    out << "  " << kind << ": " << macroman::ToUtf8(title);
    // A drawing is clicked at a point of it: its size says which points there are.
    const plat::DialogItem* it = plat::DialogItemAt(d, item);
    // A user item that holds a control is listed as a drawing without a size.
    if (it != nullptr && it->control == nullptr && (it->type & ~plat::itemDisable) == plat::userItem)
      out << " (" << it->rect.Width() << " x " << it->rect.Height() << ", clicked as ITEM@X,Y)";
    out << "\n";
  }
  // Item 0 marks a control outside the item list, which the loop above can't have printed.
  for (const auto& c : d->controls)
    if (c->item == 0 && c->kind == plat::checkBoxProc && !c->title.empty())
      out << "  check box: " << macroman::ToUtf8(c->title) << "\n";
  // A field without a label is still listed, by its number alone.
  for (const int field : plat::EditFields(d)) {
    const std::string label = plat::FieldLabel(d, field);
    out << "  field " << field << (label.empty() ? "" : ": " + macroman::ToUtf8(label)) << "\n";
  }
}

void PrintDialogs(std::ostream& out) {
  for (int w = 0; w < WMAX; ++w)
    if (IsDialog[w] && gpDialogs[w] != nullptr)
      PrintDialog(out, macroman::ToUtf8(WindowName[w]), gpDialogs[w], MenuItemsShowing(w, nullptr));
  // Floating dialogs have no window number: -1 makes the lookup compare pointers, and the title
  // serves as the name.
  for (plat::DialogPtr d : FloatingDialogs())
    PrintDialog(out, macroman::ToUtf8(d->title), d, MenuItemsShowing(-1, d));
}

}  // namespace

std::string HelpTopicNamed(const std::string& name) {
  for (const char* topic : {"menus", "windows", "dialogs"})
    if (strcasecmp(name.c_str(), topic) == 0) return topic;
  return "";
}

// An unknown or differently cased topic prints nothing, so pass the result of HelpTopicNamed.
void PrintHelpTopic(const std::string& topic, std::ostream& out) {
  if (topic == "menus") PrintMenus(out);
  else if (topic == "windows") PrintWindows(out);
  else if (topic == "dialogs") PrintDialogs(out);
}
