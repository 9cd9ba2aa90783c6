/*
 * Draws the lines of p_Seq as labelled boxes placed on rows under a time ruler, so that boxes and
 * labels of one line don't overlap. DrawSequence (one line) and DrawItemHook (a range of lines)
 * both end in DrawItem, which walks the item twice over the same row tables. The first walk only
 * measures, to size the frame; then the picture is opened, the background drawn, the second walk
 * paints through DrawObject, and the picture is closed. Both walks must place boxes alike, so
 * ObjectExtent has to give the same sizes as DrawObject.
 */
#include "app/item_graphic.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/diagrams.h"
#include "app/graphic_text.h"
#include "core/app_hooks.h"
#include "core/colors.h"
#include "core/display_settings.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/picture_slots.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/window_table.h"
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "midi/note_names.h"
#include "platform/cursors.h"
#include "platform/drawing.h"
#include "platform/windows.h"
#include "soundobjects/prototype_durations.h"
#include "soundobjects/prototype_readiness.h"
#include "soundobjects/prototype_store.h"
#include "timing/item_timing.h"
#include "timing/key_transforms.h"
#include "timing/performance_params.h"
#include "timing/phase_diagram.h"
#include "timing/piano_roll.h"

namespace {

constexpr int16_t kGraphicFont = 22;

// Pixels per millisecond: with P and Q equal, 1000 ms take 100 pixels. A Q that isn't positive
// counts as 1, which avoids a division by zero.
double ScaleFactor() {
  return static_cast<double>(GraphicScaleP) / static_cast<double>(GraphicScaleQ > 0 ? GraphicScaleQ : 1) / 10.;
}

// The name of a terminal or time pattern, or empty when j names neither.
std::string ObjectName(int32_t j) {
  CStringHandle name = nullptr;
  // Codes from 2 to Jvok - 1 index p_Vok directly; codes from Jvok on index p_Patt after Jvok is
  // taken off.
  if (j >= 2 && j < Jvok && p_Vok != nullptr && j < HandleCount(p_Vok)) name = (*p_Vok)[j];
  else if (j >= Jvok && j - Jvok < Jpatt && p_Patt != nullptr && j - Jvok < HandleCount(p_Patt))
    name = (*p_Patt)[j - Jvok];
  if (name == nullptr || *name == nullptr) return std::string();
  // The handle's size bounds the scan, so a name without an ending zero is not read past its
  // block.
  return std::string(*name, strnlen(*name, static_cast<std::size_t>(MyGetHandleSize(name))));
}

// The key an instance of a simple note sounds, as the performance plays it; -1 for a
// code that is no key.
int NoteKey(int32_t j, const SoundObjectInstance& in) {
  int key = j - SIMPLENOTE;
  if (key < 0 || key >= kKeys) return -1;
  // The instance says whether transposition comes before or after expansion; the two orders can
  // give different keys, so the label must follow the same flag.
  if (in.transposefirst == 1) {
    TransposeKey(&key, in.transposition);
    key = ExpandKey(key, in.xpandkey, in.xpandval);
  } else {
    key = ExpandKey(key, in.xpandkey, in.xpandval);
    TransposeKey(&key, in.transposition);
  }
  key = MapThisKey(key, 0., in.maptype, &in.map0, &in.map1);
  // Transposition or mapping may leave the keyboard; the result is held to 0 through kKeys - 1
  // before it is printed as a note.
  return std::clamp(key, 0, kKeys - 1);
}

// The label of an instance's object, and the object drawn; false when the object is
// not drawn (nothing, a silence, a prolongation, or a code that names nothing).
bool LabelOf(const SoundObjectInstance& in, std::string* label, int32_t* object) {
  // On false, neither output is touched, so the caller must not use them.
  const int32_t j = in.object;
  if (j >= -1 && j <= 1) return false;
  // A negative code names the same object as its positive one, but its label is put between << and
  // >>.
  const int32_t a = std::abs(j);
  std::string name;
  if (a >= SIMPLENOTE) {
    const int key = NoteKey(a, in);
    if (key < 0) return false;
    char note[kNoteTextSize];
    PrintNote(key, 0, -1, note);
    name = note;
  } else {
    if (!IsPrototypeSlot(a)) return false;
    name = ObjectName(a);
    if (name.empty()) return false;
  }
  *label = j > 0 ? name : "<<" + name + ">>";
  *object = a;
  return true;
}

// The pivot's x from the box's left, before the truncation.
int32_t PivotX(int32_t j, double beta) {
  // A simple note, or a prototype whose tables are missing, has its pivot at the box's left edge.
  if (j >= SIMPLENOTE || !IsPrototypeSlot(j) || p_PivMode == nullptr || p_PivPos == nullptr || p_Dur == nullptr)
    return 0;
  // In this mode the position is in milliseconds and is not stretched by beta.
  if ((*p_PivMode)[j] == kModeMs) return app::Round32(std::trunc((*p_PivPos)[j] * ScaleFactor()));
  // Otherwise the position is a percentage of the stretched duration; the 1000 joins the percent's
  // 100 and the scale's 10. For example, 50 with beta 2, a duration of 400 ms and equal scales
  // gives 40 pixels, half of 800 ms.
  return app::Round32(std::trunc(static_cast<double>((*p_PivPos)[j]) * beta * (*p_Dur)[j] * GraphicScaleP /
                                 (GraphicScaleQ > 0 ? GraphicScaleQ : 1) / 1000.));
}

// A missing table, an index outside it or an empty slot means no wait, hence no mark.
bool WaitsForTags(int32_t c) {
  if (p_ObjectSpecs == nullptr || c < 0 || c >= HandleCount(p_ObjectSpecs)) return false;
  const Hdl<ObjectSpecs> specs = (*p_ObjectSpecs)[c];
  return specs != nullptr && (*specs)->waitlist != nullptr;
}

// A small triangle pointing up to the axis, its apex at (x, y).
void DrawSyncMark(int32_t x, int32_t y) {
  // Three nested outlines fill the triangle: the apex goes down one pixel each time while the half
  // base shrinks from 3 to 1.
  for (int i = 0; i < 3; ++i) {
    const int32_t half = 3 - i;
    plat::Polygon outline;
    outline.points = {{y + i, x}, {y + 6, x + half}, {y + 6, x - half}, {y + i, x}};
    plat::FramePoly(outline);
  }
}

// What a box and its label take, as DrawObject draws them.
struct Extent {
  // rightX is where the row becomes free again; bottomY is the lowest pixel used, label included.
  int32_t rightX = 0, bottomY = 0;
  bool labelBelow = false;
};

// Must stay in step with the end of DrawObject. If the two differ, the measuring walk chooses
// other rows than the drawing walk and the frame no longer fits.
Extent ObjectExtent(int32_t top, int boxHeight, int labelHeight, int32_t left, int32_t right, int32_t trEndX,
                    int32_t labelWidth) {
  const int32_t w = (right - left - labelWidth) / 2;
  // At least 2 pixels on either side keep the label inside. A 40-pixel box with a 30-pixel label
  // leaves 5 and holds it; a 30-pixel box leaves 0 and the label goes below.
  if (w >= 2) return Extent{right + trEndX, top + boxHeight, false};
  const int32_t baseline = top + boxHeight + labelHeight - 2;
  return Extent{left + w + labelWidth + 3, baseline + 2, true};
}

// The four row tables of a drawing, freed with it.
class Rows {
 public:
  // Stops at the first table that can't be allocated, leaving ok() false; the accessors don't
  // check, so ok() must be tested before any row is used.
  explicit Rows(int32_t n) : n_(n) {
    for (Hdl<int32_t>* t : {&top_, &freeX_, &bottom_, &labels_}) {
      *t = GiveSpaceFor<int32_t>(n);
      if (*t == nullptr) return;
      std::fill(**t, **t + n, 0);
    }
    ok_ = true;
  }
  ~Rows() {
    for (Hdl<int32_t>* t : {&top_, &freeX_, &bottom_, &labels_}) MyDisposeHandle(t);
  }
  // A copy would dispose of the same four handles a second time.
  Rows(const Rows&) = delete;
  Rows& operator=(const Rows&) = delete;
  bool ok() const { return ok_; }
  int32_t Count() const { return n_; }
  int32_t& Top(int32_t r) { return (*top_)[r]; }
  int32_t& FreeX(int32_t r) { return (*freeX_)[r]; }
  int32_t& Bottom(int32_t r) { return (*bottom_)[r]; }
  int32_t& Labels(int32_t r) { return (*labels_)[r]; }

