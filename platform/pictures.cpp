#include "platform/pictures.h"

#include <limits>
#include <new>

#include "platform/raster.h"

namespace plat {

namespace {

bool CoverAllowed(const LongRect& r) {
  return EmptyRect(r) || RasterSizeAllowed(int64_t{r.right} - r.left, int64_t{r.bottom} - r.top);
}

void Refuse(Picture* pic) { pic->error = kPictureTooLarge; }

}  // namespace

PicHandle OpenPicture(const LongRect& frame) {
  GrafPort* port = GetPort();
  if (port->recording != nullptr) ClosePicture();
  Picture* pic = new (std::nothrow) Picture;
  if (pic == nullptr) return nullptr;
  pic->recordedFrame = pic->frame = frame;
  if (!CoverAllowed(frame)) Refuse(pic);
  pic->openOn = port;
  port->recording = pic;
  HidePen();
  return pic;
}

void ClosePicture() {
  GrafPort* port = GetPort();
  if (port->recording == nullptr) return;
  port->recording->openOn = nullptr;
  port->recording = nullptr;
  ShowPen();
}

void RecordOp(PicHandle pic, const DrawState& state, const DrawOp& op) {
  if (pic == nullptr || pic->error != 0) return;
  const LongRect b = OpBounds(state, op);
  // What is clipped away wherever the picture is shown is not kept.
  if (EmptyRect(b)) return;
  const LongRect covered = UnionRect(pic->bounds, b);
  if (!CoverAllowed(covered) || pic->ops.size() >= kMaxPictureOps) {
    Refuse(pic);
    return;
  }
  try {
    if (pic->states.empty() || !(pic->states.back() == state)) pic->states.push_back(state);
    Picture::Op o{op.kind, static_cast<uint32_t>(pic->states.size() - 1), op.r, 0, 0};
    if (op.kind == DrawKind::Text) {
      if (pic->text.size() + op.text.size() > std::numeric_limits<uint32_t>::max()) {
        Refuse(pic);
        return;
      }
      o.first = static_cast<uint32_t>(pic->text.size());
      o.count = static_cast<uint32_t>(op.text.size());
      pic->text.append(op.text);
    } else if (op.kind == DrawKind::FramePoly || op.kind == DrawKind::PaintPoly) {
      if (pic->points.size() + op.count > std::numeric_limits<uint32_t>::max()) {
        Refuse(pic);
        return;
      }
      o.first = static_cast<uint32_t>(pic->points.size());
      o.count = static_cast<uint32_t>(op.count);
      pic->points.insert(pic->points.end(), op.points, op.points + op.count);
    }
    pic->ops.push_back(o);
  } catch (const std::bad_alloc&) {
    // A picture that memory can't hold is refused like one that is too large.
    Refuse(pic);
    return;
  }
  pic->bounds = covered;
}

void DrawPicture(PicHandle pic, const LongRect& dst) {
  GrafPort* port = GetPort();
  // A picture is never replayed into itself.
  if (pic == nullptr || port->recording == pic) return;
  const int32_t dh = static_cast<int32_t>(int64_t{dst.left} - pic->recordedFrame.left);
  const int32_t dv = static_cast<int32_t>(int64_t{dst.top} - pic->recordedFrame.top);
  const LongRect clip = port->clip;
  Polygon moved;
  DrawState state;
  uint32_t stateIndex = std::numeric_limits<uint32_t>::max();
  for (const Picture::Op& o : pic->ops) {
    if (o.state != stateIndex) {
      stateIndex = o.state;
      state = pic->states[o.state];
      state.clip = SectRect(OffsetRect(state.clip, dh, dv), clip);
    }
    DrawOp op;
    op.kind = o.kind;
    op.r = OffsetRect(o.r, dh, dv);
    if (o.kind == DrawKind::Text) {
      op.r.bottom = op.r.right = 0;   // a text keeps only its pen position
      op.text = std::string_view(pic->text).substr(o.first, o.count);
    } else if (o.kind == DrawKind::FramePoly || o.kind == DrawKind::PaintPoly) {
      moved.points.assign(pic->points.begin() + o.first, pic->points.begin() + o.first + o.count);
      OffsetPoly(&moved, dh, dv);
      op.points = moved.points.data();
      op.count = moved.points.size();
    }
    Perform(state, op);
  }
}

void KillPicture(PicHandle pic) {
  if (pic == nullptr) return;
  if (pic->openOn != nullptr && pic->openOn->recording == pic) {
    pic->openOn->recording = nullptr;
    ++pic->openOn->penLevel;
  }
  delete pic;
}

LongRect PictureFrame(PicHandle pic) { return pic != nullptr ? pic->frame : LongRect{}; }

void OffsetPicture(PicHandle pic, int32_t dh, int32_t dv) {
  if (pic != nullptr) pic->frame = OffsetRect(pic->frame, dh, dv);
}

int PictureError(PicHandle pic) { return pic != nullptr ? pic->error : 0; }

std::size_t PictureOperations(PicHandle pic) { return pic != nullptr ? pic->ops.size() : 0; }

}  // namespace plat
