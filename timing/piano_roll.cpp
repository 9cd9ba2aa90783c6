/*
 * Works out where a piano roll goes and draws its key scale. The instance table is first reduced
 * to a range of keys and a latest date, the range then gives a frame in pixels, and the scale
 * lines are computed from that frame before the drawing code strokes them. Sums that could
 * overflow are made in 64 bits and clamped on the way back to 32, so extreme dates pin to the
 * limit instead of wrapping. Missing tables are tolerated: they simply contribute no notes or no
 * post-roll.
 */
#include "timing/piano_roll.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/colors.h"
#include "core/display_settings.h"
#include "core/engine_state.h"
#include "core/memory.h"
#include "core/window_table.h"
#include "platform/drawing.h"
#include "platform/text_engine.h"
#include "soundobjects/prototype_store.h"
#include "timing/key_transforms.h"
#include "timing/phase_diagram.h"

namespace {

constexpr int kNoteOn = 144, kLastNoteOn = 159;

int32_t Saturated(int64_t x) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(x, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The key as the performance plays it, before any key map.
int Transformed(int key, const SoundObjectInstance& in) {
  // The instance chooses the order because expansion takes the key as it then stands, so swapping
  // the two steps can give another key.
  if (in.transposefirst == 1) {
    TransposeKey(&key, in.transposition);
    return ExpandKey(key, in.xpandkey, in.xpandval);
  }
  key = ExpandKey(key, in.xpandkey, in.xpandval);
  TransposeKey(&key, in.transposition);
  return key;
}

// The post-roll of prototype j in ms: it plays on after the object's end.
int64_t PostRoll(int j, const SoundObjectInstance& in) {
  if (j >= SIMPLENOTE || p_PostRoll == nullptr || p_PostRollMode == nullptr || j >= HandleCount(p_PostRoll) ||
      j >= HandleCount(p_PostRollMode))
    return 0;
  const int32_t postroll = (*p_PostRoll)[j];
  // Mode -1 takes the post-roll as plain ms; any other mode stretches it with the object's beta,
  // so 200 ms at beta 1.5 becomes 300.
  if ((*p_PostRollMode)[j] == -1) return postroll;
  const double scaled = postroll * in.beta;
  // The self-comparison fails only for NaN, which then counts as 0. Clamping comes before the cast
  // because converting an out-of-range double is undefined.
  return scaled == scaled ? static_cast<int64_t>(std::clamp(scaled, -2147483648., 2147483647.)) : 0;
}

// The remainder of a negative number is negative in C++, hence the second form: 67 gives 66, and
// -1 has remainder 5, giving -6 rather than 0.
int RoundedDownToSix(int key) { return key >= 0 ? key - key % 6 : key - ((key % 6) + 6) % 6; }

int32_t TextWidth(const char* text, int16_t size) {
  return static_cast<int32_t>(std::char_traits<char>::length(text)) * plat::CharAdvance(size);
}

int16_t GraphicTextSize() { return static_cast<int16_t>(WindowTextSize[wGraphic]); }

}  // namespace

int32_t GraphicScaled(int64_t t) {
  // A scale divisor of zero or less is replaced by 1 to avoid a division by zero. Both divisions
  // truncate: with P = Q = 100, 1234 ms give 1234, then 123 pixels.
  const int64_t q = GraphicScaleQ > 0 ? GraphicScaleQ : 1;
  return Saturated(static_cast<int64_t>(GraphicScaleP) * t / q / 10);
}

PianoRollRange FindPianoRollRange(int32_t kmax, int32_t tmin) {
  int low = std::numeric_limits<int>::max(), high = std::numeric_limits<int>::min();
  int64_t latest = tmin;
  auto take = [&](int key) {
    low = std::min(low, key);
    high = std::max(high, key);
  };
  // Bounded by the table as well as by kmax; without a table it is 0 and the loop never starts.
  const int32_t last = p_Instance == nullptr ? 0 : std::min(kmax, HandleCount(p_Instance) - 1);
  for (int32_t k = 2; k <= last; ++k) {
    const SoundObjectInstance& in = (*p_Instance)[k];
    const int j = std::abs(static_cast<int>(in.object));
    if (j <= 1) continue;
    // Done before the keys are looked at, so an object without any note still extends the latest
    // date.
    latest = std::max(latest, static_cast<int64_t>(in.endtime) - PostRoll(j, in));
    if (j >= SIMPLENOTE) {
      take(Transformed(GoodKey(j), in));
      continue;
    }
    if (j >= Jvok || pp_MIDIcode == nullptr || p_MIDIsize == nullptr || j >= HandleCount(pp_MIDIcode) ||
        j >= HandleCount(p_MIDIsize))
      continue;
    const Hdl<MIDIcode> code = (*pp_MIDIcode)[j];
    if (code == nullptr) continue;
    const int32_t n = std::min((*p_MIDIsize)[j], HandleCount(code));
    // Stops one byte early so that a status byte at the very end is never paired with a key beyond
    // the code. With the loop's own step, a NoteOn advances by three bytes.
    for (int32_t i = 0; i + 1 < n; ++i) {
      const int32_t status = (*code)[i].byte;
      if (status < kNoteOn || status > kLastNoteOn) continue;
      take(Transformed((*code)[i + 1].byte, in));
      i += 2;   // the key and the velocity
    }
  }
  PianoRollRange range;
  range.latest = Saturated(latest);
  // No key was taken, so the default 60 to 60 stays, but the latest date is already set.
  if (high < low) return range;
  range.lowest = RoundedDownToSix(low);
  // The upper bound lies above the highest key even when that is a multiple of 6: keys 60 to 67
  // give 60 to 72, that is 12 keys or 36 pixels.
  range.highest = RoundedDownToSix(high) + 6;
  return range;
}

PianoRollFrame MakePianoRollFrame(const PianoRollRange& range, int32_t tmin) {
  const int16_t size = GraphicTextSize();
  PianoRollFrame f;
  f.range = range;
  f.tmin = tmin;
  // Taking off the scaled tmin puts the earliest date at the same x whatever its value.
  f.left = Saturated(static_cast<int64_t>(TextWidth("mmm", size)) - GraphicScaled(tmin) + 13);
  // Three text lines and a margin: size 10 gives 42, and the notes then start at 51.
  f.backgroundTop = (size + 2) * 3 + 6;
  f.top = f.backgroundTop + 9;
  // A note of date t lies at left + the scaled t: an item whose earliest date is
  // late would reach past a width measured from tmin alone, so the picture also
  // holds the latest date with its 50-pixel margin.
  const int64_t width = std::max<int64_t>(
      static_cast<int64_t>(f.left) + GraphicScaled(static_cast<int64_t>(range.latest) - tmin) + 50,
      static_cast<int64_t>(f.left) + GraphicScaled(range.latest) + 50);
  f.width = Saturated(std::max<int64_t>(width, 100));
  // Measured from the notes' top, so that the bar of the lowest key and its scale
  // line are inside the picture.
  f.height = Saturated(static_cast<int64_t>(f.top) + static_cast<int64_t>(range.Keys()) * kPianoKeyHeight + 10);
  return f;
}

std::vector<PianoRollScaleLine> PianoRollScale(const PianoRollFrame& f) {
  const int16_t size = GraphicTextSize();
  std::vector<PianoRollScaleLine> lines;
  auto add = [&](int first, const char* format, const plat::RGBColor& color) {
    for (int key = first; key <= 127; key += 12) {
      // Both bounds are included, so an item without notes still gets its line at key 60.
      if (key < f.range.lowest || key > f.range.highest) continue;
      PianoRollScaleLine line;
      line.key = key;
      // A key takes three rows counted down from the highest; the 1 selects the middle row.
      line.y = f.top + (f.range.highest - key) * kPianoKeyHeight + 1;
      line.fromX = f.left - 2;
      line.toX = f.width - 27;
      char label[16];
      // Key 60 gives c4, key 66 gives f#4 and key 0 gives c-1.
      std::snprintf(label, sizeof label, format, static_cast<long>(key / 12 - 1));
      line.label = label;
      line.labelAt = plat::LongPoint{line.y + 3, f.width - 24};
      // The box is 13 pixels high while neighbouring scale lines are 6 keys, or 18 pixels, apart,
      // so erasing one label's box leaves the next label whole.
      line.erased = plat::LongRect{line.y - 7, f.width - 25, line.y + 6, f.width - 25 + TextWidth(label, size)};
      line.color = UseGraphicsColor ? color : Black;
      lines.push_back(line);
    }
  };
  add(0, "c%ld", NoteScaleColor1);
  add(6, "f#%ld", NoteScaleColor2);
  return lines;
}

void DrawPianoRollScale(const PianoRollFrame& f) {
  plat::PenNormal();
  for (const PianoRollScaleLine& line : PianoRollScale(f)) {
    plat::RGBForeColor(line.color);
    plat::MoveTo(line.fromX, line.y);
    plat::LineTo(line.toX, line.y);
    plat::EraseRect(line.erased);
    plat::MoveTo(line.labelAt.h, line.labelAt.v);
    plat::DrawString(line.label);
  }
  plat::PenNormal();
  plat::RGBForeColor(Black);
  Hmin[wGraphic] = Hmax[wGraphic] = Vmin[wGraphic] = Vmax[wGraphic] = Hzero[wGraphic] = Vzero[wGraphic] = 0;
  // Must follow PenNormal, which would put the pen back to 1 x 1; the height makes one stroke
  // cover a whole key.
  plat::PenSize(1, kPianoKeyHeight);
}
