#pragma once
// Dialog items: the check boxes, radio buttons and push buttons of the settings
// panels and dialogs, and their text fields read as numbers. An item is addressed
// by a dialog record, or, when the record is null, by the window index w whose
// dialog is gpDialogs[w]; the field functions then need HasFields[w].

#include <string>

#include "core/memory.h"
#include "core/return_code.h"

namespace plat {
struct WindowRecord;
}

inline constexpr int kFieldSize = 256;   // a field's text: at most 255 characters and the terminator

// The value of a check box or radio button; 0 for another item or an invalid w.
int GetCtrlValue(int w, int item);
// Check box and radio button: value 1 (0); push button: highlighted as pressed (normal).
// 1; ABORT for another kind of item; 0 for an invalid w.
ReturnCode SwitchOn(plat::WindowRecord* dialog, int w, int item);
ReturnCode SwitchOff(plat::WindowRecord* dialog, int w, int item);
ReturnCode SwitchOnOff(plat::WindowRecord* dialog, int w, int item, int state);
// SwitchOnOff(nullptr, w, item, state), then the item's control highlighted with
// hilite (the cells of a grid).
ReturnCode SwitchOnOffHilited(int w, int item, int state, int16_t hilite);
// Enables (normal highlight) or disables (inactive highlight) a control; 1, ABORT for
// an item that is not a control, 0 for an invalid w.
ReturnCode ShowPannel(int w, int item);
ReturnCode HidePannel(int w, int item);
// The control panel as it is before a grammar is compiled: "Derive further", "Save
// decisions", "Show grammar" and "Analyze" disabled, "Templates" enabled. The result of
// one turn of DoSystem.
ReturnCode ResetPannel();
// Inverts a check box or radio button (0 or less becomes 1, anything else 0), then
// one turn of DoSystem: its result; 0 for another item.
ReturnCode ToggleButton(int w, int item);

// Selects the whole text of a field (all 1) or puts the caret at its start; 1, 0 for
// a window without fields.
int SelectField(plat::WindowRecord* dialog, int w, int item, int all);
// Sets the item's text (at most 255 characters), then one turn of DoSystem: its
// result; ABORT for a longer text or an item that can't be had; 0 for a window
// without fields.
ReturnCode SetField(plat::WindowRecord* dialog, int w, int item, const char* text);
// Reads the field's text into text (kFieldSize bytes; may be null) and its number as
// the reduced ratio p/q; 1 when a number was read, else 0. With strict, a field that
// holds something else than a number (and is not empty and does not begin with '[')
// is alerted as "Incorrect numerical value" and left showing "[?]" selected.
int GetField(plat::WindowRecord* dialog, int strict, int w, int item, char* text, long* p, long* q);
// The whole text of a field as GetField reads it (blanks around it removed, other
// white space made blanks); "" for an item that can't be had.
std::string FieldText(plat::WindowRecord* dialog, int w, int item);
// Stores the field's number into element index of block tableNumber of table, or
// Infpos1 when the field holds no number; 1 (0 when the element is outside the table).
int GetValue(plat::WindowRecord* dialog, int w, int index, int item, Hdl<Hdl<double>> table, int tableNumber);
