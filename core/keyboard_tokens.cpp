/*
 * Keeps the strings that the letter keys type in token mode and moves them between p_Token and the
 * fields of the Keyboard window. Key turns a field's letter into a token index for the current
 * layout, and reading and writing the fields both go through it, so the two directions agree.
 * InitKeyboardTokens comes first, as it makes the table.
 */
#include "core/keyboard_tokens.h"

#include <cstdio>
#include <string>

#include "core/dialog_items.h"
#include "core/document_windows.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/typing.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/dialogs.h"
#include "platform/macroman.h"

int Token;
int KeyboardType;
CStringTable p_Token;

// With type 1, 22 (W) gives 25 (Z) and 42 (q) gives 26 (a). Applied twice it returns the first
// index. An index out of range comes back unchanged, so callers check the result.
int Key(int i, int type) {
  if (type != 1 || i < 0 || i >= kTokenCount) return i;
  // QWERTY exchanges A and Q, W and Z in each half of 26.
  const int half = i < 26 ? 0 : 26;
  switch (i - half) {
    case 0: return half + 16;
    case 16: return half + 0;
    case 22: return half + 25;
    case 25: return half + 22;
    default: return i;
  }
}

namespace {

constexpr int kTokenModeBox = 108;   // the Keyboard window's "Type tokens" box

// The field of the Keyboard window that shows the token typed by letter key i.
int FieldOf(int i) { return i <= 25 ? 30 + i : 56 + i; }

// Every token its letter, in the table and in the Keyboard window's fields.
ReturnCode DefaultTokens() {
  for (int i = 0; i < kTokenCount; ++i) {
    const char text[2] = {i < 26 ? static_cast<char>('A' + i) : '.', '\0'};
    if (MystrcpyStringToHandle(&(*p_Token)[i], text) != OK) return ABORT;
  }
  if (gpDialogs[wKeyboard] != nullptr) SetKeyboard();
  return OK;
}

}  // namespace

ReturnCode InitKeyboardTokens() {
  Token = 0;
  KeyboardType = 1;
  p_Token = GiveSpaceFor<CStringHandle>(kTokenCount);
  if (p_Token == nullptr) return ABORT;
  // Each slot must be a null handle before DefaultTokens passes its address on to be filled.
  for (int i = 0; i < kTokenCount; ++i) (*p_Token)[i] = nullptr;
  return DefaultTokens();
}

ReturnCode ResetKeyboard(int force) {
  if (!force) {
    const int r = Answer("Suppress all tokens", 'N');
    if (r != YES) return r;
  }
  // The offer to save comes before the tokens are replaced: a cancel here leaves them as they are.
  if (SaveCheck(wKeyboard) == ABORT) return ABORT;
  if (p_Token == nullptr || HandleCount(p_Token) < kTokenCount || DefaultTokens() != OK) return ABORT;
  Dirty[wKeyboard] = 0;
  SpaceOn = Token = 0;
  if (gpDialogs[wKeyboard] != nullptr) SwitchOff(nullptr, wKeyboard, kTokenModeBox);
  ForgetFileName(wKeyboard);
  return OK;
}

int SetKeyboard() {
  if (p_Token == nullptr) return 1;
  for (int i = 0; i < kTokenCount; ++i) {
    const int k = Key(i, KeyboardType);
    if (k < 0 || k >= HandleCount(p_Token)) continue;
    CStringHandle h = (*p_Token)[k];
    if (h != nullptr && (*h)[0] != '\0') SetField(nullptr, wKeyboard, FieldOf(i), *h);
  }
  return 1;
}

ReturnCode GetKeyboard() {
  // Without a window there is nothing to fetch, and the table stands as it is.
  if (p_Token == nullptr || gpDialogs[wKeyboard] == nullptr) return OK;
  // A token that its field holds only in part is refused before any token changes.
  for (int i = 0; i < kTokenCount; ++i) {
    if (plat::GetDialogItemText(gpDialogs[wKeyboard], FieldOf(i)).size() < static_cast<std::size_t>(kFieldSize))
      continue;
    char text[kMessageSize];
    std::snprintf(text, sizeof text, "The token of key ‘%c’ is too long: a token holds at most %d characters"_mr,
                  i < 26 ? 'A' + i : 'a' + i - 26, kFieldSize - 1);
    RefuseValue(text);
    ShowWindowInFront(wKeyboard);
    SelectField(nullptr, wKeyboard, FieldOf(i), 1);
    return 0;
  }
  for (int i = 0; i < kTokenCount; ++i) {
    const int k = Key(i, KeyboardType);
    if (k < 0 || k >= HandleCount(p_Token)) continue;
    const std::string text = plat::GetDialogItemText(gpDialogs[wKeyboard], FieldOf(i));
    // The new string is made before the old one is freed, so a memory failure leaves this slot
    // with its former token.
    CStringHandle h = nullptr;
    if (MystrcpyStringToHandle(&h, text.c_str()) != OK) return ABORT;
    CStringHandle old = (*p_Token)[k];
    MyDisposeHandle(&old);
    (*p_Token)[k] = h;
  }
  return OK;
}
