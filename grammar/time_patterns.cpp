/*
 * Compiles named ratios p/q from the "TIMEPATTERNS:" sections of two windows into three parallel
 * tables, in two passes over the same text. The first pass only raises Jpatt through CreateVok;
 * the tables are then made for that count, Jpatt goes back to 0, and the second pass stores names
 * and numbers while counting up again. Each pass goes from window to line to declaration, and a
 * result other than OK travels back up and ends the compilation. CompiledPt is set only at the end
 * of a successful run.
 */
#include "grammar/time_patterns.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/app_hooks.h"
#include "core/characters.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/numbers.h"
#include "core/replaced_characters.h"
#include "core/return_code.h"
#include "core/run_state.h"
#include "core/text_editing.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "grammar/alphabet.h"
#include "grammar/compile_errors.h"
#include "grammar/compiled_grammar.h"
#include "grammar/grammar_compiler.h"
#include "grammar/name_tables.h"
#include "grammar/terminals.h"
#include "platform/macroman.h"
#include "scripts/execution.h"

CStringTable p_Patt;
Hdl<int32_t> p_Ppatt;
Hdl<int32_t> p_Qpatt;
int32_t Jpatt;

namespace {

constexpr int kIncorrectPatternName = 46;
constexpr int kIncorrectTimeValue = 47;
constexpr int32_t kLastNumberPosition = 199;   // a number may not start beyond this position

bool BeginsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// Reports a refused declaration: its message, the error line of code (when not 0),
// one more error. 0, the result of ReadPatterns for it.
ReturnCode Refuse(const char* message, int code) {
  if (message != nullptr) Print(wTrace, message);
  if (code != 0) ShowError(code, 0, 0);
  ++N_err;
  return 0;
}

void SkipBlanks(const char* line, int32_t* p_pos) {
  while (MySpace(line[*p_pos])) ++*p_pos;
}

// One side of a ratio at *p_pos; false after the refusal was reported.
bool ReadRatioNumber(const char* line, int32_t* p_pos, int32_t* p_value) {
  if (*p_pos > kLastNumberPosition) {
    Refuse("\rToo long line in TIME PATTERNS.\r", 0);
    return false;
  }
  *p_value = GetLong(line, p_pos);
  // Infpos is the one value taken as a failed read. A negative number passes here and is refused
  // by ReadPatterns once both sides are known.
  if (*p_value == Infpos) {
    Refuse(nullptr, kIncorrectTimeValue);
    return false;
  }
  return true;
}

// Undoes the ++CompileOn of CompilePatterns and hands the result back unchanged, so that an early
// return keeps the counter balanced.
int Failed(int result) {
  ShowMessage(1, wMessage, "Can't compile patterns");
  --CompileOn;
  return result;
}

}  // namespace

// Sets the handles to null without disposing of them, so it belongs before the first table is
// made; ReleasePatternSpace is the one that frees.
void InitTimePatternGlobals() {
  p_Patt = nullptr;
  p_Ppatt = p_Qpatt = nullptr;
  Jpatt = 0;
  CompiledPt = 0;
}

ReturnCode MakePatternRoom(int32_t n) {
  if (GrowTableTo(&p_Patt, n, [](int32_t) { return CStringHandle{nullptr}; }) != OK) return ABORT;
  if (GrowTableTo(&p_Ppatt, n, [](int32_t) { return int32_t{0}; }) != OK) return ABORT;
  if (GrowTableTo(&p_Qpatt, n, [](int32_t) { return int32_t{0}; }) != OK) return ABORT;
  return OK;
}

// The old tables go first, so no name or ratio of an earlier compilation survives. Jpatt must
// still hold the count of the first pass here; the caller resets it afterwards.
ReturnCode GetPatternSpace() {
  ReleaseNameTable(&p_Patt);
  MyDisposeHandle(&p_Ppatt);
  MyDisposeHandle(&p_Qpatt);
  return MakePatternRoom(Jpatt);
}

ReturnCode ReleasePatternSpace() {
  ReleaseNameTable(&p_Patt);
  MyDisposeHandle(&p_Ppatt);
  MyDisposeHandle(&p_Qpatt);
  Jpatt = 0;
  CompiledPt = 0;
  return OK;
}

int CompilePatterns() {
  ++CompileOn;
  CompiledPt = 0;
  ShowMessage(1, wMessage, "Looking for time patterns…"_mr);
  // The count pass adds to whatever Jpatt holds, so it has to start from 0.
  ReleasePatternSpace();
  int r = GetPatterns(wAlphabet, 1);
  if (r == OK) r = GetPatterns(wGrammar, 1);
  if (r != OK) {
    // The count pass raised Jpatt without any table behind it, so the count must not outlive the
    // failure.
    Jpatt = 0;
    return Failed(r);
  }
  if (Jpatt > 0) {
    r = GetPatternSpace();
    // CreateVok takes Jpatt as the next free index. With three patterns counted, the tables have
    // room for three and this pass fills slots 0, 1 and 2.
    Jpatt = 0;
    if (r == OK) r = GetPatterns(wAlphabet, 0);
    if (r == OK) r = GetPatterns(wGrammar, 0);
    if (r != OK) {
      ReleasePatternSpace();
      return Failed(r);
    }
  }
  // While a script runs the setting is changed directly and told in the Trace window; otherwise it
  // is left alone and the user is alerted. Compilation succeeds either way.
  if (Jpatt > 0 && Nature_of_time == 1) {
    if (ScriptExecOn) {
      Print(wTrace, "Since time-patterns were found, time was set to ‘smooth’.\r"_mr);
      Nature_of_time = 0;
    } else {
      Alert1("Since time-patterns are used you might want to use smooth time");
      QMActivateWindow(-10, wMetronom);
    }
  }
  // Also reached when no pattern was found: the flag says that the sections were read, not that
  // the tables hold anything.
  CompiledPt = 1;
  --CompileOn;
  return OK;
}

