/*
 * Turns the text of a grammar line into the indexes, numbers and text limits that a rule is built
 * from, one piece per call. The public readers do not call one another: the caller sets the order,
 * and apart from SkipRem and GetSubgramType each expects the cursor to stand already on its piece.
 * GetArgument hands weights to Weight and reads the other numeric forms itself, on a copy of the
 * cursor that is stored back only on success. The readers of the type, the operator and the empty
 * words also change the shared NotQMCase marks, so even a call made just to test a line can alter
 * them.
 */
#include "grammar/rule_syntax.h"

#include <cstring>
#include <string>

#include "core/characters.h"
#include "core/messages.h"
#include "core/ratio.h"
#include "grammar/compiled_grammar.h"
#include "grammar/terminals.h"
#include "grammar/trace_messages.h"
#include "platform/macroman.h"

namespace {

constexpr char kLeftAngle = '\xDC';    // ‹, read as "<"
constexpr char kRightAngle = '\xDD';   // ›, read as ">"
constexpr char kInfinity = '\xB0';     // ∞
constexpr int kMaxArgumentText = 199;

bool AtLineEnd(char c) { return c == '\0' || c == '\r' || c == '\n'; }
bool IsClosingAngle(char c) { return c == '>' || c == kRightAngle; }

void SkipSeparators(const char** s) {
  while (MySpace(**s)) ++*s;
}

// Decimal digits at *s, at most `limit`: false for no digit or a larger value.
bool ReadDigits(const char** s, int64_t limit, int64_t* value) {
  int64_t v = 0;
  bool any = false;
  while (IsDigit(**s)) {
    v = v * 10 + (**s - '0');
    // Testing after each digit keeps v far from the 64-bit limit however long the digit run is. On
    // a value too large the cursor stays on the digit that passed the limit and *value is not
    // written.
    if (v > limit) return false;
    any = true;
    ++*s;
  }
  *value = v;
  return any;
}

// An optional sign and digits whose value stays strictly inside the 32-bit range,
// so that neither the error value nor a wrapped value can come out.
bool ReadSigned(const char** s, int32_t* value) {
  int64_t sign = 1;
  if (**s == '-' || **s == '+') {
    if (**s == '-') sign = -1;
    ++*s;
  }
  int64_t v = 0;
  // The sign is already consumed when this fails, so callers pass a copy of their cursor.
  if (!ReadDigits(s, 2147483646, &v)) return false;
  *value = static_cast<int32_t>(sign * v);
  return true;
}

// The text of forms 6 and 7: up to ",", ")" or the end, separators dropped; false
// after the message when it is too long.
bool ReadArgumentText(const char** s, std::string* text) {
  // Separators inside the text vanish too, so "1 2" is read as "12", and the length limit counts
  // only the characters kept.
  text->clear();
  while (!AtLineEnd(**s) && **s != ',' && **s != ')') {
    if (!MySpace(**s)) *text += **s;
    ++*s;
  }
  if (static_cast<int>(text->size()) > kMaxArgumentText) {
    PrintTrace("Too long argument in performance control or procedure\r");
    return false;
  }
  return true;
}

bool OnlyDecimalCharacters(const std::string& t) {
  for (char c : t)
    if (!IsDigit(c) && c != '.' && c != '+' && c != '-') return false;
  return true;
}

// The decimal value of a form 6 text: 0.0 for a text that is not made of number
// characters, false for an empty or malformed number.
bool DecimalValue(const std::string& t, double* x, int32_t* num, int32_t* den) {
  if (t.empty()) return false;
  // A text such as "abc" or "1e5" is accepted here as 0 over 1, while a text made of number
  // characters still has to satisfy Myatof.
  if (!OnlyDecimalCharacters(t)) {
    *x = 0.;
    *num = 0;
    *den = 1;
    return true;
  }
  int32_t n = 0, d = 1;
  const double v = Myatof(t.c_str(), &n, &d);
  if (v == kNotANumber) return false;
  *x = v;
  *num = n;
  *den = d;
  return true;
}

// Expects *isk to be 0 on entry, as GetArgument sets it. For "<50-12>" the result is 50 and *out1
// is -12; for "<K3=20+5>" the result is -4, *out2 is 20 and *out1 is 5.
int32_t Weight(const char** p, int32_t* out1, int32_t* out2, int* isk) {
  const char* s = *p + 1;
  SkipSeparators(&s);
  if (*s == 'K') {
    *isk = 1;
    *out2 = kArgumentError;
    ++s;
  } else if (*s == kInfinity) {
    ++s;
    SkipSeparators(&s);
    if (!IsClosingAngle(*s)) return kArgumentError;
    *p = s + 1;
    // An infinite weight takes no increment: only separators may stand between the sign and the
    // closing angle.
    return kInfiniteWeight;
  }
  int64_t v = 0;
  if (!ReadDigits(&s, 2147483646, &v)) return kArgumentError;
  const char stop = *s;
  if (!(stop == ')' || IsClosingAngle(stop) || stop == '-' || stop == '+' || stop == '=' || stop == ',' ||
        MySpace(stop)))
    return kArgumentError;
  // K parameters are shifted by one so that K0 gives -1 and stays distinct from the plain weight
  // 0. The digit limit makes -2147483647 the lowest K result, which leaves -2147483648 free for
  // the infinite weight.
  const int32_t result = *isk ? static_cast<int32_t>(-(v + 1)) : static_cast<int32_t>(v);
  SkipSeparators(&s);
  if (*s == '=') {
    if (!*isk) return kArgumentError;
    ++s;
    int64_t n = 0;
    if (!ReadDigits(&s, 2147483646, &n)) return kArgumentError;
    if (!(IsClosingAngle(*s) || *s == '+' || *s == '-' || MySpace(*s))) return kArgumentError;
    *out2 = static_cast<int32_t>(n);
    SkipSeparators(&s);
  }
  if (*s == '+' || *s == '-') {
    const int64_t sign = *s == '-' ? -1 : 1;
    ++s;
    int64_t i = 0;
    if (!ReadDigits(&s, 2147483647, &i)) return kArgumentError;
    *out1 = static_cast<int32_t>(sign * i);
    SkipSeparators(&s);
  }
  if (!IsClosingAngle(*s)) return kArgumentError;
  *p = s + 1;
  return result;
}

}  // namespace

