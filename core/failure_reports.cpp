// The failures of the running command, kept with their reasons for a front end
// that has nobody to show an alert to.

#include <string>
#include <vector>

#include "core/messages.h"
#include "platform/files.h"
#include "platform/macroman.h"

namespace {

std::vector<std::string>& Failures() {
  static std::vector<std::string> list;
  return list;
}

}  // namespace

void TellFailure(const char* text) {
  if (text != nullptr && text[0] != '\0') Failures().emplace_back(text);
}

void TellFileFailure(const char* what, const std::string& utf8Path, int32_t err) {
  std::string text = std::string(what ? what : "") + " " + macroman::FromUtf8(utf8Path);
  if (err != 0) text += ": " + macroman::FromUtf8(plat::ErrorText(err));
  TellFailure(text.c_str());
}

std::vector<std::string> TakeFailures() {
  std::vector<std::string> taken;
  taken.swap(Failures());
  return taken;
}
