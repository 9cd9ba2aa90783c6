// The find-replace dialog's fields and the find state.

#include <cstring>

#include "core/dialog_items.h"
#include "core/find_replace.h"
#include "core/window_table.h"
#include "core/windows.h"

#include <string>

#include "core/special_chars.h"
#include "platform/dialogs.h"

namespace {

constexpr int kFindField = 2;
constexpr int kReplaceField = 3;
constexpr int kIgnoreCaseBox = 8;
constexpr int kMatchWordsBox = 9;

// The field as typed: blanks around a find or replace string are part of it, so it is
// not read as a number field is (stripped, white space made blanks).
void ReadString(int item, char* out) {
  out[0] = '\0';
  plat::WindowRecord* d = HasFields[wFindReplace] ? gpDialogs[wFindReplace] : nullptr;
  if (d == nullptr || plat::DialogItemAt(d, item) == nullptr) return;
  const std::string text = plat::GetDialogItemText(d, item).substr(0, kFindStringSize - 1);
  std::memcpy(out, text.c_str(), text.size() + 1);
  ConvertSpecialChars(out);
}

}  // namespace

int GetFindReplace() {
  ReadString(kFindField, FindString);
  ReadString(kReplaceField, ReplaceString);
  if (FindString[0] != '\0') Finding = 1;
  Dirty[wFindReplace] = 0;
  return 1;
}

int SetFindReplace() {
  SetField(nullptr, wFindReplace, kFindField, FindString);
  SetField(nullptr, wFindReplace, kReplaceField, ReplaceString);
  SwitchOnOff(nullptr, wFindReplace, kIgnoreCaseBox, IgnoreCase);
  SwitchOnOff(nullptr, wFindReplace, kMatchWordsBox, MatchWords);
  return 1;
}
