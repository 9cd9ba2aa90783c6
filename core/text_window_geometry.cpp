// The geometry of a text window: its view rectangle and visible lines, and the
// vertical scrolling that follows the selection.

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "core/memory.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/controls.h"
#include "platform/text_engine.h"
#include "platform/windows.h"

namespace {

bool HasText(int w) { return IsWindowIndex(w) && Editable[w] && TEH[w] != nullptr && Window[w] != nullptr; }

// The scroll bar counts lines, not pixels, so its value is the index of the first visible line.
int ScrollValue(int w) { return vScroll[w] ? plat::GetControlValue(vScroll[w]) : 0; }

}  // namespace

// Works inwards from the window's port, then sets linesInFolder before AdjustTextInWindow, which
// reads it.
int SetViewRect(int w) {
  if (!HasText(w)) return 0;
  plat::Rect r = plat::PortRect(Window[w]);
  auto add = [](int16_t& v, int d) { v = plat::ClampShort(v + d); };
  if (HasFields[w]) {
    add(r.top, 2);
    add(r.left, 2);
    add(r.bottom, -2);
    add(r.right, -2);
  }
  if (OKvScroll[w]) {
    add(r.right, -15);
    if (!(RunningOnOSX && Freebottom[w] == 0)) add(r.bottom, -(Freebottom[w] + 16));
  }
  const int lh = LineHeight(w);
  // Only whole lines are shown: a height of 100 with 12-pixel lines gives 98 / 12 = 8 lines and a
  // bottom at top + 97. When not even one line fits, the height stays as it is and the count
  // becomes 1.
  int lines = (r.Height() - 2) / lh;
  if (lines >= 1) r.bottom = plat::ClampShort(r.top + lh * lines + 1);
  else lines = 1;
  linesInFolder[w] = lines;
  if (w == wMessage) {
    add(r.left, 16);
    add(r.right, -16);
  }
  plat::Rect dest = r;
  add(dest.left, 4);
  add(dest.right, -4);
  if (lines > 1) {
    add(dest.top, 1);
    add(dest.bottom, -1);
  }
  SetTextViewRect(r, TEH[w]);
  SetTextDestRect(dest, TEH[w]);
  AdjustTextInWindow(w);
  return 1;
}

int AdjustTextInWindow(int w) {
  if (!HasText(w)) return 0;
  const plat::LongRect view = TEH[w]->ViewRect();
  // The 1 matches the top inset SetViewRect gives dest. With a view top of 2, 12-pixel lines and
  // scroll value 3, the text's top belongs at 2 + 1 - 36 = -33. Only the difference is scrolled,
  // so a second call moves nothing.
  const int32_t wanted = view.top + (linesInFolder[w] > 1 ? 1 : 0) - ScrollValue(w) * LineHeight(w);
  TextScroll(0, wanted - TEH[w]->DestRect().top, TEH[w]);
  return 1;
}

int SetVScroll(int w) {
  if (!HasText(w) || vScroll[w] == nullptr) return 0;
  const plat::TextEngine& te = *TEH[w];
  const bool endsWithReturn = te.Length() > 0 && te.CharAt(te.Length() - 1) == '\r';
  // The engine counts the empty line after a final return; the lines of text don't.
  const int32_t lines = te.LineCount() - (endsWithReturn ? 1 : 0);
  // The empty last line must be reachable too: 30 engine lines ending in a return, 8 visible, give
  // 29 - 8 + 1 = 22.
  const int32_t maximum = lines - linesInFolder[w] + (endsWithReturn ? 1 : 0);
  plat::SetControlMaximum(vScroll[w], static_cast<int16_t>(std::clamp<int32_t>(maximum, 0, INT16_MAX)));
  return 1;
}

ReturnCode ShowSelect(int mode, int w) {
  if (!IsWindowIndex(w)) {
    if (Beta) {
      char line[kMessageSize];
      std::snprintf(line, sizeof line, "Err. ShowSelect(). w = %ld. ", static_cast<long>(w));
      Alert1(line);
    }
    return 0;
  }
  if (!HasText(w)) {
    // A graphic window redraws its diagrams and pictures; headless they are shown from their records.
    return GrafWindow[w] ? OK : 0;
  }
  Activate(TEH[w]);
  // The maximum must fit the present text before a new scroll value is set.
  SetVScroll(w);
  if (vScroll[w] == nullptr) return OK;
  const plat::TextEngine& te = *TEH[w];
  const int v = ScrollValue(w);
  const int visible = linesInFolder[w];
  const int32_t selStart = te.SelStart(), selEnd = te.SelEnd();
  if (selStart >= te.LineStart(v) && selEnd < te.LineStart(v + visible)) return OK;
  const int s = te.LineOfOffset(selStart), e = te.LineOfOffset(selEnd);
  int first = v;
  if (e - s + 1 < visible) first = s - (visible + s - e - 1) / 2;   // the selected lines in the middle
  else if (mode == 0 || mode == 1) first = s - (visible - 1) / 2;
  else if (mode == 2) first = e - (visible - 1) / 2;
  plat::SetControlValue(vScroll[w], static_cast<int16_t>(std::clamp(first, 0, static_cast<int>(INT16_MAX))));
  AdjustTextInWindow(w);
  return OK;
}
