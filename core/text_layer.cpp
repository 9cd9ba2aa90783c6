/*
 * Gives the rest of the program its access to the text engines held in TEH. Calls that take a
 * window index refuse a window without text, mostly through EditableText; those that take a
 * TextHandle accept null and then do nothing or return a default. Text that is printed, inserted
 * or pasted is first measured by TextHasRoom, which refuses it whole when it wouldn't fit. The
 * Print calls meet in PrintText, which also activates the window if asked and marks it changed.
 */
#include "core/text_layer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_hooks.h"
#include "core/clipboard.h"
#include "core/display_settings.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/clipboard.h"
#include "platform/macroman.h"

namespace {

// The engine of an editable window, or null (with the diagnostics alert naming the caller).
TextHandle EditableText(int w, const char* caller) {
  if (!IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr) {
    if (Beta) {
      char line[kMessageSize];
      std::snprintf(line, sizeof line, "Err. %s. Incorrect w", caller);
      Alert1(line);
    }
    return nullptr;
  }
  return TEH[w];
}

// The mark goes to the window that FindGoodIndex gives, which may differ from w, and just when
// that window has NeedSave set.
void MarkChanged(int w) {
  const int owner = FindGoodIndex(w);
  if (IsWindowIndex(owner) && NeedSave[owner]) Dirty[owner] = 1;
}

int PrintText(int w, const char* s, int32_t n, bool activate) {
  if (w < 0 || w >= WMAX) return 1;   // an index above the table is ignored
  if (!Editable[w] || TEH[w] == nullptr) return 0;
  // Tested before the window is activated, so text that doesn't fit changes nothing and isn't cut
  // to fit.
  if (!TextHasRoom(TEH[w], n)) return 0;
  if (activate) QMActivateWindow(-5, w);
  TEH[w]->Insert(s, n);
  // Comes after the insertion, so a locked window is left with its engine inactive.
  if (LockedWindow[w]) TEH[w]->Deactivate();
  MarkChanged(w);
  return 1;
}

}  // namespace

// True when n more characters fit. Callers must ask before they insert, as the answer also decides
// whether the user is told.
bool TextHasRoom(TextHandle th, int64_t n) {
  if (th == nullptr) return true;
  int w = 0;
  while (w < WMAX && TEH[w] != th) ++w;
  // The window's full alert is given once, until its text has room again or is cleared.
  char dummy = 0;
  // A reference, so that setting told changes the window's own entry. A text that belongs to no
  // window uses the local dummy and is therefore reported at each refusal.
  char& told = w < WMAX ? WindowFullAlertLevel[w] : dummy;
  // The selection is replaced by what comes in, so it doesn't count: 100 characters with 20
  // selected and 30 coming make 110. The sum is done in 64 bits so that a large n can't overflow
  // it.
  if (static_cast<int64_t>(th->Length()) - (th->SelEnd() - th->SelStart()) + n <= kTextCapacity) {
    told = 0;
    return true;
  }
  // Already told: refused silently, or a script that prints in a loop would raise an alert for
  // every line.
  if (told) return false;
  told = 1;
  char line[kMessageSize];
  std::snprintf(line, sizeof line,
                "The ‘%s’ window can hold at most %lld characters of text: what would go beyond it was left out"_mr,
                w < WMAX ? WindowName[w] : "", static_cast<long long>(kTextCapacity));
  Alert1(line);
  TellFailure(line);
  return false;
}

int32_t GetTextLength(int w) {
  TextHandle th = EditableText(w, "GetTextLength()");
  return th ? th->Length() : 0;
}

// A NUL also stands for a window without text.
char GetTextChar(int w, int32_t offset) {
  TextHandle th = EditableText(w, "GetTextChar()");
  return th ? th->CharAt(offset) : '\0';
}

int32_t LinesInText(int w) {
  TextHandle th = EditableText(w, "LinesInText()");
  return th ? th->LineCount() : 0;
}

int TextDelete(int w) {
  TextHandle th = EditableText(w, "TextDelete()");
  if (!th) return 0;
  th->Delete();
  return 1;
}

