#pragma once
// What a graphic window shows, as a raster: its pictures replayed where the window
// shows them, the Graphic window's key scale over its piano roll, and its diagram.
// The raster covers every picture whole, whatever part of it the window's size and
// scrolling leave in view, on a white ground; it is the form in which a front end
// or the command line (--render) takes a window's picture.

#include "platform/geometry.h"
#include "platform/raster.h"

namespace app {

// True when window w holds a picture, which *out then shows, its top left corner at
// *origin of the window (when given); false (and *out empty) when it holds none, or
// when the raster could not be made.
bool RenderWindowPicture(int w, plat::Raster* out, plat::LongPoint* origin = nullptr);

}  // namespace app
