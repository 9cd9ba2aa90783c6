/*
 * Draws lines, rectangles, polygons and fixed-width text into the current port, held in one shared
 * variable that SetPort changes. A drawing call copies the port's settings into a DrawState,
 * describes the shape as a DrawOp and hands both to Perform. Perform passes them to the port's
 * open recording, if there is one, and to Rasterize when the pen is shown and the port has a
 * raster. There a short-lived Painter turns the shape into pixels, cut to the clip and the raster.
 * Points and rectangles store the vertical value first, while calls such as MoveTo take the
 * horizontal one first.
 */
#include "platform/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "platform/bitmap_font.h"
#include "platform/pictures.h"
#include "platform/text_engine.h"
#include "platform/windows.h"

namespace plat {

namespace {

GrafPort gScreen;
// Never null: SetPort and ForgetWindowPort fall back to gScreen, so the functions below use it
// unchecked. It does not own the port.
GrafPtr gCurrent = &gScreen;

// Callers add in 64 bits and clamp here, so a coordinate near the limit sticks there instead of
// wrapping: 2147483647 + 10 stays 2147483647.
int32_t Saturated(int64_t x) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(x, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// What the port's raster covers, in the port's coordinates.
LongRect RasterArea(const GrafPort& p) {
  // An empty area makes the Painter's limit empty, which stops Rasterize before the missing raster
  // is touched.
  if (p.raster == nullptr || p.raster->Empty()) return LongRect{};
  return LongRect{p.portRect.top, p.portRect.left, Saturated(int64_t{p.portRect.top} + p.raster->Height()),
                  Saturated(int64_t{p.portRect.left} + p.raster->Width())};
}

// The rectangle of a polygon's vertices, grown by the pen's size to the right and down.
LongRect PointsBounds(const LongPoint* pts, std::size_t n, int32_t extraH, int32_t extraV) {
  if (n == 0) return LongRect{};
  LongRect b{pts[0].v, pts[0].h, pts[0].v, pts[0].h};
  for (std::size_t i = 1; i < n; ++i) {
    b.top = std::min(b.top, pts[i].v);
    b.bottom = std::max(b.bottom, pts[i].v);
    b.left = std::min(b.left, pts[i].h);
    b.right = std::max(b.right, pts[i].h);
  }
  b.bottom = Saturated(int64_t{b.bottom} + extraV);
  b.right = Saturated(int64_t{b.right} + extraH);
  return b;
}

// Puts pixels onto a port's raster under one state, within a limit (the clip and
// the raster, in port coordinates).
class Painter {
 public:
  // Keeps a reference to the state and a plain pointer to the raster, so both must outlive the
  // painter.
  Painter(const GrafPort& port, const DrawState& s)
      : raster_(port.raster), ox_(port.portRect.left), oy_(port.portRect.top), s_(s),
        limit_(SectRect(s.clip, RasterArea(port))), fore_(PixelOf(s.fore)), back_(PixelOf(s.back)) {}

  bool Nothing() const { return EmptyRect(limit_); }

  // The pen's pattern in its mode over the rectangle r.
  void Fill(const LongRect& r) {
    // The cut to limit_ comes before Span, which writes without any bounds check of its own.
    const LongRect f = SectRect(r, limit_);
    if (EmptyRect(f)) return;
    for (int32_t v = f.top; v < f.bottom; ++v) Span(v, f.left, f.right);
  }

  // The pen's rectangle at every point of the line from a to b.
  void Stroke(LongPoint a, LongPoint b) {
    const int32_t pw = s_.penWidth, ph = s_.penHeight;
    if (pw <= 0 || ph <= 0) return;
    // A level or upright line is a single rectangle, with both end points included: from h 2 to h
    // 6 with a pen 1 wide it covers 2 up to but not including 7. One fill also touches each pixel
    // once, which matters in patXor.
    if (a.v == b.v || a.h == b.h) {
      Fill(LongRect{std::min(a.v, b.v), std::min(a.h, b.h), Saturated(int64_t{std::max(a.v, b.v)} + ph),
                    Saturated(int64_t{std::max(a.h, b.h)} + pw)});
      return;
    }
    // Changes only the local copies of a and b; the walk below then starts and ends at the cut
    // points.
    if (!ClipSegment(&a, &b, pw, ph)) return;
    // Bresenham's walk over the pen's top-left corner.
    int64_t h = a.h, v = a.v;
    // dv is kept negative, so err holds the balance of both directions. From (h 0, v 0) to (h 3, v
    // 1), dh is 3, dv is -1 and err starts at 2; the pen visits (0,0), (1,0), (2,1) and (3,1).
    const int64_t dh = std::llabs(int64_t{b.h} - a.h), dv = -std::llabs(int64_t{b.v} - a.v);
    const int64_t sh = a.h < b.h ? 1 : -1, sv = a.v < b.v ? 1 : -1;
    int64_t err = dh + dv;
    for (;;) {
      Fill(LongRect{Saturated(v), Saturated(h), Saturated(v + ph), Saturated(h + pw)});
      if (h == b.h && v == b.v) break;
      // Taken before either step, so that both tests judge the same error and one pass can move
      // diagonally.
      const int64_t e2 = 2 * err;
      if (e2 >= dv) {
        err += dv;
        h += sh;
      }
      if (e2 <= dh) {
        err += dh;
        v += sv;
      }
    }
  }

  // The outline inside r, as wide as the pen.
  void Frame(const LongRect& r) {
    if (EmptyRect(r)) return;
    const int64_t pw = std::max<int16_t>(s_.penWidth, 0), ph = std::max<int16_t>(s_.penHeight, 0);
    if (pw == 0 || ph == 0) return;
    // When the two opposite sides would meet or overlap, the outline is the whole rectangle: a
    // width of 4 with a pen 2 wide is simply filled.
    if (int64_t{r.right} - r.left <= 2 * pw || int64_t{r.bottom} - r.top <= 2 * ph) {
      Fill(r);
      return;
    }
    // The top and bottom strips take the full width and the side strips only the rows between
    // them. No corner is painted twice, which in patXor would turn it back.
    const int32_t top2 = Saturated(r.top + ph), bottom2 = Saturated(r.bottom - ph);
    Fill(LongRect{r.top, r.left, top2, r.right});
    Fill(LongRect{bottom2, r.left, r.bottom, r.right});
    Fill(LongRect{top2, r.left, bottom2, Saturated(r.left + pw)});
    Fill(LongRect{top2, Saturated(r.right - pw), bottom2, r.right});
  }

  // The inside of a polygon (even-odd), sampled at pixel centres.
  void FillPolygon(const LongPoint* pts, std::size_t n) {
    if (n < 3) return;
    const LongRect f = SectRect(PointsBounds(pts, n, 0, 0), limit_);
    if (EmptyRect(f)) return;
    std::vector<double> xs;
    for (int32_t v = f.top; v < f.bottom; ++v) {
      // Vertices lie on whole numbers and the sample on a half, so a row never passes through a
      // vertex and a closed outline crosses it an even number of times.
      const double yc = v + 0.5;
      xs.clear();
      for (std::size_t i = 0; i < n; ++i) {
        const LongPoint p = pts[i], q = pts[(i + 1) % n];
        // A level edge fails both tests, so the division below never has a zero divisor.
        if ((p.v <= yc && yc < q.v) || (q.v <= yc && yc < p.v))
          xs.push_back(p.h + (yc - p.v) * (static_cast<double>(q.h) - p.h) / (static_cast<double>(q.v) - p.v));
      }
      std::sort(xs.begin(), xs.end());
      // Sorted crossings pair up as entry and exit; the gaps between pairs are holes or outside.
      for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
        // A pixel belongs to the span when its centre is at or right of the entry and left of the
        // exit. Crossings at 2.0 and 5.0 give pixels 2, 3 and 4; an entry at 2.7 starts at 3.
        // Shapes sharing an edge therefore neither overlap nor leave a gap there.
        const int32_t from = std::max(f.left, Saturated(static_cast<int64_t>(std::ceil(xs[i] - 0.5))));
        const int32_t to = std::min(f.right, Saturated(static_cast<int64_t>(std::ceil(xs[i + 1] - 0.5))));
        if (from < to) Span(v, from, to);
      }
    }
  }

  // Characters from the baseline's left end: dots in the foreground colour, the
  // rest of each cell in the background colour with srcCopy.
  void Text(LongPoint at, std::string_view text) {
    const int16_t size = s_.textSize;
    const int32_t adv = GlyphAdvance(size), scale = GlyphScale(size);
    const int32_t ascent = FontAscent(size), descent = FontDescent(size);
    int64_t x = at.h;
    for (const char ch : text) {
      // Cells advance to the right, so the rest of a long string lies outside the limit too.
      if (x > limit_.right) break;
      const LongRect cell{Saturated(int64_t{at.v} - ascent), Saturated(x), Saturated(int64_t{at.v} + descent),
                          Saturated(x + adv)};
      if (!EmptyRect(SectRect(cell, limit_))) {
        // The whole cell is cleared first; the dots then go over it.
        if (s_.textMode == srcCopy) Solid(cell, back_);
        const uint8_t* rows = GlyphRows(static_cast<unsigned char>(ch));
        for (int r = 0; r < kGlyphRows; ++r) {
          // Rows before kGlyphAscent lie above the baseline at at.v; that row itself starts on it.
          const int64_t top = int64_t{at.v} + (r - kGlyphAscent) * scale;
          for (int c = 0; c < kGlyphColumns; ++c) {
            // The leftmost column is the highest of the kGlyphColumns bits.
            if (!((rows[r] >> (kGlyphColumns - 1 - c)) & 1)) continue;
            const LongRect dot{Saturated(top), Saturated(x + c * scale), Saturated(top + scale),
                               Saturated(x + (c + 1) * scale)};
            Dot(dot);
          }
        }
      }
      x += adv;
    }
  }

 private:
  // Turns port coordinates into a raster position: with ox_ at -5, h 0 is column 5. The point must
  // already lie within limit_.
  Pixel* At(int32_t h, int32_t v) { return raster_->Row(v - oy_) + (h - ox_); }

  // A slanted line is cut to the positions where its pen can touch the limit, so
  // that the walk never goes over more than the limit's size; false when it misses
  // the limit. A line that lies within needs no cut and is walked whole.
  bool ClipSegment(LongPoint* a, LongPoint* b, int32_t pw, int32_t ph) const {
    // These bound the pen's top-left corner, not the pixels. With the limit's left at 10 and a pen
    // 3 wide, a corner at 8 still covers 8, 9 and 10, so 8 is the first useful position.
    const double left = static_cast<double>(limit_.left) - pw + 1, right = static_cast<double>(limit_.right) - 1;
    const double top = static_cast<double>(limit_.top) - ph + 1, bottom = static_cast<double>(limit_.bottom) - 1;
    auto inside = [&](const LongPoint& p) { return p.h >= left && p.h <= right && p.v >= top && p.v <= bottom; };
    if (inside(*a) && inside(*b)) return true;
    const double x0 = a->h, y0 = a->v, dx = static_cast<double>(b->h) - a->h, dy = static_cast<double>(b->v) - a->v;
    double t0 = 0., t1 = 1.;
    // The line is taken as a start plus t times its length, t from 0 to 1. Each p and q pair is
    // one side of the limit: a negative p means the line enters across that side, a positive one
    // that it leaves.
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0.) {
        if (q[i] < 0.) return false;
        continue;
      }
      // A line from h 0 to h 10 against a left bound of 5 gives -5 / -10, so t0 becomes 0.5 and
      // the first half is dropped.
      const double t = q[i] / p[i];
      if (p[i] < 0.) t0 = std::max(t0, t);
      else t1 = std::min(t1, t);
    }
    // The line leaves across one side before it has entered across another, so it misses the
    // limit.
    if (t0 > t1) return false;
    *b = LongPoint{Saturated(std::llround(y0 + t1 * dy)), Saturated(std::llround(x0 + t1 * dx))};
    *a = LongPoint{Saturated(std::llround(y0 + t0 * dy)), Saturated(std::llround(x0 + t0 * dx))};
    return true;
  }

