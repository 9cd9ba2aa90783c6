/*
 * Reads one procedure word and its bracketed argument from a text cursor, and tests whether a line
 * holds nothing but such words. GetProcedure works on its own copy of the cursor and stores it
 * back at the end, so a refusal leaves the caller before the word. Results go out through optional
 * pointers, but reading also changes shared state: NotQMCase[7] and, for a K parameter, ParamInit
 * and ParamValue. SkipGramProc calls GetProcedure in a loop without keeping its outputs, yet those
 * shared changes remain.
 */
#include "grammar/procedures.h"

#include "core/characters.h"
#include "core/lexical.h"
#include "core/return_code.h"
#include "core/string_lists.h"
#include "grammar/compiled_grammar.h"
#include "grammar/k_parameters.h"
#include "grammar/name_tables.h"
#include "grammar/rule_syntax.h"
#include "grammar/trace_messages.h"
#include "platform/macroman.h"

namespace {

constexpr int kNoProcedure = -8;

// The list is a handle of handles, hence the two dereferences; index must come from a successful
// LongestNameAt.
const char* NameOf(int index) { return *(*p_GramProcedure)[index]; }

// Digits up to the terminator: the two indexes of _goto and _failed.
bool ReadIndex(const char** s, char terminator, int32_t* value) {
  // The limit is tested after each digit, so v stays far inside 64 bits and the cast to int32_t
  // loses nothing: 2147483647 is refused at its tenth digit.
  int64_t v = 0;
  bool any = false;
  while (IsDigit(**s)) {
    v = v * 10 + (**s - '0');
    if (v > 2147483646) return false;
    any = true;
    ++*s;
  }
  // At least one digit is required and spaces are not skipped, so "(2, 3)" fails on its second
  // index.
  if (!any || **s != terminator) return false;
  ++*s;
  *value = static_cast<int32_t>(v);
  return true;
}

// The "(" that must follow a procedure name at once.
bool OpeningBracket(const char* s, int index) {
  // The bracket is tested but not passed: GetArgument is given the cursor still on it, while _goto
  // and _failed step over it themselves.
  if (*s == '(') return true;
  Expect('(', NameOf(index), *s);
  return false;
}

}  // namespace