int GetPatterns(int window, int countonly) {
  const int32_t end = GetTextLength(window);
  int32_t pos = 0, skipped = 0;
  CStringHandle handle = nullptr;
  bool inTemplates = false, inSection = false;
  int result = OK;
  int r;
  for (;;) {
    const int32_t before = pos;
    if ((r = ReadLine(YES, window, &pos, end, &handle, &skipped)) != 1) break;
    const char* line = *handle;
    if (line[0] == '\0') continue;
    // Templates are skipped up to their "--" line, so a "TIMEPATTERNS:" line among them does not
    // open the section.
    if (inTemplates) {
      if (BeginsWith(line, "--")) inTemplates = false;
      continue;
    }
    if (!inSection) {
      if (std::strcmp(line, "TEMPLATES:") == 0) inTemplates = true;
      else if (std::strcmp(line, "TIMEPATTERNS:") == 0) inSection = true;
      continue;
    }
    if (BeginsWith(line, "--")) break;   // only the first section of a window is read
    if (RefuseReplacedLine(window, before + skipped, line)) {
      ++N_err;
      result = 0;
      break;
    }
    // Interrupts are polled only in the storing pass; the stop code becomes the result and reaches
    // the caller of CompilePatterns unchanged.
    if (!countonly) {
      const int stop = PollCompileInterrupt();
      if (stop != 0) {
        result = stop;
        break;
      }
    }
    result = ReadPatterns(line, countonly);
    if (result != OK) {
      const std::string s = std::string(line) + "\r";
      Print(wTrace, s.c_str());
      break;
    }
  }
  MyDisposeHandle(&handle);
  // Any ReadLine result but 1 ends the loop, yet only ABORT counts as a failure; the others leave
  // the result as it was.
  if (r == ABORT) result = ABORT;
  if (!CheckEmergency()) result = ABORT;
  return result;
}

// Each turn of the loop takes one declaration: "fast = 2/3 slow = 1/2" stores 2 and 3, then 1 and
// 2. The line may end only where a new name could begin; anywhere later it is an incomplete
// pattern.
ReturnCode ReadPatterns(const char* line, int countonly) {
  if (line == nullptr) return OK;
  int32_t pos = 0;
  for (;;) {
    SkipBlanks(line, &pos);
    while (line[pos] == '[') {
      // A remark may hold remarks of its own: it ends at its matching "]".
      int depth = 0;
      // For "[a [b] c]" the depth goes 1, 2, 1, 0 and pos stops just behind the last bracket.
      do {
        if (line[pos] == '[') ++depth;
        else if (line[pos] == ']') --depth;
        ++pos;
      } while (depth > 0 && line[pos] != '\0');
      if (depth > 0) return OK;   // the line ends inside the remark
      SkipBlanks(line, &pos);
    }
    if (line[pos] == '\0') return OK;

    // GetVok may move start to the first character of the name, so both the copy and the next
    // position are worked out from start, not from pos.
    int32_t start = pos;
    const int32_t n = GetVok(line, &start);
    if (n > kMaxTerminalName) {
      char text[kMessageSize];
      std::snprintf(text, sizeof text, "\rMaximum length of pattern name: %ld chars.\r",
                    static_cast<long>(kMaxTerminalName));
      return Refuse(text, kIncorrectPatternName);
    }
    if (n <= 0) return Refuse(nullptr, kIncorrectPatternName);
    CStringHandle name = CopyNameOf(line + start, n);
    if (name == nullptr) {
      ++N_err;
      return ABORT;
    }
    // In the count pass CreateVok returns 0 before it looks at the name, so index means nothing
    // there and a name declared twice is found only in the storing pass.
    const int32_t index = CreateVok(1, 0, name, countonly, 0, 1);
    MyDisposeHandle(&name);
    if (index < 0 || (!countonly && index >= Jpatt)) {
      ++N_err;
      return ABORT;
    }
    pos = start + n;

    while (MySpace(line[pos]) || line[pos] == '=') ++pos;
    if (line[pos] == '\0') return Refuse("\rIncomplete time pattern: ratio missing.\r", kIncorrectTimeValue);
    int32_t p = 0;
    if (!ReadRatioNumber(line, &pos, &p)) return 0;
    SkipBlanks(line, &pos);
    if (line[pos] == '\0')
      return Refuse("\rIncomplete time pattern: ratio denominator missing.\r", kIncorrectTimeValue);
    if (line[pos] != '/') return Refuse("\r‘/’ expected.\r"_mr, kIncorrectTimeValue);
    ++pos;
    SkipBlanks(line, &pos);
    if (line[pos] == '\0')
      return Refuse("\rIncomplete time pattern: ratio denominator missing.\r", kIncorrectTimeValue);
    int32_t q = 0;
    if (!ReadRatioNumber(line, &pos, &q)) return 0;
    // A duration ratio with a denominator of 0, or a negative one, has no meaning.
    if (q < 1 || p < 0) return Refuse(nullptr, kIncorrectTimeValue);
    // Ratios are checked in both passes but stored only in the second, so a bad one is refused
    // before any table is made. They are kept as written: 2/4 is not reduced.
    if (!countonly && index < HandleCount(p_Ppatt) && index < HandleCount(p_Qpatt)) {
      (*p_Ppatt)[index] = p;
      (*p_Qpatt)[index] = q;
    }
  }
}
