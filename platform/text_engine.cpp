#include "platform/text_engine.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>

namespace plat {
namespace {

constexpr char kCR = '\r';
constexpr uint32_t kDoubleClickTicks = 30;

bool IsWordChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || u >= 0x80 || c == '_' || c == '\'';
}

}  // namespace

int16_t CharAdvance(int16_t size) { return static_cast<int16_t>(std::max(1, (size * 3 + 2) / 5)); }
int16_t AscentFor(int16_t size) { return static_cast<int16_t>(std::max<int>(1, size)); }
int16_t LineHeightFor(int16_t size) { return static_cast<int16_t>(std::max(1, size + size / 4 + 1)); }

TextEngine::TextEngine(const LongRect& dest, const LongRect& view) : dest_(dest), view_(view) {}

uint64_t TextEngine::NextRevision() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

char TextEngine::CharAt(int32_t offset) const {
  return offset >= 0 && offset < Length() ? text_[static_cast<std::size_t>(offset)] : '\0';
}

std::string TextEngine::Substring(int32_t start, int32_t end) const {
  start = std::clamp(start, 0, Length());
  end = std::clamp(end, start, Length());
  return text_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

void TextEngine::SetSelection(int32_t start, int32_t end) {
  start = std::clamp(start, 0, Length());
  end = std::clamp(end, 0, Length());
  if (end < start) std::swap(start, end);
  if (start != selStart_ || end != selEnd_) hasTypingStyle_ = false;
  selStart_ = start;
  selEnd_ = end;
  anchor_ = start;
  undo_.typing = false;
}

// ---------------------------------------------------------------------------
// Style runs: runs_[0] starts at 0, starts increase, neighbours differ.

void TextEngine::NormalizeRuns(int32_t from, int32_t to) {
  if (runs_.empty()) {
    runs_.push_back(StyleRun{0, TextStyle{}});
    return;
  }
  const TextStyle frontStyle = runs_.front().style;
  // From the run before the one that starts at from (the style to compare with)
  // to the first run after to (which may now repeat the style before it).
  auto first = std::lower_bound(runs_.begin(), runs_.end(), from,
                                [](const StyleRun& r, int32_t x) { return r.start < x; });
  for (int back = 0; back < 2 && first != runs_.begin(); ++back) --first;
  auto last = std::upper_bound(runs_.begin(), runs_.end(), to,
                               [](int32_t x, const StyleRun& r) { return x < r.start; });
  if (last != runs_.end()) ++last;
  // Kept runs are written over the range in place: the write point never passes the read one.
  auto kept = first;
  for (auto it = first; it != last; ++it) {
    const StyleRun r = *it;
    if (kept != first && r.start < Length() && (kept - 1)->start == r.start) {
      *(kept - 1) = r;
      continue;
    }
    if (kept != first && (r.start >= Length() || (kept - 1)->style == r.style)) continue;
    *kept++ = r;
  }
  runs_.erase(kept, last);
  if (runs_.empty()) runs_.push_back(StyleRun{0, frontStyle});
  runs_.front().start = 0;
}

TextStyle TextEngine::StyleAt(int32_t offset) const {
  auto it = std::upper_bound(runs_.begin(), runs_.end(), offset,
                             [](int32_t x, const StyleRun& r) { return x < r.start; });
  return it == runs_.begin() ? runs_.front().style : (it - 1)->style;
}

TextStyle TextEngine::TypingStyle() const {
  if (hasTypingStyle_) return typingStyle_;
  return StyleAt(selStart_ > 0 ? selStart_ - 1 : 0);
}

void TextEngine::RunsOf(int32_t start, int32_t end, std::vector<StyleRun>* out) const {
  out->clear();
  if (start >= end) return;
  // From the run that holds start on.
  auto it = std::upper_bound(runs_.begin(), runs_.end(), start,
                             [](int32_t x, const StyleRun& r) { return x < r.start; });
  if (it != runs_.begin()) --it;
  for (; it != runs_.end(); ++it) {
    const int32_t a = it->start;
    if (a >= end) break;
    const int32_t b = it + 1 != runs_.end() ? (it + 1)->start : Length();
    if (b <= start) continue;
    out->push_back(StyleRun{std::max(a, start) - start, it->style});
  }
}

namespace {

// Splits the runs so that one starts exactly at p.
void SplitAt(std::vector<StyleRun>& runs, int32_t p) {
  auto it = std::upper_bound(runs.begin(), runs.end(), p,
                             [](int32_t x, const StyleRun& r) { return x < r.start; });
  if (it == runs.begin()) return;
  const StyleRun& before = *(it - 1);
  if (before.start == p) return;
  runs.insert(it, StyleRun{p, before.style});
}

void ApplyRange(std::vector<StyleRun>& runs, int32_t a, int32_t b,
                const std::function<TextStyle(const TextStyle&)>& change) {
  if (a >= b) return;
  SplitAt(runs, a);
  SplitAt(runs, b);
  for (StyleRun& r : runs)
    if (r.start >= a && r.start < b) r.style = change(r.style);
}

TextStyle Merge(const TextStyle& old, int mode, const TextStyle& s) {
  TextStyle t = old;
  if (mode & styleFont) t.font = s.font;
  if (mode & styleFace) t.face = s.face;
  if (mode & styleSize) t.size = s.size;
  if (mode & styleColor) t.color = s.color;
  return t;
}

}  // namespace

void TextEngine::SetStyle(int mode, const TextStyle& style) {
  if (selStart_ == selEnd_) {
    typingStyle_ = Merge(TypingStyle(), mode, style);
    hasTypingStyle_ = true;
    return;
  }
  ApplyRange(runs_, selStart_, selEnd_, [&](const TextStyle& t) { return Merge(t, mode, style); });
  NormalizeRuns(selStart_, selEnd_);
  NoteChange(selStart_, selEnd_, selEnd_);
}

// ---------------------------------------------------------------------------
// Editing. Every change of the text goes through Replace, which keeps the runs,
// the undo record and the modification count.

void TextEngine::Replace(int32_t start, int32_t end, std::string_view with,
                         const std::vector<StyleRun>* styles, bool typing) {
  start = std::clamp(start, 0, Length());
  end = std::clamp(end, start, Length());
  const TextStyle insertStyle = (hasTypingStyle_ && start == selStart_) ? typingStyle_
                                                                         : StyleAt(start > 0 ? start - 1 : 0);
  const auto n = static_cast<int32_t>(with.size());

  // Undo record: typed characters that follow each other gather into one.
  const bool extend = typing && undo_.valid && undo_.typing && end == start &&
                      start == undo_.start + undo_.insertedLength;
  if (extend) {
    undo_.insertedLength += n;
  } else {
    // Filled in place: a message printed at the end of a long text costs no new buffers.
    undo_.valid = true;
    undo_.start = start;
    undo_.removed.assign(text_, static_cast<std::size_t>(start),
                         static_cast<std::size_t>(end - start));
    RunsOf(start, end, &undo_.removedRuns);
    undo_.insertedLength = n;
    undo_.selStart = selStart_;
    undo_.selEnd = selEnd_;
    undo_.typing = typing;
  }

  // Runs: cut the removed range out, then open room for the new text.
  const int32_t removed = end - start;
  if (removed > 0) {
    SplitAt(runs_, start);
    SplitAt(runs_, end);
    const auto byStart = [](const StyleRun& r, int32_t x) { return r.start < x; };
    const auto from = std::lower_bound(runs_.begin(), runs_.end(), start, byStart);
    const auto to = std::lower_bound(from, runs_.end(), end, byStart);
    for (auto it = runs_.erase(from, to); it != runs_.end(); ++it) it->start -= removed;
    if (runs_.empty()) runs_.push_back(StyleRun{0, insertStyle});
  }
  if (removed == 0 && start == Length())
    text_.append(with);
  else
    text_.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(removed), with);
  // Text inserted in the style of the character before it (a message printed after
  // another) lengthens that run: only the runs after it move, and they stay as they were.
  const bool plain = removed == 0 && n > 0 && start > 0 && (styles == nullptr || styles->empty());
  const auto continued =
      plain ? std::upper_bound(runs_.begin(), runs_.end(), start - 1,
                               [](int32_t x, const StyleRun& r) { return x < r.start; })
            : runs_.end();
  const bool continues = plain && (continued - 1)->style == insertStyle;
  if (continues) {
    for (auto it = continued; it != runs_.end(); ++it) it->start += n;
  } else if (n > 0) {
    SplitAt(runs_, start);
    // Runs are in order: only those from start on move.
    for (auto it = std::lower_bound(runs_.begin(), runs_.end(), start,
                                    [](const StyleRun& r, int32_t x) { return r.start < x; });
         it != runs_.end(); ++it)
      it->start += n;
    // The run that now begins after the new text keeps its style; the new text gets its own.
    auto it = std::upper_bound(runs_.begin(), runs_.end(), start,
                               [](int32_t x, const StyleRun& r) { return x < r.start; });
    it = runs_.insert(it, StyleRun{start, insertStyle});
    // The new text has that one run; the styles given take its place in one go, so
    // that a text of many runs costs no pass over the runs for each of them.
    if (styles && !styles->empty()) {
      std::vector<StyleRun> placed;
      placed.reserve(styles->size() + 1);
      if ((*styles)[0].start > 0) placed.push_back(StyleRun{start, insertStyle});
      for (const StyleRun& r : *styles)
        if (r.start >= 0 && r.start < n && (placed.empty() || start + r.start > placed.back().start))
          placed.push_back(StyleRun{start + r.start, r.style});
        else if (r.start >= 0 && r.start < n)
          placed.back().style = r.style;
      it = runs_.erase(it);
      runs_.insert(it, placed.begin(), placed.end());
    }
  }
  // Runs that no longer begin at 0 give the start of the text a style: laid out again.
  const bool restyledStart = runs_.empty() || runs_.front().start != 0;
  if (restyledStart) {
    runs_.insert(runs_.begin(), StyleRun{0, insertStyle});
    NormalizeRuns(0, 0);
  }
  if (!continues) NormalizeRuns(start, start + n);
  selStart_ = selEnd_ = anchor_ = start + n;
  ++modCount_;
  revision_ = NextRevision();
  NoteChange(start, end, start + n);
  if (restyledStart) InvalidateLayout();
}