// The dialog fields cut and paste with their own scrap; it follows the system clipboard.
static void RefreshDialogScrap() {
  std::string text;
  if (plat::GetClipboard(plat::kTextFlavor, &text)) plat::SetDialogScrap(text);
}

int TextCut(int w) {
  TextHandle th = EditableText(w, "TextCut()");
  if (!th) return 0;
  // The hooks are set before the cut so that the engine works with the system clipboard; the
  // dialog scrap is refreshed after it to pick up the new content.
  th->SetClipboard(SystemClipboardHooks());
  th->Cut();
  RefreshDialogScrap();
  return 1;
}

int TextCopy(int w) {
  TextHandle th = EditableText(w, "TextCopy()");
  if (!th) return 0;
  th->SetClipboard(SystemClipboardHooks());
  th->Copy();
  RefreshDialogScrap();
  return 1;
}

int TextPaste(int w) {
  TextHandle th = EditableText(w, "TextPaste()");
  if (!th) return 0;
  std::string text;
  // The clipboard is read here just to measure it; Paste does its own reading. Without text on the
  // clipboard there is nothing to measure and the call goes on to Paste.
  if (plat::GetClipboard(plat::kTextFlavor, &text) && !TextHasRoom(th, static_cast<int64_t>(text.size()))) return 0;
  th->SetClipboard(SystemClipboardHooks());
  th->Paste();
  return 1;
}

int TextUndo(int w) {
  TextHandle th = EditableText(w, "TextUndo()");
  if (!th) return 0;
  th->Undo();
  return 1;
}

// Draws nothing: it merely tells whether w has a text.
int TextUpdate(int w) { return EditableText(w, "TextUpdate()") ? 1 : 0; }

int TextClick(int w, const plat::Event& e) {
  TextHandle th = EditableText(w, "TextClick()");
  if (!th) return 0;
  th->Click(e.where, e.modifiers, e.when);
  return 1;
}

// Nothing to insert counts as success; 0 means that the text is full. Unlike PrintText, this
// neither activates the window nor marks it changed.
int TextInsert(const char* s, int32_t length, TextHandle th) {
  if (!th || !s || length <= 0) return 1;
  if (!TextHasRoom(th, length)) return 0;
  th->Insert(s, length);
  return 1;
}

int TextInsertStyled(const char* s, int32_t length, const std::vector<plat::StyleRun>& runs, TextHandle th) {
  if (!th || !s || length <= 0) return 1;
  if (!TextHasRoom(th, length)) return 0;
  th->InsertStyled(s, length, runs);
  return 1;
}

plat::TextStyle TextTypingStyle(TextHandle th) { return th ? th->TypingStyle() : plat::TextStyle{}; }

// Scrolls the selection into view, which SelectBehind doesn't do.
int SetSelect(int32_t start, int32_t end, TextHandle th) {
  if (th) {
    th->SetSelection(start, end);
    th->ShowSelection();
  }
  return 1;
}

int TextGetSelection(int32_t* start, int32_t* end, TextHandle th) {
  if (!th) return 0;
  if (start) *start = th->SelStart();
  if (end) *end = th->SelEnd();
  return 1;
}

// A null handle gives 0, so 0 doesn't prove that something is selected.
int TextIsSelectionEmpty(TextHandle th) { return th && th->SelStart() == th->SelEnd() ? 1 : 0; }

int SelectBehind(int32_t start, int32_t end, TextHandle th) {
  if (!th) return 1;
  const int32_t max = th->Length();
  // The checks just report; the offsets go to SetSelection as given.
  if (Beta) {
    if (start < 0) Alert1("Err. SelectBehind(). pos1 < ZERO");
    if (start > max) Alert1("Err. SelectBehind(). pos1 > maxoffset");
    if (end < 0) Alert1("Err. SelectBehind(). pos2 < ZERO");
    if (end > max) Alert1("Err. SelectBehind(). pos2 > maxoffset");
  }
  th->SetSelection(start, end);
  return 1;
}

