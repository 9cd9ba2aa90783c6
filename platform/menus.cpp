#include "platform/menus.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/address_set.h"
#include "platform/events.h"
#include "platform/resources.h"
#include "platform/windows.h"

namespace plat {
namespace {

struct MenuState {
  std::vector<std::unique_ptr<Menu>> made;
  AddressSet live;   // the menus of made, asked about at every call that takes a menu
  // The menus ClearMenuBar forgot, for the start-up made again to fill in from their
  // resources: their items' texts keep their room. The first made is at the back.
  std::vector<std::unique_ptr<Menu>> spare;
  std::vector<MenuHandle> bar;
  int32_t pendingChoice = 0;
  int16_t hilited = 0;
};

MenuState& state() {
  static MenuState s;
  return s;
}

bool Live(MenuHandle m) { return state().live.Contains(m); }

// The spare menu last made from that resource, its items keeping their records
// (their texts' room) for GetMenu to set every one of them; a new menu when there
// is none. Only the same resource makes it again: a handle kept from before can't
// come back as another menu.
std::unique_ptr<Menu> TakeSpareMenu(int16_t id) {
  auto& spare = state().spare;
  std::size_t k = spare.size();
  for (std::size_t i = spare.size(); i-- > 0;)
    if (spare[i]->id == id) {
      k = i;
      break;
    }
  if (k == spare.size()) return std::make_unique<Menu>();
  std::unique_ptr<Menu> m = std::move(spare[k]);
  spare.erase(spare.begin() + static_cast<std::ptrdiff_t>(k));
  m->enabled = true;   // GetMenu sets the rest
  return m;
}

int32_t Choice(int16_t id, int item) {
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(id)) << 16) | static_cast<uint16_t>(item));
}

}  // namespace

MenuHandle GetMenu(int16_t id) {
  const MenuResource* r = GetMenuResource(id);
  if (r == nullptr) return nullptr;
  std::unique_ptr<Menu> m = TakeSpareMenu(id);
  m->id = id;
  m->title.assign(r->title);
  // The items appended to the menu before (the Script menu's templates, every
  // start-up) are kept for the appends to come: a start-up made again appends the
  // same texts, into the room they had.
  m->appendedBefore.clear();
  m->takenBack = 0;
  for (std::size_t i = r->items.size(); i < m->items.size(); ++i) m->appendedBefore.push_back(std::move(m->items[i]));
  m->items.resize(r->items.size());
  for (std::size_t i = 0; i < r->items.size(); ++i) {
    const MenuItemResource& ir = r->items[i];
    MenuItem& it = m->items[i];
    // Every field is set: the item may be one of a menu made before.
    if (ir.separator) it.text.assign(1, '-');
    else it.text.assign(ir.text);
    it.key = ir.key;
    it.option = ir.option;
    it.shift = ir.shift;
    it.mark = ir.mark;
    it.enabled = ir.enabled;
    it.separator = ir.separator;
    it.icon = 0;
  }
  MenuHandle h = m.get();
  state().made.push_back(std::move(m));
  state().live.Insert(h);
  return h;
}

void InsertMenu(MenuHandle m, int16_t beforeId) {
  if (!Live(m)) return;
  auto& bar = state().bar;
  bar.erase(std::remove(bar.begin(), bar.end(), m), bar.end());
  auto at = std::find_if(bar.begin(), bar.end(), [beforeId](MenuHandle b) { return b->id == beforeId; });
  bar.insert(beforeId == 0 ? bar.end() : at, m);
}

void DeleteMenu(int16_t id) {
  auto& bar = state().bar;
  bar.erase(std::remove_if(bar.begin(), bar.end(), [id](MenuHandle b) { return b->id == id; }), bar.end());
}

void ClearMenuBar() {
  MenuState& s = state();
  s.bar.clear();
  for (auto m = s.made.rbegin(); m != s.made.rend(); ++m) {
    // Items appended before that this project did not append again go with it.
    (*m)->appendedBefore.clear();
    s.spare.push_back(std::move(*m));
  }
  s.made.clear();
  s.live.Clear();
  state().pendingChoice = 0;
  state().hilited = 0;
}

MenuHandle GetMenuHandle(int16_t id) {
  for (MenuHandle m : state().bar)
    if (m->id == id) return m;
  return nullptr;
}

const std::vector<MenuHandle>& MenuBar() { return state().bar; }

int CountMenuItems(MenuHandle m) { return Live(m) ? static_cast<int>(m->items.size()) : 0; }

MenuItem* MenuItemAt(MenuHandle m, int item) {
  if (item < 1 || !Live(m) || item > static_cast<int>(m->items.size())) return nullptr;
  return &m->items[static_cast<std::size_t>(item - 1)];
}

std::string GetMenuItemText(MenuHandle m, int item) {
  const MenuItem* it = MenuItemAt(m, item);
  return it ? it->text : std::string();
}

void SetMenuItemText(MenuHandle m, int item, const std::string& text) {
  if (MenuItem* it = MenuItemAt(m, item)) it->text = text;
}