void TextEngine::Insert(const char* bytes, int32_t n) {
  if (bytes == nullptr || n < 0) return;
  Replace(selStart_, selEnd_, std::string_view(bytes, static_cast<std::size_t>(n)), nullptr, false);
}

void TextEngine::InsertStyled(const char* bytes, int32_t n, const std::vector<StyleRun>& runs) {
  if (bytes == nullptr || n < 0) return;
  Replace(selStart_, selEnd_, std::string_view(bytes, static_cast<std::size_t>(n)),
          runs.empty() ? nullptr : &runs, false);
}

void TextEngine::Delete() {
  if (selStart_ == selEnd_) return;
  Replace(selStart_, selEnd_, std::string_view(), nullptr, false);
}

void TextEngine::SetText(const std::string& text) {
  const TextStyle s = StyleAt(0);
  text_ = text;
  runs_ = {StyleRun{0, s}};
  selStart_ = selEnd_ = anchor_ = 0;
  hasTypingStyle_ = false;
  undo_ = UndoRecord{};
  ++modCount_;
  revision_ = NextRevision();
  InvalidateLayout();
}

bool TextEngine::Undo() {
  if (!undo_.valid || !features_[static_cast<int>(TextFeature::Undo)]) return false;
  const UndoRecord u = undo_;
  std::string inserted = Substring(u.start, u.start + u.insertedLength);
  std::vector<StyleRun> insertedRuns;
  RunsOf(u.start, u.start + u.insertedLength, &insertedRuns);
  hasTypingStyle_ = false;
  Replace(u.start, u.start + u.insertedLength, u.removed, &u.removedRuns, false);
  // The record now undoes the undo.
  const auto restored = static_cast<int32_t>(u.removed.size());
  undo_ = UndoRecord{true, u.start, std::move(inserted), std::move(insertedRuns), restored,
                     u.start, u.start + restored, false};
  selStart_ = u.start;
  selEnd_ = u.start + static_cast<int32_t>(u.removed.size());
  if (u.removed.empty()) selStart_ = selEnd_ = u.selStart;
  anchor_ = selStart_;
  return true;
}