int TextDeleteBehind(int w) {
  TextHandle th = EditableText(w, "TextDeleteBehind()");
  if (!th) return 0;
  // The engine is made inactive before the deletion and is left so.
  th->Deactivate();
  th->Delete();
  return 1;
}

ReturnCode Activate(TextHandle th) {
  // An engine that is already active is left alone, so repeated calls do no work.
  if (th && !th->IsActive()) th->Activate();
  return 1;
}

int Deactivate(TextHandle th) {
  if (th && th->IsActive()) th->Deactivate();
  return 1;
}

int Idle(TextHandle th) {
  if (th) th->Idle();
  return 1;
}

int CalText(TextHandle th) {
  if (th) th->Recalculate();
  return 1;
}

int DoKey(char c, uint16_t modifiers, TextHandle th) {
  if (!th) return 1;
  // The engine must be active before it receives the key.
  Activate(th);
  th->Key(c, modifiers);
  return 1;
}

int32_t GetTextHandleLength(TextHandle th) { return th ? th->Length() : 0; }

// Points into the engine's own string, not a copy: an edit of the text can make it invalid, so
// fetch it again after any change.
const char* WindowTextHandle(TextHandle th) { return th ? th->Text().data() : nullptr; }
uint64_t TextRevision(TextHandle th) { return th ? th->Revision() : 0; }

int TextScroll(int32_t dh, int32_t dv, TextHandle th) {
  if (th) th->Scroll(dh, dv);
  return 1;
}

int TextAutoView(int sw, int on, TextHandle th) {
  // With sw zero the call changes nothing, whatever on says.
  if (th && sw) th->SetFeature(plat::TextFeature::AutoScroll, on != 0);
  return 1;
}

int TextSetStyle(int mode, const plat::TextStyle& style, TextHandle th) {
  if (th) th->SetStyle(mode, style);
  return 1;
}

int GetTextStyle(plat::TextStyle* style, int16_t* lineHeight, int16_t* ascent, TextHandle th) {
  if (!th) return 0;
  // The style of the first character stands for the whole text; both heights follow from its size
  // alone.
  const plat::TextStyle s = th->StyleAt(0);
  if (style) *style = s;
  if (lineHeight) *lineHeight = plat::LineHeightFor(s.size);
  if (ascent) *ascent = plat::AscentFor(s.size);
  return 1;
}

plat::LongRect TextGetViewRect(TextHandle th) { return th ? th->ViewRect() : plat::LongRect{}; }

int SetTextViewRect(const plat::Rect& r, TextHandle th) {
  if (th) th->SetViewRect(plat::ToLongRect(r));
  return 1;
}

int SetTextDestRect(const plat::Rect& r, TextHandle th) {
  if (th) th->SetDestRect(plat::ToLongRect(r));
  return 1;
}

int16_t LineHeight(int w) {
  TextHandle th = EditableText(w, "LineHeight()");
  // Without a text, the height for size 10 is used, so callers still get a value to compute with.
  if (!th) return plat::LineHeightFor(10);
  return plat::LineHeightFor(th->StyleAt(0).size);
}

int32_t LineStartPos(int line, int firstVisible, int w) {
  if (line <= 0) return 0;
  TextHandle th = EditableText(w, "LineStartPos()");
  if (!th) return 0;
  const plat::LongRect view = th->ViewRect();
  const plat::LongPoint p{static_cast<int32_t>(view.top + LineHeight(w) * (line - firstVisible + 0.5) + 4),
                          view.left + 5};
  return th->OffsetAtPoint(p);
}

int Print(int w, const char* s) {
  if (s == nullptr) return 1;
  return PrintText(w, s, static_cast<int32_t>(std::strlen(s)), true);
}

int PrintBehind(int w, const char* s) {
  if (s == nullptr) return 1;
  return PrintText(w, s, static_cast<int32_t>(std::strlen(s)), false);
}

