#pragma once
// Controls: push buttons, check boxes, radio buttons, scroll bars and list boxes
// of a window, with their value, range, title, visibility and highlight.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/windows.h"

namespace plat {

// Control part codes (FindControl, TrackControl, HiliteControl).
inline constexpr int16_t kControlNoPart = 0;
inline constexpr int16_t kControlButtonPart = 10;
inline constexpr int16_t kControlCheckBoxPart = 11;
inline constexpr int16_t kControlUpButtonPart = 20;
inline constexpr int16_t kControlDownButtonPart = 21;
inline constexpr int16_t kControlPageUpPart = 22;
inline constexpr int16_t kControlPageDownPart = 23;
inline constexpr int16_t kControlIndicatorPart = 129;
inline constexpr int16_t kControlDisabledPart = 254;
inline constexpr int16_t kControlInactivePart = 255;

ControlHandle NewControl(WindowPtr owner, const Rect& r, const std::string& title, bool visible, int16_t value,
                         int16_t minimum, int16_t maximum, ControlKind kind, int32_t refCon);
void DisposeControl(ControlHandle c);
bool IsLiveControl(ControlHandle c);

int16_t GetControlValue(ControlHandle c);
void SetControlValue(ControlHandle c, int16_t value);   // kept within the range
int16_t GetControlMinimum(ControlHandle c);
int16_t GetControlMaximum(ControlHandle c);
void SetControlMinimum(ControlHandle c, int16_t v);
void SetControlMaximum(ControlHandle c, int16_t v);     // the value follows into the range
std::string GetControlTitle(ControlHandle c);
void SetControlTitle(ControlHandle c, const std::string& title);
void HiliteControl(ControlHandle c, int16_t part);
void ShowControl(ControlHandle c);
void HideControl(ControlHandle c);
void MoveControl(ControlHandle c, int16_t left, int16_t top);
void SizeControl(ControlHandle c, int16_t width, int16_t height);
void SetControlFontSize(ControlHandle c, int16_t size);   // 0: the owner's text size
bool IsControlActive(ControlHandle c);                  // not dimmed
bool IsControlVisible(ControlHandle c);

// The visible, active control under a point of the window (local coordinates),
// and the part hit; 0 and null when none.
int16_t FindControl(Point local, WindowPtr w, ControlHandle* which);
// The part under the release point when the mouse is released inside the control, else 0.
int16_t TrackControl(ControlHandle c, Point startLocal);

// Injection: a click in the middle of the control (a mouse-down and its mouse-up).
void ClickControl(ControlHandle c, uint16_t modifiers = 0);

// List boxes (listBoxProc) of multiple selection: rows of kListRowHeight from the
// top of the control, the first one shown being the control's value. A click on a
// row turns its selection over, as a click with the command key does; the dialog
// then reports the list's item, and rowsClicked tells its reader that the user
// changed the selection since the rows were set.
inline constexpr int16_t kListRowHeight = 16;
void SetListRows(ControlHandle c, const std::vector<std::string>& rows);   // none selected, the first shown
void SetListRowSelected(ControlHandle c, int32_t row, bool selected);      // a row out of range is ignored
bool IsListRowSelected(ControlHandle c, int32_t row);                      // false out of range
int32_t ListRowNamed(ControlHandle c, const std::string& text);            // the first row of that text, -1 none
void SetListFirstRowShown(ControlHandle c, int16_t row);                    // a row out of range is ignored
bool ListRowsClicked(ControlHandle c);                                      // rowsClicked
void ForgetListRowsClicked(ControlHandle c);
void ClickListRow(ControlHandle c, int32_t row);                           // scrolled into view, then clicked

}  // namespace plat
