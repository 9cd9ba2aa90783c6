#pragma once
// Pictures: drawing recorded once and replayed whenever a window is shown, at the
// place it is shown (its frame moved with the window's scrolling) or anywhere else
// with an offset. A picture keeps its operations with the port state each needs;
// operations that need the same state share it.
//
// A picture may cover at most what a raster may hold (platform/raster.h) and hold
// at most kMaxPictureOps operations. One that would outgrow either, or whose frame
// already does, records nothing more: its error becomes kPictureTooLarge (which
// QDError also reports while it is open), and its callers refuse it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/drawing.h"
#include "platform/geometry.h"

namespace plat {

inline constexpr std::size_t kMaxPictureOps = std::size_t{4} << 20;

struct Picture {
  // A recorded operation: the state it needs (an index into states), its geometry
  // and, for text and polygons, where its characters or vertices are kept.
  struct Op {
    DrawKind kind;
    uint32_t state;
    LongRect r;
    uint32_t first, count;
  };
  LongRect recordedFrame;        // the frame it was recorded in
  LongRect frame;                // where it is shown; moved by OffsetPicture
  LongRect bounds;               // what its operations cover (clipped), in recorded coordinates
  int error = 0;                 // kPictureTooLarge once it outgrew the limits
  std::vector<DrawState> states;
  std::vector<Op> ops;
  std::string text;
  std::vector<LongPoint> points;
  GrafPort* openOn = nullptr;    // the port recording it, while it is open
  std::array<uint32_t, 64> recentStates{};   // by a hash of the state: its index + 1, 0 none
};

// Starts recording a picture on the current port, with its frame; hides the pen.
// A picture is open on one port at a time: a picture already open there is closed.
PicHandle OpenPicture(const LongRect& frame);
// Stops the recording on the current port; shows the pen again.
void ClosePicture();
// Replays the picture so that its recorded frame lands on dst (top-left corners;
// there is no scaling). Nothing for a null picture.
void DrawPicture(PicHandle pic, const LongRect& dst);
// Disposes of a picture (closing it first when it is being recorded).
void KillPicture(PicHandle pic);

LongRect PictureFrame(PicHandle pic);                        // empty for null
void OffsetPicture(PicHandle pic, int32_t dh, int32_t dv);  // moves its frame
int PictureError(PicHandle pic);                            // 0 for null
std::size_t PictureOperations(PicHandle pic);               // recorded so far

// The recording of one operation (drawing.cpp calls it for the open picture).
void RecordOp(PicHandle pic, const DrawState& state, const DrawOp& op);

}  // namespace plat
