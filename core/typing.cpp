/*
 * Carries one keystroke into the text of the current window. TypeChar sorts the key into
 * backspace, arrow or text; for text it first settles the undo record, then either types the
 * letter's token through TypeToken or hands the character to DoKey. VariableOn links successive
 * calls: TypeToken raises it when a token is just the letter itself, which keeps the following
 * letters plain until a blank drops it.
 */
#include "core/typing.h"

#include <cstring>

#include "core/app_hooks.h"
#include "core/caret_moves.h"
#include "core/characters.h"
#include "core/display_settings.h"
#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/keyboard_tokens.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"

int UndoWindow;
int32_t UndoPos;
int VariableOn;
int SpaceOn;

void InitTyping() {
  UndoWindow = -1;
  UndoPos = 0;
  VariableOn = SpaceOn = 0;
}

namespace {

constexpr char kBackspace = 8;

bool IsArrow(char c) { return c >= 28 && c <= 31; }

// The letter index (A..Z 0..25, a..z 26..51) of c, or -1.
int LetterIndex(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return 26 + (c - 'a');
  return -1;
}

// Types the token of a letter key; true when a token was typed instead of the letter.
bool TypeToken(char c, TextHandle th) {
  const int index = LetterIndex(c);
  if (index < 0 || p_Token == nullptr) return false;
  const int k = Key(index, KeyboardType);
  // A key without a row or a token in the table makes the caller type the plain letter.
  if (k < 0 || k >= HandleCount(p_Token) || (*p_Token)[k] == nullptr) return false;
  const CStringHandle token = (*p_Token)[k];
  const int32_t n = MyHandleLen(token);
  TextInsert(*token, n, th);
  // A token that is only the letter's own capital starts a name, so no space may split it from the
  // letters that follow.
  if (n == 1 && (*token)[0] == UpperCase(c)) VariableOn = 1;
  else if (SplitTimeObjects) TextInsert(" ", 1, th);
  return true;
}

}  // namespace

ReturnCode TypeChar(char c, int modifiers) {
  const int w = Nw;
  if (!IsWindowIndex(w)) {
    if (Beta) Alert1("Err. TypeChar(). Incorrect window index");
    return ABORT;
  }
  if (!Editable[w] || TEH[w] == nullptr) {
    if (HasFields[w]) UpdateDirty(0, w);
    return 1;
  }
  TextHandle th = TEH[w];
  int32_t start = 0, end = 0;
  TextGetSelection(&start, &end, th);
  const int32_t length = GetTextHandleLength(th);
  const bool shift = modifiers != 0;
  bool plainArrow = false;
  bool startedAnew = false;

  if (c == kBackspace) {
    startedAnew = length > 0 && start == 0 && end == length;
    // Asked before the deletion, so that a cancelled question leaves the text untouched.
    if (startedAnew && SaveCheck(w) == ABORT) return 0;
    DoKey(c, 0, th);
  } else if (c == 11 || c == 12) {
    return DoArrowKey(w, c, 1, 0);
  } else if (IsArrow(c)) {
    if (shift) {
      DoArrowKey(w, c, 1, 0);
    } else {
      DoKey(c, 0, th);
      plainArrow = true;
    }
  } else {
    // A run of typing keeps the UndoPos of its first character. Replacing a selection records
    // kCut, so the next character opens a new kTyping record.
    if (LastAction != kTyping || UndoWindow != w) {
      if (start == end) {
        LastAction = kTyping;
      } else {
        TextCut(w);
        LastAction = kCut;
      }
      UndoWindow = w;
      UndoPos = start;
    }
    if (!(Token && !ScriptExecOn && !VariableOn && TypeToken(c, th))) {
      DoKey(c, 0, th);
      if (c == kContinuation) DoKey(kReturn, 0, th);
    }
  }

  if (startedAnew) {
    // The user started a new document.
    ClearWindow(0, w);
    ForgetFileName(w);
  }
  ShowSelect(1, w);
  if (w != wHelp) LastEditWindow = w;
  if (MySpace(c) || c == kReturn || c == kLineFeed) {
    if (!SpaceOn) {
      SpaceOn = 1;
      VariableOn = 0;
    }
  } else {
    SpaceOn = 0;
  }
  if (!plainArrow) UpdateDirty(0, w);
  if (!plainArrow && c != kBackspace) Hooks.CaptureControlAfterTyping(w, c);
  return 1;
}
