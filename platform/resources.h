#pragma once
// The resource file: string lists, menus, windows, dialogs with their items,
// alerts and cursors, written as text in resources/*.qmr and compiled into the
// binary. They are served in the forms the callers expect: a string list as a
// count and its strings (also as the classic block: a 16-bit count, then each
// string as a length byte and its bytes), a dialog as its numbered items with
// kind, rectangle and text. Texts are UTF-8 in the files and Mac Roman here.
//
// The text format, one declaration per line ('#' starts a comment outside quotes;
// every file ends with a newline; quoted texts take \" \\ \r \n \t and \xHH):
//
//   strings ID                          a string list, ended by "end"
//     "text"
//   menu ID "title"                     a menu, ended by "end"
//     item "text" [key C] [option] [shift] [disabled] [mark C]
//     separator
//   window ID "title" T L B R [style] [visible] [goaway] [grow] [refcon N]
//   dialog ID "title" T L B R [style] [visible] [goaway] [refcon N]
//          [panel KIND LIST RIGHT BOTTOM LEFTSLOT TOPSLOT]   items follow, ended by "end"
//   alert ID T L B R [default N] [cancel N]                  items follow, ended by "end"
//     N KIND T L B R ["text"] [disabled] [hidden] [value V]
//     N1-N2[/STEP] KIND T L B R ["text"] (across DH COUNT [down DV] | down DV COUNT [across DH])
//   cursor ID "name" [hotspot V H]
//
// T L B R are top, left, bottom, right: global for windows, local to the dialog
// for items. Styles: document, dialog, floating, modal, plain. Item kinds: button,
// check, radio, control, static, edit, user, icon, picture. A range lays out the
// items N1, N1+STEP ... N2 from the rectangle of the first, row by row (across) or
// column by column (down); its text may hold %n (the item number), %i (1, 2 ...
// within the range), %A and %a (the letter of that rank) and %%. A panel clause
// writes the reference constant of a button panel: KIND radio, push or check; the
// titles come from string list 300 + LIST; RIGHT and BOTTOM limits in pixels (0:
// the window's); LEFTSLOT and TOPSLOT in units of 64 pixels.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/memory.h"

namespace plat {

inline constexpr int resNotFound = -192;   // ResError after a failed look-up
inline constexpr int resFNotFound = -193;

enum class WindowStyle { Document, Dialog, Floating, Modal, Plain };

// Dialog item types (the type of an item, without the disabled bit).
inline constexpr int16_t userItem = 0;
inline constexpr int16_t ctrlItem = 4;
inline constexpr int16_t btnCtrl = 0;
inline constexpr int16_t chkCtrl = 1;
inline constexpr int16_t radCtrl = 2;
inline constexpr int16_t resCtrl = 3;
inline constexpr int16_t statText = 8;
inline constexpr int16_t editText = 16;
inline constexpr int16_t iconItem = 32;
inline constexpr int16_t picItem = 64;
inline constexpr int16_t itemDisable = 128;
inline constexpr int16_t kButtonItem = ctrlItem + btnCtrl;
inline constexpr int16_t kCheckBoxItem = ctrlItem + chkCtrl;
inline constexpr int16_t kRadioButtonItem = ctrlItem + radCtrl;
inline constexpr int16_t kControlItem = ctrlItem + resCtrl;

struct StringListResource {
  int16_t id = 0;
  std::vector<std::string> strings;
};

struct MenuItemResource {
  std::string text;
  char key = 0;            // command-key equivalent, 0 none
  bool option = false;     // the key needs the option modifier too
  bool shift = false;
  bool enabled = true;
  bool separator = false;
  char mark = 0;
};

struct MenuResource {
  int16_t id = 0;
  std::string title;
  std::vector<MenuItemResource> items;   // item 1 first
};

struct ItemResource {
  int number = 0;          // 1-based
  int16_t type = statText;
  Rect rect;
  std::string text;
  bool enabled = true;
  bool visible = true;
  int16_t value = 0;
};

// A window, a dialog (with items) or an alert (items, default and cancel buttons).
struct WindowResource {
  enum Kind { Window, Dialog, Alert };
  Kind kind = Window;
  int16_t id = 0;
  std::string title;
  Rect bounds;
  WindowStyle style = WindowStyle::Document;
  bool visible = false;
  bool goAway = false;
  bool grow = false;
  int32_t refCon = 0;
  int defaultItem = 1;
  int cancelItem = 0;
  std::vector<ItemResource> items;   // in item order; numbers may leave gaps
};

struct CursorResource {
  int16_t id = 0;
  std::string name;
  int16_t hotV = 0, hotH = 0;
};

// Look-ups: null and ResError() = resNotFound when there is none.
const StringListResource* GetStringList(int16_t id);
const MenuResource* GetMenuResource(int16_t id);
const WindowResource* GetWindowResource(int16_t id);
const WindowResource* GetDialogResource(int16_t id);
const WindowResource* GetAlertResource(int16_t id);
const CursorResource* GetCursorResource(int16_t id);
int ResError();

// String i (1-based) of list id, or "" when there is none.
std::string GetIndString(int16_t id, int index);
// The classic form of a string list: a block holding a 16-bit count, then each string
// as a length byte and its bytes. Null when the list is missing; ReleaseResource frees it.
Handle GetStringListBlock(int16_t id);
void ReleaseResource(Handle h);

// Ids of every resource of a kind, in increasing order (tests and front ends).
std::vector<int16_t> StringListIds();
std::vector<int16_t> MenuIds();
std::vector<int16_t> DialogIds();

// The reference constant of a button panel (see the panel clause above).
int32_t PanelRefCon(int kind, int list, int right, int bottom, int leftSlot, int topSlot);

// The problems met while reading the resource text ("line N: ..."), empty when none.
const std::vector<std::string>& ResourceProblems();

// Tests: more resource text, whose declarations replace those of the same kind and id;
// ResetResources goes back to the resources compiled into the binary.
void AddResourceText(const std::string& utf8Text);
void RemoveResource(const std::string& kind, int16_t id);   // kind: strings, menu, window, dialog, alert, cursor
void ResetResources();
// Changes whenever one of the three above changes the resources: what was made from
// them once (a dialog's first state) may be kept while it stays the same.
uint64_t ResourcesGeneration();

}  // namespace plat
