#include "app/menu_bar.h"

#include "core/return_code.h"
#include "core/run_state.h"

plat::MenuHandle myMenus[kMenuCount];

namespace {

constexpr int kSearchMenu = 3, kEditMenu = 2, kWindowsMenu = 8, kDevicesMenu = 7;   // in myMenus
constexpr int kEnterAndFind = 2, kTypeTokens = 11;

// The icons of the menu items: a count, then one icon per item (0 none).
constexpr int16_t WindowMenuIcons[] = {10, 129, 130, 132, 133, 131, 140, 139, 137, 138, 136};
constexpr int16_t DeviceMenuIcons[] = {11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 144, 142};

}  // namespace

ReturnCode QMSetMenuItemIcons(plat::MenuHandle menu, const int16_t* table) {
  if (menu == nullptr || table == nullptr) return 0;
  for (int item = 1; item <= table[0]; ++item)
    if (table[item] != 0) plat::SetMenuItemIcon(menu, item, table[item]);
  return OK;
}

ReturnCode SetUpMenus() {
  // Start-up may run again: the bar is made anew.
  plat::ClearMenuBar();
  for (int i = 0; i < kMenuCount; ++i) {
    myMenus[i] = plat::GetMenu(static_cast<int16_t>(128 + i));
    if (myMenus[i] == nullptr) return ABORT;
    plat::InsertMenu(myMenus[i], 0);
  }
  // The File menu keeps its Quit item: no application menu of the platform offers it.
  plat::EnableMenuItem(myMenus[kSearchMenu], kEnterAndFind);
  plat::EnableMenuItem(myMenus[kEditMenu], kTypeTokens);
  QMSetMenuItemIcons(myMenus[kWindowsMenu], WindowMenuIcons);
  QMSetMenuItemIcons(myMenus[kDevicesMenu], DeviceMenuIcons);
  plat::DrawMenuBar();
  return OK;
}
