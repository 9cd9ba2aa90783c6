#include "core/keyboard_tokens.h"

#include <cstdio>

#include "core/dialog_items.h"
#include "core/document_windows.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/typing.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/dialogs.h"

int Token;
int KeyboardType;
CStringTable p_Token;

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

int InitKeyboardTokens() {
  Token = 0;
  KeyboardType = 1;
  p_Token = GiveSpaceFor<CStringHandle>(kTokenCount);
  if (p_Token == nullptr) return ABORT;
  for (int i = 0; i < kTokenCount; ++i) (*p_Token)[i] = nullptr;
  for (int i = 0; i < kTokenCount; ++i) {
    char text[2] = {i < 26 ? static_cast<char>('A' + i) : '.', '\0'};
    CStringHandle h = nullptr;
    if (MystrcpyStringToHandle(&h, text) != OK) return ABORT;
    (*p_Token)[i] = h;
  }
  return OK;
}

namespace {

constexpr int kTokenModeBox = 108;

int FieldOf(int i) { return i <= 25 ? 30 + i : 56 + i; }

}  // namespace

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

int GetKeyboard() {
  if (p_Token == nullptr || gpDialogs[wKeyboard] == nullptr) return OK;
  for (int i = 0; i < kTokenCount; ++i) {
    const int k = Key(i, KeyboardType);
    if (k < 0 || k >= HandleCount(p_Token)) continue;
    char text[kFieldSize];
    std::snprintf(text, sizeof text, "%s", plat::GetDialogItemText(gpDialogs[wKeyboard], FieldOf(i)).c_str());
    CStringHandle h = nullptr;
    if (MystrcpyStringToHandle(&h, text) != OK) return ABORT;
    CStringHandle old = (*p_Token)[k];
    MyDisposeHandle(&old);
    (*p_Token)[k] = h;
  }
  return OK;
}

int ResetKeyboard(int force) {
  if (!force) {
    const int answer = Answer("Suppress all tokens", 'N');
    if (answer != YES) return answer;
  }
  if (SaveCheck(wKeyboard) == ABORT) return ABORT;
  for (int i = 0; i < kTokenCount; ++i) {
    const char text[2] = {i < 26 ? static_cast<char>('A' + i) : '.', '\0'};
    SetField(nullptr, wKeyboard, FieldOf(i), text);
  }
  Dirty[wKeyboard] = 0;
  SpaceOn = Token = 0;
  SwitchOff(nullptr, wKeyboard, kTokenModeBox);
  ForgetFileName(wKeyboard);
  return GetKeyboard();
}
