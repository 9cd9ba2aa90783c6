// The scroll bars: the arrows and page parts of text and graphic windows, and the
// scroll ranges and offsets of the drawing in a graphic window.

#include <algorithm>

#include "core/picture_slots.h"
#include "core/return_code.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/controls.h"
#include "platform/text_engine.h"
#include "platform/windows.h"

namespace {

// The null test comes first because windows without a bar hold null in the table, and a null
// control would match one of them.
int IndexOfBar(const plat::Control* c, plat::Control* const bars[WMAX]) {
  if (c == nullptr) return WMAX;
  for (int w = 0; w < WMAX; ++w)
    if (bars[w] == c) return w;
  return WMAX;
}

bool EmptyExtent(int min, int max) { return min > max; }

// Moves the bar, then lets the contents follow it. A text page is the lines in view less one, kept
// for continuity: a view 200 high with text size 10 gives 19. A drawing pages by half the port.
ReturnCode Scroll(plat::Control* c, int part, int w, bool vertical) {
  const plat::Rect port = plat::PortRect(Window[w]);
  int page = 1;
  if (Editable[w] && TEH[w] != nullptr) {
    const int viewHeight = TEH[w]->ViewRect().Height();
    page = viewHeight / std::max(WindowTextSize[w], 1) - 1;
  } else {
    page = (vertical ? port.Height() : port.Width()) / 2;
  }
  // A very low view would give a page of 0 or less, and the page parts would then stand still or
  // run backwards.
  page = std::max(page, 1);
  const int value = plat::GetControlValue(c), maximum = plat::GetControlMaximum(c);
  int next = value;
  switch (part) {
    case plat::kControlUpButtonPart: if (value > 0) next = value - 1; break;
    case plat::kControlDownButtonPart: if (value < maximum) next = value + 1; break;
    case plat::kControlPageUpPart: if (value > 0) next = value - page; break;
    case plat::kControlPageDownPart: if (value < maximum) next = value + page; break;
    default: return OK;
  }
  // The bar must be set first, since AdjustGraph reads the new position back from it.
  plat::SetControlValue(c, plat::ClampShort(next));
  if (Editable[w] && TEH[w] != nullptr) AdjustTextInWindow(w);
  else AdjustGraph(1, w, c);
  return OK;
}

}  // namespace

ReturnCode vScrollProc(plat::Control* c, int part) {
  const int w = IndexOfBar(c, vScroll);
  if (w == WMAX || Window[w] == nullptr) return 0;
  return Scroll(c, part, w, true);
}

ReturnCode hScrollProc(plat::Control* c, int part) {
  const int w = IndexOfBar(c, hScroll);
  if (w == WMAX || Window[w] == nullptr) return 0;
  return Scroll(c, part, w, false);
}

// The range is what the extent has beyond the port, plus 4: an extent of 0 to 500 in a port 300
// high gives 204. Only the difference of the limits counts, so a drawing already scrolled keeps
// its range.
ReturnCode SetMaxControlValues(int w, const plat::Rect& extents) {
  if (!IsWindowIndex(w) || Window[w] == nullptr) return 0;
  const plat::Rect port = plat::PortRect(Window[w]);
  auto range = [](int min, int max, int size) { return EmptyExtent(min, max) ? 0 : std::max(max - min - size + 4, 0); };
  if (vScroll[w])
    plat::SetControlMaximum(vScroll[w], plat::ClampShort(range(extents.top, extents.bottom, port.Height())));
  if (hScroll[w])
    plat::SetControlMaximum(hScroll[w], plat::ClampShort(range(extents.left, extents.right, port.Width())));
  return OK;
}

// The pictures and the diagram of the window move with its extent.
ReturnCode OffsetGraphs(int w, int dh, int dv) {
  if (!IsWindowIndex(w)) return 0;
  OffsetPictures(w, dh, dv);
  // An empty extent stays as it is: its limits start at the ends of the integer range, where
  // adding an offset could overflow.
  if (!EmptyExtent(Vmin[w], Vmax[w])) {
    Vmin[w] += dv;
    Vmax[w] += dv;
  }
  if (!EmptyExtent(Hmin[w], Hmax[w])) {
    Hmin[w] += dh;
    Hmax[w] += dh;
  }
  Vzero[w] += dv;
  Hzero[w] += dh;
  return OK;
}

// Shifts the drawing by the difference between the offset already applied and the bar's value.
// With SlideV 10 and the bar at 30 it moves by -20, that is up; a second call then moves it by 0.
ReturnCode AdjustGraph(int redraw, int w, plat::Control* c) {
  if (!IsWindowIndex(w) || c == nullptr) return 0;
  const int value = plat::GetControlValue(c);
  if (c == vScroll[w]) {
    OffsetGraphs(w, 0, SlideV[w] - value);
    SlideV[w] = value;
  } else if (c == hScroll[w]) {
    OffsetGraphs(w, SlideH[w] - value, 0);
    SlideH[w] = value;
  } else {
    return 0;
  }
  if (redraw) ShowSelect(1, w);
  return OK;
}