void AppendMenuItem(MenuHandle m, const std::string& text) {
  if (!Live(m)) return;
  // Every field as a new item has it; an item appended before lends its text's room.
  MenuItem it;
  if (m->takenBack < m->appendedBefore.size()) it.text = std::move(m->appendedBefore[m->takenBack++].text);
  it.text.assign(text);
  m->items.push_back(std::move(it));
}

void InsertMenuItem(MenuHandle m, const std::string& text, int afterItem) {
  if (!Live(m)) return;
  MenuItem it;
  it.text = text;
  const int at = std::clamp(afterItem, 0, CountMenuItems(m));
  m->items.insert(m->items.begin() + at, std::move(it));
}

void DeleteMenuItem(MenuHandle m, int item) {
  if (MenuItemAt(m, item)) m->items.erase(m->items.begin() + (item - 1));
}

void EnableMenuItem(MenuHandle m, int item) {
  if (item == 0 && Live(m)) m->enabled = true;
  else if (MenuItem* it = MenuItemAt(m, item)) it->enabled = !it->separator;
}

void DisableMenuItem(MenuHandle m, int item) {
  if (item == 0 && Live(m)) m->enabled = false;
  else if (MenuItem* it = MenuItemAt(m, item)) it->enabled = false;
}

bool IsMenuItemEnabled(MenuHandle m, int item) {
  const MenuItem* it = MenuItemAt(m, item);
  return it != nullptr && it->enabled && m->enabled;
}

void CheckMenuItem(MenuHandle m, int item, bool checked) { SetItemMark(m, item, checked ? kCheckMark : 0); }

void SetItemMark(MenuHandle m, int item, char mark) {
  if (MenuItem* it = MenuItemAt(m, item)) it->mark = mark;
}

char GetItemMark(MenuHandle m, int item) {
  const MenuItem* it = MenuItemAt(m, item);
  return it ? it->mark : 0;
}

void SetItemCmd(MenuHandle m, int item, char key) {
  if (MenuItem* it = MenuItemAt(m, item)) it->key = key;
}

void SetMenuItemModifiers(MenuHandle m, int item, bool option, bool shift) {
  if (MenuItem* it = MenuItemAt(m, item)) {
    it->option = option;
    it->shift = shift;
  }
}

void SetMenuItemIcon(MenuHandle m, int item, int16_t icon) {
  if (MenuItem* it = MenuItemAt(m, item)) it->icon = icon;
}

int32_t MenuKey(char key, uint16_t modifiers) {
  const char k = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
  const bool option = (modifiers & optionKey) != 0, shift = (modifiers & shiftKey) != 0;
  for (MenuHandle m : state().bar) {
    if (!m->enabled) continue;
    for (int i = 1; i <= CountMenuItems(m); ++i) {
      const MenuItem& it = m->items[static_cast<std::size_t>(i - 1)];
      if (!it.enabled || it.key == 0) continue;
      if (std::toupper(static_cast<unsigned char>(it.key)) != static_cast<unsigned char>(k)) continue;
      if (it.option != option || (it.shift && !shift)) continue;
      state().hilited = m->id;
      return Choice(m->id, i);
    }
  }
  return 0;
}

int32_t MenuSelect() {
  const int32_t c = state().pendingChoice;
  state().pendingChoice = 0;
  TrackMouseUp(Point{5, 5});
  if (c != 0) {
    MenuHandle m = GetMenuHandle(static_cast<int16_t>(c >> 16));
    const int item = c & 0xFFFF;
    // A disabled item or menu can't be chosen: the user released elsewhere.
    if (m == nullptr || !IsMenuItemEnabled(m, item)) return 0;
    state().hilited = m->id;
  }
  return c;
}

void HiliteMenu(int16_t id) { state().hilited = id; }
int16_t HilitedMenu() { return state().hilited; }
void DrawMenuBar() {}

void PostMenuChoice(int16_t id, int16_t item, uint16_t modifiers) {
  state().pendingChoice = Choice(id, item);
  const Point inBar{5, 5};
  PostMouseDown(inBar, modifiers);
  PostMouseUp(inBar);
}

int32_t FindMenuItem(const std::string& text) {
  for (MenuHandle m : state().bar)
    for (int i = 1; i <= CountMenuItems(m); ++i)
      if (!m->items[static_cast<std::size_t>(i - 1)].separator && m->items[static_cast<std::size_t>(i - 1)].text == text)
        return Choice(m->id, i);
  // "Menu/Item": the title may itself hold no slash; the item may.
  const std::size_t slash = text.find('/');
  if (slash != std::string::npos) {
    const std::string title = text.substr(0, slash), item = text.substr(slash + 1);
    for (MenuHandle m : state().bar) {
      if (m->title != title) continue;
      for (int i = 1; i <= CountMenuItems(m); ++i)
        if (m->items[static_cast<std::size_t>(i - 1)].text == item) return Choice(m->id, i);
    }
  }
  return 0;
}

}  // namespace plat