int SkipRem(const char** p) {
  const char* s = *p;
  int level = 0;
  for (;;) {
    const char c = *s;
    if (level == 0) {
      if (MySpace(c)) {
        ++s;
      } else if (c == '[') {
        ++level;
        ++s;
      } else if (c == '/' && s[1] == '*') {
        ++level;
        s += 2;
      } else {
        break;
      }
      continue;
    }
    if (AtLineEnd(c)) {
      *p = s;
      return 0;
    }
    if (c == '[') {
      ++level;
      ++s;
    } else if (c == '/' && s[1] == '*') {
      ++level;
      s += 2;
    } else if (c == ']') {
      --level;
      ++s;
    } else if (c == '*' && s[1] == '/') {
      --level;
      s += 2;
    } else {
      ++s;
    }
  }
  *p = s;
  return 1;
}

int GetSubgramType(const char** p) {
  SkipSeparators(p);
  for (int t = 0; t < kSubgramTypes; ++t) {
    const char* word = SubgramType[t];
    const std::size_t n = std::strlen(word);
    std::size_t i = 0;
    while (i < n && ((*p)[i] == word[i] || UpperCase((*p)[i]) == word[i])) ++i;
    if (i < n) continue;
    // The character after the word decides between types that share a beginning: on "SUB1" the
    // entry "SUB" matches three letters, but the "1" refuses it and the search goes on.
    const char after = (*p)[n];
    if (!(AtLineEnd(after) || MySpace(after) || after == '[')) continue;
    *p += n;
    if (t == SUBtype || t == SUB1type || t == POSLONGtype) NotQMCase[2] = 1;
    return t;
  }
  return -1;
}

int GetMode(const char** p, int subgramtype) {
  int written = -1;
  std::string word;
  for (int m = 0; m < kModes && written < 0; ++m) {
    const std::size_t n = std::strlen(Mode[m]);
    std::size_t i = 0;
    while (i < n && UpperCase((*p)[i]) == Mode[m][i]) ++i;
    if (i < n) continue;
    written = m;
    word.assign(*p, n);
    *p += n;
  }
  switch (subgramtype) {
    case ORDtype:
      return written < 0 ? 1 : written;
    case LINtype:
    case SUB1type:
    case POSLONGtype:
      // The written mode has been skipped by now even when it is overruled, so the caller
      // continues after it in every case. LEFT, or no mode at all, gives no message.
      if (written == 0 || written == 2)
        PrintTrace("‘%s’ ignored in this rule.  Forced to ‘LEFT’ because of subgrammar type.\r"_mr, word.c_str());
      return 1;
    default:
      return written < 0 ? 0 : written;
  }
}

