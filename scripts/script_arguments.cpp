/*
 * Reads the arguments of a script line whose instruction number is already known into the shared
 * tables of ScriptLine. GetScriptArguments walks along the line, matching the fixed phrase before
 * each argument and then calling ReadArgument, which picks a reader by the argument's kind. A
 * reader moves the position past what it used, stores its value in slot i and returns 1, or
 * returns 0 for a bad argument; ABORT means that space could not be had. A nested script line uses
 * the same tables, so the outer line's values are saved and put back around it.
 */
#include "scripts/script_arguments.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/characters.h"
#include "core/lexical.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "grammar/terminals.h"
#include "midi/note_names.h"
#include "platform/macroman.h"
#include "scripts/do_script.h"
#include "scripts/script_instructions.h"
#include "scripts/script_line.h"
#include "scripts/script_lines.h"

namespace {

constexpr int kMaxKParameter = 128;   // K1 to K127
constexpr int kMaxSynchroTag = 65;    // W1 to W64
// A "script instruction" argument is a line of its own, which may hold another: the
// nesting stops here, so that no line can run the parser out of stack.
constexpr int kMaxNestedLines = 8;
// Nested lines being parsed at the moment. It is raised just around CreateEventScript, which can
// lead back into this reader, and returns to 0 when the outermost one is done.
int NestedLines = 0;

void Trace(const char* text) { Print(wTrace, text); }

void TraceWith(const char* format, const char* a) { Trace(TextWith(format, a).c_str()); }

// The format must hold exactly one %ld.
void TraceWithNumber(const char* format, long x) {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, format, x);
  Trace(line);
}

void SkipBlanks(const char* text, int32_t* p_pos) {
  while (text[*p_pos] != '\0' && MySpace(text[*p_pos])) ++*p_pos;
}

// Whether phrase begins text at pos, case aside (ASCII).
bool PhraseBegins(const char* phrase, const char* text, int32_t pos) {
  // Stops at the end of the text, so a text shorter than the phrase doesn't match. An empty phrase
  // matches anywhere, which suits an argument with no words before it.
  for (int32_t i = 0; phrase[i] != '\0'; ++i)
    if (text[pos + i] == '\0' || UpperCase(text[pos + i]) != UpperCase(phrase[i])) return false;
  return true;
}

// An optionally signed decimal integer; false (no message) without digits or past 32 bits.
bool ReadInteger(const char* text, int32_t* p_pos, int32_t* p_value) {
  // Works on a copy of the position, so a failure leaves *p_pos unmoved. For "-12 x" the value is
  // -12 and the position moves on by 3.
  int32_t pos = *p_pos;
  bool negative = false;
  if (text[pos] == '-' || text[pos] == '+') negative = text[pos++] == '-';
  if (!IsDigit(text[pos])) return false;
  int64_t x = 0;
  while (IsDigit(text[pos])) {
    x = x * 10 + (text[pos++] - '0');
    // Tested after each digit, so x can't overflow however long the number is. The limit is on the
    // magnitude, so -2147483648 is refused as well.
    if (x > 2147483647LL) return false;
  }
  *p_value = static_cast<int32_t>(negative ? -x : x);
  *p_pos = pos;
  return true;
}

struct Range {
  ScriptArgKind kind;
  int32_t low, high;
  const char* message;
};
// Both bounds are included. A range kind handled by ReadArgument needs its row here, because a
// kind without one would be stored unchecked.
constexpr Range kRanges[] = {
    {ScriptArgKind::Range0to127, 0, 127, "\rNumber out of range [0..127]\r"},
    {ScriptArgKind::Range1to128, 1, 128, "\rNumber out of range [1..128]\r"},
    {ScriptArgKind::Range64to95, 64, 95, "\rNumber out of range [64..95]\r"},
    {ScriptArgKind::Range1to16, 1, 16, "\rNumber out of range [1..16]\r"},
    {ScriptArgKind::Range0to16, 0, 16, "\rNumber out of range [0..16]\r"},
};

int SetInt(int i, int32_t x) {
  (*ScriptLine.argint)[i] = x;
  return 1;
}

