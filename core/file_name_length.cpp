/*
 * Keeps document names within 31 characters: TooLongFileName shortens a dialog field's name in
 * place, while CheckFileNameLength leaves the name alone and answers NO.
 */
#include "core/file_name_length.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/dialog_items.h"
#include "core/messages.h"
#include "core/windows.h"
#include "platform/macroman.h"

int TooLongFileName(char* name, plat::WindowRecord* dialog, int w, int item) {
  if (name == nullptr || std::strlen(name) < 32) return 0;
  // 30 kept characters plus the one-byte ellipsis make 31; the caller's buffer itself is changed.
  std::memcpy(name + 30, "…"_mr, 2);   // the ellipsis and the terminator
  char text[kMessageSize];
  std::snprintf(text, sizeof text, "File name is too long. Truncating to ‘%s’"_mr, name);
  RefuseValue(text);
  ShowWindowInFront(w);
  SetField(dialog, w, item, name);
  SelectField(dialog, w, item, 1);
  return 1;
}

ReturnCode CheckFileNameLength(const char* name) {
  if (name == nullptr || std::strlen(name) <= static_cast<std::size_t>(kMaxDocumentName)) return OK;
  // The alert quotes at most 63 characters of the name.
  const std::string shown(name, strnlen(name, 63));
  char text[kMessageSize];
  std::snprintf(text, sizeof text, "‘%s’ can't be used: a document name has at most %d characters"_mr, shown.c_str(),
                kMaxDocumentName);
  Alert1(text);
  return NO;
}
