/*
 * Draws the diagram of one sound-object prototype into a picture, which is kept in a slot and then
 * shown in the window. DrawPrototype prepares the port, the slot and the font, and
 * PrototypePicture::Draw fills the open picture from the ruler down. Extent must run before
 * anything placed by date, since the scale and X() rest on the tmin_ and span_ it sets. Truncation
 * returns the baseline under which the next rows are placed. Properties differs from the rest: it
 * reads the editor's iProto and shares the marker through Hpos and p_Tpict.
 */
#include "app/prototype_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/diagrams.h"
#include "app/graphic_text.h"
#include "core/colors.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/picture_slots.h"
#include "core/return_code.h"
#include "core/window_table.h"
#include "grammar/terminals.h"
#include "platform/drawing.h"
#include "platform/pictures.h"
#include "platform/windows.h"
#include "soundobjects/prototype_durations.h"
#include "soundobjects/prototype_store.h"

namespace {

constexpr int16_t kPrototypeFont = 22;
constexpr int kPrototypeSlot = 1;
// Stands for a limit that does not apply, and is tested before X() is asked to place it.
constexpr int64_t kNone = Infpos;

// A limit of prototype j in ms: value itself, or value percent of the duration.
int64_t InMs(int64_t value, int8_t mode, int32_t dur) { return mode == kModeMs ? value : value * dur / 100; }

std::string Number(const char* format, long value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The drawing of one prototype: the frame's sides, the text's line height, and the
// horizontal scale from the earliest date tmin to the latest.
class PrototypePicture {
 public:
  PrototypePicture(int32_t j, const plat::LongRect& frame, int textSize)
      : j_(j), T(frame.top), L(frame.left), Bm(frame.bottom), Rt(frame.right), lh(textSize + 2),
        dur_((*p_Dur)[j]) {}

  // Steps 3 to 19 of the drawing, on the port with the picture open. OK or ABORT.
  ReturnCode Draw() {
    if ((*p_MIDIsize)[j_] <= 0 && (*p_CsoundSize)[j_] <= 0) {
      app::DrawCentred("This sound-object is empty", (L + Rt) / 2, (T + Bm - lh) / 2);
      if (Beta) OutlineInColours();
      return OK;
    }
    plat::RGBForeColor(White);
    plat::PaintRect(plat::InsetRect(plat::LongRect{T, L, Bm, Rt}, 2, 2));
    plat::RGBForeColor(Black);
    if (!Extent()) {
      if (Beta) Alert1("Err1. DrawPrototype()");
      return ABORT;
    }
    xl_ = L + 3 * lh;
    xr_ = Rt - 3 * lh;
    // 600 pixels for 1500 ms give 0.4 pixel per ms. A span of 3 ms or less gets scale 0, which
    // puts every date at xl_ and avoids a division by zero.
    s_ = span_ > 3 ? static_cast<double>(xr_ - xl_) / static_cast<double>(span_) : 0.;
    x0_ = X(0);
    Ruler();
    CoverZones();
    ContinuityZones();
    const int32_t a = Truncation();
    plat::RGBForeColor(Black);
    app::DrawAt((*p_BreakTempo)[j_] ? "BreakTempo" : "#BreakTempo", Rt - 3 - plat::StringWidth("#BreakTempo"),
                a + 2 * lh);
    Rescaling(a + 4 * lh);
    Box();
    Properties();
    return OK;
  }

 private:
  int32_t X(int64_t t) const {
    return app::Round32(std::trunc(xl_ + static_cast<double>(t - tmin_) * s_));
  }

  // tmin, tmax and the span from the pre-roll, the post-roll, the pivot and the gaps;
  // false when the span is negative.
  bool Extent() {
    double preroll = 0., postroll = 0.;
    GetPrePostRoll(j_, &preroll, &postroll);
    preroll_ = preroll;
    const float pos = (*p_PivPos)[j_];
    // The position is in ms when the mode is set, otherwise a percentage of the duration: 25 in an
    // object of 800 ms gives 200.
    pivot_ = (*p_PivMode)[j_] != 0 ? static_cast<int64_t>(std::trunc(pos))
                                   : static_cast<int64_t>(std::trunc(static_cast<float>(dur_) * pos / 100.f));
    // A positive pre-roll starts the picture before date 0, a negative one leaves it there. The
    // pivot then widens it if it lies earlier.
    tmin_ = preroll >= 0. ? -static_cast<int64_t>(preroll) : 0;
    tmin_ = std::min(tmin_, pivot_);
    if ((*p_ContBeg)[j_]) {
      const int64_t g = InMs((*p_MaxBegGap)[j_], (*p_ContBegMode)[j_], dur_);
      // A gap as long as the object or longer does not widen the span, so it cannot squeeze the
      // object into a small part of the picture.
      if (g > 0 && g < dur_) tmin_ = std::min(tmin_, -g);
    }
    // Only a negative post-roll extends the end: -200 after 1000 ms gives 1200.
    int64_t tmax = postroll >= 0. ? dur_ : static_cast<int64_t>(std::trunc(dur_ - postroll));
    tmax = std::max(tmax, pivot_);
    if ((*p_ContEnd)[j_]) {
      const int64_t g = InMs((*p_MaxEndGap)[j_], (*p_ContEndMode)[j_], dur_);
      if (g > 0 && g < dur_ && tmax < dur_ + g) tmax = dur_ + g;
    }
    span_ = tmax - tmin_;
    return span_ >= 0;
  }

  void Tick(int32_t x, int32_t y, int64_t i) {
    const int length = i % 10 == 0 ? 6 : (i % 5 == 0 ? 5 : 3);
    plat::PenSize(i % 10 == 0 ? 2 : 1, 1);
    plat::MoveTo(x, y);
    plat::Line(0, length);
    plat::PenNormal();
  }

  void Ruler() {
    const int32_t T2 = T + 2, y = T2 + lh + 2, baseline = T2 + lh + 1;
    plat::MoveTo(xl_, y);
    plat::LineTo(xr_, y);
    // A scale of 0 must leave here: no unit could then space the ticks, and the loops below count
    // on x growing to pass xr_.
    if (s_ <= 0.001) return;
    // The unit grows tenfold until ticks are at least a twentieth of the ruler apart. For 600
    // pixels at 0.4 pixel per ms it goes 0.1, 1, 10, 100 and stops at 40 pixels a tick.
    double unit = 0.1;
    while (static_cast<double>(xr_ - xl_) / 20. > s_ * unit) unit *= 10.;
    for (int64_t i = 0;; ++i) {
      const int32_t x = xl_ + app::Round32(std::trunc(static_cast<double>(i) * s_ * unit));
      if (x > xr_) break;
      Tick(x, y, i);
    }
    app::DrawCentred("0", xl_, baseline);
    // Labels start at every 20 ticks, halved until the first one fits within the ruler: in the
    // same case 800 pixels are too many, so 10 ticks, 400 pixels, carry "1.00s".
    double step = 20.;
    while (s_ * step * unit > xr_ - xl_) step /= 2.;
    for (int64_t i = 1;; ++i) {
      char label[32];
      std::snprintf(label, sizeof label, "%.2fs", static_cast<double>(i) * step * unit / 1000.);
      const int32_t at = xl_ + app::Round32(std::trunc(static_cast<double>(i) * step * unit * s_));
      if (at - plat::StringWidth(label) / 2 > xr_) break;
      app::DrawCentred(label, at, baseline);
    }
  }

  void CoverZones() {
    const int32_t y1 = T + 2 * lh + 5, y2 = T + 3 * lh + 5;
    int64_t cb = (*p_CoverBeg)[j_] ? dur_ : InMs((*p_MaxCoverBeg)[j_], (*p_CoverBegMode)[j_], dur_);
    int64_t ce = (*p_CoverEnd)[j_] ? dur_ : InMs((*p_MaxCoverEnd)[j_], (*p_CoverEndMode)[j_], dur_);
    if (((*p_CoverBeg)[j_] && (*p_CoverEnd)[j_]) || (cb == dur_ && ce == dur_)) {
      app::DrawCentred("This object may be entirely covered", (xl_ + xr_) / 2, T + 3 * lh + 3);
      return;
    }
    // Two zones that would overlap are made to meet: with 1000 ms, 700 and 500 become 700 and 300.
    // If the beginning already takes the whole object, it is the one cut.
    if (cb + ce > dur_) {
      if (cb < dur_) ce = dur_ - cb;
      else cb = dur_ - ce;
    }
    const int32_t baseline = T + 3 * lh + 2;
    // The zone reaches from the frame's side, not from date 0, to the limit. One with no width
    // left is shown by its name with # instead.
    if (cb > 0 && cb < kNone && X(cb) > L + 2) {
      Zone(plat::LongRect{y1, L + 2, y2, X(cb)});
      app::DrawAt("CoverBeg", L + 4, baseline);
    } else {
      app::DrawAt("#CoverBeg", L + 4, baseline);
    }
    if (ce > 0 && ce < kNone && X(dur_ - ce) < Rt - 2) {
      Zone(plat::LongRect{y1, X(dur_ - ce), y2, Rt - 2});
      app::DrawRightAligned("CoverEnd", Rt - 2, baseline);
    } else {
      app::DrawRightAligned("#CoverEnd", Rt - 2, baseline);
    }
  }

  void Zone(const plat::LongRect& r) {
    plat::PenSize(2, 2);
    app::GraphicForeColor(Color[kObjectColor]);
    plat::FrameRect(r);
    plat::PenNormal();
    plat::RGBForeColor(Black);
  }

  void Hatch(const plat::LongRect& r) {
    plat::PenPat(plat::kGrayPattern);
    plat::PenMode(plat::patOr);
    app::GraphicForeColor(Color[kObjectColor]);
    plat::PaintRect(r);
    plat::PenNormal();
    plat::RGBForeColor(Black);
  }

  void ContinuityZones() {
    const int32_t top = T + 6 * lh + 1, bottom = T + 7 * lh - 1, baseline = T + 8 * lh;
    // kNone keeps a switched-off limit apart from a gap of 0, which still gives a zone right up to
    // the object's start.
    const int64_t gb = (*p_ContBeg)[j_] ? InMs((*p_MaxBegGap)[j_], (*p_ContBegMode)[j_], dur_) : kNone;
    const int64_t ge = (*p_ContEnd)[j_] ? InMs((*p_MaxEndGap)[j_], (*p_ContEndMode)[j_], dur_) : kNone;
    if (gb != kNone && X(-gb) > L + 2) {
      Hatch(plat::LongRect{top, L + 2, bottom, X(-gb)});
      app::DrawAt("ContBeg", L + 3, baseline);
    } else {
      app::DrawAt("#ContBeg", L + 3, baseline);
    }
    if (ge != kNone && X(dur_ + ge) < Rt - 2) {
      Hatch(plat::LongRect{top, X(dur_ + ge), bottom, Rt - 2});
      app::DrawRightAligned("ContEnd", Rt - 3, baseline);
    } else {
      app::DrawRightAligned("#ContEnd", Rt - 3, baseline);
    }
  }

  // A span of truncation: two marks lh high ending at y and the bar between them.
  void Bracket(int32_t from, int32_t to, int32_t y) {
    app::GraphicForeColor(Blue);
    for (int32_t x : {from, to}) {
      plat::MoveTo(x, y - lh);
      plat::LineTo(x, y);
    }
    plat::PenSize(2, 2);
    plat::MoveTo(std::min(from, to), y - 1);
    plat::LineTo(std::max(from, to) - 1, y - 1);
    plat::PenNormal();
    plat::RGBForeColor(Black);
  }

  // The truncation zones; the baseline of the end's text.
  int32_t Truncation() {
    const int64_t tb = (*p_TruncBeg)[j_] ? dur_ : InMs((*p_MaxTruncBeg)[j_], (*p_TruncBegMode)[j_], dur_);
    const int64_t te = (*p_TruncEnd)[j_] ? dur_ : InMs((*p_MaxTruncEnd)[j_], (*p_TruncEndMode)[j_], dur_);
    // A limit under 1 ms, or beyond the duration, counts as no truncation.
    const bool noBeginning = tb < 1 || tb > dur_;
    if (noBeginning) {
      app::DrawAt("#TruncBeg", L + 3, T + 11 * lh - 1);
    } else {
      Bracket(x0_, X(tb), T + 10 * lh);
      app::DrawAt("TruncBeg", x0_ + 1, T + 11 * lh - 1);
    }
    if (te < 1 || te > dur_) {
      // With neither end truncated both names share one line, and everything placed from the
      // returned baseline moves up by two lines.
      const int32_t a = noBeginning ? T + 11 * lh - 1 : T + 13 * lh - 1;
      app::DrawRightAligned("#TruncEnd", Rt - 3, a);
      return a;
    }
    Bracket(X(dur_ - te), X(dur_), T + 12 * lh);
    const int32_t a = T + 13 * lh - 1;
    app::DrawRightAligned("TruncEnd", X(dur_), a);
    return a;
  }

  void Rescaling(int32_t y) {
    const int32_t x = L + 4;
    if ((*p_FixScale)[j_]) {
      app::DrawAt("Never rescale", x, y);
      return;
    }
    const bool expand = (*p_OkExpand)[j_] != 0, compress = (*p_OkCompress)[j_] != 0;
    if (expand && compress) {
      app::DrawAt("Rescale at will", x, y);
    } else if (expand) {
      app::DrawAt("Expand at will", x, y);
      app::DrawAt("Do not compress", x, y + lh + 2);
    } else if (compress) {
      app::DrawAt("Do not expand", x, y);
      app::DrawAt("Compress at will", x, y + lh + 2);
    } else {
      app::DrawAt("Rescale within limits", x, y);
    }
  }

  // Marks at the dates of a code: each more than a pixel right of the one before.
  template <class Dates>
  void Marks(int32_t left, int32_t from, int32_t to, int32_t count, Dates delta) {
    // Each time is a delay after the one before, the first counted from the pre-roll: with 50 and
    // delays 0, 100, 100 the marks stand at -50, 50 and 150 ms.
    double date = -std::trunc(preroll_);
    int32_t previous = 0;
    bool first = true;
    for (int32_t i = 0; i < count; ++i) {
      date += delta(i);
      const int32_t x = left + app::Round32(std::trunc(date * s_));
      // A mark left out has still moved date on, so the later ones keep their places.
      if (!first && x <= previous + 1) continue;
      first = false;
      previous = x;
      plat::MoveTo(x, from);
      plat::LineTo(x, to);
    }
  }

  void Box() {
    const int32_t top = T + 6 * lh, bottom = T + 7 * lh, left = x0_;
    int32_t right = x0_ + app::Round32(std::trunc(static_cast<double>(dur_) * s_));
    // A box of no width, as at scale 0, gets one pixel so that it can be seen.
    if (right == left) ++right;
    const plat::LongRect box{top, left, bottom, right};
    double period = 0., before = 0.;
    if (GetPeriod(j_, 1.0, &period, &before) == 1 && period > 3.) {
      const int32_t y = top - lh, from = x0_ + app::Round32(std::trunc(before * s_));
      app::GraphicForeColor(Cyan);
      plat::PenSize(1, 2);
      plat::MoveTo(from, y);
      plat::LineTo(right, y);
      plat::PenNormal();
      for (int32_t x : {from, from + 2, right, right - 2}) {
        plat::MoveTo(x, y);
        plat::Line(0, lh);
      }
      plat::RGBForeColor(Black);
    }
    // The order matters: the frame, the marks and the name each go over what precedes, and the
    // name erases the hatching behind it.
    Hatch(box);
    app::GraphicForeColor(Color[kTerminalColor]);
    plat::FrameRect(box);
    // The Csound score's marks in red, then the MIDI code's in black.
    app::GraphicForeColor(Red);
    // A missing score gives a count of 0, so the null handle is never read.
    const Hdl<int32_t> times = pp_CsoundTime != nullptr ? (*pp_CsoundTime)[j_] : nullptr;
    Marks(left, top - 1, bottom, times != nullptr ? UsableCsoundSize(j_) : 0,
          [times](int32_t i) { return static_cast<double>((*times)[i]); });
    plat::RGBForeColor(Black);
    const Hdl<MIDIcode> code = (*pp_MIDIcode)[j_];
    Marks(left, top + 1, bottom - 2, code != nullptr ? UsableMIDIsize(j_) : 0,
          [code](int32_t i) { return static_cast<double>((*code)[i].time); });
    Name(box);
    Pivot(box);
  }

  void Name(const plat::LongRect& box) {
    std::string name;
    // A name missing at any of the three levels is left empty; j_ is also checked against the size
    // of the table.
    if (p_Vok != nullptr && j_ < HandleCount(p_Vok) && (*p_Vok)[j_] != nullptr && *(*p_Vok)[j_] != nullptr)
      name = *(*p_Vok)[j_];
    const int32_t width = plat::StringWidth(name);
    const int32_t x = (box.left + box.right) / 2 - width / 2;
    plat::EraseRect(plat::LongRect{box.top + 2, x - 1, box.bottom - 2, x + width - 1});
    plat::RGBForeColor(Black);
    app::DrawAt(name, x, box.bottom - 3);
  }

  void Pivot(const plat::LongRect& box) {
    if ((*p_Tref)[j_] < 4) {
      plat::RGBForeColor(Black);
      app::DrawAt("Smooth object: no pivot", x0_, box.top - 1);
      return;
    }
    const int32_t x = x0_ + app::Round32(std::trunc(static_cast<double>(pivot_) * s_));
    plat::PenSize(2, 2);
    app::GraphicForeColor(Color[kPivotColor]);
    plat::MoveTo(x, box.top - 7);
    // Either way the pen ends 2 pixels above the box: a pivot that may be relocated gets only the
    // arrowhead, a fixed one also its stem.
    if ((*p_OkRelocate)[j_]) plat::Move(0, 5);
    else plat::Line(0, 5);
    plat::Line(-2, -2);
    plat::Line(4, 0);
    plat::Line(-2, 2);
    plat::PenNormal();
    // Ties a pivot that lies outside the box to the object's start.
    plat::MoveTo(x, box.top);
    plat::LineTo(x0_, box.top);
    plat::RGBForeColor(Black);
  }

  // What the editor's prototype iProto says of its marker, instrument and channel.
  void Properties() {
    if (!IsTerminalPrototype(iProto)) return;
    const int32_t k = iProto;
    // A frame too narrow for its margins has no marker, and the division below needs a width above
    // 0.
    if (xl_ < xr_) {
      int32_t& tpict = (*p_Tpict)[k];
      // Infneg means the marker has no date yet, so one is worked out from Hpos, the inverse of
      // X(): with xl_ 40, xr_ 640, span_ 1500 and tmin_ -100, Hpos 340 gives 650 ms. An Hpos of -1
      // is itself unset and starts at the place of date 0.
      if (tpict == Infneg) {
        if (Hpos == -1) Hpos = x0_;
        const int64_t t = (static_cast<int64_t>(Hpos) - xl_) * span_ / (xr_ - xl_) + tmin_;
        // The lower bound of Infneg + 1 keeps a computed date from being read as unset the next
        // time.
        tpict = static_cast<int32_t>(std::clamp<int64_t>(t, Infneg + 1, Infpos));
      } else {
        Hpos = X(tpict);
      }
      if (tpict != 0) {
        app::GraphicForeColor(Red);
        plat::MoveTo(Hpos, T + 1);
        plat::LineTo(Hpos, Bm - 2 * lh);
        plat::RGBForeColor(Black);
        const std::string text = Number("%ld ms", static_cast<long>(tpict));
        const int32_t width = plat::StringWidth(text);
        // std::clamp needs its upper bound not below the lower one, which a label wider than the
        // frame would break without the max.
        const int32_t left = std::clamp(Hpos - width / 2, L + 2, std::max(L + 2, Rt - 2 - width));
        app::DrawAt(text, left, Bm - lh);
      }
    }
    plat::RGBForeColor(Black);
    std::string instrument;
    if ((*p_Type)[k] & kCsoundScoreKind) {
      const int32_t i = (*p_CsoundInstr)[k];
      instrument = i >= 1 ? Number("Force to Csound instrument %ld", i)
                          : (i == 0 ? "Force to current Csound instrument" : "Never change Csound instruments");
    } else if ((*p_CsoundAssignedInstr)[k] >= 1) {
      instrument = Number("Send MIDI messages to Csound instrument %ld", (*p_CsoundAssignedInstr)[k]);
    }
    if (!instrument.empty()) app::DrawRightAligned(instrument, Rt - 4, Bm - 4 * lh);
    const int c = (*p_DefaultChannel)[k];
    app::DrawRightAligned(c >= 1 ? Number("Force to MIDI channel %ld", c)
                                 : (c == 0 ? "Force to current MIDI channel" : "Never change MIDI channels"),
                          Rt - 4, Bm - 3 * lh);
    if (!((*p_Type)[k] & kMIDISequenceKind) && (*p_MIDIsize)[k] > 0) {
      app::GraphicForeColor(Red);
      app::DrawRightAligned("MIDI sequence is INACTIVE", Rt - 4, Bm - 2 * lh);
      plat::RGBForeColor(Black);
    }
  }

  // The diagnostics' picture of an empty prototype: the frame outlined inward in the
  // sixteen channel colours.
  void OutlineInColours() {
    plat::PenSize(3, 3);
    for (int i = 0; i < kPianoColors; ++i) {
      app::GraphicForeColor(PianoColor[i]);
      plat::FrameRect(plat::InsetRect(plat::LongRect{T, L, Bm, Rt}, 3 * (i + 1), 3 * (i + 1)));
    }
    plat::PenNormal();
    plat::RGBForeColor(Black);
  }

  const int32_t j_;
  const int32_t T, L, Bm, Rt, lh;
  const int32_t dur_;
  // s_ is in pixels per ms and stays 0 for a span too short to scale.
  double preroll_ = 0., s_ = 0.;
  // Dates in ms from the object's own start, so tmin_ is 0 or negative.
  int64_t pivot_ = 0, tmin_ = 0, span_ = 0;
  // Pixels: the ruler's two ends and the place of date 0.
  int32_t xl_ = 0, xr_ = 0, x0_ = 0;
};

}  // namespace

ReturnCode app::DrawPrototype(int32_t j, int w, const plat::LongRect& frame) {
  if (TempMemory) return OK;
  if (!IsWindowIndex(w)) return NO;
  if (!GrafWindow[w]) {
    if (Beta) Alert1("Err. DrawPrototype(). !GrafWindow[w]");
    return NO;
  }
  if (!IsTerminalPrototype(j) || Window[w] == nullptr) return OK;
  const plat::SavedPort saved;
  plat::GrafPtr port = plat::GetWindowPort(Window[w]);
  plat::SetPort(port);
  KillDiagrams(w);
  FreePictureSlot(kPrototypeSlot);
  plat::ClipRect(frame);
  const plat::PicHandle pic = plat::OpenPicture(frame);
  if (pic == nullptr) return ABORT;
  p_Picture[kPrototypeSlot] = pic;
  PictureWindow[kPrototypeSlot] = w;
  PictRect = frame;
  Npicture = std::max(Npicture, kPrototypeSlot + 1);
  const int16_t font = port->textFont, size = port->textSize;
  // Set before Draw(), which places its labels by their measured width.
  plat::TextFont(kPrototypeFont);
  plat::TextSize(static_cast<int16_t>(WindowTextSize[w]));
  plat::PenNormal();
  plat::RGBForeColor(Black);
  plat::EraseRect(frame);
  plat::PenSize(2, 2);
  plat::FrameRect(frame);
  plat::PenNormal();
  PrototypePicture picture(j, frame, WindowTextSize[w]);
  // An ABORT is kept until the end, so the font, the picture and the clip are still put in order.
  const int r = picture.Draw();
  plat::TextFont(font);
  plat::TextSize(size);
  plat::ClosePicture();
  plat::DrawPicture(pic, frame);
  plat::ClipRect(plat::kWideOpen);
  return r;
}

ReturnCode app::DrawPrototypeHook(int32_t j, int w, const plat::LongRect* frame) {
  return frame != nullptr ? DrawPrototype(j, w, *frame) : OK;
}
