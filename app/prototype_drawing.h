#pragma once
// The picture of a sound-object prototype in the Object Prototypes window (26), in
// picture slot 1 (core/picture_slots.h): its duration on a time scale in seconds,
// its box with the marks of its MIDI code (black) and of its Csound score (red), its
// pivot and period, the zones where other objects may cover it, where it may stay
// continuous with its neighbours and where it may be truncated, the texts of its
// rescaling, tempo, instrument and channel properties, and the picture marker.
//
// Reads the prototype arrays (soundobjects/prototype_store.h), iProto, PictFrame's
// window text size and the colours; sets p_Tpict[iProto] the first time the marker
// is placed, and Hpos.

#include <cstdint>

#include "core/return_code.h"
#include "platform/geometry.h"

namespace app {

// Draws prototype j (a terminal's, 2..Jvok-1) in window w within frame. OK (also when
// nothing is drawn: temporary memory in use, or j no terminal's prototype); NO when w
// is not a graphic window; ABORT when the prototype's extent comes out negative.
ReturnCode DrawPrototype(int32_t j, int w, const plat::LongRect& frame);

// The same, as the lower layers reach it through core's hook table (a null frame
// draws nothing: OK).
ReturnCode DrawPrototypeHook(int32_t j, int w, const plat::LongRect* frame);

}  // namespace app
