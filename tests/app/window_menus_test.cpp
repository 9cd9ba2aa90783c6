// The menu items by which a front end names the windows they show.

#include <string>

#include "app/commands.h"
#include "app/window_menus.h"
#include "core/run_switches.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/menus.h"
#include "platform/windows.h"
#include "tests/support/qm_test.h"

namespace {

class WindowMenus : public QmTest {};

// Each item is in its menu; the command, where this version has it, brings that
// window or dialog to the front.
TEST_F(WindowMenus, EachItemShowsItsWindow) {
  OutMIDI = 1;   // the MIDI orchestra is shown with the MIDI output on
  for (const WindowMenuItem& m : WindowMenuItems()) {
    const std::string named = std::string(m.menu) + "/" + m.item;
    const int32_t choice = plat::FindMenuItem(named);
    ASSERT_NE(choice, 0) << named;
    ASSERT_EQ(m.window < 0, m.floating != nullptr) << named;
    plat::WindowRecord* const shown = m.window >= 0 ? Window[m.window] : *m.floating;
    ASSERT_NE(shown, nullptr) << named;
    // The prototype editor compiles the project first: its own tests show it.
    if (!HasCommand(choice) || m.window == wPrototypes) continue;
    EXPECT_EQ(DoCommand(wData, choice), OK) << named;
    EXPECT_TRUE(shown->visible) << named;
    EXPECT_EQ(plat::FrontWindow(), shown) << named;
  }
}

}  // namespace