int GetProcedure(int igram, const char** p, int where, int32_t* p_out1, int32_t* p_out2, double* p_x,
                 int16_t* p_seed) {
  int32_t out1 = 0, out2 = 0;
  double x = 0.;
  int16_t seed = -1;
  if (p_out1 == nullptr) p_out1 = &out1;
  if (p_out2 == nullptr) p_out2 = &out2;
  if (p_x == nullptr) p_x = &x;
  if (p_seed == nullptr) p_seed = &seed;
  while (MySpace(**p)) ++*p;
  int32_t length = 0;
  const int index = LongestNameAt(p_GramProcedure, MaxProc, *p, &length);
  // Tested before the place is, so ordinary text in a glossary gives -8 without a message.
  if (index < 0) return kNoProcedure;
  if (where > kRightArgument) {
    PrintTrace("Can't accept rule procedure in glossary.\r");
    return ABORT;
  }
  const char* name = NameOf(index);
  const char* s = *p + length;
  switch (index) {
    case kProcGoto:
    case kProcFailed:
    case kProcRepeat: {
      NotQMCase[7] = 1;
      if (where != kRightArgument) {
        PrintTrace("‘%s’ may only occur be in the right argument or a rule.\r"_mr, name);
        return ABORT;
      }
      if (!OpeningBracket(s, index)) return ABORT;
      // "_goto(2,15)" yields 2 up to the comma, then 15 up to the bracket; the outputs are written
      // once both have been read.
      if (index != kProcRepeat) {
        ++s;
        int32_t g = 0, r = 0;
        if (!ReadIndex(&s, ',', &g)) {
          PrintTrace("Invalid grammar index after ‘_goto’ or ‘_failed’\r"_mr);
          return ABORT;
        }
        if (!ReadIndex(&s, ')', &r)) {
          PrintTrace("Invalid rule index after ‘_goto’ or ‘_failed’\r"_mr);
          return ABORT;
        }
        *p_out1 = g;
        *p_out2 = r;
        break;
      }
      // kArgumentError doubles as the mark that no initial value came with the K parameter.
      int32_t initial = kArgumentError;
      int isk = 0;
      const int32_t n = GetArgument(2, &s, nullptr, &initial, &isk, nullptr, nullptr, nullptr);
      if (n == kArgumentError) {
        PrintTrace("\rIncorrect or missing argument after ‘_repeat’"_mr);
        return ABORT;
      }
      if (!isk) {
        *p_out1 = n;
        *p_out2 = 0;
        break;
      }
      // A K parameter comes back as a negative number: -4 stands for K3. -1 would be K0, which the
      // range test refuses.
      const int32_t k = -(n + 1);
      if (k < 1 || k > MAXPARAMCTRL) {
        PrintTrace("‘<K%ld>’ not accepted. Range [1,%ld]\r"_mr, static_cast<long>(k), static_cast<long>(MAXPARAMCTRL));
        return ABORT;
      }
      if (initial != kArgumentError) {
        // The first initial value fills both tables. After _repeat(K2=5), another _repeat(K2=5) is
        // accepted, but _repeat(K2=7) is refused.
        if (ParamInit[k] == kNoParamValue) {
          ParamInit[k] = ParamValue[k] = initial;
        } else if (ParamInit[k] != initial) {
          PrintTrace("Initial value of ‘<K%ld>’ already set to %ld…\r"_mr, static_cast<long>(k),
                     static_cast<long>(ParamInit[k]));
          return ABORT;
        }
      }
      // The count is bound to the parameter's value before each production.
      *p_out1 = ParamInit[k] == kNoParamValue ? 0 : ParamInit[k];
      *p_out2 = k;
      break;
    }
    case kProcDestru:
      NotQMCase[7] = 1;
      if (where == kLeftArgument) {
        PrintTrace("‘%s’ should be on top of a subgrammar or in the right argument of a rule.\r"_mr, name);
        return ABORT;
      }
      // Recorded for the rule in a right argument (its message says so, and the
      // derivation runs it after the rule's procedures).
      break;
    case kProcRandomize:
      // Not an error elsewhere: -8 with the cursor unmoved leaves the word for the caller to read
      // as something else.
      if (where > kProcedureLine) return kNoProcedure;
      break;
    case kProcMetronome: {
      // A warning only; the argument is still read and the value returned.
      if (igram > 1 || where > kProcedureLine)
        PrintTrace("\r‘%s’ should always be on top of the first subgrammar."_mr, name);
      if (!OpeningBracket(s, index)) return ABORT;
      if (GetArgument(6, &s, nullptr, nullptr, nullptr, p_x, nullptr, nullptr) == kArgumentError) {
        PrintTrace("\rIncorrect or missing argument after ‘_mm’"_mr);
        return ABORT;
      }
      if (*s != ')') {
        Expect(')', name, *s);
        return ABORT;
      }
      ++s;
      break;
    }
    case kProcSrand: {
      if (!OpeningBracket(s, index)) return ABORT;
      // Only a procedure line gives a subgrammar its seed.
      if (where > kProcedureLine) return index;
      int32_t n = 0;
      if (GetArgument(4, &s, nullptr, &n, nullptr, nullptr, nullptr, nullptr) == kArgumentError) {
        PrintTrace("\rIncorrect or missing argument after ‘_srand’"_mr);
        return ABORT;
      }
      // The range makes the cast to int16_t exact and keeps a real seed distinct from the -1 used
      // as default above.
      if (n < 0 || n > 32767) {
        PrintTrace("\rIncorrect argument in ‘_srand(%ld)’. Range is 0..32767"_mr, static_cast<long>(n));
        return ABORT;
      }
      *p_seed = static_cast<int16_t>(n);
      break;
    }
    default:   // the tools, _striated and _smooth take no argument
      break;
  }
  *p = s;
  return index;
}

// "_mm(60) _srand(3)" gives 1; "_mm(60) A" gives 0 with the cursor moved on to A. When a procedure
// is refused, the caller's cursor stays where it was.
ReturnCode SkipGramProc(const char** p) {
  const char* s = *p;
  while (MySpace(*s)) ++s;
  if (*s != '_') return 0;
  int read = 0;
  for (;;) {
    const char* before = s;
    // Subgrammar -1 keeps _mm from printing its warning about the first subgrammar.
    const int r = GetProcedure(-1, &s, kProcedureLine, nullptr, nullptr, nullptr, nullptr);
    if (r == ABORT) return ABORT;
    // A cursor that did not move must end the loop too, or the same word would be read for ever.
    if (r < 0 || s == before) break;
    ++read;
  }
  while (MySpace(*s)) ++s;
  *p = s;
  return (read > 0 && (*s == '\0' || *s == '\r' || *s == '\n' || *s == '[')) ? 1 : 0;
}
