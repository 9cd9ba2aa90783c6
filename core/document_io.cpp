#include "core/document_io.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/date.h"
#include "core/html.h"
#include "core/messages.h"
#include "core/replaced_characters.h"
#include "core/run_state.h"
#include "core/text_layer.h"
#include "core/versions.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/macroman.h"

namespace {

constexpr int32_t kReadBlock = 32000;

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The form the text written to one file takes (FormWriting).
struct Writing {
  int16_t refnum = -1;
  DocumentForm form;
  bool markPending = false;   // the UTF-8 mark is still to be written
};

Writing& CurrentWriting() {
  static Writing writing;
  return writing;
}

// s in the form of the file being written: its line ends, its character set.
std::string InForm(const char* s, int32_t n, Writing* writing) {
  const char* eol = writing->form.eol == 1 ? "\r\n" : writing->form.eol == 2 ? "\n" : "\r";
  const bool dos = writing->form.charset == DocumentCharset::Dos;
  std::string text;
  text.reserve(static_cast<std::size_t>(n) + static_cast<std::size_t>(n) / 8);
  for (int32_t i = 0; i < n; ++i) {
    char c = s[i];
    if (c == '\r') {
      // A CR LF written as such (the breaks of an HTML text) is one line end too.
      text += eol;
      if (i + 1 < n && s[i + 1] == '\n') ++i;
      continue;
    }
    if (dos) MacToDOS(&c);
    text += c;
  }
  if (writing->form.charset == DocumentCharset::Utf8 || writing->form.charset == DocumentCharset::Utf8WithMark)
    text = macroman::ToUtf8(text);
  if (writing->markPending) {
    text.insert(0, "\xEF\xBB\xBF");
    writing->markPending = false;
  }
  return text;
}

ReturnCode RawWrite(const char* s, int32_t n, int16_t refnum, int caseNumber) {
  if (n <= 0) return OK;
  Writing& writing = CurrentWriting();
  std::string converted;
  if (refnum != -1 && writing.refnum == refnum) {
    converted = InForm(s, n, &writing);
    s = converted.data();
    n = static_cast<int32_t>(converted.size());
  }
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

// s converted by MacToHTML into *out; false when memory fails.
bool ToHTML(int mode, const std::string& s, int wrap, std::string* out) {
  CStringHandle h = GiveSpaceFor<char>(static_cast<int64_t>(s.size()) + 1);
  if (h == nullptr) return false;
  std::memcpy(*h, s.c_str(), s.size() + 1);
  const bool ok = MacToHTML(mode, &h, wrap) == OK;
  if (ok) *out = *h;
  MyDisposeHandle(&h);
  return ok;
}

std::string StripTrailing(const std::string& s) {
  std::size_t b = s.size();
  while (b > 0 && IsWhite(s[b - 1])) --b;
  return s.substr(0, b);
}

// CR LF and a lone LF become CR.
void NormalizeLineEnds(std::string* text) {
  std::size_t i = text->find('\n');
  if (i == std::string::npos) return;   // the usual case: nothing to do
  std::string out;
  out.reserve(text->size());
  // The text between two line feeds goes over in one piece.
  std::size_t from = 0;
  for (; i != std::string::npos; i = text->find('\n', i + 1)) {
    out.append(*text, from, i - from);
    if (i == 0 || (*text)[i - 1] != '\r') out += '\r';
    from = i + 1;
  }
  out.append(*text, from, std::string::npos);
  text->swap(out);
}

// The first CR is followed by LF.
bool HasDOSLineEnds(const std::string& s) {
  const std::size_t cr = s.find('\r');
  return cr != std::string::npos && cr + 1 < s.size() && s[cr + 1] == '\n';
}

bool HasUtf8Mark(const std::string& s) { return s.size() >= 3 && s.compare(0, 3, "\xEF\xBB\xBF") == 0; }

// The line end of a text: its first one, or none.
int LineEndOf(const std::string& raw, int none) {
  const std::size_t end = raw.find_first_of("\r\n");
  if (end == std::string::npos) return none;
  if (raw[end] == '\n') return 2;
  return end + 1 < raw.size() && raw[end + 1] == '\n' ? 1 : 0;
}

bool IsAscii(const std::string& s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

DocumentForm FormOfBytes(const std::string& bytes) {
  const bool marked = HasUtf8Mark(bytes);
  const std::string_view raw = marked ? std::string_view(bytes).substr(3) : std::string_view(bytes);
  const bool utf8 = marked || macroman::LooksLikeUtf8(raw);
  // Plain ASCII tells no character set: with LF line ends, as on this host, it is UTF-8.
  const std::string text(raw);
  const int eol = LineEndOf(text, utf8 ? 2 : 0);
  DocumentForm form;
  form.eol = eol;
  form.charset = marked ? DocumentCharset::Utf8WithMark
                 : utf8 ? DocumentCharset::Utf8
                 : HasDOSLineEnds(text) ? DocumentCharset::Dos
                 : eol == 2 && IsAscii(text) ? DocumentCharset::Utf8
                                              : DocumentCharset::MacRoman;
  return form;
}

DocumentForm FormOfFile(int16_t refnum) {
  int32_t position = 0, length = 0;
  if (refnum == -1 || plat::GetFPos(refnum, &position) != 0 || plat::GetEOF(refnum, &length) != 0 || length <= 0)
    return DocumentForm{};
  std::string bytes(static_cast<std::size_t>(length), '\0');
  int32_t count = length;
  const bool read = plat::SetFPos(refnum, plat::fsFromStart, 0) == 0 &&
                    (plat::FSRead(refnum, &count, bytes.data()) == 0 || count > 0);
  plat::SetFPos(refnum, plat::fsFromStart, position);
  if (!read) return DocumentForm{};
  bytes.resize(static_cast<std::size_t>(count));
  return FormOfBytes(bytes);
}

namespace {

// The bytes of a document file as Mac Roman text with CR line ends. *p_html: the
// file was read as HTML (for the Scrap window only when the user agreed). *p_lost:
// the characters that the text can't hold (UTF-8 characters and HTML references),
// marked in it. *p_form: the form of the file, which saving it keeps (the system's
// own for HTML).
std::string DocumentText(int w, std::string raw, int* p_html, std::u32string* p_lost, DocumentForm* p_form) {
  DocumentForm form = FormOfBytes(raw);
  const bool utf8 = form.charset == DocumentCharset::Utf8WithMark || macroman::LooksLikeUtf8(raw);
  if (form.charset == DocumentCharset::Utf8WithMark) raw.erase(0, 3);
  if (utf8) {
    raw = macroman::FromUtf8(raw, p_lost);
  }
  *p_html = 0;
  if (BeginsWithHTMLHead(raw.data(), static_cast<int32_t>(raw.size())) &&
      (w != wScrap || Answer("Interpret HTML", 'Y') == YES)) {
    *p_html = 1;
    raw.erase(0, raw.find('<'));   // the blank space before the page is not its text
    form = DocumentForm{};         // a page is written as the system writes pages
  }
  *p_form = form;
  // The DOS character set is that of a plain text whose first line ends with CR LF:
  // HTML and UTF-8 have their own. A lone LF is a line end in any text.
  if (!utf8 && !*p_html && HasDOSLineEnds(raw))
    for (char& c : raw)
      if (c != '\n') DOStoMac(&c);
  NormalizeLineEnds(&raw);
  if (*p_html) {
    int32_t length = static_cast<int32_t>(raw.size());
    CheckHTML(w, raw.data(), &length, p_html, p_lost);
    raw.resize(static_cast<std::size_t>(length));
    // The end tags leave line ends behind the text; the document had one at most.
    std::size_t n = raw.size();
    while (n > 0 && raw[n - 1] == '\r') --n;
    if (n < raw.size()) raw.resize(n + 1);
  }
  // The text can't hold them: the user must know before saving over the file.
  if (!p_lost->empty()) {
    char line[kMessageSize];
    std::snprintf(line, sizeof line,
                  "%lu character(s) of the %s document have no form in this program's character set: the "
                  "lines that hold them can't be compiled, and saving over its file would lose them"_mr,
                  static_cast<unsigned long>(p_lost->size()), IsWindowIndex(w) ? WindowName[w] : "");
    Alert1(line);
  }
  return raw;
}

}  // namespace

ReturnCode NoReturnWriteToFile(const char* s, int16_t refnum) {
  if (refnum == -1) return RefusedRefnum("NoReturnWriteToFile()");
  if (s == nullptr) return OK;
  return RawWrite(s, static_cast<int32_t>(std::strlen(s)), refnum, 81);
}

ReturnCode WriteToFile(int html, int eol, const char* s, int16_t refnum) {
  if (refnum == -1) return RefusedRefnum("WriteToFile()");
  std::string text = s ? s : "";
  if (html && !ToHTML(0, text, 1, &text)) return ABORT;
  if (RawWrite(text.c_str(), static_cast<int32_t>(text.size()), refnum, 80) != OK) return ABORT;
  const char* end = eol == 0 ? "\r" : eol == 1 ? "\r\n" : eol == 2 ? "\n" : "";
  return RawWrite(end, static_cast<int32_t>(std::strlen(end)), refnum, 80);
}

ReturnCode WriteHeader(int w, int16_t refnum, const plat::FSSpec& spec) {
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
  else
    std::snprintf(line, sizeof line, "// File saved as '%s'. %s", name.c_str(), date);
  if (html && Editable[w]) {
    std::string converted;
    if (!ToHTML(1, line, 0, &converted)) return ABORT;
    return WriteToFile(0, 1, (converted + "<BR>").c_str(), refnum) == OK ? OK : ABORT;
  }
  return WriteToFile(0, 0, line, refnum) == OK ? OK : ABORT;
}

ReturnCode WriteFile(int htmlmode, int eol, int16_t refnum, int w, int32_t length) {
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
  if (!IsHTML[w] && eol == 0) return RawWrite(text.data(), n, refnum, 78) == OK ? OK : ABORT;

  // The lines up to n; each keeps its leading blanks (indentation is the user's).
  const std::size_t limit = static_cast<std::size_t>(n);
  std::size_t start = 0;
  auto nextLine = [&](std::string* line) {
    if (start >= limit) return false;
    std::size_t end = start;
    while (end < limit && text[end] != '\r' && text[end] != '\n') ++end;
    *line = StripTrailing(text.substr(start, end - start));
    start = end + 1;
    if (end < limit && text[end] == '\r' && start < limit && text[start] == '\n') ++start;
    return true;
  };
  std::string line;
  if (!IsHTML[w]) {
    while (nextLine(&line)) {
      const int r = WriteToFile(0, eol, line.c_str(), refnum);
      if (r != OK) return r;
    }
    return OK;
  }
  int column = 0;
  bool first = true;
  while (nextLine(&line)) {
    if (!first) {
      // An empty line is the paragraph mark itself: the line after it follows it.
      const bool paragraph = line.empty();
      const int r = NoReturnWriteToFile(paragraph ? "<P>" : "<BR>", refnum);
      if (r != OK) return r;
      if (column > 80) {
        const int r2 = NoReturnWriteToFile("\r\n", refnum);
        if (r2 != OK) return r2;
        column = 0;
      }
      if (paragraph && !nextLine(&line)) break;
    }
    first = false;
    std::string converted;
    if (!ToHTML(htmlmode, line, 0, &converted)) return ABORT;
    const int r = NoReturnWriteToFile(converted.c_str(), refnum);
    if (r != OK) return r;
    const int len = static_cast<int>(line.size());
    column = len >= 80 ? len % 80 : column + len;
  }
  return OK;
}

ReturnCode WriteEnd(int w, int16_t refnum) {
  if (refnum == -1) return RefusedRefnum("WriteEnd()");
  if (!IsWindowIndex(w) || !IsHTML[w]) return OK;
  return NoReturnWriteToFile("\r\n<HR>\r\n</BODY>\r\n</HTML>\r\n", refnum) == OK ? OK : ABORT;
}

ReturnCode ReadDocument(int w, int16_t refnum, DocumentRead* out) {
  if (!IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr || out == nullptr) return NO;
  if (refnum == -1) return RefusedRefnum("ReadFile()");
  Handle block = GiveSpace(kReadBlock);
  if (block == nullptr) return ABORT;
  ++LoadOn;
  // The whole file is gathered before it is converted, so that no line end, UTF-8
  // sequence, tag or entity is cut where a block ends.
  std::string raw;
  int err = 0;
  for (;;) {
    int32_t count = kReadBlock;
    err = plat::FSRead(refnum, &count, *block);
    if ((err == 0 || err == plat::eofErr) && count > 0) raw.append(*block, static_cast<std::size_t>(count));
    if (err != 0) break;
  }
  MyDisposeHandle(&block);
  *out = DocumentRead{};
  out->text = DocumentText(w, std::move(raw), &out->html, &out->lost, &out->form);
  --LoadOn;
  if (err != plat::eofErr) {
    TellError(79, err);
    return NO;
  }
  return OK;
}

ReturnCode ReadFile(int w, int16_t refnum) {
  DocumentRead read;
  const int r = ReadDocument(w, refnum, &read);
  if (r == ABORT || (r == NO && read.text.empty())) return r;
  TextHandle th = TEH[w];
  SetSelect(GetTextHandleLength(th), GetTextHandleLength(th), th);
  NoteReplacedCharacters(w, GetTextHandleLength(th), read.lost);
  // A document larger than a window's text can hold is not read (the text layer says so).
  bool held = false;
  if (read.text.size() > static_cast<std::size_t>(kTextCapacity)) TextHasRoom(th, static_cast<int64_t>(read.text.size()));
  else held = TextInsert(read.text.data(), static_cast<int32_t>(read.text.size()), th) == 1;
  SetSelect(0, 0, th);
  SetVScroll(w);
  AdjustTextInWindow(w);
  if (!held || r != OK) return NO;
  IsHTML[w] = read.html;
  ReadForm[w] = read.form;
  return OK;
}

ReturnCode ReadFileReplacing(int w, int16_t refnum) {
  DocumentRead read;
  const int r = ReadDocument(w, refnum, &read);
  if (r != OK) return r;
  TextHandle th = TEH[w];
  if (read.text.size() > static_cast<std::size_t>(kTextCapacity)) {
    SetSelect(GetTextHandleLength(th), GetTextHandleLength(th), th);
    TextHasRoom(th, static_cast<int64_t>(read.text.size()));
    return NO;
  }
  SetSelect(0, GetTextHandleLength(th), th);
  th->Delete();
  WindowFullAlertLevel[w] = 0;
  NoteReplacedCharacters(w, 0, read.lost);
  const bool held = TextInsert(read.text.data(), static_cast<int32_t>(read.text.size()), th) == 1;
  SetSelect(0, 0, th);
  SetVScroll(w);
  AdjustTextInWindow(w);
  if (!held) return NO;
  IsHTML[w] = read.html;
  ReadForm[w] = read.form;
  return OK;
}

FormWriting::FormWriting(int16_t refnum, const DocumentForm& form) {
  if (form.Own() || refnum == -1) return;
  CurrentWriting() = Writing{refnum, form, form.charset == DocumentCharset::Utf8WithMark};
  active_ = true;
}

FormWriting::~FormWriting() {
  if (active_) CurrentWriting() = Writing{};
}
