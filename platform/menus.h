#pragma once
// Menus and the menu bar: menus made from the resource file, with their items'
// texts, marks, enabled states and command keys. A menu choice is the menu id in
// the high 16 bits and the item in the low 16 bits. Choosing with the mouse is a
// mouse-down in the menu bar whose choice was queued by PostMenuChoice.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// A field added to MenuItem or Menu is set in GetMenu too: a menu made again reuses
// the records of one ClearMenuBar forgot.
struct MenuItem {
  std::string text;
  char key = 0;            // command key, 0 none
  bool option = false;     // the command key needs the option key
  bool shift = false;
  char mark = 0;           // 0 none; a check mark is kCheckMark
  bool enabled = true;
  bool separator = false;
  int16_t icon = 0;
};

struct Menu {
  int16_t id = 0;
  std::string title;
  bool enabled = true;
  std::vector<MenuItem> items;   // item 1 first
  // The items a menu made again had beyond its resource's, in order: the next items
  // appended take them back (their texts' room), and ClearMenuBar frees the rest.
  std::vector<MenuItem> appendedBefore;
  std::size_t takenBack = 0;
};
using MenuHandle = Menu*;

inline constexpr char kCheckMark = 0x12;

MenuHandle GetMenu(int16_t id);              // a new menu from its resource, null when missing
void InsertMenu(MenuHandle m, int16_t beforeId);   // into the bar; beforeId 0: at the end
void DeleteMenu(int16_t id);
void ClearMenuBar();                         // also forgets every menu made
MenuHandle GetMenuHandle(int16_t id);        // a menu of the bar, or null
const std::vector<MenuHandle>& MenuBar();    // left to right

int CountMenuItems(MenuHandle m);
MenuItem* MenuItemAt(MenuHandle m, int item);          // null outside 1..count
std::string GetMenuItemText(MenuHandle m, int item);
void SetMenuItemText(MenuHandle m, int item, const std::string& text);
void AppendMenuItem(MenuHandle m, const std::string& text);   // taken literally
void InsertMenuItem(MenuHandle m, const std::string& text, int afterItem);
void DeleteMenuItem(MenuHandle m, int item);
void EnableMenuItem(MenuHandle m, int item);           // item 0: the whole menu
void DisableMenuItem(MenuHandle m, int item);
bool IsMenuItemEnabled(MenuHandle m, int item);
void CheckMenuItem(MenuHandle m, int item, bool checked);
void SetItemMark(MenuHandle m, int item, char mark);
char GetItemMark(MenuHandle m, int item);
void SetItemCmd(MenuHandle m, int item, char key);
void SetMenuItemModifiers(MenuHandle m, int item, bool option, bool shift);
void SetMenuItemIcon(MenuHandle m, int item, int16_t icon);

// The choice of a command key with its modifiers (enabled items only), 0 none.
int32_t MenuKey(char key, uint16_t modifiers);
// Mouse tracking in the menu bar: the queued choice, 0 when none.
int32_t MenuSelect();
void HiliteMenu(int16_t id);
int16_t HilitedMenu();
void DrawMenuBar();

// Injection: queues a choice and posts the mouse-down in the menu bar that makes it.
void PostMenuChoice(int16_t id, int16_t item, uint16_t modifiers = 0);
// The choice whose item text is `text` (Mac Roman), or "Menu title/Item text", among
// the menus of the bar in order; 0 when none.
int32_t FindMenuItem(const std::string& text);

}  // namespace plat
