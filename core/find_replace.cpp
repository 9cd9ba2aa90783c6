/*
 * Searches the text of TargetWindow for FindString and, one hit at a time, leaves it, replaces it
 * or stops. The window's selection links the steps: GetNextOccurrence starts from its end and
 * selects the hit, and Replace acts on whatever is selected. FindReplace repeats the two and keeps
 * the wrapped flag between calls, so the text is gone through from the top once at most. The
 * strings and options are globals, set before a search starts.
 */
#include "core/find_replace.h"

#include <cstdio>
#include <cstring>

#include "core/app_hooks.h"
#include "core/characters.h"
#include "core/document_windows.h"
#include "core/engine_state.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/events.h"
#include "platform/macroman.h"
#include "platform/responder.h"

char FindString[kFindStringSize];
char ReplaceString[kFindStringSize];
int TargetWindow;
int IgnoreCase;
int MatchWords;
int Finding;

void InitFindReplace() {
  FindString[0] = ReplaceString[0] = '\0';
  TargetWindow = wData;
  IgnoreCase = 1;
  MatchWords = 0;
  Finding = 0;
}

namespace {

// Letters of Mac Roman, accented ones included, and digits: what a whole word is made of.
bool IsWordChar(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  if (c >= 0x80 && c <= 0x9F) return true;   // accented letters
  switch (c) {
    case 0xA7: case 0xAE: case 0xAF: case 0xBE: case 0xBF: case 0xCB: case 0xCC: case 0xCD:
    case 0xCE: case 0xCF: case 0xD8: case 0xD9: case 0xE5: case 0xE6: case 0xE7: case 0xE8:
    case 0xE9: case 0xEA: case 0xEB: case 0xEC: case 0xED: case 0xEE: case 0xEF: case 0xF1:
    case 0xF2: case 0xF3: case 0xF4:
      return true;
    default:
      return false;
  }
}

// Both sides are folded, so the case typed in FindString does not matter either when IgnoreCase is
// on.
bool Same(char a, char b) { return a == b || (IgnoreCase && UpperCase(a) == UpperCase(b)); }

// The first match at or after from, or -1.
int32_t Search(const char* t, int32_t length, int32_t from) {
  const auto n = static_cast<int32_t>(std::strlen(FindString));
  // The bound also covers a FindString longer than the text: the loop does not run and the result
  // is -1. An empty string would match at once, so the caller rules it out first.
  for (int32_t i = from; i + n <= length; ++i) {
    int32_t k = 0;
    while (k < n && Same(t[i + k], FindString[k])) ++k;
    if (k < n) continue;
    // A word character on either side spoils a whole-word match; the ends of the text count as
    // boundaries. In "dodo do", "do" fails at 0 and 2 and is found at 5.
    if (MatchWords && ((i > 0 && IsWordChar(t[i - 1])) || (i + n < length && IsWordChar(t[i + n])))) continue;
    return i;
  }
  return -1;
}

// The index test must come first, since it guards the two array reads.
bool TargetHasText() { return IsWindowIndex(TargetWindow) && Editable[TargetWindow] && TEH[TargetWindow]; }

}  // namespace

ReturnCode GetNextOccurrence(int* p_wrapped) {
  int wrappedDummy = 0;
  if (p_wrapped == nullptr) p_wrapped = &wrappedDummy;
  if (!TargetHasText() || FindString[0] == '\0') return ABORT;
  TextHandle th = TEH[TargetWindow];
  int32_t start = 0, from = 0;
  TextGetSelection(&start, &from, th);
  for (;;) {
    // A search from the very top covers the whole text, so it counts as wrapped and a failure ends
    // it without a question.
    if (from == 0) *p_wrapped = 1;
    const int32_t at = Search(WindowTextHandle(th), GetTextHandleLength(th), from);
    if (at >= 0) {
      SelectBehind(at, at + static_cast<int32_t>(std::strlen(FindString)), th);
      return 1;
    }
    if (*p_wrapped) {
      if (!ScriptExecOn) Alert1("End of document reached");
      return ABORT;
    }
    if (Answer("Continue search from beginning", 'N') != YES) return ABORT;
    from = 0;
  }
}

ReturnCode Replace() {
  if (!TargetHasText()) return 1;
  TextHandle th = TEH[TargetWindow];
  // Nothing checks that the selection is a match, so a call must follow a successful
  // GetNextOccurrence.
  th->Delete();
  TextInsert(ReplaceString, static_cast<int32_t>(std::strlen(ReplaceString)), th);
  UpdateDirty(1, TargetWindow);
  LastEditWindow = TargetWindow;
  return 1;
}

int GetReplaceCommand() {
  // Headless, the replace-command dialog is a prompt with its three buttons; Return is
  // the first. Clicks in other windows have no place here, so Cancel stands for them.
  plat::Prompt p;
  p.kind = plat::PromptKind::Question;
  p.text = "Replace";
  p.buttons = {"Skip", "Replace", "Stop"};
  p.defaultItem = 1;
  p.cancelItem = 3;
  ++AlertOn;
  const plat::Reply r = plat::Ask(p);
  --AlertOn;
  plat::FlushEvents(plat::MaskOf(plat::mouseDown) | plat::MaskOf(plat::keyDown) | plat::MaskOf(plat::autoKey));
  if (r.cancelled) return 3;
  if (r.item == 2 || r.item == 3) return r.item;
  return 1;
}

int FindReplace(int all) {
  // A mouse button still down from earlier would be taken below as a request to interrupt.
  plat::WaitMouseUp();
  long count = 0;
  int wrapped = 0;
  while (GetNextOccurrence(&wrapped) == 1) {
    if (!all) {
      QMActivateWindow(-10, TargetWindow);
      ShowSelect(1, TargetWindow);
      const int command = GetReplaceCommand();
      if (command == 3) {
        Finding = FindString[0] != '\0';
        break;
      }
      if (command == 2) {
        Replace();
        ++count;
      }
      // A skipped hit stays selected, and the next search starts at its end, so it is not offered
      // again.
      continue;
    }
    Replace();
    ++count;
    // Holding the mouse button down during a replace-all brings up the question; any answer but
    // yes ends the loop.
    if (plat::Button() && Answer("Continue replacing", 'N') != YES) break;
  }
  QMActivateWindow(-10, TargetWindow);
  char line[kMessageSize];
  std::snprintf(line, sizeof line, "%ld occurrence(s) found…"_mr, count);
  ShowMessage(1, wMessage, line);
  return 1;
}