void TextEngine::Key(char c, uint16_t modifiers) {
  const auto u = static_cast<unsigned char>(c);
  const bool shift = (modifiers & shiftKey) != 0;
  switch (u) {
    case 8:  // backspace
      if (selStart_ != selEnd_) Delete();
      else if (selStart_ > 0)
        Replace(selStart_ - 1, selStart_, std::string_view(), nullptr, false);
      return;
    case 0x7F:  // forward delete
      if (selStart_ != selEnd_) Delete();
      else if (selEnd_ < Length())
        Replace(selStart_, selStart_ + 1, std::string_view(), nullptr, false);
      return;
    case 28:
    case 29:
    case 30:
    case 31: {  // arrows: left, right, up, down
      int32_t caret = shift ? (selEnd_ != anchor_ ? selEnd_ : selStart_) : (u == 28 || u == 30 ? selStart_ : selEnd_);
      if (!shift && selStart_ != selEnd_ && (u == 28 || u == 29)) {
        SetSelection(caret, caret);
        return;
      }
      if (u == 28) caret = std::max(0, caret - 1);
      else if (u == 29) caret = std::min(Length(), caret + 1);
      else {
        int16_t lh = 0;
        LongPoint p = PointAtOffset(caret, &lh);
        p.v += (u == 30 ? -lh : lh) + lh / 2;
        caret = (u == 30 && LineOfOffset(caret) == 0) ? 0 : OffsetAtPoint(p);
      }
      const int32_t anchor = anchor_;
      if (shift) {
        selStart_ = std::min(anchor, caret);
        selEnd_ = std::max(anchor, caret);
      } else {
        SetSelection(caret, caret);
      }
      undo_.typing = false;
      return;
    }
    default:
      break;
  }
  if (u < 32 && c != kCR && c != '\t') return;
  if (features_[static_cast<int>(TextFeature::ReadOnly)]) return;
  Replace(selStart_, selEnd_, std::string_view(&c, 1), nullptr, true);
}

