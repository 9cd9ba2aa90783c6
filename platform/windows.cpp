#include "platform/windows.h"

#include <algorithm>
#include <cstdint>

#include "platform/address_set.h"
#include "platform/drawing.h"

namespace plat {
namespace {

struct Model {
  std::vector<std::unique_ptr<WindowRecord>> owned;
  // The records that DisposeAllWindows took down, with their controls, for the
  // start-up made again to fill in: their texts and lists keep their room, so that
  // remaking some forty windows and their hundreds of controls allocates next to
  // nothing. The first made is at the back, as the next start-up asks for them; a
  // record is only made again from the resource it was made from, so that a handle
  // kept from before can't come back as another window.
  // A record DisposeWindow took down goes to the front, to be taken last.
  std::vector<std::unique_ptr<WindowRecord>> spareWindows;
  // Back to front: start-up puts some forty windows in front one after the other.
  std::vector<WindowPtr> order;
  std::vector<WindowPtr> list;    // front to back, made again on demand once order changed
  bool listStale = true;
  // The live controls, looked up at every call that takes one (a control's record
  // is freed when it is disposed).
  AddressSet liveControls;
  uint32_t nextId = 1;
  int16_t screenWidth = 1024, screenHeight = 768;
};

Model& model() {
  static Model m;
  return m;
}

bool Titled(const WindowRecord& w) {
  return w.style == WindowStyle::Document || w.style == WindowStyle::Dialog || w.style == WindowStyle::Floating;
}

// The title bar above the content of a titled window.
Rect TitleBar(const WindowRecord& w) {
  return Rect{static_cast<int16_t>(w.bounds.top - kTitleBarHeight), w.bounds.left, w.bounds.top, w.bounds.right};
}

Rect GoAwayBox(const WindowRecord& w) {
  const Rect t = TitleBar(w);
  return Rect{t.top, t.left, t.bottom, static_cast<int16_t>(t.left + kTitleBarHeight)};
}

Rect GrowBox(const WindowRecord& w) {
  return Rect{static_cast<int16_t>(w.bounds.bottom - kGrowBoxSize), static_cast<int16_t>(w.bounds.right - kGrowBoxSize),
              w.bounds.bottom, w.bounds.right};
}

void Remove(std::vector<WindowPtr>& v, WindowPtr w) { v.erase(std::remove(v.begin(), v.end(), w), v.end()); }

// The spare record last made from that resource, set back to a new record's state
// (items keeps its elements, their texts' room, for GetNewDialog to set every one);
// a new record when there is none.
std::unique_ptr<WindowRecord> TakeSpareWindow(int16_t resourceId, bool isDialog) {
  auto& spare = model().spareWindows;
  std::size_t k = spare.size();
  for (std::size_t i = spare.size(); i-- > 0;)
    if (spare[i]->resourceId == resourceId && spare[i]->isDialog == isDialog) {
      k = i;
      break;
    }
  if (k == spare.size()) return std::make_unique<WindowRecord>();
  std::unique_ptr<WindowRecord> w = std::move(spare[k]);
  spare.erase(spare.begin() + static_cast<std::ptrdiff_t>(k));
  if (!isDialog) w->items.clear();
  // Its controls become the ones NewControl fills in again.
  w->spareControls.records.swap(w->controls);
  w->spareControls.next = 0;
  // Every field but those MakeWindowRecord sets goes back to a new record's value;
  // firstStateKept stays for GetNewDialog to read.
  w->resourceId = 0;
  w->isDialog = false;
  w->hilited = false;
  w->goAwayBox = w->growBox = false;
  w->refCon = 0;
  w->textFont = 0;
  w->textSize = 12;
  w->themeBackground = false;
  w->controls.clear();   // what is left of the controls not made again
  w->editField = 0;
  w->selStart = w->selEnd = 0;
  w->defaultItem = 1;
  w->cancelItem = 0;
  w->port.reset();
  return w;
}

WindowPtr MakeWindowRecord(std::unique_ptr<WindowRecord> w, const Rect& bounds, const std::string& title,
                           WindowStyle style, bool visible) {
  Model& m = model();
  w->id = m.nextId++;
  w->bounds = bounds;
  w->title.assign(title);
  w->style = style;
  w->visible = visible;
  WindowPtr p = w.get();
  m.owned.push_back(std::move(w));
  m.order.push_back(p);
  m.listStale = true;
  p->live = true;
  return p;
}

}  // namespace

WindowPtr NewWindowRecord(const Rect& bounds, const std::string& title, WindowStyle style, bool visible) {
  return MakeWindowRecord(TakeSpareWindow(0, false), bounds, title, style, visible);
}

WindowPtr NewResourceWindow(int16_t id, bool isDialog, const WindowResource& r) {
  WindowPtr w = MakeWindowRecord(TakeSpareWindow(id, isDialog), r.bounds, r.title, r.style, r.visible);
  w->resourceId = id;
  w->isDialog = isDialog;
  return w;
}

WindowPtr GetNewWindow(int16_t id) {
  const WindowResource* r = GetWindowResource(id);
  if (r == nullptr) return nullptr;
  WindowPtr w = NewResourceWindow(id, false, *r);
  w->goAwayBox = r->goAway;
  w->growBox = r->grow;
  w->refCon = r->refCon;
  return w;
}

void DisposeWindow(WindowPtr w) {
  if (!IsLiveWindow(w)) return;
  Model& m = model();
  w->live = false;
  for (const auto& c : w->controls) m.liveControls.Erase(c.get());
  ForgetWindowPort(w);
  Remove(m.order, w);
  m.listStale = true;
  const auto at = std::find_if(m.owned.begin(), m.owned.end(), [w](const auto& p) { return p.get() == w; });
  if (at == m.owned.end()) return;
  m.spareWindows.insert(m.spareWindows.begin(), std::move(*at));
  m.owned.erase(at);
}

void DisposeAllWindows() {
  Model& m = model();
  // Last made first, so that the first made ends at the back of the spare list.
  for (auto w = m.owned.rbegin(); w != m.owned.rend(); ++w) {
    (*w)->live = false;
    ForgetWindowPort(w->get());
    m.spareWindows.push_back(std::move(*w));
  }
  m.order.clear();
  m.listStale = true;
  m.liveControls.Clear();
  m.owned.clear();
}

std::unique_ptr<Control> TakeSpareControl(WindowPtr owner) {
  WindowRecord::SpareControls& spare = owner->spareControls;
  while (spare.next < spare.records.size()) {
    std::unique_ptr<Control> c = std::move(spare.records[spare.next++]);
    if (c != nullptr) return c;
  }
  return std::make_unique<Control>();
}

void NoteControlLive(const Control* c, bool live) {
  if (live) model().liveControls.Insert(c);
  else model().liveControls.Erase(c);
}

bool ControlNotedLive(const Control* c) { return model().liveControls.Contains(c); }

const std::vector<WindowPtr>& WindowList() {
  Model& m = model();
  if (m.listStale) m.list.assign(m.order.rbegin(), m.order.rend());
  m.listStale = false;
  return m.list;
}

WindowPtr FrontWindow() {
  const auto& o = model().order;
  for (auto w = o.rbegin(); w != o.rend(); ++w)
    if ((*w)->visible) return *w;
  return nullptr;
}

WindowPtr WindowById(uint32_t id) {
  for (WindowPtr w : model().order)
    if (w->id == id) return w;
  return nullptr;
}

void SetWindowTextStyle(WindowPtr w, int16_t font, int16_t size) {
  if (!IsLiveWindow(w)) return;
  w->textFont = font;
  w->textSize = size;
}

void SetThemeBackground(WindowPtr w, bool on) {
  if (IsLiveWindow(w)) w->themeBackground = on;
}

void ShowWindow(WindowPtr w) {
  if (IsLiveWindow(w)) w->visible = true;
}

void HideWindow(WindowPtr w) {
  if (!IsLiveWindow(w) || !w->visible) return;
  const bool wasActive = w->hilited;
  w->visible = false;
  w->hilited = false;
  if (wasActive)
    if (WindowPtr next = FrontWindow()) next->hilited = true;
}

void SelectWindow(WindowPtr w) {
  if (!IsLiveWindow(w)) return;
  BringToFront(w);
  for (WindowPtr o : model().order) o->hilited = (o == w);
}

void BringToFront(WindowPtr w) {
  if (!IsLiveWindow(w)) return;
  auto& o = model().order;
  if (!o.empty() && o.back() == w) return;   // a message after a message: already there
  Remove(o, w);
  o.push_back(w);
  model().listStale = true;
}

void SendBehind(WindowPtr w, WindowPtr behind) {
  if (!IsLiveWindow(w) || w == behind) return;
  auto& o = model().order;
  Remove(o, w);
  auto at = std::find(o.begin(), o.end(), behind);
  o.insert(at == o.end() ? o.begin() : at, w);   // the one behind `behind` comes before it here
  model().listStale = true;
}

void HiliteWindow(WindowPtr w, bool on) {
  if (IsLiveWindow(w)) w->hilited = on;
}

void MoveWindow(WindowPtr w, int16_t left, int16_t top, bool front) {
  if (!IsLiveWindow(w)) return;
  const int16_t width = w->bounds.Width(), height = w->bounds.Height();
  w->bounds = Rect{top, left, static_cast<int16_t>(top + height), static_cast<int16_t>(left + width)};
  if (front) SelectWindow(w);
}

void SizeWindow(WindowPtr w, int16_t width, int16_t height) {
  if (!IsLiveWindow(w)) return;
  w->bounds.right = static_cast<int16_t>(w->bounds.left + std::max<int16_t>(width, 0));
  w->bounds.bottom = static_cast<int16_t>(w->bounds.top + std::max<int16_t>(height, 0));
}

Rect PortRect(WindowPtr w) {
  if (!IsLiveWindow(w)) return Rect{};
  return Rect{0, 0, w->bounds.Height(), w->bounds.Width()};
}

Point LocalToGlobal(WindowPtr w, Point p) {
  if (!IsLiveWindow(w)) return p;
  return Point{static_cast<int16_t>(p.v + w->bounds.top), static_cast<int16_t>(p.h + w->bounds.left)};
}

Point GlobalToLocal(WindowPtr w, Point p) {
  if (!IsLiveWindow(w)) return p;
  return Point{static_cast<int16_t>(p.v - w->bounds.top), static_cast<int16_t>(p.h - w->bounds.left)};
}

void SetWTitle(WindowPtr w, const std::string& title) {
  if (IsLiveWindow(w)) w->title = title;
}

std::string GetWTitle(WindowPtr w) { return IsLiveWindow(w) ? w->title : std::string(); }

Rect ScreenBounds() { return Rect{0, 0, model().screenHeight, model().screenWidth}; }
int16_t GetMBarHeight() { return 20; }

Rect DesktopBounds() {
  Rect r = ScreenBounds();
  r.top = GetMBarHeight();
  return r;
}

void SetScreenSize(int16_t width, int16_t height) {
  model().screenWidth = std::max<int16_t>(width, 100);
  model().screenHeight = std::max<int16_t>(height, 100);
}

int16_t FindWindow(Point p, WindowPtr* which) {
  if (which) *which = nullptr;
  const auto& o = model().order;
  for (auto at = o.rbegin(); at != o.rend(); ++at) {
    WindowPtr w = *at;
    if (!w->visible) continue;
    if (Titled(*w) && TitleBar(*w).Contains(p)) {
      if (which) *which = w;
      return w->goAwayBox && GoAwayBox(*w).Contains(p) ? inGoAway : inDrag;
    }
    if (w->bounds.Contains(p)) {
      if (which) *which = w;
      return w->growBox && GrowBox(*w).Contains(p) ? inGrow : inContent;
    }
  }
  if (p.v >= 0 && p.v < GetMBarHeight()) return inMenuBar;
  return inDesk;
}

Point TrackMouseUp(Point start) {
  Event e;
  if (GetNextEvent(MaskOf(mouseUp), &e)) return e.where;
  SetButtonDown(false);
  return start;
}

bool DragWindow(WindowPtr w, Point start, const Rect& limits) {
  if (!IsLiveWindow(w)) return false;
  Point end = TrackMouseUp(start);
  // The pointer stays within the limits, as the drag outline does.
  end.v = std::clamp(end.v, limits.top, static_cast<int16_t>(limits.bottom - 1));
  end.h = std::clamp(end.h, limits.left, static_cast<int16_t>(limits.right - 1));
  const int dv = end.v - start.v, dh = end.h - start.h;
  if (dv == 0 && dh == 0) return false;
  MoveWindow(w, ClampShort(w->bounds.left + dh), ClampShort(w->bounds.top + dv), false);
  return true;
}

int32_t GrowWindow(WindowPtr w, Point start, const Rect& sizeLimits) {
  if (!IsLiveWindow(w)) return 0;
  const Point end = TrackMouseUp(start);
  const int width = std::clamp<int>(w->bounds.Width() + end.h - start.h, sizeLimits.left, sizeLimits.right);
  const int height = std::clamp<int>(w->bounds.Height() + end.v - start.v, sizeLimits.top, sizeLimits.bottom);
  if (width == w->bounds.Width() && height == w->bounds.Height()) return 0;
  return static_cast<int32_t>((static_cast<uint32_t>(height) << 16) | static_cast<uint32_t>(width));
}

bool TrackGoAway(WindowPtr w, Point start) {
  if (!IsLiveWindow(w)) return false;
  return GoAwayBox(*w).Contains(TrackMouseUp(start));
}

}  // namespace plat