  // Pixels [h1, h2) of row v (within the limit) in the pen's pattern and mode.
  void Span(int32_t v, int32_t h1, int32_t h2) {
    Pixel* p = At(h1, v);
    // Patterns are fixed to the port's coordinates, not to the shape, so neighbouring shapes
    // continue one pattern. Row 10 uses pattern row 2, and row -1 uses row 7.
    const uint8_t bits = s_.pattern.rows[v & 7];
    const int16_t mode = s_.mode;
    const int32_t n = h2 - h1;
    if (bits == 0xFF && (mode == patCopy || mode == patOr)) {
      std::fill(p, p + n, fore_);
      return;
    }
    // In patOr, patXor and patBic only set bits change pixels, so a clear row leaves them alone.
    if (bits == 0 && mode != patCopy) return;
    if (bits == 0) {
      std::fill(p, p + n, back_);
      return;
    }
    for (int32_t i = 0; i < n; ++i) {
      const int32_t h = h1 + i;
      // The highest bit is the leftmost pixel: h 10 has remainder 2 and reads bit 5.
      const bool bit = (bits >> (7 - (h & 7))) & 1;
      switch (mode) {
        case patOr:
          if (bit) p[i] = fore_;
          break;
        case patXor:
          // Inverts the low 24 bits and keeps the top eight set, so a second pass restores the
          // pixel: 0xFF102030 becomes 0xFFEFDFCF and then 0xFF102030 again.
          if (bit) p[i] = ~p[i] | 0xFF000000u;
          break;
        case patBic:
          if (bit) p[i] = back_;
          break;
        default:
          p[i] = bit ? fore_ : back_;
          break;
      }
    }
  }