void TextEngine::Click(Point where, uint16_t modifiers, uint32_t when) {
  const int32_t offset = OffsetAtPoint(LongPoint{where.v, where.h});
  if (modifiers & shiftKey) {
    selStart_ = std::min(anchor_, offset);
    selEnd_ = std::max(anchor_, offset);
  } else if (offset == lastClickOffset_ && when - lastClickTime_ <= kDoubleClickTicks) {
    selStart_ = WordStart(offset);
    selEnd_ = WordEnd(offset);
    anchor_ = selStart_;
  } else {
    SetSelection(offset, offset);
  }
  hasTypingStyle_ = false;
  undo_.typing = false;
  lastClickOffset_ = offset;
  lastClickTime_ = when;
}

int32_t TextEngine::WordStart(int32_t offset) const {
  while (offset > 0 && IsWordChar(CharAt(offset - 1))) --offset;
  return offset;
}

int32_t TextEngine::WordEnd(int32_t offset) const {
  while (offset < Length() && IsWordChar(CharAt(offset))) ++offset;
  return offset;
}

void TextEngine::Copy() {
  if (clipboard_ && selStart_ != selEnd_) clipboard_->PutText(Substring(selStart_, selEnd_));
}

void TextEngine::Cut() {
  if (selStart_ == selEnd_) return;
  Copy();
  Delete();
}

void TextEngine::Paste() {
  std::string t;
  if (clipboard_ == nullptr || !clipboard_->GetText(&t)) return;
  Replace(selStart_, selEnd_, t, nullptr, false);
}

void TextEngine::SetFeature(TextFeature f, bool on) {
  features_[static_cast<int>(f)] = on;
  if (f == TextFeature::InhibitRecal && !on) InvalidateLayout();
}

bool TextEngine::Feature(TextFeature f) const { return features_[static_cast<int>(f)]; }

// ---------------------------------------------------------------------------
// Layout: lines end after a CR, and wrap at a blank (or anywhere) at the
// destination width.

void TextEngine::NoteChange(int32_t start, int32_t oldEnd, int32_t newEnd) {
  const int32_t change = newEnd - oldEnd;
  if (layoutValid_) {
    layoutValid_ = false;
    layoutFrom_ = start;
    layoutTo_ = newEnd;
    layoutDelta_ = change;
    return;
  }
  // One stretch holds both changes; the text after it is still as laid out.
  layoutFrom_ = std::min(layoutFrom_, start);
  if (layoutTo_ != kNoTail) {
    const int32_t to =
        layoutTo_ <= start ? layoutTo_ : (layoutTo_ >= oldEnd ? layoutTo_ + change : newEnd);
    layoutTo_ = std::max(to, newEnd);
  }
  layoutDelta_ += change;
}