 private:
  int32_t n_;
  bool ok_ = false;
  Hdl<int32_t> top_ = nullptr, freeX_ = nullptr, bottom_ = nullptr, labels_ = nullptr;
};

// The walk of DrawItem's lines and columns: the same placement of boxes on rows,
// done once to learn how far down the drawing goes and once to draw it.
class ItemWalk {
 public:
  // startDates and endDates are indexed by column and read only when datesFromInstances is 0.
  // columnCounts holds, for each line, the number of columns in use. Lines firstLine to lastLine
  // are both included.
  struct Args {
    int w;
    Hdl<SoundObjectInstance> instances;
    Hdl<int32_t> startDates, endDates;
    int32_t tmin, n, firstLine, lastLine;
    Hdl<int32_t> columnCounts;
    int datesFromInstances, clickStops;
  };

  ItemWalk(const Args& a, Rows* rows, int boxHeight, int labelHeight, int32_t x0, int32_t topMargin, bool drawing)
      : a_(a), rows_(*rows), boxHeight_(boxHeight), labelHeight_(labelHeight), x0_(x0), topMargin_(topMargin),
        drawing_(drawing) {}

  // Results for the caller: the furthest right and bottom reached, and whether the picture
  // overflowed. axisY goes the other way: it must be set before a drawing Run, because the sync
  // marks hang from it.
  int32_t maxX = 0, maxY = 0;
  int overflow = 0;
  int32_t axisY = 0;

