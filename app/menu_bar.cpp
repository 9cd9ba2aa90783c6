#include "app/menu_bar.h"

#include "core/return_code.h"
#include "core/run_state.h"

plat::MenuHandle myMenus[kMenuCount];

int SetUpMenus() {
  // Start-up may run again: the bar is made anew.
  plat::ClearMenuBar();
  for (int i = 0; i < kMenuCount; ++i) {
    myMenus[i] = plat::GetMenu(static_cast<int16_t>(128 + i));
    if (myMenus[i] == nullptr) return ABORT;
    plat::InsertMenu(myMenus[i], 0);
  }
  plat::DrawMenuBar();
  return OK;
}

int app::MaintainMenus() {
  // The enabling rules of the items join with the command handlers; until then every
  // item keeps the state its resource gives it.
  return 1;
}