int32_t TextEngine::LayOut(int32_t from, int32_t stopAt, std::vector<int32_t>* out) const {
  const int32_t length = Length();
  const char* const text = text_.data();
  const int32_t width = std::max<int32_t>(dest_.Width(), 1);
  // Where the next return and tab are (found by memchr, a stretch at a time).
  auto next = [&](char c, int32_t at) {
    const void* p = std::memchr(text + at, c, static_cast<std::size_t>(length - at));
    return p ? static_cast<int32_t>(static_cast<const char*>(p) - text) : length;
  };
  int32_t nextReturn = -1, nextTab = -1;
  int32_t x = 0;
  int32_t lastBlank = -1;
  int32_t lineStart = from;
  const auto holder = std::upper_bound(runs_.begin(), runs_.end(), from,
                                       [](int32_t v, const StyleRun& r) { return v < r.start; });
  std::size_t run = holder == runs_.begin() ? 0 : static_cast<std::size_t>(holder - runs_.begin()) - 1;
  int32_t i = from;
  while (i < length) {
    while (run + 1 < runs_.size() && runs_[run + 1].start <= i) ++run;
    const int32_t advance = CharAdvance(runs_[run].style.size);
    if (nextReturn < i) nextReturn = next(kCR, i);
    if (nextTab < i) nextTab = next('\t', i);
    // The characters up to the next return, tab or change of style that still fit on
    // the line go in one step: none of them breaks it.
    const int32_t runEnd = run + 1 < runs_.size() ? std::min(runs_[run + 1].start, length) : length;
    const int32_t plain = std::min(std::min(runEnd, nextReturn), nextTab) - i;
    const int64_t room = x < width ? (static_cast<int64_t>(width) - x) / advance : 0;
    const auto fit = static_cast<int32_t>(std::min<int64_t>(plain, room));
    if (fit > 0) {
      if (const void* blank = memrchr(text + i, ' ', static_cast<std::size_t>(fit)))
        lastBlank = static_cast<int32_t>(static_cast<const char*>(blank) - text);
      x += fit * advance;
      i += fit;
      continue;
    }
    const char c = text[i];
    if (c == kCR) {
      out->push_back(i + 1);
      if (i >= stopAt) return i + 1;
      lineStart = i + 1;
      x = 0;
      lastBlank = -1;
      ++i;
      continue;
    }
    const int32_t adv = advance * (c == '\t' ? 4 : 1);
    if (x + adv > width && i > lineStart && c != ' ') {
      const int32_t breakAt = lastBlank >= lineStart ? lastBlank + 1 : i;
      out->push_back(breakAt);
      lineStart = breakAt;
      x = 0;
      // The word carried to the new line: in the current run (the common case) its
      // characters have this run's advance. A tab in it counts as one character.
      const bool oneRun = breakAt >= runs_[run].start;
      for (int32_t k = breakAt; k < i; ++k) x += oneRun ? advance : CharAdvance(StyleAt(k).size);
      lastBlank = -1;
    }
    if (c == ' ') lastBlank = i;
    x += adv;
    ++i;
  }
  return -1;
}

void TextEngine::EnsureLayout() const {
  if (layoutValid_) return;
  layoutValid_ = true;
  if (layoutFrom_ <= 0 || lineStarts_.empty()) {
    lineStarts_.assign(1, 0);
    LayOut(0, kNoTail, &lineStarts_);
    return;
  }
  // Start again at the first line of the paragraph that holds the first change: a
  // wrapped line depends on the lines before it back to a return (where it wrapped
  // depends on the first word of the next, and the character that ends a line goes
  // to the next one whether or not it fits). The lines up there start where they did.
  const auto holder = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), layoutFrom_);
  auto line = static_cast<std::size_t>(holder - lineStarts_.begin()) - 1;
  while (line > 0 && CharAt(lineStarts_[line] - 1) != kCR) --line;
  const int32_t again = std::min(lineStarts_[line], Length());
  if (layoutTo_ >= Length()) {  // nothing after the change to keep (text added at the end)
    lineStarts_.resize(line + 1);
    LayOut(again, kNoTail, &lineStarts_);
    return;
  }
  freshStarts_.clear();
  const int32_t joined = LayOut(again, layoutTo_, &freshStarts_);
  const auto keptEnd = lineStarts_.begin() + static_cast<std::ptrdiff_t>(line) + 1;
  if (joined >= 0) {
    // The lines after a return past the change start as they did, moved by its length:
    // the first of them (the line the layout stopped at) was one before.
    const auto old = std::lower_bound(keptEnd, lineStarts_.end(), joined - layoutDelta_);
    if (old != lineStarts_.end() && *old == joined - layoutDelta_) {
      for (auto it = old; it != lineStarts_.end(); ++it) *it += layoutDelta_;
      const auto relaid = static_cast<std::size_t>(old - keptEnd);
      if (relaid == freshStarts_.size() - 1) {  // as many lines as before: nothing moves
        std::copy(freshStarts_.begin(), freshStarts_.end() - 1, keptEnd);
        return;
      }
      const auto at = lineStarts_.erase(keptEnd, old);
      lineStarts_.insert(at, freshStarts_.begin(), freshStarts_.end() - 1);
      return;
    }
    LayOut(joined, kNoTail, &freshStarts_);  // not expected: the rest is laid out again
  }
  lineStarts_.erase(keptEnd, lineStarts_.end());
  lineStarts_.insert(lineStarts_.end(), freshStarts_.begin(), freshStarts_.end());
}