  // OK, ABORT or a stop code, as DrawItem ends.
  int Run() {
    // Run sets up each row again before using it, which is why the second walk can reuse the
    // tables the first one filled.
    InitRow(0, topMargin_);
    rowsInUse_ = 1;
    rows_.Top(1) = topMargin_ + boxHeight_ + labelHeight_;
    int32_t lineFirst = 0;
    for (int32_t l = a_.firstLine; l <= a_.lastLine; ++l) {
      // Events are handled only while drawing; the measuring walk is not interrupted.
      if (drawing_ && DoSystem() != OK) return ABORT;
      if (lineFirst >= rowsInUse_) {
        InitRow(lineFirst, rows_.Top(lineFirst));
        rowsInUse_ = lineFirst + 1;
      }
      int32_t current = lineFirst;
      const int r = Line(l, lineFirst, &current);
      // stopped_ is tested besides the code because an overflow or a panic ends the walk with OK.
      if (r != OK || stopped_) return r;
      // The next line starts on a fresh row below the rows this line used.
      if (rowsInUse_ >= MaxRows()) return RunOutOfRows(rowsInUse_);
      rows_.Top(rowsInUse_) = NextTop(rowsInUse_ - 1);
      lineFirst = rowsInUse_;
    }
    return OK;
  }

 private:
  void InitRow(int32_t r, int32_t top) {
    rows_.Top(r) = top;
    // The lowest integer marks an empty row, where a box fits however far left it starts.
    rows_.FreeX(r) = INT_MIN;
    rows_.Bottom(r) = top;
    rows_.Labels(r) = 0;
  }

  // Room for the box, one label height of spacing, and another if the row has labels below its
  // boxes. With boxes of 13, labels of 12 and a top at 44, the next row starts at 69, or at 81
  // with labels.
  int32_t NextTop(int32_t r) { return rows_.Top(r) + boxHeight_ + (rows_.Labels(r) + 1) * labelHeight_; }