int GetArg(const char** p, const char** p_leftstart, const char** p_leftend, const char** p_rightstart,
           const char** p_rightend) {
  const char* start = *p;
  *p_leftstart = start;
  // Operators followed by a space are tried first, over the whole line, then those without one.
  // Within a pass the order of Arrow decides, not the position in the line. In "A --> B" the left
  // argument ends on the space at index 1 and the right one starts on the "B" at index 6.
  for (int spaced = 1; spaced >= 0; --spaced) {
    for (int a = 0; a < kArrows; ++a) {
      char op[sizeof Arrow[a] + 1];
      std::strcpy(op, Arrow[a]);
      if (spaced) std::strcat(op, " ");
      // An operator at the very start would leave the left argument empty.
      const char* found = start[0] == '\0' ? nullptr : std::strstr(start + 1, op);
      if (found == nullptr) continue;
      *p_leftend = found - 1;
      const char* right = found + std::strlen(op);
      *p_rightstart = right;
      const char* e = right;
      while (*e != '\0' && *e != '\n' && *e != '[') ++e;
      *p_rightend = e;
      *p = right;
      if (spaced && (a == 0 || a == 2)) NotQMCase[3] = 0;
      if (!spaced) NotQMCase[0] = 1;
      return a;
    }
  }
  return -1;
}

int GetNilString(const char** p) {
  for (const char* word : NilString) {
    const std::size_t n = std::strlen(word);
    if (std::strncmp(*p, word, n) != 0) continue;
    // Without this test a right argument that merely begins with one of the words, such as "nilx",
    // would be taken for an empty one. The comparison is case-sensitive, unlike that of the
    // subgrammar types.
    const char after = (*p)[n];
    if (!(AtLineEnd(after) || MySpace(after))) continue;
    *p += n;
    NotQMCase[0] = 1;
    return 1;
  }
  return 0;
}

