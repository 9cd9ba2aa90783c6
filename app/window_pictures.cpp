/*
 * Works in two passes: the first unites the frames of what the window holds, the second draws the
 * same items into a raster of that size. Both passes must select items by the same tests, or
 * something drawn could fall outside the measured area.
 */
#include "app/window_pictures.h"

#include <cstdint>
#include <utility>

#include "core/picture_slots.h"
#include "core/window_table.h"
#include "platform/drawing.h"
#include "platform/pictures.h"

bool app::RenderWindowPicture(int w, plat::Raster* out, plat::LongPoint* origin) {
  *out = plat::Raster();
  if (!IsWindowIndex(w)) return false;
  plat::LongRect area;
  for (int i = 0; i < MAXPICT; ++i)
    if (PictureWindow[i] == w && p_Picture[i] != nullptr) area = plat::UnionRect(area, plat::PictureFrame(p_Picture[i]));
  const bool scale = w == wGraphic && NoteScalePicture != nullptr;
  if (scale) area = plat::UnionRect(area, NoteScaleRect);
  for (int i = 0; i < MAXDIAGRAM; ++i)
    if (DiagramWindow[i] == w && p_Diagram[i] != nullptr) area = plat::UnionRect(area, p_Diagram[i]->Bounds());
  // The edges are widened to 64 bits before subtracting, so extreme coordinates can't overflow
  // ahead of the size check.
  if (plat::EmptyRect(area) ||
      !plat::RasterSizeAllowed(int64_t{area.right} - area.left, int64_t{area.bottom} - area.top))
    return false;
  plat::Raster raster(area.Width(), area.Height());
  if (raster.Empty()) return false;
  // With this origin, items draw at their window coordinates: for an area starting at left 30, top
  // 20, that point lands on the raster's first pixel.
  plat::GrafPort port = plat::RasterPort(&raster, plat::LongPoint{area.top, area.left});
  {
    const plat::SavedPort saved;
    plat::SetPort(&port);
    for (int i = 0; i < MAXPICT; ++i)
      if (PictureWindow[i] == w && p_Picture[i] != nullptr)
        plat::DrawPicture(p_Picture[i], plat::PictureFrame(p_Picture[i]));
    if (scale) plat::DrawPicture(NoteScalePicture, NoteScaleRect);
    for (int i = 0; i < MAXDIAGRAM; ++i)
      if (DiagramWindow[i] == w && p_Diagram[i] != nullptr) plat::FramePoly(*p_Diagram[i]);
  }
  *out = std::move(raster);
  if (origin != nullptr) *origin = plat::LongPoint{area.top, area.left};
  return true;
}