  // A drawing has room for Maxevent + 1 rows; the tables hold one more, the top of
  // the row that would come next.
  int32_t MaxRows() const { return rows_.Count() - 1; }

  ReturnCode RunOutOfRows(int32_t r) {
    // Silent in the measuring walk, so the same shortage isn't reported twice.
    if (Beta && drawing_) {
      char line[96];
      std::snprintf(line, sizeof line, "Err. linenum = %ld  maxlines = %ld  DrawItem() ", static_cast<long>(r),
                    static_cast<long>(rows_.Count()));
      Alert1(line);
    }
    return ABORT;
  }

  int32_t Date(Hdl<int32_t> dates, int32_t k) const {
    return dates != nullptr && k >= 0 && k < HandleCount(dates) ? (*dates)[k] : 0;
  }

  ReturnCode Line(int32_t l, int32_t lineFirst, int32_t* current) {
    if (p_Seq == nullptr || l < 0 || l >= HandleCount(p_Seq)) return OK;
    const PhaseLine cells = (*p_Seq)[l];
    if (cells == nullptr) return OK;
    int32_t count = a_.columnCounts != nullptr && l < HandleCount(a_.columnCounts) ? (*a_.columnCounts)[l] : 0;
    count = std::min(count, HandleCount(cells));
    // Column 0 holds no object; the walk ends at the line's own count or at n, whichever comes
    // first.
    for (int32_t k = 1; k < count && k <= a_.n; ++k) {
      if (drawing_) {
        if (app::GraphOverflow(p_Picture[0])) {
          overflow = 1;
          stopped_ = true;
          return OK;
        }
        if (k % 10 == 0) {
          const int r = app::InterruptDraw(a_.clickStops);
          // With TempMemory set, an interruption ends this line without an error.
          if (r != OK) return TempMemory ? OK : r;
        }
      }
      const int32_t c = (*cells)[k];
      if (c < 0) {
        if (Beta && drawing_) Alert1("Err. 'k' in DrawItem(). ");
        continue;
      }
      // Cells 0 and 1 refer to no drawable instance.
      if (c <= 1 || c >= HandleCount(a_.instances)) continue;
      const int r = Instance(c, k, lineFirst, current);
      if (r != OK || stopped_) return r;
    }
    return OK;
  }

