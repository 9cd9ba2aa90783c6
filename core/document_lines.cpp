#include "core/document_lines.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/characters.h"
#include "core/html.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/ratio.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "platform/files.h"
#include "platform/macroman.h"

namespace {

constexpr int32_t kLineBlock = 200;   // the read block and the step of the line handles

// A blank of a document line: white space but line ends and NUL, the no-break space, 16.
bool IsBlank(char c) { return c != '\r' && c != '\n' && c != '\0' && MySpace(c); }

bool IsTrailingWhite(char c) { return IsWhiteSpace(c) || c == kNonBreakingSpace || c == '\x10'; }

// Room for n characters and the NUL, in steps of the line block.
ReturnCode MakeLineHandle(CStringHandle* p_h, std::size_t n) {
  const std::size_t blocks = n / kLineBlock + 1;
  const Size size = static_cast<Size>(blocks * kLineBlock);
  if (*p_h == nullptr) *p_h = GiveSpaceFor<char>(size);
  else if (MyGetHandleSize(*p_h) < size && MySetHandleSize(p_h, size) != OK) return ABORT;
  return *p_h == nullptr ? ABORT : OK;
}

ReturnCode StoreLine(CStringHandle* p_h, const std::string& s) {
  if (MakeLineHandle(p_h, s.size()) != OK) return ABORT;
  std::memcpy(**p_h, s.c_str(), s.size() + 1);
  return OK;
}

struct RawLine {
  std::string chars;     // the line without its end; a continued line end is kept as CR
  bool ended = false;    // a line end (or NUL) was found
  bool dos = false;      // it ended with CR LF
  bool unix = false;     // it ended with a lone LF
  int32_t next = 0;      // the offset after the line end
  int err = 0;           // the read error that stopped the line (eofErr: the file ended)
};

// The reading of one line, given the bytes that follow its start a stretch at a time.
// The characters between line ends are taken a run at a time: a document line is
// mostly plain characters.
class LineScan {
 public:
  LineScan(int contin, int32_t pos) : contin_(contin) { raw.next = pos; }
  RawLine raw;

  // Takes the count bytes at block (block[count] is a NUL); true when the line ended in them.
  bool Take(const char* block, int32_t count) {
    int32_t k = 0;
    while (k < count) {
      if (afterCR_) {
        if (block[k] == '\n') {
          ++raw.next;
          raw.dos = true;
        }
        raw.ended = true;
        return true;
      }
      if (swallowLF_) {
        swallowLF_ = false;
        if (block[k] == '\n') {
          ++raw.next;
          ++k;
          continue;
        }
      }
      // Up to the next CR, LF or NUL.
      const int32_t run = static_cast<int32_t>(std::strcspn(block + k, "\r\n"));
      if (run > 0) {
        raw.chars.append(block + k, static_cast<std::size_t>(run));
        previous_ = block[k + run - 1];
        raw.next += run;
        k += run;
        if (k >= count) break;
      }
      const char c = block[k++];
      ++raw.next;
      if (c == '\0') {
        raw.ended = true;
        return true;
      }
      if (contin_ && previous_ == kContinuation) {
        raw.chars += '\r';
        previous_ = '\r';
        swallowLF_ = c == '\r';
        continue;
      }
      if (c == '\n') {
        raw.ended = true;
        raw.unix = true;
        return true;
      }
      afterCR_ = true;
    }
    return false;
  }

  // No more bytes come: err is why (eofErr: the file ended).
  void Stop(int err) {
    raw.err = err;
    if (afterCR_ && err == plat::eofErr) {
      raw.ended = true;
      raw.err = 0;
    }
  }