int PrintHandle(int w, CStringHandle h) {
  if (h == nullptr) return 1;
  // Locked so that *h stays valid while PrintText works, which may activate a window or raise an
  // alert. The result is kept in r so that the unlock comes before every return.
  MyLock(0, reinterpret_cast<Handle>(h));
  const int r = PrintText(w, *h, MyHandleLen(h), true);
  MyUnlock(reinterpret_cast<Handle>(h));
  return r;
}

int PrintHandleBehind(int w, CStringHandle h) {
  if (h == nullptr) return 1;
  MyLock(0, reinterpret_cast<Handle>(h));
  const int r = PrintText(w, *h, MyHandleLen(h), false);
  MyUnlock(reinterpret_cast<Handle>(h));
  return r;
}

// The result is that of the text; the outcome of the return character is dropped. A null s still
// ends the line.
int Println(int w, const char* s) {
  const int r = Print(w, s);
  Print(w, "\r");
  return r;
}

int PrintBehindln(int w, const char* s) {
  const int r = PrintBehind(w, s);
  PrintBehind(w, "\r");
  return r;
}

int PrintHandleln(int w, CStringHandle h) {
  const int r = PrintHandle(w, h);
  Print(w, "\r");
  return r;
}

// Changes just the attributes that are given: size above 0, font and face from 0 up, colour other
// than None. The style applies to the current selection, so a caller who wants the whole text
// selects it first.
int Reformat(int w, int font, int size, int face, int32_t colour, int redraw, int force) {
  (void)redraw;   // the view is redrawn on the next update anyway
  if (w < 0 || w >= WMAX) return 0;
  // Without force the call is skipped, and still counts as done, when text colours are off or
  // while computing with production display or trace on.
  if (!force && (!UseTextColor || (ComputeOn && (DisplayProduce || TraceProduce)))) return 1;
  if (!Editable[w] || TEH[w] == nullptr) {
    if (Beta) Alert1("Err. Reformat(). ");
    return 0;
  }
  TextHandle th = TEH[w];
  // Starts from the typing style; mode then tells the engine which of its fields to apply.
  plat::TextStyle style = th->TypingStyle();
  int mode = 0;
  if (size > 0) {
    style.size = static_cast<int16_t>(size);
    mode |= plat::styleSize;
  }
  if (font >= 0) {
    style.font = static_cast<int16_t>(font);
    mode |= plat::styleFont;
  }
  if (face >= 0) {
    style.face = static_cast<uint8_t>(face);
    mode |= plat::styleFace;
  }
  if (colour != None) {
    // Multiplying by 257 spreads 8 bits over 16: 255 becomes 65535 and 128 becomes 32896. The
    // colour 0xFF8000 thus gives 65535, 32896 and 0.
    style.color = plat::RGBColor{static_cast<uint16_t>(((colour >> 16) & 0xFF) * 257),
                                 static_cast<uint16_t>(((colour >> 8) & 0xFF) * 257),
                                 static_cast<uint16_t>((colour & 0xFF) * 257)};
    mode |= plat::styleColor;
    CurrentColor[w] = style.color;
  }
  if (mode) th->SetStyle(mode, style);
  return 1;
}

int SetFontSize(int w, int size) {
  if (!IsWindowIndex(w) || size < 1) return 0;
  // Stored even when the window has no text; that case then returns 1 without further work.
  WindowTextSize[w] = size;
  if (!Editable[w] || TEH[w] == nullptr) return 1;
  TextHandle th = TEH[w];
  const int32_t start = th->SelStart(), end = th->SelEnd();
  // Everything is selected so that the size reaches the whole text, and the user's selection is
  // put back afterwards. Force is set, so the change isn't skipped during a computation.
  th->SetSelection(0, th->Length());
  Reformat(w, -1, size, -1, None, 0, 1);
  th->SetSelection(start, end);
  // A new size changes the line height, so the view rectangle is set again, then the scroll bar.
  SetViewRect(w);
  SetVScroll(w);
  return 1;
}

// Returns a copy, which stays valid when the window's text changes, unlike the pointer from
// WindowTextHandle.
std::string WindowText(int w) {
  if (!IsWindowIndex(w) || TEH[w] == nullptr) return std::string();
  return TEH[w]->Text();
}