  ReturnCode Instance(int32_t c, int32_t k, int32_t lineFirst, int32_t* current) {
    const SoundObjectInstance& in = (*a_.instances)[c];
    const int32_t start = a_.datesFromInstances ? in.starttime : Date(a_.startDates, k);
    const int32_t end = a_.datesFromInstances ? in.endtime : Date(a_.endDates, k);
    const int32_t startX = GraphicScaled(start), endX = GraphicScaled(end);
    const int32_t trBegX = GraphicScaled(in.TrBeg), trEndX = GraphicScaled(in.TrEnd);
    const int32_t left = x0_ + startX;
    // Done before the label test, so an undrawn object such as a silence still shows its mark.
    if (drawing_ && WaitsForTags(c)) DrawSyncMark(left - trBegX, axisY + 1);
    std::string label;
    int32_t object = 0;
    if (!LabelOf(in, &label, &object)) return OK;
    const int32_t labelWidth = plat::StringWidth(label);
    const int32_t inside = (endX - startX - labelWidth) / 2;
    // The leftmost pixel needed: the trimmed beginning when the label fits inside, otherwise the
    // label's own left edge. A 10-pixel box with a 30-pixel label gives inside -10, so the label
    // starts 9 pixels left of the box.
    const int32_t leftmost = inside >= 2 ? left - trBegX : left + inside + 1;
    int32_t row = *current;
    // The box stays on the row of the previous one if it can, even when they just touch. Otherwise
    // the first row of this line that is free strictly before it is taken; rows of earlier lines
    // are never reused.
    if (leftmost < rows_.FreeX(row)) {
      row = -1;
      for (int32_t r = lineFirst; r < rowsInUse_; ++r) {
        if (rows_.FreeX(r) < leftmost) {
          row = r;
          break;
        }
      }
      if (row < 0) {
        if (rowsInUse_ >= MaxRows()) return RunOutOfRows(rowsInUse_);
        row = rowsInUse_++;
        // The top was already computed when a box was last placed on the row above; the other
        // fields may be left from the first walk and are reset.
        InitRow(row, rows_.Top(row));
      }
    }
    *current = row;
    const int32_t pivotX = object >= SIMPLENOTE ? 0 : PivotX(object, in.beta);
    // Starts from the row's own flag, so one label below a box keeps the space reserved for the
    // whole row.
    int labelBelow = rows_.Labels(row);
    int32_t rightX = 0, bottomY = 0;
    if (drawing_) {
      // DrawObject wants the pivot measured from the box's left, so the trimmed beginning is taken
      // off.
      const int r = app::DrawObject(object, label.c_str(), in.beta, rows_.Top(row), boxHeight_, labelHeight_, x0_,
                                    pivotX - trBegX, startX, endX, trBegX, trEndX, &labelBelow, &rightX, &bottomY,
                                    p_Picture[0]);
      if (r == ABORT) {
        // Panic keeps what was drawn; a picture grown too large is dropped.
        if (plat::PictureError(p_Picture[0]) == plat::kPictureTooLarge) overflow = 1;
        stopped_ = true;
        return OK;
      }
    } else {
      const Extent e = ObjectExtent(rows_.Top(row), boxHeight_, labelHeight_, left, x0_ + endX, trEndX, labelWidth);
      rightX = e.rightX;
      bottomY = e.bottomY;
      if (e.labelBelow) labelBelow = 1;
    }
    rows_.Labels(row) = labelBelow;
    rows_.FreeX(row) = rightX;
    rows_.Bottom(row) = bottomY;
    if (drawing_) {
      Hmax[a_.w] = std::max(Hmax[a_.w], rightX);
      Vmax[a_.w] = std::max(Vmax[a_.w], bottomY);
    }
    // The row below moves down for this row's labels only while it holds nothing: a
    // row keeps its height once its boxes are drawn, so that no box of it lands on
    // another's label.
    if (row + 1 >= rowsInUse_) rows_.Top(row + 1) = NextTop(row);
    maxX = std::max(maxX, rightX);
    maxY = std::max(maxY, bottomY);
    return OK;
  }

  // Held by reference: the arguments and the rows must outlive the walk.
  const Args& a_;
  Rows& rows_;
  const int boxHeight_, labelHeight_;
  const int32_t x0_, topMargin_;
  const bool drawing_;
  int32_t rowsInUse_ = 0;
  bool stopped_ = false;   // the drawing ended before its last line
};

}  // namespace

