// The find-replace dialog's fields and the find state.

#include <cstdio>
#include <cstring>
#include <string>

#include "core/dialog_items.h"
#include "core/find_replace.h"
#include "core/messages.h"
#include "core/special_chars.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/dialogs.h"

namespace {

constexpr int kFindField = 2;
constexpr int kReplaceField = 3;
constexpr int kIgnoreCaseBox = 8;
constexpr int kMatchWordsBox = 9;

plat::WindowRecord* Dialog() { return HasFields[wFindReplace] ? gpDialogs[wFindReplace] : nullptr; }

// The field as typed: blanks around a find or replace string are part of it, so it is
// not read as a number field is (stripped, white space made blanks).
std::string Typed(int item) {
  plat::WindowRecord* d = Dialog();
  return d != nullptr && plat::DialogItemAt(d, item) != nullptr ? plat::GetDialogItemText(d, item) : std::string();
}

void ReadString(const std::string& text, char* out) {
  std::memcpy(out, text.c_str(), text.size() + 1);
  ConvertSpecialChars(out);
}

// A string that its field holds only in part is refused: the field is selected. 0.
int TooLong(int item, const char* what) {
  char text[kMessageSize];
  std::snprintf(text, sizeof text, "The %s string is too long: it holds at most %d characters", what,
                kFindStringSize - 1);
  RefuseValue(text);
  ShowWindowInFront(wFindReplace);
  SelectField(nullptr, wFindReplace, item, 1);
  return 0;
}

}  // namespace

int GetFindReplace() {
  const std::string find = Typed(kFindField), replace = Typed(kReplaceField);
  if (find.size() >= static_cast<std::size_t>(kFindStringSize)) return TooLong(kFindField, "find");
  if (replace.size() >= static_cast<std::size_t>(kFindStringSize)) return TooLong(kReplaceField, "replace");
  ReadString(find, FindString);
  ReadString(replace, ReplaceString);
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
