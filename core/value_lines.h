#pragma once
// Strict readers for the one-value lines of the documents that hold numbers: a line
// is read whole, must be a number and must lie in its range, so that no value read
// from a file is used before it is checked.

#include <charconv>
#include <cstdint>
#include <string>

#include "core/document_lines.h"
#include "core/return_code.h"

// The lines of a document that holds values, each read whole and checked against its
// range: the first line that does not read says why in `why` (empty while all read).
struct ValueLines {
  int16_t refnum;
  int32_t pos = 0;
  std::string why;

  // The next line, trimmed; false at the end or after a read error.
  bool Line(std::string* out) {
    const int r = ReadLineText(1, 1, refnum, 1, LineForm::Trimmed, out, &pos);
    return r == 1 || (r == STOP && !out->empty());
  }
  // A header line, as it is (comments kept, read back from HTML).
  bool Header(std::string* out) {
    const int r = ReadLineText(1, 0, refnum, 1, LineForm::Complete, out, &pos);
    return r == 1 || (r == STOP && !out->empty());
  }
  bool Fail(const std::string& text) {
    if (why.empty()) why = text;
    return false;
  }
  // A whole number in lo..hi.
  bool Long(int32_t* v, long lo, long hi, const char* what) {
    std::string s;
    if (!Line(&s)) return Fail(std::string("the file ends before ") + what);
    long x = 0;
    const char* first = s.c_str() + (s[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(first, s.c_str() + s.size(), x);
    if (ec != std::errc() || end != s.c_str() + s.size()) return Fail(std::string(what) + " is not a number: " + s);
    if (x < lo || x > hi) return Fail(std::string(what) + " is out of range: " + s);
    *v = static_cast<int32_t>(x);
    return true;
  }
  bool Key(int32_t* v, const char* what) { return Long(v, -1, 127, what); }
  bool Chan(int32_t* v, const char* what) {
    if (!Long(v, -1, 16, what)) return false;
    if (*v == 0) return Fail(std::string(what) + " is out of range: 0");
    return true;
  }
  bool Real(double* v, const char* what) {
    std::string s;
    if (!Line(&s)) return Fail(std::string("the file ends before ") + what);
    double x = 0.;
    const auto [end, ec] = std::from_chars(s.c_str(), s.c_str() + s.size(), x);
    if (ec != std::errc() || end != s.c_str() + s.size() || !(x > -1e9 && x < 1e9))
      return Fail(std::string(what) + " is not a number: " + s);
    *v = x;
    return true;
  }
};