// Draws one box and reports in *rightX and *bottomY how far it went. *labelBelow is only ever set,
// never cleared, so the caller gives it a starting value. With TempMemory set it returns OK with
// the outputs untouched; on Panic or a full picture it returns ABORT before drawing anything.
ReturnCode app::DrawObject(int32_t object, const char* label, double beta, int32_t top, int boxHeight, int labelHeight,
                    int32_t x0, int32_t pivotX, int32_t startX, int32_t endX, int32_t trBegX, int32_t trEndX,
                    int* labelBelow, int32_t* rightX, int32_t* bottomY, plat::PicHandle pic) {
  if (TempMemory) return OK;
  if (Panic || (pic != nullptr && GraphOverflow(pic))) return ABORT;
  const bool note = object >= SIMPLENOTE;
  const bool prototype = !note && IsPrototypeSlot(object);
  const bool terminal = prototype && object >= 2 && object < Jvok;
  const plat::LongRect box{top, x0 + startX, top + boxHeight, x0 + endX};
  // A negative inset enlarges the rectangle, clearing a 2-pixel border around the box.
  plat::EraseRect(plat::InsetRect(box, -2, -2));
  plat::PenNormal();
  plat::PenPat(plat::kLightGrayPattern);
  if (UseGraphicsColor) plat::RGBForeColor(Color[kObjectColor]);
  else plat::RGBForeColor(White);
  plat::PaintRect(box);
  plat::PenNormal();
  // Terminals and simple notes get a solid frame, time patterns a gray one.
  if (terminal || note) {
    GraphicForeColor(Color[note ? kNoteColor : kTerminalColor]);
  } else {
    plat::PenPat(plat::kGrayPattern);
    GraphicForeColor(Color[kTerminalColor]);
  }
  plat::FrameRect(box);
  plat::PenNormal();
  plat::RGBForeColor(Black);
  // A positive trim is shown as an empty gray frame beside the box, for the part that is cut off;
  // the same is done at the end.
  if (trBegX > 0) {
    const plat::LongRect cut{box.top, box.left - trBegX, box.bottom, box.left};
    plat::EraseRect(plat::InsetRect(cut, -2, -2));
    plat::PenPat(plat::kGrayPattern);
    plat::FrameRect(cut);
    plat::PenNormal();
  }
  if (trEndX > 0) {
    const plat::LongRect cut{box.top, box.right, box.bottom, box.right + trEndX};
    plat::EraseRect(plat::InsetRect(cut, -2, -2));
    plat::PenPat(plat::kGrayPattern);
    plat::FrameRect(cut);
    plat::PenNormal();
  }
  // Period marks, for a prototype (a simple note has none).
  double period = 0., startPeriod = 0.;
  if (prototype && GetPeriod(object, beta, &period, &startPeriod) == 1 && period > 3.) {
    const double scaled = period * ScaleFactor(), from = startPeriod * ScaleFactor();
    // Marks 3 pixels apart or closer would merge into a solid block, so they are left out.
    if (scaled > 3.) {
      plat::PenPat(plat::kGrayPattern);
      // Marks are counted from the untrimmed start, so they also run through the cut part.
      for (double x = from + (box.left - trBegX); x < box.right - 1; x += scaled) {
        const int32_t xi = static_cast<int32_t>(x);
        plat::MoveTo(xi, top + 1);
        plat::Line(0, boxHeight - 3);
      }
      plat::PenNormal();
    }
  }
  // The pivot of a terminal with a reference duration.
  if (terminal && p_Tref != nullptr && (*p_Tref)[object] > 3) {
    const int32_t px = box.left + pivotX;
    plat::EraseRect(plat::LongRect{top - 8, px - 2, top - 4, px + 2});
    plat::PenSize(2, 2);
    GraphicForeColor(Color[kPivotColor]);
    plat::MoveTo(px, top - 7);
    // For an object that may be relocated the pen moves without drawing, leaving only the arrow's
    // head and no stem.
    if (p_OkRelocate != nullptr && (*p_OkRelocate)[object]) plat::Move(0, 5);
    else plat::Line(0, 5);
    plat::Line(-2, -2);
    plat::Line(4, 0);
    plat::Line(-2, 2);
    plat::PenNormal();
    plat::MoveTo(px, top);
    plat::LineTo(box.left - trBegX, top);
  }
  plat::RGBForeColor(Black);
  const std::string_view text(label != nullptr ? label : "");
  const int32_t width = plat::StringWidth(text);
  // Negative when the label is wider than the box, which keeps a label below the box centred on
  // it.
  const int32_t w = (box.right - box.left - width) / 2;
  if (w >= 2) {
    DrawAt(text, box.left + w, box.bottom - 4);
    *rightX = box.right + trEndX;
    *bottomY = box.bottom;
    return OK;
  }
  // A box of no width would be invisible, so a bar 2 pixels thick stands for it.
  if (startX == endX) {
    plat::PenSize(2, 1);
    plat::MoveTo(box.left, top);
    plat::LineTo(box.left, box.bottom - 1);
    plat::PenNormal();
  }
  const int32_t x = box.left + w, baseline = box.bottom + labelHeight - 2;
  plat::EraseRect(plat::LongRect{baseline - (labelHeight - 2), x - 1, baseline + 1, x + width + 1});
  DrawAt(text, x, baseline);
  *rightX = plat::GetPen().h + 3;
  *bottomY = baseline + 2;
  *labelBelow = 1;
  return OK;
}

