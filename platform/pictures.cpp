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

uint32_t StateHash(const DrawState& s) {
  uint64_t pattern = 0;
  for (const uint8_t row : s.pattern.rows) pattern = pattern << 8 | row;
  uint64_t h = pattern ^ (uint64_t{s.fore.red} << 48 | uint64_t{s.fore.green} << 32 | uint64_t{s.fore.blue} << 16);
  h ^= uint64_t{s.back.red} << 40 ^ uint64_t{s.back.green} << 24 ^ s.back.blue;
  h ^= uint64_t(static_cast<uint16_t>(s.mode)) << 4 ^ uint64_t(static_cast<uint16_t>(s.penWidth)) << 20 ^
       uint64_t(static_cast<uint16_t>(s.penHeight)) << 36 ^ static_cast<uint64_t>(static_cast<uint32_t>(s.clip.left));
  h *= 0x9E3779B97F4A7C15ull;
  return static_cast<uint32_t>(h >> 40);
}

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
  if ((!(covered == pic->bounds) && !CoverAllowed(covered)) || pic->ops.size() >= kMaxPictureOps) {
    Refuse(pic);
    return;
  }
  try {
    // A drawing goes back and forth between a few states (erasing, then drawing in
    // one colour or another): the state last kept under the same hash is reused.
    uint32_t& recent = pic->recentStates[StateHash(state) & (pic->recentStates.size() - 1)];
    uint32_t index;
    if (recent != 0 && pic->states[recent - 1] == state) {
      index = recent - 1;
    } else {
      index = static_cast<uint32_t>(pic->states.size());
      pic->states.push_back(state);
      recent = index + 1;
    }
    Picture::Op o{op.kind, index, op.r, 0, 0};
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
  // A picture is never replayed into itself, nor where it would neither show nor be
  // recorded.
  if (pic == nullptr || port->recording == pic) return;
  if (port->recording == nullptr && (port->raster == nullptr || port->penLevel < 0)) return;
  const int32_t dh = static_cast<int32_t>(int64_t{dst.left} - pic->recordedFrame.left);
  const int32_t dv = static_cast<int32_t>(int64_t{dst.top} - pic->recordedFrame.top);
  const LongRect clip = port->clip;
  const bool moved = dh != 0 || dv != 0;
  // A picture that memory can't replay is not shown.
  try {
    // The states as they apply here: their clips moved with the picture and within
    // the port's.
    std::vector<DrawState> states = pic->states;
    for (DrawState& state : states)
      state.clip = SectRect(moved ? OffsetRect(state.clip, dh, dv) : state.clip, clip);
    Polygon vertices;
    for (const Picture::Op& o : pic->ops) {
      DrawOp op;
      op.kind = o.kind;
      op.r = moved ? OffsetRect(o.r, dh, dv) : o.r;
      if (o.kind == DrawKind::Text) {
        op.r.bottom = op.r.right = 0;   // a text keeps only its pen position
        op.text = std::string_view(pic->text).substr(o.first, o.count);
      } else if (o.kind == DrawKind::FramePoly || o.kind == DrawKind::PaintPoly) {
        vertices.points.assign(pic->points.begin() + o.first, pic->points.begin() + o.first + o.count);
        OffsetPoly(&vertices, dh, dv);
        op.points = vertices.points.data();
        op.count = vertices.points.size();
      }
      Perform(states[o.state], op);
    }
  } catch (const std::bad_alloc&) {
    return;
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