 private:
  int contin_;
  bool afterCR_ = false;     // a line end CR was read: an LF right after it belongs to it
  bool swallowLF_ = false;   // the CR just read was continued: its LF is part of it
  char previous_ = '\0';
};

// Reads from offset pos to the end of the line.
RawLine ReadRawLine(int16_t refnum, int contin, int32_t pos) {
  LineScan scan(contin, pos);
  if (plat::SetFPos(refnum, plat::fsFromStart, pos) != 0) {
    scan.raw.err = plat::eofErr;   // positioned past the end: nothing more to read
    return scan.raw;
  }
  char block[kLineBlock + 1];
  for (;;) {
    int32_t count = kLineBlock;
    const int err = plat::FSRead(refnum, &count, block);
    block[count] = '\0';    // stops the search for a line end at the end of what was read
    if (scan.Take(block, count)) return scan.raw;
    if (err != 0 || count == 0) {
      scan.Stop(err != 0 ? err : plat::eofErr);
      return scan.raw;
    }
  }
}

// True when s holds one of the characters of set (or a NUL).
bool HoldsAnyOf(const std::string& s, const char* set) { return std::strcspn(s.c_str(), set) != s.size(); }

// The two forms of a line as ReadOne gives them, from the line as read.
void MakeForms(const RawLine& raw, int contin, int html, int comments, int skipspaces, std::string* line,
               std::string* complete) {
  std::string s = raw.chars;
  // A line of another system: UTF-8 when it reads as such, else the DOS character set
  // for a DOS line; a Unix line that isn't UTF-8 stays as it is.
  if (raw.dos || raw.unix) {
    if (macroman::LooksLikeUtf8(s)) s = macroman::FromUtf8(s);
    else if (raw.dos)
      for (char& c : s) DOStoMac(&c);
  }
  std::size_t first = 0;
  while (first < s.size() && IsBlank(s[first])) ++first;
  const bool comment = comments && s.compare(first, 2, "//") == 0;
  if (!skipspaces) {
    *complete = std::move(s);
  } else {
    // Without blanks ahead, continued line ends and (unless lines are joined) '¬'.
    const char dropped[] = {'\r', contin ? '\r' : kContinuation, '\0'};
    if (!HoldsAnyOf(s, dropped)) {
      complete->assign(s, first);
    } else {
      complete->clear();
      for (std::size_t i = first; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\r') continue;
        if (c == kContinuation && !contin) continue;
        *complete += c;
      }
    }
  }
  if (comment) line->clear();
  else *line = *complete;
  std::size_t n = line->size();
  while (n > 1 && IsTrailingWhite((*line)[n - 1])) --n;
  line->resize(n);
  // Only line ends, tags and references change in HTML read back.
  if (html && !complete->empty() && HoldsAnyOf(*complete, "\r\n<&")) {
    int forced = 1;
    int32_t length = static_cast<int32_t>(complete->size());
    CheckHTML(0, complete->data(), &length, &forced);
    complete->resize(static_cast<std::size_t>(length));
  }
}

// ReadOne's reading into strings: 1, STOP or 0 as ReadOne answers; *p_next the offset
// of the next line.
ReturnCode ReadForms(int contin, int html, int comments, int16_t refnum, int skipspaces, std::string* line,
                     std::string* complete, int32_t pos, int32_t* p_next) {
  if (refnum == -1) {
    if (Beta) Alert1("Err. ReadOne(). refnum == -1");
    return 0;
  }
  const RawLine raw = ReadRawLine(refnum, contin, pos);
  if (!raw.ended && raw.err != plat::eofErr) return 0;
  MakeForms(raw, contin, html, comments, skipspaces, line, complete);
  *p_next = raw.next;
  return raw.ended ? OK : STOP;
}

}  // namespace

ReturnCode ReadOne(int contin, int html, int comments, int16_t refnum, int skipspaces, CStringHandle* p_line,
            CStringHandle* p_completeline, int32_t* p_pos) {
  if (p_line == nullptr || p_completeline == nullptr || p_pos == nullptr) return 0;
  MyDisposeHandle(p_line);
  MyDisposeHandle(p_completeline);
  if (StoreLine(p_line, "") != OK || StoreLine(p_completeline, "") != OK) return ABORT;
  std::string line, complete;
  int32_t next = *p_pos;
  const ReturnCode r = ReadForms(contin, html, comments, refnum, skipspaces, &line, &complete, *p_pos, &next);
  if (r != OK && r != STOP) return r;
  if (StoreLine(p_line, line) != OK || StoreLine(p_completeline, complete) != OK) return ABORT;
  *p_pos = next;
  plat::SetFPos(refnum, plat::fsFromStart, *p_pos);
  return r;
}

namespace {

// The line read for a number, and ReadOne's result.
struct NumberLine {
  int result = 0;
  CStringHandle line = nullptr;
  CStringHandle complete = nullptr;
  NumberLine() = default;
  NumberLine(const NumberLine&) = delete;
  NumberLine& operator=(const NumberLine&) = delete;
  ~NumberLine() {
    MyDisposeHandle(&line);
    MyDisposeHandle(&complete);
  }
  const char* Text() const { return line != nullptr ? *line : ""; }
  bool Empty() const { return Text()[0] == '\0'; }
  bool IsNumber() const {
    const char c = Text()[0];
    return c == '-' || c == '+' || (c >= '0' && c <= '9');
  }
};

void ReadNumberLine(int16_t refnum, int32_t* p_pos, NumberLine* n) {
  n->result = ReadOne(0, 0, 1, refnum, 1, &n->line, &n->complete, p_pos);
}

// The leading decimal integer, clamped to [lo, hi].
long LeadingInteger(const char* s, long lo, long hi) {
  errno = 0;
  const long long v = std::strtoll(s, nullptr, 10);
  if (v < lo) return lo;
  if (v > hi) return hi;
  return static_cast<long>(v);
}

}  // namespace

