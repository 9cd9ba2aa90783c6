#include "app/search_commands.h"

#include <string>

#include "app/commands.h"
#include "app/window_activation.h"
#include "core/clipboard.h"
#include "core/dialog_appearance.h"
#include "core/dialog_items.h"
#include "core/find_replace.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/macroman.h"
#include "platform/sound.h"

namespace {

constexpr int kFindField = 2;

bool IsTextWindow(int w) { return IsWindowIndex(w) && Editable[w] && TEH[w] != nullptr; }

// Searching needs a text: otherwise the user is told so. True when w has one.
bool Searchable(int w) {
  if (IsTextWindow(w)) return true;
  Alert1("You can search only text window…"_mr);
  TellFailure("You can search only text window…"_mr);
  return false;
}

// The clipboard's text as it was, put back once the command has used the clipboard.
class KeptClipboard {
 public:
  KeptClipboard() {
    Handle h = nullptr;
    const int32_t size = CCUGetScrap(&h, plat::kTextFlavor, nullptr);
    if (size > 0 && h != nullptr) text_.assign(*h, static_cast<std::size_t>(size));
    MyDisposeHandle(&h);
    fieldScrap_ = plat::DialogScrap();
  }
  ~KeptClipboard() {
    CCUZeroScrap();
    if (!text_.empty()) CCUPutScrap(static_cast<int32_t>(text_.size()), plat::kTextFlavor, text_.data());
    plat::SetDialogScrap(fieldScrap_);
  }
  KeptClipboard(const KeptClipboard&) = delete;
  KeptClipboard& operator=(const KeptClipboard&) = delete;

 private:
  std::string text_;
  std::string fieldScrap_;
};

enum Bracket { kParen, kSquare, kBrace, kNoBracket };

// The kind of bracket c opens or closes, or kNoBracket.
Bracket KindOf(char c, bool* opens) {
  *opens = c == '(' || c == '[' || c == '{';
  switch (c) {
    case '(': case ')': return kParen;
    case '[': case ']': return kSquare;
    case '{': case '}': return kBrace;
    default: return kNoBracket;
  }
}

}  // namespace

ReturnCode mFind(int w) {
  if (!Searchable(w)) return OK;
  LastEditWindow = TargetWindow = w;
  QMActivateWindow(-5, wFindReplace);
  Preamble();
  SelectField(nullptr, wFindReplace, kFindField, 1);
  QMUpdateDialog(gpDialogs[wFindReplace]);
  return OK;
}

ReturnCode mEnterFind(int w) {
  if (!Searchable(w)) return OK;
  Preamble();
  LastEditWindow = TargetWindow = w;
  {
    const KeptClipboard kept;
    int32_t start = 0, end = 0;
    TextGetSelection(&start, &end, TEH[w]);
    TextCopy(w);
    SetSelect(start, start, TEH[w]);
    QMActivateWindow(-10, wFindReplace);
    SelectField(nullptr, wFindReplace, kFindField, 1);
    if (gpDialogs[wFindReplace] != nullptr) plat::DialogPaste(gpDialogs[wFindReplace]);
  }
  Dirty[wFindReplace] = 1;
  GetFindReplace();
  return OK;
}

ReturnCode mFindAgain(int w) {
  if (!Searchable(w)) return OK;
  Preamble();
  TargetWindow = w;
  FindReplace(0);
  QMActivateWindow(-10, w);
  return OK;
}

ReturnCode mBalance(int w) {
  if (!IsTextWindow(w)) return NO;
  const int32_t length = GetTextLength(w);
  int32_t selStart = 0, selEnd = 0;
  TextGetSelection(&selStart, &selEnd, TEH[w]);
  // Backwards to the opener of the group that holds the selection's start.
  int depth[3] = {0, 0, 0};
  int32_t start = 0;
  Bracket kind = kNoBracket;
  for (int32_t i = selStart - 1; i >= 0; --i) {
    bool opens = false;
    const Bracket b = KindOf(GetTextChar(w, i), &opens);
    if (b == kNoBracket) continue;
    if (!opens) {
      ++depth[b];
    } else if (depth[b] == 0) {
      start = i;
      kind = b;
      break;
    } else {
      --depth[b];
    }
  }
  // Forwards to its closer: only the brackets of its own kind decide where it ends.
  int count[3] = {0, 0, 0};
  for (int32_t i = start; i < length; ++i) {
    bool opens = false;
    const Bracket b = KindOf(GetTextChar(w, i), &opens);
    if (b == kNoBracket) continue;
    if (opens) {
      ++count[b];
    } else if (b == kind && count[b] == 1) {
      SetSelect(start, i + 1, TEH[w]);
      ShowSelect(1, w);
      return OK;
    } else {
      --count[b];
    }
  }
  if (count[kParen] != 0 || count[kSquare] != 0 || count[kBrace] != 0) {
    plat::SysBeep(10);
    return OK;
  }
  // No group: everything but the last character, as the command always did.
  SetSelect(start, length > 0 ? length - 1 : 0, TEH[w]);
  ShowSelect(1, w);
  return OK;
}