  // Ignores the pen's pattern and mode, which do not apply to the ground behind text.
  void Solid(const LongRect& r, Pixel colour) {
    const LongRect f = SectRect(r, limit_);
    for (int32_t v = f.top; v < f.bottom; ++v) std::fill(At(f.left, v), At(f.left, v) + (f.right - f.left), colour);
  }

  // One enlarged dot of a character in the text mode.
  void Dot(const LongRect& r) {
    const LongRect f = SectRect(r, limit_);
    for (int32_t v = f.top; v < f.bottom; ++v) {
      Pixel* p = At(f.left, v);
      for (int32_t i = 0; i < f.right - f.left; ++i) {
        switch (s_.textMode) {
          case srcXor: p[i] = ~p[i] | 0xFF000000u; break;
          case srcBic: p[i] = back_; break;
          default: p[i] = fore_; break;
        }
      }
    }
  }

  Raster* raster_;
  const int32_t ox_, oy_;
  const DrawState& s_;
  const LongRect limit_;
  const Pixel fore_, back_;
};

// The meaning of op.r depends on the kind. For a line, top and left are the start and bottom and
// right the end, so it may be unsorted; for text, top and left are the baseline's start.
void Rasterize(const GrafPort& port, const DrawState& state, const DrawOp& op) {
  Painter painter(port, state);
  if (painter.Nothing()) return;
  switch (op.kind) {
    case DrawKind::Line:
      painter.Stroke(LongPoint{op.r.top, op.r.left}, LongPoint{op.r.bottom, op.r.right});
      break;
    case DrawKind::Frame:
      painter.Frame(op.r);
      break;
    case DrawKind::Paint:
      painter.Fill(op.r);
      break;
    case DrawKind::Text:
      painter.Text(LongPoint{op.r.top, op.r.left}, op.text);
      break;
    case DrawKind::FramePoly:
      // Joins neighbouring points only: the last is not linked back to the first, unlike in
      // PaintPoly, so a closed outline must repeat its first point.
      for (std::size_t i = 1; i < op.count; ++i) painter.Stroke(op.points[i - 1], op.points[i]);
      break;
    case DrawKind::PaintPoly:
      painter.FillPolygon(op.points, op.count);
      break;
  }
}


