#pragma once
// Windows: the headless window model. Every window (document window, dialog,
// floating dialog) is a record with a title, its content rectangle in global
// coordinates, visibility and highlight, its controls and, for a dialog, its
// numbered items. One list holds them in front-to-back order; hidden windows keep
// their place in it. Geometry comes from the resource file.
//
// Mouse tracking (dragging, growing, close boxes, controls) reads the mouse-up
// that follows in the event queue; without one the mouse is taken as released
// where it was pressed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/geometry.h"
#include "platform/resources.h"

namespace plat {

struct WindowRecord;
struct GrafPort;

// Control kinds (the procedure of a control).
enum ControlKind : int16_t {
  pushButProc = 0,
  checkBoxProc = 1,
  radioButProc = 2,
  scrollBarProc = 16,
  listBoxProc = 352,
  userPaneProc = 256,
};

// A control: a button, check box, radio button, scroll bar or list box of a window.
// A field added here is set in NewControl too, as one added to DialogItem is in
// GetNewDialog and one added to WindowRecord in TakeSpareWindow (windows.cpp): the
// records of the windows DisposeAllWindows took down are made again in place.
struct Control {
  WindowRecord* owner = nullptr;
  ControlKind kind = pushButProc;
  Rect rect;                 // local to the owner
  std::string title;
  int16_t value = 0, minimum = 0, maximum = 1;
  bool visible = true;
  uint8_t hilite = 0;        // 0 normal, 10/11 pressed part, 254 disabled, 255 inactive
  int item = 0;              // the dialog item it belongs to, 0 none
  int32_t refCon = 0;
  int16_t fontSize = 0;      // the size of its control font; 0: the owner's text size
  // A list box's rows and their selection; its value is the first row shown.
  std::vector<std::string> rows;
  std::vector<uint8_t> rowSelected;
  bool rowsClicked = false;  // a click changed the selection since the rows were set
  bool changed = false;      // since its dialog was filled from its first state (NoteControlChanged)
};
using ControlHandle = Control*;

// A dialog item; type -1 marks a number the dialog does not use.
struct DialogItem {
  int16_t type = -1;
  Rect rect;                 // local to the dialog
  std::string text;          // edit and static text; controls keep their title in the control
  bool enabled = true;
  bool visible = true;
  Control* control = nullptr;
  bool changed = false;      // since its dialog was filled from its first state (NoteItemChanged)
};

struct WindowRecord {
  uint32_t id = 0;           // unique; the message of its update and activate events
  int16_t resourceId = 0;
  bool isDialog = false;
  WindowStyle style = WindowStyle::Document;
  std::string title;
  Rect bounds;               // content area, global coordinates
  bool visible = false;
  bool hilited = false;      // the active window
  bool goAwayBox = false;
  bool growBox = false;
  int32_t refCon = 0;
  int16_t textFont = 0, textSize = 12;
  bool themeBackground = false;
  std::vector<std::unique_ptr<Control>> controls;   // in creation order
  std::vector<DialogItem> items;                    // item n at index n - 1
  int editField = 0;         // the edit-text item with the keyboard focus, 0 none
  int32_t selStart = 0, selEnd = 0;                 // the selection in that field
  int defaultItem = 1, cancelItem = 0;
  bool live = false;         // made and not yet disposed (the record itself is never freed)
  // The generation of the resources whose first state of this dialog (GetNewDialog)
  // its records were filled from, 0 once an item's control was disposed: a restart
  // takes such a dialog back as it is, but for the items and controls marked changed,
  // which it copies again. Every platform function that changes an item or an item's
  // control marks it (NoteItemChanged, NoteControlChanged).
  uint64_t firstStateKept = 0;
  std::vector<int> changedItems;                    // the items marked (an item and its control may each add it)
  std::shared_ptr<GrafPort> port;                   // its drawing port (platform/drawing.h), made on first use
  // A record made again from its resource after DisposeAllWindows keeps the records
  // of the controls it had, which NewControl fills in again in the order they were
  // made: a handle kept from before can only come back as the same control.
  struct SpareControls {
    std::vector<std::unique_ptr<Control>> records;
    std::size_t next = 0;
  } spareControls;
};
using WindowPtr = WindowRecord*;
using DialogPtr = WindowRecord*;

// Window part codes of FindWindow.
inline constexpr int16_t inDesk = 0;
inline constexpr int16_t inMenuBar = 1;
inline constexpr int16_t inSysWindow = 2;
inline constexpr int16_t inContent = 3;
inline constexpr int16_t inDrag = 4;
inline constexpr int16_t inGrow = 5;
inline constexpr int16_t inGoAway = 6;

inline constexpr int16_t kTitleBarHeight = 20;   // above the content of titled windows
inline constexpr int16_t kGrowBoxSize = 15;

// Creation from the resource file (null when the resource is missing); the new
// window goes in front of the others, hidden unless its resource says visible.
// Dialogs are made by GetNewDialog (platform/dialogs.h).
WindowPtr GetNewWindow(int16_t id);
WindowPtr NewWindowRecord(const Rect& bounds, const std::string& title, WindowStyle style, bool visible);
void DisposeWindow(WindowPtr w);
void DisposeAllWindows();                        // start-up again begins from nothing
// The text font and size of a window's port, and a dialog drawn on the theme's background.
void SetWindowTextStyle(WindowPtr w, int16_t font, int16_t size);
void SetThemeBackground(WindowPtr w, bool on);

// Order and visibility.
const std::vector<WindowPtr>& WindowList();      // front to back, hidden windows included
WindowPtr FrontWindow();                         // the first visible window, or null
// A window record is kept for the process once made (a disposed one is set aside
// for the next window of its resource), so that a pointer kept from before, from an
// earlier project too, can be read to tell that it is gone.
inline bool IsLiveWindow(WindowPtr w) { return w != nullptr && w->live; }
WindowPtr WindowById(uint32_t id);
void ShowWindow(WindowPtr w);
void HideWindow(WindowPtr w);                    // the next visible window becomes active
void SelectWindow(WindowPtr w);                  // to the front, active; the others inactive
void BringToFront(WindowPtr w);                  // to the front, highlight unchanged
void SendBehind(WindowPtr w, WindowPtr behind);  // just behind `behind`; null: to the back
void HiliteWindow(WindowPtr w, bool on);

// Geometry.
void MoveWindow(WindowPtr w, int16_t left, int16_t top, bool front);  // the content's global top-left
void SizeWindow(WindowPtr w, int16_t width, int16_t height);
Rect PortRect(WindowPtr w);                      // (0, 0, height, width)
Point LocalToGlobal(WindowPtr w, Point local);
Point GlobalToLocal(WindowPtr w, Point global);
void SetWTitle(WindowPtr w, const std::string& title);
std::string GetWTitle(WindowPtr w);

// The screen.
Rect ScreenBounds();                             // the main screen, menu bar included
int16_t GetMBarHeight();
Rect DesktopBounds();                            // the screen below the menu bar
void SetScreenSize(int16_t width, int16_t height);

// Hit testing and tracking.
int16_t FindWindow(Point global, WindowPtr* which);
Point TrackMouseUp(Point start);                 // where the mouse is released
bool DragWindow(WindowPtr w, Point start, const Rect& limits);   // true when it moved
int32_t GrowWindow(WindowPtr w, Point start, const Rect& sizeLimits);  // height << 16 | width, 0 unchanged
bool TrackGoAway(WindowPtr w, Point start);

// ---------------------------------------------------------------------------
// For platform/controls.cpp: the controls that the windows own, noted as they are
// made and disposed (a window's go with it), so that a handle is known live without
// a search through every window.
void NoteControlLive(const Control* c, bool live);
bool ControlNotedLive(const Control* c);
// An item or an item's control of a dialog that may differ now from the first state
// the dialog was filled from, which a restart must then copy again; a control of no
// item (made after its dialog) is made again by whoever made it and marks nothing.
inline void NoteItemChanged(WindowPtr d, DialogItem* it) {
  if (it->changed) return;
  it->changed = true;
  d->changedItems.push_back(static_cast<int>(it - d->items.data()) + 1);
}
inline void NoteControlChanged(Control* c) {
  if (c->changed || c->item == 0 || c->owner == nullptr) return;
  c->changed = true;
  c->owner->changedItems.push_back(c->item);
}
// Sets field to value and marks the control's dialog changed, when they differ.
template <typename T, typename V>
bool ChangeControlField(Control* c, T& field, const V& value) {
  if (field == value) return false;
  field = value;
  NoteControlChanged(c);
  return true;
}
// A control record for a new control of owner: the next of those it had before
// DisposeAllWindows when there is one (its texts keep their room, its fields as they
// were: NewControl sets every one), else a new one.
std::unique_ptr<Control> TakeSpareControl(WindowPtr owner);

// For platform/dialogs.cpp: a window or dialog of a resource, in front, with the
// resource's bounds, title, style and visibility. A dialog made again from the
// same resource finds its items' records as they were (their texts' room kept):
// GetNewDialog sets every one of them.
WindowPtr NewResourceWindow(int16_t id, bool isDialog, const WindowResource& r);

}  // namespace plat
