// The find-replace dialog's fields and the find state.

#include <cstring>

#include "core/field_reading.h"
#include "core/find_replace.h"
#include "core/window_table.h"
#include "core/windows.h"

#if __has_include("core/dialog_items.h")

#include "app/special_chars.h"

namespace {

constexpr int kFindField = 2;
constexpr int kReplaceField = 3;
constexpr int kIgnoreCaseBox = 8;
constexpr int kMatchWordsBox = 9;

void ReadString(int item, char* out) {
  char text[kFindStringSize + 1] = {};
  double p = 0., q = 1.;
  ReadFieldRatio(&GetField, 0, wFindReplace, item, text, &p, &q);
  text[kFindStringSize - 1] = '\0';
  std::memcpy(out, text, kFindStringSize);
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

#else

// Until the dialog items exist there are no fields: the strings stay as they are.
int GetFindReplace() {
  if (FindString[0] != '\0') Finding = 1;
  Dirty[wFindReplace] = 0;
  return 1;
}

int SetFindReplace() { return 1; }

#endif