// Returns OK without drawing when there is nothing to show or no window to show it in, and ABORT
// when the instances are missing or the row tables can't be allocated. Later codes come from
// OpenGraphic, the background or the walk.
ReturnCode app::DrawItem(int w, Hdl<SoundObjectInstance> instances, Hdl<int32_t> startDates, Hdl<int32_t> endDates,
                  int32_t tmin, int32_t tmax, int32_t n, int32_t firstLine, int32_t lastLine,
                  Hdl<int32_t> columnCounts, int datesFromInstances, int clickStops, Hdl<int32_t> columnShift) {
  if (TempMemory) return OK;
  // The value DrawSequence leaves in tmin when the line holds no instance.
  if (tmin == Infpos) {
    if (Beta) Alert1("Err. DrawObject(). tmin == Infpos");
    return OK;
  }
  if (!IsWindowIndex(w) || Window[w] == nullptr) return OK;
  if (instances == nullptr) {
    if (Beta) Alert1("Err. DrawObject(). p_object == NULL");
    return ABORT;
  }
  if (CheckLoadedPrototypes() != OK) return OK;
  plat::SetCursorById(plat::watchCursor);
  GraphicOn = 1;
  // Clears the flag and the watch cursor on every way out below, early returns included.
  struct Finally {
    ~Finally() {
      GraphicOn = 0;
      plat::SetArrowCursor();
    }
  } finally;
  const plat::SavedPort saved;
  // At least two rows even when Maxevent is 0, because Run writes the top of row 1 before it
  // places anything.
  Rows rows(std::max<int32_t>(Maxevent, 0) + 2);
  if (!rows.ok()) return ABORT;

  const int ts = WindowTextSize[w];
  const int boxHeight = ts + 3, labelHeight = ts + 2;
  // Shifts the origin so that tmin falls ts + 3 pixels from the left; x0 is negative when the item
  // starts late.
  const int32_t x0 = ts + 3 - GraphicScaled(tmin);
  const int32_t topMargin = 3 * ts + 14;
  const ItemWalk::Args args{w, instances, startDates, endDates, tmin, n, firstLine, lastLine, columnCounts,
                            datesFromInstances, clickStops};
  // The rows are laid out first, so that the frame (and the column lines) end where
  // the drawing does rather than where Maxevent rows would.
  plat::GrafPtr port = plat::GetWindowPort(Window[w]);
  // Port, font and size are set before measuring, since the label widths decide which row each box
  // takes.
  plat::SetPort(port);
  plat::TextFont(kGraphicFont);
  plat::TextSize(static_cast<int16_t>(ts));
  ItemWalk layout(args, &rows, boxHeight, labelHeight, x0, topMargin, false);
  // Its result is not needed: if it ran out of rows, maxY holds what was reached, and the drawing
  // walk meets the same limit and returns it.
  layout.Run();
  const plat::LongRect portRect = port->portRect;
  // The frame is never smaller than the window, and the sums are made in 64 bits and then limited
  // to Infpos.
  const int64_t bottom = std::max<int64_t>(portRect.bottom, int64_t{portRect.top} + layout.maxY);
  const int64_t right = std::max<int64_t>(
      portRect.right, int64_t{portRect.left} + std::max<int64_t>(100, int64_t{GraphicScaled(int64_t{tmax} - tmin)} +
                                                                           x0 + 30 * int64_t{plat::StringWidth("w")}));
  const plat::LongRect frame{portRect.top, portRect.left, static_cast<int32_t>(std::min<int64_t>(bottom, Infpos)),
                             static_cast<int32_t>(std::min<int64_t>(right, Infpos))};
  int r = OpenGraphic(w, frame, NO);
  if (r != OK) return r;
  // Set again after the graphic is opened, so that labels are drawn with the widths measured
  // above.
  plat::TextFont(kGraphicFont);
  plat::TextSize(static_cast<int16_t>(ts));
  ItemWalk walk(args, &rows, boxHeight, labelHeight, x0, topMargin, true);
  r = DrawItemBackground(frame, n, labelHeight, boxHeight, x0, clickStops, columnShift, &walk.axisY, topMargin,
                         &walk.overflow);
  // After an interruption or an overflow in the background no boxes are drawn, but the graphic is
  // still closed below.
  if (r == OK && !walk.overflow) {
    Hmin[w] = Vmin[w] = 0;
    r = walk.Run();
  }
  CloseGraphic(w, walk.maxX, walk.maxY, walk.overflow, frame);
  return r;
}

