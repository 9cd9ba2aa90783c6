#pragma once
// The styled text engine behind every text window: runs of font, face, size and
// colour, a selection, insertion and deletion, cut/copy/paste through clipboard
// hooks, one level of undo, a modification count, and a layout with fixed font
// metrics (line starts, offset/point mapping, view and destination rectangles).
// Text is Mac Roman with CR line ends; a line also wraps at the destination width.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"

namespace plat {

struct TextStyle {
  int16_t font = 0;     // font number
  uint8_t face = 0;     // bold 1, italic 2, underline 4, outline 8, shadow 16, condense 32, extend 64
  int16_t size = 10;
  RGBColor color{};
  bool operator==(const TextStyle&) const = default;
};

// Which parts of a style a change applies.
inline constexpr int styleFont = 1;
inline constexpr int styleFace = 2;
inline constexpr int styleSize = 4;
inline constexpr int styleColor = 8;

struct StyleRun {
  int32_t start = 0;
  TextStyle style;
};

enum class TextFeature { Undo, IntelligentCutPaste, Offscreen, InhibitRecal, AutoScroll, ReadOnly };
enum class TextAlignment { FlushLeft, FlushRight, Center };

// The clipboard as the engine sees it; the text layer installs its own hooks.
struct ClipboardHooks {
  virtual ~ClipboardHooks() = default;
  virtual void PutText(const std::string& text) = 0;
  virtual bool GetText(std::string* text) = 0;
};

// Fixed metrics of the built-in font.
int16_t CharAdvance(int16_t size);   // pixels per character
int16_t LineHeightFor(int16_t size);
int16_t AscentFor(int16_t size);

class TextEngine {
 public:
  TextEngine(const LongRect& dest, const LongRect& view);

  // Content.
  int32_t Length() const { return static_cast<int32_t>(text_.size()); }
  char CharAt(int32_t offset) const;             // 0 outside the text
  const std::string& Text() const { return text_; }
  void Insert(const char* bytes, int32_t n);      // at the selection, replacing it
  // Insert, its parts taking the styles of runs (starts from the text's start, the
  // first at 0; none: as Insert): one edit, one undo record.
  void InsertStyled(const char* bytes, int32_t n, const std::vector<StyleRun>& runs);
  void Delete();                                  // the selection
  void SetText(const std::string& text);          // replaces everything; not undoable
  std::string Substring(int32_t start, int32_t end) const;

  // Selection.
  void SetSelection(int32_t start, int32_t end);  // clamped and ordered
  int32_t SelStart() const { return selStart_; }
  int32_t SelEnd() const { return selEnd_; }

  // Editing as the user does it.
  void Key(char c, uint16_t modifiers);           // printable text, CR, tab, backspace, arrows
  void Click(Point where, uint16_t modifiers, uint32_t when);
  void Cut();
  void Copy();
  void Paste();
  bool CanUndo() const { return undo_.valid; }
  bool Undo();                                    // undoes the last edit (again: redoes it)
  void SetClipboard(ClipboardHooks* hooks) { clipboard_ = hooks; }

  // The user changed the text since the count was last reset.
  uint32_t ModificationCount() const { return modCount_; }
  void ResetModificationCount() { modCount_ = 0; }
  // A number that no other text and no other state of this text has had in the
  // process: what is read off a text may be kept for as long as its revision holds.
  uint64_t Revision() const { return revision_; }

  // Styles.
  void SetStyle(int mode, const TextStyle& style);   // on the selection, or the typing style
  TextStyle StyleAt(int32_t offset) const;
  const std::vector<StyleRun>& Runs() const { return runs_; }
  TextStyle TypingStyle() const;

