// Placing, moving and growing windows within the screen, and the relayout of their
// contents after a change of size.

#include <algorithm>

#include "core/engine_state.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/controls.h"
#include "platform/windows.h"

namespace {

constexpr int kMessageHeight = 12;   // the Message and Info windows are one line high

// Takes edges in the order of a rectangle, while the control calls want left before top and a size
// instead of the far edges.
void PlaceControl(plat::Control* c, int top, int left, int bottom, int right) {
  plat::MoveControl(c, plat::ClampShort(left), plat::ClampShort(top));
  plat::SizeControl(c, plat::ClampShort(right - left), plat::ClampShort(bottom - top));
}

}  // namespace

// Each bar stops 14 pixels short of the other's edge, which keeps the corner free. In a port 300
// high the vertical bar ends at 286, or at 266 where Freebottom is 20.
int MoveScrollBars(int w) {
  if (!IsWindowIndex(w) || Window[w] == nullptr) return 0;
  const plat::Rect port = plat::PortRect(Window[w]);
  // Both bars are 16 pixels thick and overlap the window's edge by one pixel.
  if (vScroll[w]) PlaceControl(vScroll[w], -1, port.right - 15, port.bottom - (Freebottom[w] + 14), port.right + 1);
  if (hScroll[w]) PlaceControl(hScroll[w], port.bottom - 15, -1, port.bottom + 1, port.right - 14);
  return 1;
}

// Call it after the window has its new size: the bars are placed from the port rectangle as it is
// now.
int AdjustWindowContents(int w) {
  if (!IsWindowIndex(w) || Window[w] == nullptr) return 0;
  MoveScrollBars(w);
  if (Editable[w] && TEH[w] != nullptr) {
    SetViewRect(w);
    SetVScroll(w);
    AdjustTextInWindow(w);
  }
  if (GrafWindow[w]) {
    const plat::Rect extents{plat::ClampShort(Vmin[w]), plat::ClampShort(Hmin[w]), plat::ClampShort(Vmax[w]),
                             plat::ClampShort(Hmax[w])};
    SetMaxControlValues(w, extents);
  }
  return 1;
}

// The record serves only as a switch: null keeps the window's present bounds, otherwise the four
// edges given are used. Message and Info ignore both.
ReturnCode AdjustWindow(plat::WindowRecord* record, int w, int top, int left, int bottom, int right) {
  if (!IsWindowIndex(w) || Window[w] == nullptr) return 0;
  const bool messageOrInfo = w == wMessage || w == wInfo;
  if (!Adjustable[w] && !messageOrInfo) return OK;
  plat::WindowRecord* win = Window[w];
  const plat::Rect screen = plat::ScreenBounds();
  const int sw = screen.right, sh = screen.bottom;
  // On a screen 480 high Message takes rows 468 to 480 and Info 455 to 467, one pixel apart.
  if (w == wMessage) {
    bottom = sh;
    top = bottom - kMessageHeight;
    left = 0;
    right = sw;
  } else if (w == wInfo) {
    bottom = sh - 13;
    top = bottom - kMessageHeight;
    left = sw / 3;
    right = sw;
  } else if (record == nullptr) {
    top = win->bounds.top;
    left = win->bounds.left;
    bottom = win->bounds.bottom;
    right = win->bounds.right;
  }
  // A window of fixed size takes only its position from the edges.
  if (!OKgrow[w] && !messageOrInfo) {
    bottom = top + win->bounds.Height();
    right = left + win->bounds.Width();
  }
  // Within the screen: moved up (never above the menu bar's reach) or left, then cut.
  const int highest = 2 * plat::GetMBarHeight() + 4;
  // With a menu bar of 20, highest is 44. On a screen 480 high, edges 300 to 500 become 280 to
  // 480; edges 100 to 560 would need top 20, so they become 44 to 480 and lose height.
  if (bottom > sh) {
    const int height = bottom - top;
    top = std::max(top - (bottom - sh), highest);
    bottom = std::min(top + height, sh);
  }
  if (right > sw) {
    const int width = right - left;
    left = std::max(left - (right - sw), 0);
    right = std::min(left + width, sw);
  }
  if (Editable[w] && !LockedWindow[w] && TEH[w] != nullptr) Deactivate(TEH[w]);
  if (top != win->bounds.top || left != win->bounds.left)
    plat::MoveWindow(win, plat::ClampShort(left), plat::ClampShort(top), false);
  // Other windows are only moved, so their contents need no new layout.
  if (OKgrow[w] || messageOrInfo) {
    plat::SizeWindow(win, plat::ClampShort(right - left), plat::ClampShort(bottom - top));
    AdjustWindowContents(w);
  }
  if (ScriptExecOn && TEH[wScript] != nullptr) Activate(TEH[wScript]);
  return OK;
}

int MyGrowWindow(int w, plat::Point where) {
  if (!IsWindowIndex(w) || !OKgrow[w] || Window[w] == nullptr) return 0;
  const plat::Rect screen = plat::ScreenBounds();
  // Size limits as (minimum height, minimum width, maximum height, maximum width).
  const plat::Rect limits{80, 80, plat::ClampShort(screen.bottom - 15), screen.right};
  const int32_t size = plat::GrowWindow(Window[w], where, limits);
  if (size == 0) return 0;
  // The result packs the height in the high word and the width in the low one: 0x00C8012C is 200
  // high and 300 wide.
  plat::SizeWindow(Window[w], static_cast<int16_t>(size & 0xFFFF), static_cast<int16_t>(size >> 16));
  AdjustWindowContents(w);
  return 1;
}