void ChangeLevel(int delta) { gCurrent->penLevel += delta; }

void PerformRect(DrawKind kind, const DrawState& state, const LongRect& r) {
  DrawOp op;
  op.kind = kind;
  op.r = r;
  Perform(state, op);
}

void PerformPoly(DrawKind kind, const Polygon& poly) {
  DrawOp op;
  op.kind = kind;
  // The op borrows the polygon's points, which must stay unchanged until Perform returns.
  op.points = poly.points.data();
  op.count = poly.points.size();
  Perform(CurrentDrawState(), op);
}

}  // namespace

// ---------------------------------------------------------------------------

LongRect Polygon::Bounds() const { return PointsBounds(points.data(), points.size(), 0, 0); }

GrafPtr GetPort() { return gCurrent; }
// The port is borrowed: it must stay alive while it is current.
void SetPort(GrafPtr port) { gCurrent = port != nullptr ? port : &gScreen; }
GrafPtr ScreenPort() { return &gScreen; }

// Makes the port on first use. The window's font and size are copied only then, so later changes
// to them do not reach an existing port; the rectangle is refreshed on each call.
GrafPtr GetWindowPort(WindowRecord* w) {
  if (w == nullptr) return &gScreen;
  if (w->port == nullptr) {
    w->port = std::make_shared<GrafPort>();
    w->port->textFont = w->textFont;
    w->port->textSize = w->textSize;
  }
  w->port->portRect = ToLongRect(PortRect(w));
  return w->port.get();
}

