#pragma once
// The pictures of graphic windows as a drawing makes them: a picture is opened in
// slot 0 of core/picture_slots.h on the window's port, recorded while the item or
// its piano roll is drawn, and closed, after which the window shows it; a picture
// that outgrew what the system allows is dropped and the user may switch graphics
// off. The lower layers reach these through core's hook table (core/app_hooks.h).

#include "core/return_code.h"
#include "platform/geometry.h"
#include "platform/pictures.h"

namespace app {

// Disposes of the diagram and the pictures drawn in window w (and, for the Graphic
// window, its key scale) and resets w's graphic extents; OK.
ReturnCode KillDiagrams(int w);

// Frames the polygon in window w: OK (also at once while temporary memory is in
// use), NO for no polygon.
ReturnCode DrawGraph(int w, plat::PolyHandle poly);

// The interrupt poll of a drawing: 0 to stop (temporary memory in use, or clickStops
// and the mouse button down), else EventState when it is not NO, else OK.
ReturnCode InterruptDraw(int clickStops);

// 1 when the drawing into pic must stop: temporary memory in use, EmergencyExit, an
// empty picture frame, or a picture grown too large, in which case the user is asked
// "Picture is too large. Disable graphics" (Yes switches ShowGraphic off; asked once
// per picture). 0 otherwise, also for no picture.
int GraphOverflow(plat::PicHandle pic);

// Opens the picture of window w in slot 0 on frame: the window is emptied, its port
// becomes current (the caller keeps the one before) and clips to the frame; the pen
// shows while recording when showPen. OK, or ABORT when no picture could be made.
ReturnCode OpenGraphic(int w, const plat::LongRect& frame, int showPen);

// Closes the picture of window w: dropped when overflow is set, else shown in its
// frame; the extent grows to (maxX, maxY) and the scroll bars go back to 0. OK.
ReturnCode CloseGraphic(int w, int32_t maxX, int32_t maxY, int overflow, const plat::LongRect& frame);

// The hooks' forms of the last two, as the performance engine calls them.
ReturnCode OpenGraphicHook(int w, const plat::LongRect* frame);
ReturnCode CloseGraphicHook(int w, int32_t maxX, int32_t maxY, int overflow, const plat::LongRect* frame);

}  // namespace app
