// The failures of the running command, kept with their reasons for a front end
// that has nobody to show an alert to.

#include <string>
#include <vector>

#include "core/messages.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "platform/files.h"
#include "platform/macroman.h"

namespace {

// The list is built on first use, so a failure told while other static objects are still being
// constructed finds it ready.
std::vector<std::string>& Failures() {
  static std::vector<std::string> list;
  return list;
}

}  // namespace

void TellFailure(const char* text) {
  if (text != nullptr && text[0] != '\0') Failures().emplace_back(text);
}

void TellTraceFailure(int32_t from, const char* otherwise) {
  const std::string trace = WindowText(wTrace);
  // A negative from, or one at or past the end of the trace, leaves the text empty, which leads to
  // the otherwise text below.
  std::string text = from >= 0 && static_cast<std::size_t>(from) < trace.size() ? trace.substr(static_cast<std::size_t>(from))
                                                                              : std::string();
  // Only the outer line ends go: "\rBad rule\r" becomes "Bad rule", and a tail made of nothing but
  // line ends counts as empty.
  const std::size_t first = text.find_first_not_of("\r\n");
  const std::size_t last = text.find_last_not_of("\r\n");
  text = first == std::string::npos ? std::string(otherwise ? otherwise : "") : text.substr(first, last - first + 1);
  for (char& c : text)
    if (c == '\r') c = '\n';
  TellFailure(text.c_str());
}

void TellSaveFailure(const plat::FSSpec& spec, const char* name, int32_t err) {
  std::string path = plat::SpecPath(spec);
  // The fallback name is turned into UTF-8 because TellFileFailure expects UTF-8 and converts it
  // back.
  if (path.empty()) path = macroman::ToUtf8(name ? name : "");
  TellFileFailure("Can't save", path, err);
}

void TellFileFailure(const char* what, const std::string& utf8Path, int32_t err) {
  std::string text = std::string(what ? what : "") + " " + macroman::FromUtf8(utf8Path);
  if (err != 0) text += ": " + macroman::FromUtf8(plat::ErrorText(err));
  TellFailure(text.c_str());
}

std::vector<std::string> TakeFailures() {
  std::vector<std::string> taken;
  // The swap leaves the kept list empty, so each failure is handed out once.
  taken.swap(Failures());
  return taken;
}