int32_t GetArgument(int form, const char** p, int32_t* p_out1, int32_t* p_out2, int* p_isk, double* p_x,
                    int32_t* p_num, int32_t* p_den) {
  int32_t out1 = 0, out2 = kArgumentError, num = 0, den = 1;
  int isk = 0;
  double x = 0.;
  // A caller may pass null for results it does not need; these locals receive them instead. On a
  // syntax error *p is unchanged, but some results may already have been overwritten, so the
  // return value must be tested first.
  if (p_out1 == nullptr) p_out1 = &out1;
  if (p_out2 == nullptr) p_out2 = &out2;
  if (p_isk == nullptr) p_isk = &isk;
  if (p_x == nullptr) p_x = &x;
  if (p_num == nullptr) p_num = &num;
  if (p_den == nullptr) p_den = &den;
  *p_isk = 0;
  if (p == nullptr || *p == nullptr) return kArgumentError;
  if (form == 1) {
    if (**p != '<' && **p != kLeftAngle) return kArgumentError;
    *p_out1 = 0;
    *p_out2 = kArgumentError;
    return Weight(p, p_out1, p_out2, p_isk);
  }
  if (form < 1 || form > 7) {
    if (Beta) Alert1("Err. GetArgument(). Incorrect form");
    return kArgumentError;
  }
  if (**p != '(') return kArgumentError;
  const char* s = *p + 1;
  SkipSeparators(&s);
  int32_t result = 0;
  switch (form) {
    case 2: {
      *p_out2 = kArgumentError;
      // "(K3)" and "(-4)" both give -4, and only *p_isk tells them apart. "(K3=-5)" also sets
      // *p_out2 to -5.
      if (*s == 'K') {
        ++s;
        int64_t k = 0;
        if (!ReadDigits(&s, 2147483646, &k)) return kArgumentError;
        *p_isk = 1;
        result = static_cast<int32_t>(-(k + 1));
        SkipSeparators(&s);
        if (*s == '=') {
          ++s;
          SkipSeparators(&s);
          int32_t n = 0;
          if (!ReadSigned(&s, &n)) return kArgumentError;
          *p_out2 = n;
        }
      } else if (!ReadSigned(&s, &result)) {
        return kArgumentError;
      }
      break;
    }
    case 3: {
      int64_t a = 0, b = 0;
      if (!ReadDigits(&s, 2147483646, &a)) return kArgumentError;
      SkipSeparators(&s);
      if (*s != ',') return kArgumentError;
      ++s;
      SkipSeparators(&s);
      if (!ReadDigits(&s, 2147483646, &b)) return kArgumentError;
      *p_out1 = static_cast<int32_t>(a);
      result = static_cast<int32_t>(b);
      break;
    }
    case 4: {
      int32_t n = 0;
      if (!ReadSigned(&s, &n)) return kArgumentError;
      *p_out2 = n;
      // The number goes out through *p_out2 alone: on success forms 4 and 5 return 0, which only
      // says that there was no error.
      break;
    }
    case 5: {
      if (*s == 'K') {
        PrintTrace("\r‘_transpose(Kx)’ is no longer a valid syntax…"_mr);
        *p_isk = 1;
        return kArgumentError;
      }
      int64_t sign = 1;
      if (*s == '-' || *s == '+') {
        if (*s == '-') sign = -1;
        ++s;
      }
      // The digits are gathered as if there were no point, and their count after it is kept apart:
      // "(-1.25)" gives -125 with 2, "(3.)" gives 3 with 0, and "(3)" gives 3 with -1.
      int64_t v = 0;
      int after = -1;
      bool any = false;
      for (;; ++s) {
        if (*s == '.') {
          if (after >= 0) return kArgumentError;
          after = 0;
          continue;
        }
        if (!IsDigit(*s)) break;
        v = v * 10 + (*s - '0');
        if (v > 2147483646) return kArgumentError;
        any = true;
        if (after >= 0) ++after;
      }
      if (!any) return kArgumentError;
      *p_out2 = static_cast<int32_t>(sign * v);
      *p_out1 = after;
      break;
    }
    case 6:
    case 7: {
      std::string text;
      if (!ReadArgumentText(&s, &text)) return kArgumentError;
      if (form == 6) {
        if (!DecimalValue(text, p_x, p_num, p_den)) return kArgumentError;
        *p = s;
        // Returns before the check for ")" below, because the text may have ended on a "," with
        // another argument after it.
        return 1;
      }
      double pp = 0., qq = 1.;
      const std::size_t slash = text.find('/');
      if (slash != std::string::npos) {
        const char* t = text.c_str();
        int64_t sign = 1;
        if (*t == '-') {
          sign = -1;
          ++t;
        }
        // Both parts may exceed the 32-bit range here, since Simplify is given the bound
        // 2147483647 before they are narrowed. For "6/4", *p_x is 1.5 and the stored ratio 3 over
        // 2. A leading "-" is accepted, a leading "+" is not.
        int64_t a = 0, b = 0;
        if (!ReadDigits(&t, 4294967295LL, &a) || *t != '/') return kArgumentError;
        ++t;
        if (!ReadDigits(&t, 4294967295LL, &b) || *t != '\0' || b < 1) return kArgumentError;
        pp = static_cast<double>(sign * a);
        qq = static_cast<double>(b);
        *p_x = pp / qq;
      } else {
        int32_t n = 0, d = 1;
        if (!DecimalValue(text, p_x, &n, &d)) return kArgumentError;
        pp = n;
        qq = d;
      }
      double rp = 0., rq = 1.;
      // Refusing a denominator below 1 means that a successful form 7 leaves *p_den at 1 or more.
      if (Simplify(2147483647., pp, qq, &rp, &rq) != 1 || rq < 1.) return kArgumentError;
      *p_num = static_cast<int32_t>(rp);
      *p_den = static_cast<int32_t>(rq);
      *p = s;
      return 1;
    }
    default:
      break;
  }
  SkipSeparators(&s);
  if (*s != ')') return kArgumentError;
  *p = s + 1;
  return result;
}

// The last character before the NUL must be "-", so a trailing space or remark disqualifies the
// line. "-----" separates, and so does a single "-", while "-- a --> b --" does not because of its
// arrow.
bool IsSubgramSeparator(const char* s) {
  const std::size_t n = std::strlen(s);
  if (n == 0 || s[0] != '-' || s[n - 1] != '-') return false;
  // One pass for the three operators: each begins with '<' or '-' followed by '-'.
  for (const char* p = s; (p = std::strpbrk(p, "<-")) != nullptr; ++p)
    if (p[1] == '-' && (p[0] == '<' ? p[2] == '>' || p[2] == '-' : p[2] == '>')) return false;
  return true;
}
