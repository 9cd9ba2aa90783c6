#include "core/document_io.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/date.h"
#include "app/run_state.h"
#include "core/html.h"
#include "core/messages.h"
#include "core/text_layer.h"
#include "core/versions.h"
#include "core/window_table.h"

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

int RawWrite(const char* s, int32_t n, int16_t refnum, int caseNumber) {
  if (n <= 0) return OK;
  int32_t count = n;
  const int err = plat::FSWrite(refnum, &count, s);
  if (err != 0) {
    TellError(caseNumber, err);
    return ABORT;
  }
  return OK;
}

int RefusedRefnum(const char* caller) {
  if (Beta) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line, "Err. %s. refnum == -1", caller);
    Alert1(line);
  }
  return NO;
}

// s converted to HTML; "" when memory fails.
std::string ToHTML(int mode, const std::string& s, int wrap, bool* failed) {
  *failed = false;
  CStringHandle h = GiveSpaceFor<char>(static_cast<int64_t>(s.size()) + 1);
  if (h == nullptr) {
    *failed = true;
    return "";
  }
  std::memcpy(*h, s.c_str(), s.size() + 1);
  std::string out;
  if (MacToHTML(mode, &h, wrap) == OK) out = *h;
  else *failed = true;
  MyDisposeHandle(&h);
  return out;
}

std::string Strip(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && IsWhite(s[a])) ++a;
  while (b > a && IsWhite(s[b - 1])) --b;
  return s.substr(a, b - a);
}

}  // namespace

int NoReturnWriteToFile(const char* s, int16_t refnum) {
  if (refnum == -1) return RefusedRefnum("NoReturnWriteToFile()");
  return RawWrite(s, static_cast<int32_t>(std::strlen(s)), refnum, 81);
}

int WriteToFile(int html, int eol, const char* s, int16_t refnum) {
  if (refnum == -1) return RefusedRefnum("WriteToFile()");
  std::string text = s ? s : "";
  if (html) {
    bool failed;
    text = ToHTML(0, text, 1, &failed);
    if (failed) return ABORT;
  }
  if (RawWrite(text.c_str(), static_cast<int32_t>(text.size()), refnum, 80) != OK) return ABORT;
  const char* end = eol == 0 ? "\r" : eol == 1 ? "\r\n" : eol == 2 ? "\n" : "";
  return RawWrite(end, static_cast<int32_t>(std::strlen(end)), refnum, 80);
}

int WriteHeader(int w, int16_t refnum, const plat::FSSpec& spec) {
  if (refnum == -1) return RefusedRefnum("WriteHeader()");
  char date[kDateSize];
  Date(date);
  std::string name(spec.name, strnlen(spec.name, plat::kSpecNameSize));
  if (name.size() > 31) name.resize(31);
  const bool html = IsWindowIndex(w) && IsHTML[w];
  char line[512];
  if (html) {
    std::snprintf(line, sizeof line, "<HTML><HEAD><TITLE>%s</TITLE>", name.c_str());
    for (const char* l : {static_cast<const char*>(line),
                          "<META HTTP-EQUIV=\"content-type\" CONTENT=\"text/html;charset=iso-8859-1\">",
                          "<META NAME=\"generator\" CONTENT=\"Quelmor QM2\">",
                          "<META NAME=\"keywords\" CONTENT=\"computer music, Quelmor, QM2\">",
                          "</HEAD><BODY BGCOLOR=\"White\">"})
      if (WriteToFile(0, 1, l, refnum) != OK) return ABORT;
  }
  if (w == wScrap || w == wHelp || w == wNotice) return OK;
  std::snprintf(line, sizeof line, "// Quelmor version %s%s", VersionName[Version], html ? "<BR>" : "");
  if (WriteToFile(0, html ? 1 : 0, line, refnum) != OK) return ABORT;
  if (IsWindowIndex(w))
    std::snprintf(line, sizeof line, "// %s file saved as '%s'. %s", WindowName[w], name.c_str(), date);
  else std::snprintf(line, sizeof line, "// File saved as '%s'. %s", name.c_str(), date);
  if (html && Editable[w]) {
    bool failed;
    const std::string converted = ToHTML(1, line, 0, &failed);
    if (failed) return ABORT;
    return WriteToFile(0, 1, (converted + "<BR>").c_str(), refnum) == OK ? OK : ABORT;
  }
  return WriteToFile(0, 0, line, refnum) == OK ? OK : ABORT;
}