// Cuts the links to a window's port, to be called before the port goes away: the screen becomes
// current if this port was, and an open recording loses its link back to it. The port itself stays
// with the window.
void ForgetWindowPort(WindowRecord* w) {
  if (w == nullptr || w->port == nullptr) return;
  if (gCurrent == w->port.get()) gCurrent = &gScreen;
  if (w->port->recording != nullptr) w->port->recording->openOn = nullptr;
  w->port->recording = nullptr;
}

// Gives a port whose top-left corner is the raster's first pixel. A raster 100 wide and 50 high at
// v 10, h 20 spans rows 10 to 60 and columns 20 to 120. The raster is borrowed, and null gives an
// empty rectangle.
GrafPort RasterPort(Raster* raster, LongPoint topLeft) {
  GrafPort p;
  p.raster = raster;
  const int32_t w = raster != nullptr ? raster->Width() : 0, h = raster != nullptr ? raster->Height() : 0;
  p.portRect = LongRect{topLeft.v, topLeft.h, Saturated(int64_t{topLeft.v} + h), Saturated(int64_t{topLeft.h} + w)};
  return p;
}

void MoveTo(int32_t h, int32_t v) { gCurrent->pen.location = LongPoint{v, h}; }
void Move(int32_t dh, int32_t dv) {
  LongPoint& l = gCurrent->pen.location;
  l = LongPoint{Saturated(int64_t{l.v} + dv), Saturated(int64_t{l.h} + dh)};
}

void LineTo(int32_t h, int32_t v) {
  const LongPoint from = gCurrent->pen.location;
  DrawOp op;
  op.kind = DrawKind::Line;
  op.r = LongRect{from.v, from.h, v, h};
  Perform(CurrentDrawState(), op);
  // The pen moves even if the line was hidden or clipped away, so a chain of lines keeps its
  // place.
  gCurrent->pen.location = LongPoint{v, h};
}

void Line(int32_t dh, int32_t dv) {
  const LongPoint l = gCurrent->pen.location;
  LineTo(Saturated(int64_t{l.h} + dh), Saturated(int64_t{l.v} + dv));
}

LongPoint GetPen() { return gCurrent->pen.location; }
void PenSize(int16_t width, int16_t height) {
  gCurrent->pen.width = width;
  gCurrent->pen.height = height;
}
void PenMode(int16_t mode) { gCurrent->pen.mode = mode; }
void PenPat(const Pattern& pattern) { gCurrent->pen.pattern = pattern; }
void PenNormal() {
  PenSize(1, 1);
  PenMode(patCopy);
  PenPat(kBlackPattern);
}
// Calls nest: after two HidePen calls it takes two ShowPen calls to return to the former level. A
// hidden pen still records.
void HidePen() { ChangeLevel(-1); }
void ShowPen() { ChangeLevel(1); }
PenState GetPenState() { return gCurrent->pen; }
void SetPenState(const PenState& state) { gCurrent->pen = state; }

void RGBForeColor(const RGBColor& c) { gCurrent->fore = c; }
void RGBBackColor(const RGBColor& c) { gCurrent->back = c; }
RGBColor GetForeColor() { return gCurrent->fore; }
RGBColor GetBackColor() { return gCurrent->back; }

void FrameRect(const LongRect& r) { PerformRect(DrawKind::Frame, CurrentDrawState(), r); }
void PaintRect(const LongRect& r) { PerformRect(DrawKind::Paint, CurrentDrawState(), r); }

void FillRect(const LongRect& r, const Pattern& pattern) {
  // Works on a copy, so the port's own pen mode and pattern stay as they were.
  DrawState s = CurrentDrawState();
  s.mode = patCopy;
  s.pattern = pattern;
  // A clear pattern shows the background alone: the foreground is left out of the
  // state, so that a picture keeps one state for all its erasing.
  if (pattern == kWhitePattern) s.fore = kBlackColor;
  PerformRect(DrawKind::Paint, s, r);
}

void EraseRect(const LongRect& r) { FillRect(r, kWhitePattern); }

void FramePoly(const Polygon& poly) { PerformPoly(DrawKind::FramePoly, poly); }
void PaintPoly(const Polygon& poly) { PerformPoly(DrawKind::PaintPoly, poly); }