ReturnCode app::DrawSequence(int32_t line, Hdl<SoundObjectInstance> instances, Hdl<int32_t> startDates,
                      Hdl<int32_t> endDates, int32_t /*kmax*/, int32_t n, Hdl<int32_t> columnCounts,
                      int datesFromInstances, Hdl<int32_t> shift1, Hdl<int32_t> shift2, Hdl<int32_t> shift3) {
  if (TempMemory || !ShowGraphic) return OK;
  if (datesFromInstances && instances == nullptr) {
    if (Beta) Alert1("Err. DrawSequence(). p_object == NULL");
    return ABORT;
  }
  if (p_Seq == nullptr || line < 0 || line >= HandleCount(p_Seq) || (*p_Seq)[line] == nullptr) return OK;
  const PhaseLine cells = (*p_Seq)[line];
  int32_t count = columnCounts != nullptr && line < HandleCount(columnCounts) ? (*columnCounts)[line] : 0;
  // Three limits apply: the line's count, the last column n, and the cells really allocated.
  count = std::min({count, n + 1, HandleCount(cells)});
  Hdl<int32_t> shift = GiveSpaceFor<int32_t>(static_cast<int64_t>(std::max<int32_t>(n, 0)) + 1);
  if (shift == nullptr) return ABORT;
  auto at = [](Hdl<int32_t> h, int32_t k) { return h != nullptr && k < HandleCount(h) ? (*h)[k] : 0; };
  // Column 0 is never shifted; for the others the three shifts add up, a missing table or entry
  // counting as 0.
  for (int32_t k = 0; k <= n; ++k)
    (*shift)[k] = k == 0 ? 0 : at(shift1, k) + at(shift2, k) + at(shift3, k);
  int64_t tmin = Infpos, tmax = Infneg;
  for (int32_t k = 1; k < count; ++k) {
    const int32_t c = (*cells)[k];
    if (c <= 1 || instances == nullptr || c >= HandleCount(instances)) continue;
    const SoundObjectInstance& in = (*instances)[c];
    const int64_t start = datesFromInstances ? in.starttime : at(startDates, k);
    const int64_t end = datesFromInstances ? in.endtime : at(endDates, k);
    // The range takes in the trimmed parts, so their gray frames lie within the drawing too.
    tmin = std::min(tmin, start - in.TrBeg);
    tmax = std::max(tmax, end + in.TrEnd);
  }
  const auto clamp32 = [](int64_t x) { return static_cast<int32_t>(std::clamp<int64_t>(x, Infneg, Infpos)); };
  const int r = DrawItem(wGraphic, instances, startDates, endDates, clamp32(tmin), clamp32(tmax), n, line, line,
                         columnCounts, datesFromInstances, NO, shift);
  // Freed only here, as DrawItem still reads it while drawing the column lines.
  MyDisposeHandle(&shift);
  return r;
}

ReturnCode app::DrawItemHook(int w, Hdl<SoundObjectInstance> instances, int32_t /*kmax*/, int32_t tmin, int32_t tmax,
                      int32_t maxseq, int32_t nmax, Hdl<int32_t> lastcolumn) {
  return DrawItem(w, instances, nullptr, nullptr, tmin, tmax, maxseq, 0, nmax, lastcolumn, YES, YES, nullptr);
}
