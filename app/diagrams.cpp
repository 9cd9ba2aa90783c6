/*
 * Records the drawing of a graphic window as a picture and keeps its slots, extents and scroll
 * bars in step. OpenGraphic clears the window and starts recording in slot 0; CloseGraphic must
 * follow a successful open, to end the recording and then show or drop it. In between, DrawGraph
 * adds polygons, while InterruptDraw and GraphOverflow tell whether to stop. KillDiagrams empties
 * a window by the owner index kept beside each diagram and picture, and resets the extents that
 * CloseGraphic grows.
 */
#include "app/diagrams.h"

#include <algorithm>
#include <climits>

#include "core/document_windows.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/picture_slots.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/controls.h"
#include "platform/drawing.h"
#include "platform/events.h"
#include "platform/windows.h"

namespace {

// The picture whose overflow the user was told about: told once.
plat::PicHandle gToldAbout = nullptr;

constexpr int kScrollBarWidth = 16;
constexpr int16_t kGraphicFont = 22;   // the font of every drawing's texts

// Window[w] must exist; the callers here test it first.
plat::GrafPtr PortOf(int w) { return plat::GetWindowPort(Window[w]); }

}  // namespace

ReturnCode app::KillDiagrams(int w) {
  if (!IsWindowIndex(w)) {
    if (Beta) Alert1("Err. KillDiagrams. w < 0 || w >= WMAX");
    return OK;
  }
  if (Ndiagram < 0 || Ndiagram > MAXDIAGRAM) {
    if (Beta) Alert1("Err. KillDiagrams. n < 0 || n >= MAXDIAGRAM");
    // A count out of range is reset, yet no diagram is missed, because the loop below scans the
    // whole table and not just Ndiagram entries.
    Ndiagram = 0;
  }
  for (int i = 0; i < MAXDIAGRAM; ++i) {
    if (DiagramWindow[i] != w || p_Diagram[i] == nullptr) continue;
    delete p_Diagram[i];
    p_Diagram[i] = nullptr;
    DiagramWindow[i] = -1;
    // Only freeing the last counted entry lowers the count. With Ndiagram 3 and entries 1 and 2
    // freed, it becomes 2, and entry 1 stays counted as an empty one.
    if (i == Ndiagram - 1) Ndiagram = i;
  }
  if (w == wGraphic) {
    plat::KillPicture(NoteScalePicture);
    NoteScalePicture = nullptr;
  }
  if (Npicture < 0 || Npicture > MAXPICT) {
    if (Beta) Alert1("Err. KillDiagrams. n < 0 || n >= MAXPICT");
    Npicture = 0;
  } else {
    for (int i = Npicture - 1; i >= 0; --i)
      if (PictureWindow[i] == w && p_Picture[i] != nullptr) FreePictureSlot(i);
  }
  // The extents are left inverted, so that the first value compared with them replaces them. The
  // huge minimums also make CloseGraphic's tests for > 0 succeed when no drawing has set them.
  Vmin[w] = Hmin[w] = INT_MAX;
  Vmax[w] = Hmax[w] = INT_MIN + 1;
  Vzero[w] = Hzero[w] = 0;
  return OK;
}

ReturnCode app::DrawGraph(int w, plat::PolyHandle poly) {
  if (TempMemory) return OK;
  if (poly == nullptr) {
    if (Beta) Alert1("Err. DrawGraph()");
    return NO;
  }
  if (!IsWindowIndex(w) || Window[w] == nullptr) return OK;
  const plat::SavedPort saved;
  plat::SetPort(PortOf(w));
  plat::FramePoly(*poly);
  return OK;
}

// The stop by memory or mouse comes before EventState and so wins over it; the button is looked at
// only when clickStops is set.
ReturnCode app::InterruptDraw(int clickStops) {
  if (TempMemory || (clickStops && plat::Button())) return 0;
  if (EventState != NO) return EventState;
  return OK;
}

int app::GraphOverflow(plat::PicHandle pic) {
  if (TempMemory || EmergencyExit) return 1;
  if (pic == nullptr) return 0;
  if (plat::EmptyRect(plat::PictureFrame(pic))) {
    if (Beta) Alert1("Err. GraphOverflow(): picFrame is empty");
    return 1;
  }
  if (plat::PictureError(pic) != plat::kPictureTooLarge) return 0;
  // Only the question is limited to once per picture; the result stays 1 on later calls, whatever
  // the user answered.
  if (gToldAbout != pic) {
    gToldAbout = pic;
    if (Answer("Picture is too large. Disable graphics", 'Y') == YES) {
      ShowGraphic = 0;
      SetButtons(1);
    }
  }
  return 1;
}