int32_t TextEngine::LineCount() const {
  EnsureLayout();
  return static_cast<int32_t>(lineStarts_.size());
}

int32_t TextEngine::LineStart(int32_t line) const {
  EnsureLayout();
  if (line <= 0) return 0;
  if (line >= static_cast<int32_t>(lineStarts_.size())) return Length();
  return lineStarts_[static_cast<std::size_t>(line)];
}

int32_t TextEngine::LineOfOffset(int32_t offset) const {
  EnsureLayout();
  const auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  return static_cast<int32_t>(it - lineStarts_.begin()) - 1;
}

int16_t TextEngine::LineHeight(int32_t line) const {
  const int32_t a = LineStart(line);
  const int32_t b = std::max(a + 1, LineStart(line + 1));
  int16_t h = LineHeightFor(StyleAt(a).size);
  // Only the runs that begin inside the line.
  for (auto it = std::upper_bound(runs_.begin(), runs_.end(), a,
                                  [](int32_t x, const StyleRun& r) { return x < r.start; });
       it != runs_.end() && it->start < b; ++it)
    h = std::max(h, LineHeightFor(it->style.size));
  return h;
}

int32_t TextEngine::OffsetAtPoint(LongPoint p) const {
  EnsureLayout();
  int32_t y = dest_.top;
  const int32_t lines = LineCount();
  int32_t line = 0;
  if (p.v < y) return 0;
  while (line < lines - 1 && p.v >= y + LineHeight(line)) {
    y += LineHeight(line);
    ++line;
  }
  if (p.v >= y + LineHeight(line) && line == lines - 1) return Length();
  const int32_t a = LineStart(line);
  int32_t b = line + 1 < lines ? LineStart(line + 1) : Length();
  if (b > a && CharAt(b - 1) == kCR) --b;
  int32_t x = dest_.left;
  for (int32_t i = a; i < b; ++i) {
    const int32_t adv = CharAdvance(StyleAt(i).size) * (CharAt(i) == '\t' ? 4 : 1);
    if (p.h < x + adv / 2) return i;
    x += adv;
  }
  return b;
}

LongPoint TextEngine::PointAtOffset(int32_t offset, int16_t* lineHeight) const {
  offset = std::clamp(offset, 0, Length());
  const int32_t line = LineOfOffset(offset);
  int32_t y = dest_.top;
  for (int32_t l = 0; l < line; ++l) y += LineHeight(l);
  int32_t x = dest_.left;
  for (int32_t i = LineStart(line); i < offset; ++i)
    x += CharAdvance(StyleAt(i).size) * (CharAt(i) == '\t' ? 4 : 1);
  if (lineHeight) *lineHeight = LineHeight(line);
  return LongPoint{y, x};
}

void TextEngine::SetDestRect(const LongRect& r) {
  if (r.Width() != dest_.Width()) InvalidateLayout();
  dest_ = r;
}

void TextEngine::Scroll(int32_t dh, int32_t dv) {
  dest_.left += dh;
  dest_.right += dh;
  dest_.top += dv;
  dest_.bottom += dv;
}

void TextEngine::ShowSelection() {
  if (!features_[static_cast<int>(TextFeature::AutoScroll)]) return;
  int16_t lh = 0;
  const LongPoint p = PointAtOffset(selEnd_, &lh);
  if (p.v < view_.top) Scroll(0, view_.top - p.v);
  else if (p.v + lh > view_.bottom) Scroll(0, view_.bottom - (p.v + lh));
}

}  // namespace plat
