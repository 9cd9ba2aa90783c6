#include "core/keyboard_tokens.h"

#include "core/memory.h"
#include "core/return_code.h"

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