int WriteFile(int htmlmode, int eol, int16_t refnum, int w, int32_t length) {
  if (!IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr) return NO;
  if (refnum == -1) return RefusedRefnum("WriteFile()");
  const int32_t total = GetTextLength(w);
  if (length > total) length = total;
  if (length < 0) length = 0;
  const std::string text(WindowTextHandle(TEH[w]), static_cast<std::size_t>(length));
  // Trailing blanks and line ends are cut; the first of them stays.
  int32_t n = length;
  while (n > 0 && IsWhite(text[static_cast<std::size_t>(n - 1)])) --n;
  if (n < length) ++n;
  if (!IsHTML[w] && eol == 0) return RawWrite(text.data(), n, refnum, 78);

  int column = 0;
  bool first = true;
  std::size_t start = 0;
  const std::size_t limit = static_cast<std::size_t>(n);
  while (start < limit) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos || end > limit) end = limit;
    const std::string line = Strip(text.substr(start, end - start));
    start = end + 1;
    if (!IsHTML[w]) {
      const int r = WriteToFile(0, eol, line.c_str(), refnum);
      if (r != OK) return r;
      continue;
    }
    if (!first) {
      const int r = NoReturnWriteToFile(line.empty() ? "<P>" : "<BR>", refnum);
      if (r != OK) return r;
      if (column > 80) {
        const int r2 = NoReturnWriteToFile("\r\n", refnum);
        if (r2 != OK) return r2;
        column = 0;
      }
      if (line.empty()) continue;
    }
    first = false;
    bool failed;
    const std::string converted = ToHTML(htmlmode, line, 0, &failed);
    if (failed) return ABORT;
    const int r = NoReturnWriteToFile(converted.c_str(), refnum);
    if (r != OK) return r;
    const int len = static_cast<int>(line.size());
    column = len >= 80 ? len % 80 : column + len;
  }
  return OK;
}

int WriteEnd(int w, int16_t refnum) {
  if (refnum == -1) return RefusedRefnum("WriteEnd()");
  if (!IsWindowIndex(w) || !IsHTML[w]) return OK;
  return NoReturnWriteToFile("\r\n<HR>\r\n</BODY>\r\n</HTML>\r\n", refnum) == OK ? OK : ABORT;
}

int ReadFile(int w, int16_t refnum) {
  if (!IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr) return NO;
  constexpr int32_t kBlock = 32000;
  Handle block = GiveSpace(kBlock);
  if (block == nullptr) return ABORT;
  ++LoadOn;
  SetSelect(GetTextLength(w), GetTextLength(w), TEH[w]);
  bool afterCR = false;
  int err = 0;
  for (;;) {
    int32_t count = kBlock;
    err = plat::FSRead(refnum, &count, *block);
    // Line ends become CR whatever the file used.
    std::string text;
    text.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      const char c = (*block)[i];
      if (c == '\n') {
        if (!afterCR) text.push_back('\r');
      } else {
        text.push_back(c);
      }
      afterCR = c == '\r';
    }
    if (err == 0 || err == plat::eofErr) TextInsert(text.data(), static_cast<int32_t>(text.size()), TEH[w]);
    if (err != 0) break;
  }
  MyDisposeHandle(&block);
  SetSelect(0, 0, TEH[w]);
  --LoadOn;
  if (err != plat::eofErr) {
    TellError(79, err);
    return NO;
  }
  IsHTML[w] = 0;
  return OK;
}
