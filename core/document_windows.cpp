#include "core/document_windows.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/return_code.h"
#include "core/text_layer.h"

int SetName(int w, int, int tell) {
  if (!IsWindowIndex(w)) return 1;
  // Titles and menu entries join when the window model holds them.
  if (tell) TellOthersMyName(w);
  return 1;
}

int TellOthersMyName(int w) {
  // The header lines are written into the linked texts with the line editing functions.
  (void)w;
  return 1;
}

int GetLinkedFileName(int w, int kind, char (&out)[kFileNameSize]) {
  out[0] = '\0';
  if (!IsWindowIndex(w) || !Editable[w] || !IsWindowIndex(kind) || FilePrefix[kind][0] == '\0') return 0;
  const std::string text = WindowText(w);
  const std::string prefix = FilePrefix[kind];
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    const std::size_t comment = line.find("//");
    if (comment != std::string::npos) line.erase(comment);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line.empty()) continue;
    if (line.compare(0, 2, "--") == 0) break;
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    const char next = line.size() > prefix.size() ? line[prefix.size()] : '\0';
    if (next == '<' || next == '\xDC') continue;   // a placeholder ('<' or '‹')
    const std::string name = next == ':' ? line.substr(prefix.size() + 1) : line;
    if (name.empty() || name.size() >= 32) continue;
    std::snprintf(out, sizeof out, "%s", name.c_str());
    return 1;
  }
  return 0;
}

int GetAlphaName(int w) {
  char name[kFileNameSize];
  if (!GetLinkedFileName(w, wAlphabet, name)) return 0;
  std::snprintf(FileName[wAlphabet], sizeof FileName[wAlphabet], "%s", name);
  return 1;
}