// A 'K' or 'W' and a number 1 .. limit - 1.
int ReadLetterNumber(char letter, int instruction, const char* format, long limit, const char* text, int32_t* p_pos,
                     int i) {
  // The letter must be in upper case, unlike the phrases, which match in either case.
  if (text[*p_pos] != letter) {
    Expect(letter, FirstPhrase(instruction), text[*p_pos]);
    return 0;
  }
  ++*p_pos;
  int32_t x = 0;
  if (!ReadInteger(text, p_pos, &x)) return 0;
  // The limit itself is excluded: with 128, K127 is the last one taken, and the message shows 128
  // after the "<".
  if (x < 1 || x >= limit) {
    TraceWithNumber(format, limit);
    return 0;
  }
  return SetInt(i, x);
}

int ReadNote(const char* text, int32_t* p_pos, int i) {
  int key = -1;
  if (GetNote(text + *p_pos, &key, nullptr, 1) != 1 || key < 0 || key > 127) {
    Trace("\rIncorrect note. (May be wrong note convention)\r");
    return 0;
  }
  // Passes the note's word, then blanks and any digits after them, so for "C 4 x" the position
  // ends at the blank before x.
  int32_t pos = *p_pos;
  while (text[pos] != '\0' && !MySpace(text[pos])) ++pos;
  SkipBlanks(text, &pos);
  while (IsDigit(text[pos])) ++pos;
  *p_pos = pos;
  return SetInt(i, key);
}

// A variable: an upper-case letter then word characters up to a blank, or a name
// between bars ("|long name|"), which may hold blanks. It must be followed by more.
int ReadVariable(const char* text, int32_t* p_pos) {
  // Only the form is checked and the position moved; no value is stored in ScriptLine.
  int32_t pos = *p_pos;
  const char first = text[pos];
  bool ok = false;
  if (first == '|') {
    ++pos;
    while (text[pos] != '\0' && text[pos] != '|' && (OkChar(text[pos]) || MySpace(text[pos]))) ++pos;
    // At least one character must stand between the bars, so "||" is refused.
    ok = text[pos] == '|' && pos > *p_pos + 1;
    if (ok) ++pos;
  } else if (first >= 'A' && first <= 'Z') {
    ++pos;
    while (text[pos] != '\0' && !MySpace(text[pos]) && OkChar(text[pos])) ++pos;
    ok = text[pos] == '\0' || MySpace(text[pos]);
  }
  if (!ok || text[pos] == '\0') {
    Trace("\rIncorrect variable\r");
    return 0;
  }
  *p_pos = pos;
  return 1;
}

int ReadCode(ScriptArgKind kind, const char* text, int32_t* p_pos, int i) {
  char code[5] = {0, 0, 0, 0, 0};
  int32_t k = 0;
  for (; k < 4 && text[*p_pos + k] != '\0'; ++k) code[k] = text[*p_pos + k];
  // Four characters and a closing quote are required. The quote is checked but not passed: the
  // position moves by 4 and stops on it, for the phrase that follows.
  if (k < 4 || text[*p_pos + 4] != '\'') {
    const char* format = kind == ScriptArgKind::AEclass ? "\rIncorrect Apple Event class ‘%s’\r"_mr
                         : kind == ScriptArgKind::AEID  ? "\rIncorrect Apple Event ID ‘%s’\r"_mr
                                                        : "\rIncorrect application creator ‘%s’\r"_mr;
    TraceWith(format, code);
    return 0;
  }
  uint32_t value = 0;
  // The first character goes into the highest byte: "aevt" gives 0x61657674. Without the cast, a
  // character above 127 could be sign-extended and spoil the bytes before it.
  for (int b = 0; b < 4; ++b) value = (value << 8) | static_cast<unsigned char>(code[b]);
  (*ScriptLine.argcode)[i] = value;
  MystrcpyStringToTable(ScriptLine.argtext, i, code);
  *p_pos += 4;
  return 1;
}

