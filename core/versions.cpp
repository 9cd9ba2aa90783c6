#include "core/versions.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/characters.h"
#include "core/engine_state.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/text_editing.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "platform/macroman.h"

const char VersionName[kVersionCount][kVersionNameSize] = {
    "-",           "V.2.1",   "V.2.2",   "V.2.3",   "V.2.4",   "V.2.5",       "V.2.5.1",
    "V.2.5.2",     "V.2.6",   "QM2.6.1", "QM2.6.2", "QM2.6.3", "QM2.7",       "QM2.7.1",
    "QM2.7.2",     "QM2.7.3", "QM2.7.4", "QM2.8.0", "QM2.8.1", "QM2.9.0",     "QM2.9.1",
    "QM2.9.2",     "QM2.9.3", "QM2.9.4", "QM2.9.5", "QM2.9.6beta", "QM2.9.6", "QM2.9.7beta",
    "QM2.9.8"};

namespace {

bool IsWhite(char c) { return IsWhiteSpace(c) || c == '\r' || c == '\n'; }

// The position just after the word "version" in the line, or npos.
std::size_t AfterVersionWord(const std::string& s) {
  const std::size_t at = s.find("version");
  return at == std::string::npos ? at : at + 7;
}

// 1 and the line from *p_pos, 0 at the end of the text.
int NextNonEmptyLine(int w, int32_t* p_pos, int32_t end, CStringHandle* p_line) {
  int32_t skipped = 0;
  while (ReadLine(NO, w, p_pos, end, p_line, &skipped) == 1)
    if ((**p_line)[0] != '\0') return 1;
  return 0;
}

}  // namespace

int FindVersion(const char* line, char (&name)[kVersionNameSize]) {
  name[0] = '\0';
  if (line == nullptr) return 0;
  std::string s = line;
  std::size_t a = 0, b = s.size();
  while (a < b && IsWhite(s[a])) ++a;
  while (b > a && IsWhite(s[b - 1])) --b;
  s = s.substr(a, b - a);
  if (s.empty()) return 0;
  std::size_t start = AfterVersionWord(s);
  if (start == std::string::npos) start = 0;
  while (start < s.size() && IsWhite(s[start])) ++start;
  std::size_t stop = start;
  while (stop < s.size() && !IsWhite(s[stop]) && stop - start < kVersionNameSize - 1) ++stop;
  std::snprintf(name, sizeof name, "%s", s.substr(start, stop - start).c_str());
  return 1;
}

int VersionIndex(const char* name) {
  for (int i = 0; i < kVersionCount; ++i)
    if (std::strcmp(name, VersionName[i]) == 0) return i;
  return kUnknownVersion;
}

int CheckVersion(int* p_index, const char* line, const char* filename) {
  *p_index = 0;
  char name[kVersionNameSize];
  if (!FindVersion(line, name)) return 0;
  *p_index = VersionIndex(name);
  if (*p_index > Version && filename != nullptr && filename[0] != '\0') {
    char question[kMessageSize];
    std::snprintf(question, sizeof question,
                  "File ‘%s’ was created with a version of QM2 more recent than %s. Try to read it anyway (risky)"_mr,
                  filename, VersionName[Version]);
    if (Answer(question, 'N') != YES) return 0;
    *p_index = Version;
  }
  return 1;
}

int GetVersion(int w) { return GetVersionAt(w, 0); }

int GetVersionAt(int w, int32_t from) {
  if (!IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr) return 0;
  const int32_t end = GetTextLength(w);
  if (from < 0 || from > end) return 0;
  int32_t pos = from;
  CStringHandle line = nullptr;
  if (!NextNonEmptyLine(w, &pos, end, &line)) {
    MyDisposeHandle(&line);
    return 0;
  }
  char name[kVersionNameSize];
  FindVersion(*line, name);
  const int index = VersionIndex(name);
  // A first line whose name is in no row is the document's own: it has no header.
  // Nor is a line that begins with a rest ("-") without the word "version" a header.
  const bool header = index < kVersionCount && (index > 0 || AfterVersionWord(*line) != std::string::npos);
  if (!header) {
    MyDisposeHandle(&line);
    return 1;
  }
  if (index > Version) {
    char text[kMessageSize];
    std::snprintf(text, sizeof text, "Can't use file version %s\rbecause ‘QM2’ version is %s.\r"_mr, name,
                  VersionName[Version]);
    if (ScriptExecOn) Print(wTrace, text);
    else Alert1(text);
    MyDisposeHandle(&line);
    return 0;
  }
  const int32_t afterVersion = pos;
  if (index > 2) {
    if (!NextNonEmptyLine(w, &pos, end, &line)) {
      MyDisposeHandle(&line);
      return 0;
    }
    // The second header line is a remark ("// ... saved as ..."): a line that is none
    // is the document's own, such as a data item after a version line typed by hand.
    const std::string second = *line;
    const std::size_t at = second.find_first_not_of(" \t");
    if (at == std::string::npos || second.compare(at, 2, "//") != 0) pos = afterVersion;
  }
  MyDisposeHandle(&line);
  // The header goes with the line end of its last line.
  if (pos > end) pos = end;
  SetSelect(from, pos, TEH[w]);
  TEH[w]->Delete();
  SetSelect(from, from, TEH[w]);
  return 1;
}