  // Layout.
  int32_t LineCount() const;
  int32_t LineStart(int32_t line) const;          // line 0 first; Length() past the last
  int32_t LineOfOffset(int32_t offset) const;
  int16_t LineHeight(int32_t line) const;
  int32_t OffsetAtPoint(LongPoint p) const;       // p in window coordinates
  LongPoint PointAtOffset(int32_t offset, int16_t* lineHeight) const;  // top-left of the character
  // The line breaks follow every change of the text, its styles and its width as it
  // is made (from the paragraph it touches), so there is nothing to redo here.
  void Recalculate() {}
  const LongRect& ViewRect() const { return view_; }
  const LongRect& DestRect() const { return dest_; }
  void SetViewRect(const LongRect& r) { view_ = r; }
  void SetDestRect(const LongRect& r);
  void Scroll(int32_t dh, int32_t dv);            // moves the destination by (dh, dv)
  void ShowSelection();                           // scrolls so that the selection is in view

  // State.
  void SetFeature(TextFeature f, bool on);
  bool Feature(TextFeature f) const;
  void SetAlignment(TextAlignment a) { alignment_ = a; }
  TextAlignment Alignment() const { return alignment_; }
  void Activate() { active_ = true; }
  void Deactivate() { active_ = false; }
  bool IsActive() const { return active_; }
  void Idle() {}                                  // the caret blinks; nothing to keep here

 private:
  struct UndoRecord {
    bool valid = false;
    int32_t start = 0;           // where the edit happened
    std::string removed;         // what the edit removed
    std::vector<StyleRun> removedRuns;  // their styles, relative to start
    int32_t insertedLength = 0;  // how much it inserted
    int32_t selStart = 0, selEnd = 0;   // the selection before the edit
    bool typing = false;         // typed characters gather into one record
  };

  void Replace(int32_t start, int32_t end, std::string_view with,
               const std::vector<StyleRun>* styles, bool typing);
  // Drops repeated starts, runs past the end and runs that repeat the style before
  // them, among the runs around [from, to]: the others were in order before an edit
  // there, so an edit costs no pass over every run of a long styled text.
  void NormalizeRuns(int32_t from, int32_t to);
  // The runs of [start, end), their starts relative to start, into out.
  void RunsOf(int32_t start, int32_t end, std::vector<StyleRun>* out) const;
  void EnsureLayout() const;
  int32_t WordStart(int32_t offset) const;
  int32_t WordEnd(int32_t offset) const;

  std::string text_;
  std::vector<StyleRun> runs_{StyleRun{}};
  TextStyle typingStyle_{};
  bool hasTypingStyle_ = false;
  int32_t selStart_ = 0, selEnd_ = 0;
  int32_t anchor_ = 0;
  LongRect dest_, view_;
  TextAlignment alignment_ = TextAlignment::FlushLeft;
  bool active_ = false;
  bool features_[6] = {true, false, false, false, true, false};
  uint32_t modCount_ = 0;
  uint64_t revision_ = NextRevision();
  UndoRecord undo_;
  ClipboardHooks* clipboard_ = nullptr;
  uint32_t lastClickTime_ = 0;
  int32_t lastClickOffset_ = -1;

  static uint64_t NextRevision();

  // The layout follows the edits made since it was last made as one changed stretch:
  // the lines before the paragraph that holds its start keep their starts, and the
  // lines that follow a return in the text after it keep theirs, moved by the change
  // of length. So appending to a long text lays out only the new lines, and an edit
  // in the middle only the lines of the paragraphs it touches.
  static constexpr int32_t kNoTail = INT32_MAX;  // the text after the change is laid out again
  void NoteChange(int32_t start, int32_t oldEnd, int32_t newEnd);
  void InvalidateLayout() {
    layoutValid_ = false;
    layoutFrom_ = 0;
    layoutTo_ = kNoTail;
  }
  // Lays out from the start of a paragraph at from, the starts of the lines after it into
  // out; stops at the line after a return at or after stopAt and gives its start
  // (-1: laid out to the end).
  int32_t LayOut(int32_t from, int32_t stopAt, std::vector<int32_t>* out) const;
  mutable bool layoutValid_ = false;
  int32_t layoutFrom_ = 0;      // where the changed stretch starts
  int32_t layoutTo_ = kNoTail;  // where it ends; the text from there is as laid out
  int32_t layoutDelta_ = 0;     // how much longer the text is than when laid out
  mutable std::vector<int32_t> lineStarts_;
  mutable std::vector<int32_t> freshStarts_;  // kept for its room
};

}  // namespace plat