// The argument values of the outer line, kept while a nested line is checked.
struct SavedArguments {
  std::string texts[16];
  int32_t ints[16] = {};
  uint32_t codes[16] = {};
  double reals[16] = {};
  int count = 0;
  void Save() {
    count = HandleCount(ScriptLine.argint);
    // Keeps the copy within the fixed arrays above.
    if (count > 16) count = 16;
    for (int k = 0; k < count; ++k) {
      // The characters are copied, not the handle, because the nested line writes into the same
      // buffers.
      texts[k] = *(*ScriptLine.argtext)[k];
      ints[k] = (*ScriptLine.argint)[k];
      codes[k] = (*ScriptLine.argcode)[k];
      reals[k] = (*ScriptLine.argreal)[k];
    }
  }
  // Only the slots below upTo are put back: they hold arguments already read, while the later ones
  // are still to be filled.
  void Restore(int upTo) const {
    for (int k = 0; k < upTo && k < count; ++k) {
      MystrcpyStringToTable(ScriptLine.argtext, k, texts[k].c_str());
      (*ScriptLine.argint)[k] = ints[k];
      (*ScriptLine.argcode)[k] = codes[k];
      (*ScriptLine.argreal)[k] = reals[k];
    }
  }
};

ReturnCode ReadScriptLineArgument(const char* text, int32_t* p_pos, int i) {
  // The script space must exist before CreateEventScript is called, and failing to get it is an
  // ABORT, not a bad argument.
  if (p_Script == nullptr && GetScriptSpace() != OK) return ABORT;
  if (NestedLines >= kMaxNestedLines) {
    Trace("\rScript line nested too deep\r");
    return 0;
  }
  SavedArguments saved;
  saved.Save();
  ++NestedLines;
  const int index = CreateEventScript(text + *p_pos, 0);
  --NestedLines;
  // Done before the result is looked at, so the outer line's earlier arguments come back even when
  // the nested line is wrong.
  saved.Restore(i);
  // The value kept for the argument is the index that CreateEventScript returned. A negative one
  // is a plain error unless the script space is gone too.
  if (index < 0) return index == ABORT && p_Script == nullptr ? ABORT : 0;
  (*ScriptLine.argint)[i] = index;
  int32_t pos = *p_pos;
  while (text[pos] != '\0' && !MySpace(text[pos])) ++pos;
  SkipBlanks(text, &pos);
  *p_pos = pos;
  return 1;
}

// A text argument: quoted parts may hold blanks; the quotes are dropped.
ReturnCode ReadText(int n, const char* text, int32_t* p_pos, int i) {
  const bool toEnd = TextRunsToEndOfLine(n);
  int32_t pos = *p_pos;
  // Only a text that begins with a quote is quoted: its later quotes toggle.
  const bool quoting = text[pos] == '"';
  bool quoted = quoting;
  if (quoting) ++pos;
  std::string value;
  for (; text[pos] != '\0'; ++pos) {
    const char c = text[pos];
    // A closing quote doesn't end the value by itself: "my file".x gives my file.x, and the first
    // blank outside quotes ends it, unless the text runs to the end of the line.
    if (quoting && c == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && !toEnd && MySpace(c)) break;
    value += c;
  }
  if (quoted) {
    Trace("\rMissing terminating quote\r");
    return 0;
  }
  // A reference into the table, so that a handle changed by resizing is stored back in its slot.
  // The buffer is only ever enlarged here, with one byte for the null.
  CStringHandle& slot = (*ScriptLine.argtext)[i];
  if (static_cast<Size>(value.size()) + 1 > MyGetHandleSize(slot) &&
      MySetHandleSize(reinterpret_cast<Handle*>(&slot), static_cast<Size>(value.size()) + 1) != OK)
    return ABORT;
  std::memcpy(*slot, value.c_str(), value.size() + 1);
  *p_pos = pos;
  return 1;
}