int ReadInteger(int16_t refnum, int* p_value, int32_t* p_pos) {
  NumberLine n;
  ReadNumberLine(refnum, p_pos, &n);
  if (n.result == ABORT) return ABORT;
  if (n.result == 0 || n.Empty() || !n.IsNumber()) return 0;
  *p_value = static_cast<int>(LeadingInteger(n.Text(), INT_MIN, INT_MAX));
  return n.result;
}

ReturnCode ReadLong(int16_t refnum, int32_t* p_value, int32_t* p_pos) {
  NumberLine n;
  ReadNumberLine(refnum, p_pos, &n);
  if (n.result == ABORT) return ABORT;
  if (n.result == 0) return 1;
  if (n.Empty()) return 0;
  if (n.IsNumber()) *p_value = static_cast<int32_t>(LeadingInteger(n.Text(), INT32_MIN, INT32_MAX));
  return 1;
}

ReturnCode ReadUnsignedLong(int16_t refnum, uint32_t* p_value, int32_t* p_pos) {
  NumberLine n;
  ReadNumberLine(refnum, p_pos, &n);
  if (n.result == ABORT) return ABORT;
  if (n.result == 0) return 1;
  if (n.Empty()) return 0;
  if (!n.IsNumber()) {
    std::string text = std::string("\rUnexpected characters in integer: ") + n.Text();
    Print(wTrace, text.c_str());
    return 1;
  }
  const char* s = n.Text();
  errno = 0;
  // "0x" reads hexadecimal; anything else decimal, so that a leading zero ("010") is no octal.
  const char* digits = s[0] == '-' || s[0] == '+' ? s + 1 : s;
  const int base = digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X') ? 16 : 10;
  const unsigned long long v = std::strtoull(s, nullptr, base);
  const bool negative = s[0] == '-';
  // A negative number wraps as it does in 32 bits; a positive one past the range stays at its top.
  *p_value = !negative && (errno == ERANGE || v > UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(v);
  return 1;
}

int ReadFloat(int16_t refnum, double* p_value, int32_t* p_pos) {
  NumberLine n;
  ReadNumberLine(refnum, p_pos, &n);
  if (n.result == ABORT) return ABORT;
  if (n.result == 0 || n.Empty() || !n.IsNumber()) return 0;
  const double x = Myatof(n.Text(), nullptr, nullptr);
  if (x < Infneg) return 0;
  *p_value = x;
  return n.result;
}

ReturnCode ReadLineText(int html, int comments, int16_t refnum, int skipspaces, LineForm form, std::string* out,
                 int32_t* p_pos) {
  if (out == nullptr || p_pos == nullptr) return 0;
  std::string line, complete;
  int32_t next = *p_pos;
  const ReturnCode r = ReadForms(0, html, comments, refnum, skipspaces, &line, &complete, *p_pos, &next);
  if (r != OK && r != STOP) return r;
  *p_pos = next;
  plat::SetFPos(refnum, plat::fsFromStart, *p_pos);
  // As a C string, the form ReadOne gives it.
  out->assign((form == LineForm::Complete ? complete : line).c_str());
  return r;
}

ReturnCode ReadLinesToEnd(int html, int comments, int16_t refnum, int skipspaces, LineForm form,
                          std::vector<std::string>* lines, int32_t* p_pos) {
  if (lines == nullptr || p_pos == nullptr) return 0;
  if (refnum == -1) {
    if (Beta) Alert1("Err. ReadLinesToEnd(). refnum == -1");
    return 0;
  }
  // The rest of the file in one piece; positioned past the end, nothing.
  const int32_t start = *p_pos;
  std::string bytes;
  if (plat::SetFPos(refnum, plat::fsFromStart, start) == 0) {
    constexpr int32_t kStep = 16384;
    for (;;) {
      const std::size_t had = bytes.size();
      bytes.resize(had + kStep);
      int32_t count = kStep;
      const int err = plat::FSRead(refnum, &count, bytes.data() + had);
      bytes.resize(had + static_cast<std::size_t>(count));
      if (err == plat::eofErr) break;
      // An offset past what a line's offset holds reads as the read error it would be.
      if (err != 0 || bytes.size() > static_cast<std::size_t>(INT32_MAX - start)) return 0;
    }
  }
  int32_t pos = start;
  for (;;) {
    LineScan scan(0, pos);
    const std::size_t at = static_cast<std::size_t>(pos - start);
    if (!scan.Take(bytes.c_str() + at, static_cast<int32_t>(bytes.size() - at))) scan.Stop(plat::eofErr);
    std::string line, complete;
    MakeForms(scan.raw, 0, html, comments, skipspaces, &line, &complete);
    lines->emplace_back((form == LineForm::Complete ? complete : line).c_str());
    pos = scan.raw.next;
    if (!scan.raw.ended) break;
  }
  *p_pos = pos;
  plat::SetFPos(refnum, plat::fsFromStart, *p_pos);
  return OK;
}
