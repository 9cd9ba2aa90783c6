#pragma once
// Dialogs: windows with numbered items (buttons, check boxes, radio buttons, edit
// and static texts, user items), made from the dialog resources. An edit-text item
// holds the keyboard focus and a selection; keys typed while the dialog is in
// front go into it.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/windows.h"

namespace plat {

DialogPtr GetNewDialog(int16_t id);          // null when the resource is missing
int CountDITL(DialogPtr d);                  // the highest item number

// The item's record, or null when the dialog has no such item. It is changed only
// through the functions here and in platform/controls.h, which mark what a restart
// must set back.
const DialogItem* DialogItemAt(DialogPtr d, int item);
// The type (with itemDisable for a disabled item), the control of a control item
// and the rectangle; false when the dialog has no such item.
bool GetDialogItem(DialogPtr d, int item, int16_t* type, ControlHandle* control, Rect* rect);
std::string GetDialogItemText(DialogPtr d, int item);   // a control's title for control items
void SetDialogItemText(DialogPtr d, int item, const std::string& text);
void SelectDialogItemText(DialogPtr d, int item, int32_t start, int32_t end);   // gives it the focus
int GetDialogKeyboardFocusItem(DialogPtr d);
// The edits of the focused field's selection: cut and copy put it on the clipboard,
// paste replaces it by the clipboard's text, delete removes it. Nothing without a
// focused field.
void DialogCut(DialogPtr d);
void DialogCopy(DialogPtr d);
void DialogPaste(DialogPtr d);
void DialogDelete(DialogPtr d);
void HideDialogItem(DialogPtr d, int item);
void ShowDialogItem(DialogPtr d, int item);
void EnableDialogItem(DialogPtr d, int item, bool enabled);
int FindDialogItem(DialogPtr d, Point local);           // the visible item under the point, 0 none

// The edit fields of a dialog as a user names them: the label of field item is the
// text of the static item at its left on its row, without its colon and blanks (""
// when there is none); fields of a grid, whose row shares that text, add the text of
// the static that heads their column ("Volume Start"). A field is named by that label
// or by its item number (FieldOfName, platform/responder.h). The visible edit fields,
// in item order; the one named name (UTF-8), or 0.
std::string FieldLabel(DialogPtr d, int item);
// The text of the static item at the left of any item on its row ("" when none).
std::string ItemRowLabel(DialogPtr d, int item);
std::vector<int> EditFields(DialogPtr d);
int FieldNamed(DialogPtr d, const std::string& nameUtf8);

// The dialog events of the front dialog: clicks in a dialog, and keys while a
// dialog is in front.
bool IsDialogEvent(const Event& e);
// Handles a dialog event: a click in an enabled item (a control tracked to its
// release) or a key typed into the focused field; true with the dialog and the item.
bool DialogSelect(const Event& e, DialogPtr* dialog, int* item);

// A modal wait for a click on one of the dialog's active controls: the next queued
// mouse-down when there is one (a click that hits none of them returns null with
// *missed set), otherwise the responder is asked which of the visible controls to
// press (its default is the one titled "Cancel", else the first). Null with
// *missed clear when the dialog has no control to press.
ControlHandle NextControlClick(DialogPtr d, bool* missed);

// The next action of a modal dialog: the next queued click or key, handled as
// DialogSelect does (0 when it hit nothing of use); otherwise the responder is asked
// a question titled by the dialog, whose buttons are its visible active controls (a
// title that two controls share is told by the label at the control's left, "Right
// cells: Text"; the default is the one titled "Cancel", else the first), and which
// takes "FIELD=TEXT" for a visible edit field, named by its item number or its label:
// the text replaces the field's. The item clicked or typed into; 0 for a click or key
// that did nothing; -1 when the dialog has no control to press.
int ModalDialogItem(DialogPtr d);

// Injection: a click on a dialog item is a mouse-down at that item's rectangle
// (its middle) followed by the mouse-up there.
void ClickDialogItem(DialogPtr d, int item, uint16_t modifiers = 0);
void ClickInWindow(WindowPtr w, Point local, uint16_t modifiers = 0);
void ClickCloseBox(WindowPtr w);                              // the close box of its title bar
void TypeKeys(const std::string& macRomanText, uint16_t modifiers = 0);

}  // namespace plat