int ReadArgument(int n, int i, const char* text, int32_t* p_pos) {
  const ScriptArgKind kind = ScriptArgKindOf(n, i);
  switch (kind) {
    case ScriptArgKind::Int: {
      int32_t x = 0;
      return ReadInteger(text, p_pos, &x) ? SetInt(i, x) : 0;
    }
    case ScriptArgKind::Range0to127: case ScriptArgKind::Range1to128: case ScriptArgKind::Range64to95:
    case ScriptArgKind::Range1to16: case ScriptArgKind::Range0to16: {
      int32_t x = 0;
      if (!ReadInteger(text, p_pos, &x)) return 0;
      for (const Range& r : kRanges) {
        if (r.kind != kind) continue;
        if (x < r.low || x > r.high) {
          Trace(r.message);
          return 0;
        }
      }
      return SetInt(i, x);
    }
    case ScriptArgKind::Long: {
      if (text[*p_pos] == '-') {
        Trace("\rNumber should be positive\r");
        return 0;
      }
      const int32_t x = GetLong(text, p_pos);
      return x == Infpos ? 0 : SetInt(i, x);
    }
    case ScriptArgKind::Unsigned: {
      const uint32_t x = GetUnsigned(text, p_pos);
      // The bits are kept in a signed slot, so 3000000000 is stored as -1294967296, and a reader
      // must cast it back to unsigned.
      return x == kUnsignedError ? 0 : SetInt(i, static_cast<int32_t>(x));
    }
    case ScriptArgKind::Real: {
      const double x = GetDouble(text, p_pos);
      if (x == -1.) return 0;
      (*ScriptLine.argreal)[i] = x;
      return 1;
    }
    case ScriptArgKind::Note: return ReadNote(text, p_pos, i);
    case ScriptArgKind::Kx:
      return ReadLetterNumber('K', kKParameterInstruction, "\rController ‘Kx’ out of range: 0 < x < %ld\r"_mr,
                              kMaxKParameter, text, p_pos, i);
    case ScriptArgKind::Wx:
      return ReadLetterNumber('W', kSynchroTagInstruction, "\rSynchro tag ‘Wx’ out of range: 0 < x < %ld\r"_mr,
                              kMaxSynchroTag, text, p_pos, i);
    case ScriptArgKind::Variable: return ReadVariable(text, p_pos);
    case ScriptArgKind::AEclass: case ScriptArgKind::AEID: case ScriptArgKind::Signature:
      return ReadCode(kind, text, p_pos, i);
    case ScriptArgKind::ScriptInstructionLine: return ReadScriptLineArgument(text, p_pos, i);
    case ScriptArgKind::Text: return ReadText(n, text, p_pos, i);
  }
  return 0;
}

}  // namespace

// For these instructions an unquoted text argument keeps its blanks; for others ReadText stops at
// the first one.
bool TextRunsToEndOfLine(int n) { return n == 14 || n == 16 || n == 83 || n == 84 || n == 85; }

ReturnCode GetScriptArguments(int n, const char* text, int32_t start) {
  if (ScriptLine.argtext == nullptr || text == nullptr) return 0;
  const int nargs = ScriptArgCount(n);
  // One slot more than the arguments is required, so a table of 16 serves at most 15.
  if (nargs >= HandleCount(ScriptLine.argint)) return 0;
  // Emptied so that an instruction without a text doesn't show the text of the line before.
  if ((*ScriptLine.argtext)[0] != nullptr) (*(*ScriptLine.argtext)[0])[0] = '\0';
  const int32_t length = static_cast<int32_t>(std::strlen(text));
  int32_t pos = start;
  for (int i = 0; i < nargs; ++i) {
    if (pos >= length) {
      Trace("\rIncorrect number of arguments\r");
      return 0;
    }
    SkipBlanks(text, &pos);
    const char* phrase = ScriptPhrase(n, i);
    // A phrase that doesn't match ends the reading without a message.
    if (!PhraseBegins(phrase, text, pos)) return 0;
    pos += static_cast<int32_t>(std::strlen(phrase));
    SkipBlanks(text, &pos);
    const int r = ReadArgument(n, i, text, &pos);
    // Passes on both 0 and ABORT, so the caller can tell a bad line from a lack of space. Slots
    // filled before the failure keep their new values.
    if (r != 1) return r;
  }
  return 1;
}

int QMGetWindowIndex(const char* text, int32_t pos) {
  if (text == nullptr || pos < 0) return -4;
  char copy[kScriptArgTextSize];
  // A position past the end is brought back to it, which gives an empty copy instead of reading
  // beyond the text.
  CopyText(copy, sizeof copy, text + std::min<std::size_t>(static_cast<std::size_t>(pos), std::strlen(text)));
  // The name only has to begin the text, case aside, so where one window's name begins another's,
  // the lower index wins.
  for (int w = 0; w < WMAX; ++w)
    if (PhraseBegins(WindowName[w], copy, 0)) return w;
  return -4;
}