void OffsetPoly(Polygon* poly, int32_t dh, int32_t dv) {
  if (poly == nullptr) return;
  // A point pushed past the number range stops at its edge, so the shape is kept only within that
  // range.
  for (LongPoint& p : poly->points) p = LongPoint{Saturated(int64_t{p.v} + dv), Saturated(int64_t{p.h} + dh)};
}

// Replaces the former clip rather than narrowing it; a caller that wants it back must save GetClip
// first.
void ClipRect(const LongRect& r) { gCurrent->clip = r; }
LongRect GetClip() { return gCurrent->clip; }

void TextFont(int16_t font) { gCurrent->textFont = font; }
void TextSize(int16_t size) { gCurrent->textSize = size; }
void TextFace(int16_t face) { gCurrent->textFace = face; }
void TextMode(int16_t mode) { gCurrent->textMode = mode; }

void DrawString(std::string_view text) {
  DrawOp op;
  op.kind = DrawKind::Text;
  op.r = LongRect{gCurrent->pen.location.v, gCurrent->pen.location.h, 0, 0};
  op.text = text;
  Perform(CurrentDrawState(), op);
  // Leaves the pen at the end of the text, so successive strings join up.
  Move(StringWidth(text), 0);
}

// Counts bytes, each as wide as the next: three bytes at an advance of 6 give 18.
int32_t StringWidth(std::string_view text) {
  return Saturated(static_cast<int64_t>(text.size()) * GlyphAdvance(gCurrent->textSize));
}

FontInfo GetFontInfo() {
  const int16_t size = gCurrent->textSize;
  const int16_t ascent = FontAscent(size), descent = FontDescent(size);
  return FontInfo{ascent, descent, GlyphAdvance(size),
                  static_cast<int16_t>(std::max(0, LineHeightFor(size) - ascent - descent))};
}

// An error is known only while a recording is open on the current port; otherwise the result is 0.
int QDError() {
  const PicHandle pic = gCurrent->recording;
  return pic != nullptr ? pic->error : 0;
}

// The pen's position is left out because each op carries its own.
DrawState CurrentDrawState() {
  const GrafPort& p = *gCurrent;
  DrawState s;
  s.penWidth = p.pen.width;
  s.penHeight = p.pen.height;
  s.mode = p.pen.mode;
  s.pattern = p.pen.pattern;
  s.fore = p.fore;
  s.back = p.back;
  s.clip = p.clip;
  s.textSize = p.textSize;
  s.textMode = p.textMode;
  return s;
}

void Perform(const DrawState& state, const DrawOp& op) {
  GrafPort& p = *gCurrent;
  // Recording comes before the pen level is tested, so hidden drawing still enters the picture.
  if (p.recording != nullptr) RecordOp(p.recording, state, op);
  if (p.penLevel >= 0 && p.raster != nullptr) Rasterize(p, state, op);
}

// Depends on its arguments alone, not on the current port, and ignores the raster's size. Zero or
// negative pen sizes give an empty result for lines and polygon outlines, as Stroke draws nothing
// then.
LongRect OpBounds(const DrawState& state, const DrawOp& op) {
  const int32_t pw = std::max<int16_t>(state.penWidth, 0), ph = std::max<int16_t>(state.penHeight, 0);
  LongRect b;
  switch (op.kind) {
    case DrawKind::Line:
      if (pw == 0 || ph == 0) return LongRect{};
      b = LongRect{std::min(op.r.top, op.r.bottom), std::min(op.r.left, op.r.right),
                   Saturated(int64_t{std::max(op.r.top, op.r.bottom)} + ph),
                   Saturated(int64_t{std::max(op.r.left, op.r.right)} + pw)};
      break;
    case DrawKind::Frame:
    case DrawKind::Paint:
      // A frame is drawn inside its rectangle, so the pen's size adds nothing.
      b = op.r;
      break;
    case DrawKind::Text: {
      const int64_t width = static_cast<int64_t>(op.text.size()) * GlyphAdvance(state.textSize);
      b = LongRect{Saturated(int64_t{op.r.top} - FontAscent(state.textSize)), op.r.left,
                   Saturated(int64_t{op.r.top} + FontDescent(state.textSize)), Saturated(op.r.left + width)};
      break;
    }
    case DrawKind::FramePoly:
      if (pw == 0 || ph == 0) return LongRect{};
      b = PointsBounds(op.points, op.count, pw, ph);
      break;
    case DrawKind::PaintPoly:
      b = PointsBounds(op.points, op.count, 0, 0);
      break;
  }
  return SectRect(b, state.clip);
}

}  // namespace plat