ReturnCode app::OpenGraphic(int w, const plat::LongRect& frame, int showPen) {
  if (!IsWindowIndex(w) || Window[w] == nullptr) return ABORT;
  plat::SetPort(PortOf(w));
  const int cleared = ClearWindow(1, w);
  // A plain 0 from the clearing becomes ABORT, while other refusals are passed on unchanged.
  if (cleared != 1) return cleared == 0 ? ABORT : cleared;
  if (p_Picture[0] != nullptr) {
    if (Beta) Alert1("Err. DrawItem(). p_Picture[0] != NULL");
    FreePictureSlot(0);
  }
  plat::PenNormal();
  plat::TextFont(kGraphicFont);
  plat::TextSize(static_cast<int16_t>(WindowTextSize[w]));
  const plat::PicHandle pic = plat::OpenPicture(frame);
  if (pic == nullptr) return ABORT;
  // A new picture may get the handle of one already freed; without this reset its overflow would
  // go untold.
  gToldAbout = nullptr;
  p_Picture[0] = pic;
  PictureWindow[0] = w;
  // Pictures in higher slots stay counted; only a count of 0 is raised to 1.
  Npicture = std::max(Npicture, 1);
  PictRect = frame;
  if (showPen) plat::ShowPen();
  plat::ClipRect(frame);
  return OK;
}

ReturnCode app::CloseGraphic(int w, int32_t maxX, int32_t maxY, int overflow, const plat::LongRect& frame) {
  if (!IsWindowIndex(w) || Window[w] == nullptr) return OK;
  plat::WindowRecord* win = Window[w];
  plat::SetPort(PortOf(w));
  plat::PenNormal();
  plat::LongRect shown = plat::ToLongRect(plat::PortRect(win));
  // Keeps the picture off the scroll bars: a right edge of 400 becomes 384 beside a vertical bar.
  if (hScroll[w] != nullptr) shown.bottom -= kScrollBarWidth;
  if (vScroll[w] != nullptr) shown.right -= kScrollBarWidth;
  plat::ClipRect(shown);
  plat::ShowWindow(win);
  plat::SelectWindow(win);
  // Recording ends before the slot is freed or its picture drawn.
  plat::ClosePicture();
  // The picture being closed is the one the drawing opened, in slot 0.
  const bool ours = PictureWindow[0] == w && p_Picture[0] != nullptr;
  if (overflow) {
    if (ours) FreePictureSlot(0);
    while (Npicture > 0 && p_Picture[Npicture - 1] == nullptr) --Npicture;
  } else if (ours) {
    plat::DrawPicture(p_Picture[0], frame);
    // The result is not needed here; the call is made so that the user is told of a picture that
    // grew too large.
    GraphOverflow(p_Picture[0]);
  }
  // Noted before the minimums change, since the shifts further down depend on them. A minimum of
  // 30 is brought to 0 and its graphs shifted; one of -30 is kept, with no shift.
  const bool hBroughtDown = Hmin[w] > 0, vBroughtDown = Vmin[w] > 0;
  if (hBroughtDown) Hmin[w] = 0;
  Hmax[w] = std::max(Hmax[w], maxX);
  if (vBroughtDown) Vmin[w] = 0;
  Vmax[w] = std::max(Vmax[w], maxY);
  for (plat::Control* bar : {vScroll[w], hScroll[w]}) {
    if (bar == nullptr) continue;
    plat::SetControlValue(bar, 0);
    plat::ShowControl(bar);
  }
  SlideV[w] = SlideH[w] = 0;
  const plat::Rect extents{plat::ClampShort(Vmin[w]), plat::ClampShort(Hmin[w]), plat::ClampShort(Vmax[w]),
                           plat::ClampShort(Hmax[w])};
  SetMaxControlValues(w, extents);
  if (hBroughtDown) OffsetGraphs(w, -(shown.left + 1), 0);
  if (vBroughtDown) OffsetGraphs(w, 0, -(shown.top + 1));
  // Lifts the clip to the visible part, which would otherwise limit later drawing in this port.
  plat::ClipRect(plat::kWideOpen);
  return OK;
}

ReturnCode app::OpenGraphicHook(int w, const plat::LongRect* frame) {
  return frame != nullptr ? OpenGraphic(w, *frame, NO) : ABORT;
}

// OpenGraphicHook refuses a null frame, so there is no picture to close for one. Otherwise the
// hook answers 1 whatever CloseGraphic returned.
ReturnCode app::CloseGraphicHook(int w, int32_t maxX, int32_t maxY, int overflow, const plat::LongRect* frame) {
  if (frame == nullptr) return OK;
  CloseGraphic(w, maxX, maxY, overflow, *frame);
  return 1;
}
