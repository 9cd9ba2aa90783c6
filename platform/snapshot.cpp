/*
 * Writes the state of the windows, controls and menus as indented text, reading the model without
 * changing it. ModelSnapshot puts the screen and cursor first, then the menu bar, then one block
 * per window. The small helpers turn kinds, rectangles and strings into fixed words and forms, and
 * states at their usual value are mostly left out, so a line grows only with what is special about
 * it.
 */
#include "platform/snapshot.h"

#include <sstream>

#include "platform/controls.h"
#include "platform/cursors.h"
#include "platform/dialogs.h"
#include "platform/macroman.h"
#include "platform/menus.h"

namespace plat {
namespace {

// Line ends and quotes are escaped so that a title with several lines still takes one line of the
// snapshot.
std::string Text(const std::string& macRoman) {
  std::string s = macroman::ToUtf8(macRoman);
  std::string out = "\"";
  for (const char c : s) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '"') out += "\\\"";
    else out += c;
  }
  return out + "\"";
}

// Top, left, bottom, right: the order of the resource text, not x before y.
std::string RectText(const Rect& r) {
  return "(" + std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
         std::to_string(r.right) + ")";
}

const char* StyleName(WindowStyle s) {
  switch (s) {
    case WindowStyle::Document: return "document";
    case WindowStyle::Dialog: return "dialog";
    case WindowStyle::Floating: return "floating";
    case WindowStyle::Modal: return "modal";
    case WindowStyle::Plain: return "plain";
  }
  return "?";
}

const char* ControlKindName(ControlKind k) {
  switch (k) {
    case pushButProc: return "button";
    case checkBoxProc: return "check";
    case radioButProc: return "radio";
    case scrollBarProc: return "scrollbar";
    case listBoxProc: return "list";
    case userPaneProc: return "pane";
  }
  return "control";
}

// Expects the type without the disabled bit: with itemDisable added no case would match and the
// result would be "item".
const char* ItemKindName(int16_t type) {
  switch (type) {
    case userItem: return "user";
    case kButtonItem: return "button";
    case kCheckBoxItem: return "check";
    case kRadioButtonItem: return "radio";
    case kControlItem: return "control";
    case statText: return "static";
    case editText: return "edit";
    case iconItem: return "icon";
    case picItem: return "picture";
    default: return "item";
  }
}

// A push button has no value worth showing, and only scroll bars and lists print their range, as
// in " value 3 of 0..10".
void ControlState(std::ostream& o, const Control& c) {
  if (c.kind != pushButProc) o << " value " << c.value;
  if (c.kind == scrollBarProc || c.kind == listBoxProc) o << " of " << c.minimum << ".." << c.maximum;
  if (!c.visible) o << " hidden";
  if (c.hilite == kControlInactivePart || c.hilite == kControlDisabledPart) o << " inactive";
  else if (c.hilite != 0) o << " hilite " << static_cast<int>(c.hilite);
}

}  // namespace

std::string WindowSnapshot(WindowPtr w) {
  std::ostringstream o;
  // Must come before the first use of w, since a window that is no longer live gives an empty text
  // instead of being read.
  if (!IsLiveWindow(w)) return "";
  o << (w->isDialog ? "dialog " : "window ") << Text(w->title) << " " << StyleName(w->style);
  if (w->resourceId) o << " resource " << w->resourceId;
  o << " " << RectText(w->bounds) << (w->visible ? " visible" : " hidden");
  if (w->hilited) o << " active";
  if (w->refCon) o << " refcon " << w->refCon;
  o << "\n";
  // Numbers may leave gaps; a missing item is skipped and the others keep their own numbers.
  for (int i = 1; i <= CountDITL(w); ++i) {
    const DialogItem* it = DialogItemAt(w, i);
    if (it == nullptr) continue;
    // Where an item has a control, the control's rectangle, title and visibility are shown in
    // place of the item's own.
    o << "  " << i << " " << ItemKindName(it->type) << " " << RectText(it->control ? it->control->rect : it->rect);
    o << " " << Text(it->control ? it->control->title : it->text);
    if (it->control) ControlState(o, *it->control);
    else if (!it->visible) o << " hidden";
    if (!it->enabled) o << " disabled";
    if (w->editField == i) o << " focus " << w->selStart << "-" << w->selEnd;
    o << "\n";
  }
  for (const auto& c : w->controls) {
    // Controls tied to a dialog item belong to the loop above; listing them here would show them
    // twice.
    if (c->item != 0) continue;
    o << "  control " << ControlKindName(c->kind) << " " << RectText(c->rect) << " " << Text(c->title);
    ControlState(o, *c);
    o << "\n";
  }
  return o.str();
}

std::string MenuBarSnapshot() {
  std::ostringstream o;
  for (MenuHandle m : MenuBar()) {
    o << "menu " << m->id << " " << Text(m->title) << (m->enabled ? "" : " disabled") << "\n";
    for (int i = 1; i <= CountMenuItems(m); ++i) {
      // Dereferenced without a test, which relies on i staying within 1 and CountMenuItems.
      const MenuItem& it = *MenuItemAt(m, i);
      o << "  " << i << " ";
      // A separator still takes a number, so the items after it keep their positions.
      if (it.separator) {
        o << "-\n";
        continue;
      }
      o << Text(it.text);
      // The key S with both modifiers prints as cmd-option-shift-S.
      if (it.key) o << " cmd-" << (it.option ? "option-" : "") << (it.shift ? "shift-" : "") << it.key;
      if (it.mark == kCheckMark) o << " checked";
      else if (it.mark) o << " mark " << Text(std::string(1, it.mark));
      if (!it.enabled) o << " disabled";
      o << "\n";
    }
  }
  return o.str();
}

std::string ModelSnapshot() {
  std::ostringstream o;
  const Rect s = ScreenBounds();
  o << "screen " << s.Width() << "x" << s.Height() << ", menu bar " << GetMBarHeight() << "\n";
  o << "cursor " << CursorName() << "\n";
  o << MenuBarSnapshot();
  for (WindowPtr w : WindowList()) o << WindowSnapshot(w);
  return o.str();
}

}  // namespace plat
