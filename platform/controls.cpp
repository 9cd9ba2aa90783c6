/*
 * Makes, changes, finds and tracks the controls of a window. The window owns the records and
 * callers hold bare handles, so a function given a handle first checks that it is live, and
 * otherwise does nothing or gives an empty result. A click goes through FindControl or the
 * dialog's own item search to TrackControl, which decides whether it counts; ClickControl and
 * ClickListRow only post mouse events that then take that path. List boxes share the record, their
 * value being the first row shown.
 */
#include "platform/controls.h"

#include <algorithm>
#include <cstdint>

namespace plat {
namespace {

constexpr int16_t kArrowSize = 16;

// The part of a scroll bar under a local point.
int16_t ScrollBarPart(const Control& c, Point p) {
  // The longer side gives the axis; a square bar counts as vertical.
  const bool vertical = c.rect.Height() >= c.rect.Width();
  const int length = vertical ? c.rect.Height() : c.rect.Width();
  const int at = vertical ? p.v - c.rect.top : p.h - c.rect.left;
  if (at < kArrowSize) return kControlUpButtonPart;
  if (at >= length - kArrowSize) return kControlDownButtonPart;
  // Two arrows and the thumb, each kArrowSize long, are taken off.
  const int track = length - 3 * kArrowSize;   // room left for the thumb to move in
  const int range = c.maximum - c.minimum;
  // With length 148, range 0 to 100 and value 50, track is 100 and thumb 66: points 16 to 65 page
  // up, 66 to 81 are the thumb, 82 to 131 page down. An empty range, which would divide by zero,
  // or a bar too short for a track leaves the thumb against the first arrow.
  const int thumb = kArrowSize + (range > 0 && track > 0 ? (c.value - c.minimum) * track / range : 0);
  if (at < thumb) return kControlPageUpPart;
  if (at >= thumb + kArrowSize) return kControlPageDownPart;
  return kControlIndicatorPart;
}

int16_t PartAt(const Control& c, Point p) {
  if (!c.rect.Contains(p)) return kControlNoPart;
  switch (c.kind) {
    case pushButProc: return kControlButtonPart;
    case checkBoxProc:
    case radioButProc: return kControlCheckBoxPart;
    case scrollBarProc: return ScrollBarPart(c, p);
    // List boxes come here: the whole rectangle is one part, and TrackControl works out the row.
    default: return kControlIndicatorPart;
  }
}

}  // namespace

ControlHandle NewControl(WindowPtr owner, const Rect& r, const std::string& title, bool visible, int16_t value,
                         int16_t minimum, int16_t maximum, ControlKind kind, int32_t refCon) {
  if (!IsLiveWindow(owner)) return nullptr;
  // Every field is set: the record may be one set aside by DisposeAllWindows.
  std::unique_ptr<Control> c = TakeSpareControl(owner);
  c->owner = owner;
  c->kind = kind;
  c->rect = r;
  c->title.assign(title);
  c->minimum = minimum;
  // A maximum below the minimum is raised to it, because std::clamp needs its bounds in order.
  c->maximum = std::max(minimum, maximum);
  c->value = std::clamp(value, c->minimum, c->maximum);
  c->visible = visible;
  c->hilite = 0;
  // 0 means no dialog item; GetNewDialog writes the item's number after this returns, and
  // DisposeControl tests it.
  c->item = 0;
  c->refCon = refCon;
  c->fontSize = 0;
  c->rows.clear();
  c->rowSelected.clear();
  c->rowsClicked = false;
  c->changed = false;
  ControlHandle h = c.get();
  // The window owns the record from here on. The handle survives growth of the array, which holds
  // pointers and not the records themselves.
  owner->controls.push_back(std::move(c));
  NoteControlLive(h, true);
  return h;
}

// A control kept after it or its window was disposed is no longer there to read: it
// is looked for among the live ones, never read through.
bool IsLiveControl(ControlHandle c) { return c != nullptr && ControlNotedLive(c); }

void DisposeControl(ControlHandle c) {
  if (!IsLiveControl(c)) return;
  WindowPtr w = c->owner;
  if (c->item != 0) w->firstStateKept = 0;   // a restart copies its dialog whole
  // Items point at their control without owning it, so the pointer is cleared before the record
  // goes.
  for (DialogItem& item : w->items)
    if (item.control == c) item.control = nullptr;
  NoteControlLive(c, false);
  auto& v = w->controls;
  // This frees the record; from here c may only be compared, not read through.
  v.erase(std::remove_if(v.begin(), v.end(), [c](const auto& p) { return p.get() == c; }), v.end());
}

// Each setter below writes through ChangeControlField, which marks the control's
// dialog changed only when a value really changes (start-up sets many to what they
// are already).

int16_t GetControlValue(ControlHandle c) { return IsLiveControl(c) ? c->value : 0; }
void SetControlValue(ControlHandle c, int16_t value) {
  if (IsLiveControl(c)) ChangeControlField(c, c->value, std::clamp(value, c->minimum, c->maximum));
}
int16_t GetControlMinimum(ControlHandle c) { return IsLiveControl(c) ? c->minimum : 0; }
int16_t GetControlMaximum(ControlHandle c) { return IsLiveControl(c) ? c->maximum : 0; }

// Raising the minimum past the maximum takes the maximum and the value along: 0 to 10 with value
// 5, given 20, becomes 20 to 20 with value 20.
void SetControlMinimum(ControlHandle c, int16_t v) {
  if (!IsLiveControl(c)) return;
  ChangeControlField(c, c->minimum, v);
  ChangeControlField(c, c->maximum, std::max(c->maximum, v));
  ChangeControlField(c, c->value, std::clamp(c->value, c->minimum, c->maximum));
}

// A maximum below the minimum becomes the minimum. The value is clamped last, against the new
// range.
void SetControlMaximum(ControlHandle c, int16_t v) {
  if (!IsLiveControl(c)) return;
  ChangeControlField(c, c->maximum, std::max(v, c->minimum));
  ChangeControlField(c, c->value, std::clamp(c->value, c->minimum, c->maximum));
}

std::string GetControlTitle(ControlHandle c) { return IsLiveControl(c) ? c->title : std::string(); }
void SetControlTitle(ControlHandle c, const std::string& title) {
  if (IsLiveControl(c)) ChangeControlField(c, c->title, title);
}

void HiliteControl(ControlHandle c, int16_t part) {
  // Clamped before it is narrowed: 300 becomes 255, where the cast alone would give 44.
  if (IsLiveControl(c)) ChangeControlField(c, c->hilite, static_cast<uint8_t>(std::clamp<int16_t>(part, 0, 255)));
}

void ShowControl(ControlHandle c) {
  if (IsLiveControl(c)) ChangeControlField(c, c->visible, true);
}
void HideControl(ControlHandle c) {
  if (IsLiveControl(c)) ChangeControlField(c, c->visible, false);
}

void MoveControl(ControlHandle c, int16_t left, int16_t top) {
  if (!IsLiveControl(c)) return;
  const int16_t w = c->rect.Width(), h = c->rect.Height();
  ChangeControlField(c, c->rect, Rect{top, left, static_cast<int16_t>(top + h), static_cast<int16_t>(left + w)});
}

void SizeControl(ControlHandle c, int16_t width, int16_t height) {
  if (!IsLiveControl(c)) return;
  Rect r = c->rect;
  r.right = static_cast<int16_t>(r.left + width);
  r.bottom = static_cast<int16_t>(r.top + height);
  ChangeControlField(c, c->rect, r);
}

void SetControlFontSize(ControlHandle c, int16_t size) {
  if (IsLiveControl(c)) ChangeControlField(c, c->fontSize, size);
}

// Both dimming codes, 254 and 255, count as inactive; a highlight on another part leaves the
// control active.
bool IsControlActive(ControlHandle c) {
  return IsLiveControl(c) && c->hilite != kControlInactivePart && c->hilite != kControlDisabledPart;
}
bool IsControlVisible(ControlHandle c) { return IsLiveControl(c) && c->visible; }

int16_t FindControl(Point local, WindowPtr w, ControlHandle* which) {
  if (which) *which = nullptr;
  if (!IsLiveWindow(w)) return kControlNoPart;
  // The control made last lies on top.
  for (auto it = w->controls.rbegin(); it != w->controls.rend(); ++it) {
    Control& c = **it;
    // Hidden and dimmed controls are passed over, so the point can reach one lying beneath.
    if (!c.visible || !IsControlActive(&c)) continue;
    const int16_t part = PartAt(c, local);
    if (part != kControlNoPart) {
      if (which) *which = &c;
      return part;
    }
  }
  return kControlNoPart;
}

// A press counts only when it is released on the part where it began: down on an arrow and up on
// the thumb gives 0. Values of scroll bars, check boxes and radio buttons are left to the caller;
// only a list's selection changes here.
int16_t TrackControl(ControlHandle c, Point startLocal) {
  if (!IsLiveControl(c)) return kControlNoPart;
  const int16_t pressed = PartAt(*c, startLocal);
  const Point end = GlobalToLocal(c->owner, TrackMouseUp(LocalToGlobal(c->owner, startLocal)));
  if (PartAt(*c, end) != pressed) return kControlNoPart;
  if (c->kind == listBoxProc && pressed != kControlNoPart) {
    // The row comes from the press, not the release: with row 3 shown first, a press 40 pixels
    // below the top gives 3 + 40 / 16 = 5. Below the last row nothing is selected, though the part
    // is still returned.
    const int32_t row = c->value + (startLocal.v - c->rect.top) / kListRowHeight;
    if (row >= 0 && row < static_cast<int32_t>(c->rows.size())) {
      SetListRowSelected(c, row, !IsListRowSelected(c, row));
      ChangeControlField(c, c->rowsClicked, true);
    }
  }
  return pressed;
}

void SetListRows(ControlHandle c, const std::vector<std::string>& rows) {
  if (!IsLiveControl(c)) return;
  // The flags are replaced whole, outside ChangeControlField, so the change is noted by hand, and
  // only if a row was selected or the number of rows differs.
  const bool noneSelected = std::find(c->rowSelected.begin(), c->rowSelected.end(), 1) == c->rowSelected.end();
  if (!noneSelected || c->rowSelected.size() != rows.size()) NoteControlChanged(c);
  c->rowSelected.assign(rows.size(), 0);
  ChangeControlField(c, c->rows, rows);
  ChangeControlField(c, c->value, 0);
  ChangeControlField(c, c->rowsClicked, false);
}

void SetListRowSelected(ControlHandle c, int32_t row, bool selected) {
  if (!IsLiveControl(c) || row < 0 || row >= static_cast<int32_t>(c->rowSelected.size())) return;
  ChangeControlField(c, c->rowSelected[static_cast<std::size_t>(row)], static_cast<uint8_t>(selected ? 1 : 0));
}

void SetListFirstRowShown(ControlHandle c, int16_t row) {
  // Writes the value directly: GetNewDialog gives a list a maximum of 0, to which SetControlValue
  // would clamp the row.
  if (IsLiveControl(c) && row >= 0 && row < static_cast<int32_t>(c->rows.size())) ChangeControlField(c, c->value, row);
}

bool ListRowsClicked(ControlHandle c) { return IsLiveControl(c) && c->rowsClicked; }
void ForgetListRowsClicked(ControlHandle c) {
  if (IsLiveControl(c)) ChangeControlField(c, c->rowsClicked, false);
}

bool IsListRowSelected(ControlHandle c, int32_t row) {
  if (!IsLiveControl(c) || row < 0 || row >= static_cast<int32_t>(c->rowSelected.size())) return false;
  return c->rowSelected[static_cast<std::size_t>(row)] != 0;
}

int32_t ListRowNamed(ControlHandle c, const std::string& text) {
  if (!IsLiveControl(c)) return -1;
  for (std::size_t i = 0; i < c->rows.size(); ++i)
    if (c->rows[i] == text) return static_cast<int32_t>(i);
  return -1;
}

void ClickListRow(ControlHandle c, int32_t row) {
  if (!IsLiveControl(c) || row < 0 || row >= static_cast<int32_t>(c->rows.size())) return;
  // Whole rows that fit, but at least one, so that a box lower than a row still scrolls properly.
  const int32_t shown = std::max<int32_t>(1, (c->rect.bottom - c->rect.top) / kListRowHeight);
  if (row < c->value || row >= c->value + shown)
    ChangeControlField(c, c->value, static_cast<int16_t>(std::min<int32_t>(row, INT16_MAX)));
  // The middle of the row, which TrackControl turns back into its number: row 5 with 3 shown first
  // lies 2 * 16 + 8 = 40 below the top. The value must therefore stay as it is until the posted
  // click is handled.
  const Point at{static_cast<int16_t>(c->rect.top + (row - c->value) * kListRowHeight + kListRowHeight / 2),
                 static_cast<int16_t>((c->rect.left + c->rect.right) / 2)};
  const Point where = LocalToGlobal(c->owner, at);
  PostMouseDown(where, 0);
  PostMouseUp(where);
}

void ClickControl(ControlHandle c, uint16_t modifiers) {
  if (!IsLiveControl(c)) return;
  const Point centre{static_cast<int16_t>((c->rect.top + c->rect.bottom) / 2),
                     static_cast<int16_t>((c->rect.left + c->rect.right) / 2)};
  // The events carry a place and not the control, so whatever lies there when they are handled
  // takes the click.
  const Point where = LocalToGlobal(c->owner, centre);
  PostMouseDown(where, modifiers);
  PostMouseUp(where);
}

}  // namespace plat
