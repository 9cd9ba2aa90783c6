#pragma once
// Menu and cursor maintenance: the menus always show what the user may do now. The
// menu model of the platform (enabled states, check marks, item texts) is the one
// place that says it; every front end shows the menus as they are left here.

#include <cstdint>
#include <string>

#include "core/return_code.h"
#include "platform/geometry.h"

namespace plat {
struct WindowRecord;
}

namespace app {

// Brings the menus up to date with the state, before every event and after every
// activation: which items are enabled and marked, the text of the play item, and the
// buttons of the Control pannel, Time base and Keyboard dialogs that mirror commands.
// OK; nothing while the program starts (InitOn).
ReturnCode MaintainMenus();

// The same for a task's poll and an activation while it runs: nothing when the state
// that the menus show is as the last maintenance found it and nobody changed a menu
// item or a mirrored button since (MenuStateChanges). OK.
ReturnCode MaintainMenusIfChanged();

// The cursor for this turn: the help cursor in help mode, the keyboard while notes or
// a control's argument are read from MIDI, the wheel while a script runs, else the
// I-beam over the text or the text fields in front and the arrow elsewhere. OK.
ReturnCode MaintainCursor();

// 1 when the point (local to the dialog) lies in an edit-text item of the dialog.
int PointIsInEditTextItem(plat::WindowRecord* dialog, plat::Point local);

// With option 1 the items that have an option variant show it ("Open (any) file...",
// "Tokenized grammar" ...), their command keys taking the option key; 0 their normal
// texts. OK.
ReturnCode SetOptionMenu(int option);

// Why the last maintenance left the item of the choice disabled (Mac Roman), as far
// as the state tells it ("a task is running"); "" when it said no reason or the item
// is enabled.
std::string WhyNotAvailable(int32_t choice);

// The menu choice that a variant text of an item names, the option variants among
// them (*option set): "Tokenized grammar" is the Grammar item chosen with the option
// key, "Play sound-object" the Play item. 0 for another text.
int32_t VariantChoiceOf(const std::string& macRomanText, bool* option);

}  // namespace app
