// The walk of a print over the tokens: what each token is written as, brackets,
// homomorphisms and slaves, and the user's pause.

#include <cstring>

#include "core/app_hooks.h"
#include "core/colors.h"
#include "core/display_settings.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/window_table.h"
#include "grammar/compile_errors.h"
#include "grammar/compiled_grammar.h"
#include "grammar/homomorphisms.h"
#include "grammar/item_print_context.h"
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "grammar/token_text.h"
#include "grammar/variables.h"
#include "midi/note_name_lookup.h"
#include "midi/note_names.h"
#include "platform/macroman.h"
#include "scripts/recording.h"

namespace item_print {

namespace {

// The note name of a key, or false outside 0..127.
bool NoteName(int32_t key, std::string* out) {
  if (key < 0 || key > 127) return false;
  char name[kNoteTextSize];
  PrintNote(key, 0, -1, name);
  *out = name;
  return true;
}

// Returns a borrowed pointer into the alphabet. The index is held against both Jvok and the size
// of the handle, since the count and the allocation are separate values.
const char* TerminalName(int32_t i) {
  if (p_Vok == nullptr || i < 0 || i >= Jvok || i >= HandleCount(p_Vok)) return nullptr;
  CStringHandle h = (*p_Vok)[i];
  return h == nullptr ? nullptr : *h;
}

// Variables are numbered from 1 and Jvar itself is a valid index, while the other three tables run
// from 0 to one below their count.
const char* VariableName(int32_t i) {
  if (p_Var == nullptr || i < 1 || i > Jvar || i >= HandleCount(p_Var)) return nullptr;
  CStringHandle h = (*p_Var)[i];
  return h == nullptr ? nullptr : *h;
}

const char* PatternName(int32_t i) {
  if (p_Patt == nullptr || i < 0 || i >= Jpatt || i >= HandleCount(p_Patt)) return nullptr;
  CStringHandle h = (*p_Patt)[i];
  return h == nullptr ? nullptr : *h;
}

const char* HomomorphismName(int32_t i) {
  if (p_Homo == nullptr || i < 0 || i >= Jhomo || i >= HandleCount(p_Homo)) return nullptr;
  return (*p_Homo)[i];
}

bool StartsWithName(const char* s, const char* name) {
  const std::size_t n = std::strlen(name);
  // An empty name must not match: strncmp over zero characters reports equality, which would put
  // bars around each variable.
  return n > 0 && std::strncmp(s, name, n) == 0;
}

// True when the name, written without bars, reads back as this variable: the encoder
// takes a note, a terminal, a time pattern or a homomorphism first, and an
// unbracketed name runs over name characters, leaves trailing "_" to prolongations
// and must begin with an upper-case letter.
bool ReadsBackUnbracketed(const char* name) {
  const std::size_t n = std::strlen(name);
  if (n == 0 || name[0] < 'A' || name[0] > 'Z' || name[n - 1] == '_') return false;
  for (std::size_t i = 0; i < n; ++i)
    if (!OkChar(name[i])) return false;
  // Sign writes the start sign as S, so a variable of that name needs its bars to be told apart.
  if (n == 1 && name[0] == 'S') return false;
  // A mode name has to be equal as a whole, but for the tables below a matching beginning is
  // enough: with a terminal A, the variable Alpha is written |Alpha|.
  for (const char* mode : Mode)
    if (std::strcmp(name, mode) == 0) return false;
  int32_t noteLength = 0;
  if (FindNoteName(name, &noteLength) >= 0) return false;
  for (int32_t i = 0; i < Jvok; ++i) {
    const char* t = TerminalName(i);
    if (t != nullptr && StartsWithName(name, t)) return false;
  }
  for (int32_t i = 0; i < Jpatt; ++i) {
    const char* t = PatternName(i);
    if (t != nullptr && StartsWithName(name, t)) return false;
  }
  for (int32_t i = 0; i < Jhomo; ++i) {
    const char* t = HomomorphismName(i);
    if (t != nullptr && StartsWithName(name, t)) return false;
  }
  return true;
}

// The pause of a print that the user asked for by a click: the event loop runs until
// the user resumes or stops (a quit ends it at once).
int WaitForPrintResume() {
  const int r = WaitForResume();
  // Sub leaves the walk whenever EventState differs from NO, so resuming has to clear it. After
  // the other answers it stays as it is.
  if (r == RESUME) EventState = NO;
  return r;
}

}  // namespace

// The cache has a slot for each variable number from 0 to Jvar: -1 for not yet asked, 0 for bars
// needed, 1 for none. A number outside that range is worked out afresh.
bool ItemPrinter::Unbracketed(int32_t var, const char* name) {
  // Every name of the alphabet is looked at: the answer is kept for the print.
  if (var < 0 || var > Jvar) return ReadsBackUnbracketed(name);
  if (unbracketed_.size() <= static_cast<std::size_t>(var)) unbracketed_.resize(static_cast<std::size_t>(Jvar) + 1, -1);
  signed char& known = unbracketed_[static_cast<std::size_t>(var)];
  if (known < 0) known = ReadsBackUnbracketed(name) ? 1 : 0;
  return known == 1;
}

ReturnCode ItemPrinter::Poll() {
  const int r0 = MyButton(2);
  if (r0 == 0) {
    PleaseWait();
    return OK;
  }
  // The alphabet may be compiled anew while the print waits.
  unbracketed_.clear();
  // The window shows what was printed while the user decides.
  Flush();
  StopCount(0);
  int32_t selStart = 0, selEnd = 0;
  if (th_ != nullptr) TextGetSelection(&selStart, &selEnd, th_);
  Interrupted = 1;
  SetButtons(1);
  // Tokens are indexes into the alphabet tables. If the grammar was compiled on entry and no
  // longer is after the wait, they can't be relied on and the print ends.
  const int compiled = CompiledGr;
  int r = r0;
  if (r == 1) {
    r = WaitForPrintResume();
    PauseOn = 0;
  }
  if (th_ != nullptr) SelectBehind(selStart, selEnd, th_);
  if (r == QUIT) return QUIT;
  if (r == STOP || r == ABORT || (compiled && !CompiledGr)) {
    if (!buffer_) {
      face_ = -1;
      PaintColor(Black);
      Write("\r");
      Flush();
    }
    return ABORT;
  }
  return OK;
}

// Reads pairs of code and value from word i to the end mark, the end of the array or, in a slave,
// the master's closing bracket. A handler that takes several pairs leaves i on the last of them,
// so that the step of two reaches the next token. level is local to each call; Slave calls back
// here with a greater depth. A failed match comes back as 0.
ReturnCode ItemPrinter::Sub(int32_t i, int level, int depth) {
  for (;; i += 2) {
    TokenArray a = *p_item_;
    const int32_t words = PairWords(a);
    if (i < 0 || i + 1 >= words) return OK;
    const int32_t m = (*a)[i], p = (*a)[i + 1];
    if (m == kEndMark && p == kEndMark) return OK;
    // With i even, this falls on about one pair in five; a token of several pairs may step over
    // the multiple of ten.
    if (!buffer_ && i % 10 == 0) {
      const int r = Poll();
      if (r != OK) return r;
    }
    if (EventState != NO) return EventState;
    if (!buffer_ && (m == T3 || m == T25 || m == T9) && !CheckPeriodOrLine()) return ABORT;

    if (m == T0 && IsTempoSign(p)) {
      // A tempo sign takes six words: its own pair and two T1 pairs that hold its number.
      if (i + 5 >= words || (*a)[i + 2] != T1 || (*a)[i + 4] != T1) {
        BadToken(m, p);
        return ABORT;
      }
      if (match_) {
        if (!Emit(m, p, i, level)) return 0;
        continue;
      }
      // Nothing is written yet. The value is kept until ServeTempo is called ahead of the next
      // token that is not a tempo sign, so in a run of signs a later value replaces an earlier
      // one.
      const double x = GetScalingValue(a, i);
      switch (p) {
        case kSignSpeed: speed_ = x; break;
        case kSignInverseSpeed: speed_ = Inverse(x); break;
        case kSignScale: scale_ = x; break;
        default: scale_ = Inverse(x); break;
      }
      if (IsSpeedSign(p)) {
        speedSeen_ = true;
        // Without a grid each speed sign counts as a change. On the grid it needs a new speed or
        // prolongation count, structure written since, or a new grid_ / f_: a grid of 12 gives 3
        // with f_ 4 and 4 with f_ 3.
        if (grid_ <= 0. || speed_ != lastSpeed_ || ProlongationCount() != lastCount_ || structureSince_ ||
            (p == kSignSpeed && grid_ / f_ != lastGridPerPeriod_))
          tempoChanged_ = true;
        if (mode_ == 1 && p == kSignSpeed) tabsClosed_ = true;
      } else if (grid_ <= 0.) {
        // Without a grid the scale is shown by its sign, or it would be lost.
        tempoChanged_ = true;
      }
      // Skips the number's two pairs: with the sign at word 10, i becomes 14 and the loop goes on
      // at 16.
      i += 4;
      continue;
    }
    if (tempoChanged_ && !match_ && !ServeTempo()) return ABORT;
    // Numbers and plus signs keep the head open. Tempo signs have left by continue above, so they
    // do not end it either.
    const bool headToken = m == T1 || (m == T0 && p == kSignPlus);
    if (!headToken) atHead_ = false;

    int r = OK;
    switch (m) {
      case T0: {
        bool end = false;
        r = Sign(i, p, &level, depth, &end);
        if (r == OK && end) return OK;
        break;
      }
      case T1:
        r = Number(a, &i, words);
        break;
      case T2:
        // Value 0 marks a master, and n above 0 a slave of the n-th master marker counted back.
        // Neither marker goes into a buffer; for a slave, the master's tokens are emitted instead.
        if (p < 0) {
          BadToken(m, p);
          return ABORT;
        }
        if (!buffer_ && mode_ != 1) {
          PaintColor(Black);
          if (!Write(p == 0 ? "=" : ":")) return ABORT;
          s_ = kBlankOwed;
        }
        if (p > 0) r = Slave(i, p, depth);
        break;
      case T3:
      case T25:
        r = Symbol(i, m, p, level);
        break;
      case T4: {
        const char* name = VariableName(p);
        if (name == nullptr) {
          BadToken(m, p);
          return ABORT;
        }
        if (buffer_) {
          // A failed Emit means a mismatch when matching, reported as 0, and otherwise a failure
          // to store, reported as ABORT. The other token kinds follow the same rule.
          if (!Emit(m, p, i, level)) return match_ ? 0 : ABORT;
          break;
        }
        const bool hash = s_ == kAfterHash;
        if (BlankState() && !Blank()) return ABORT;
        PaintColor(Color[kVariableColor]);
        const bool bars = SplitVariables || !Unbracketed(p, name);
        if (!Write(bars ? "|" + std::string(name) + "|" : std::string(name))) return ABORT;
        // The closing bar already ends the name; without bars a following name character would run
        // into it, so a blank is owed.
        s_ = bars ? kNothingOwed : kBlankOwed;
        if (hash) {
          if (!Blank()) return ABORT;
          s_ = kNothingOwed;
        }
        break;
      }
      case T5: {
        const char* name = HomomorphismName(p);
        if (name == nullptr) {
          BadToken(m, p);
          return ABORT;
        }
        if (static_cast<int>(stack_.size()) >= kMaxPrintHomomorphisms) {
          Flush();
          ShowError(kTooManyBrackets, 0, 0);
          return ABORT;
        }
        const bool shown = !buffer_ && mode_ != 1;
        if (shown) {
          if (BlankState() && !Blank()) return ABORT;
          PaintColor(Color[kHomomorphismColor]);
          if (!Write(name)) return ABORT;
          s_ = kBlankAfterwards;
        }
        // The entry keeps the bracket level at which the name stands. A name at level 1 before a
        // bracketed group stays in force through level 2 and is popped by Sign when the closing
        // bracket brings the level back to 1.
        stack_.push_back({p, level, shown});
        break;
      }
      case T6:
      case T7:
      case T8: {
        std::string text;
        plat::RGBColor colour = Magenta;
        if (m == T6) {
          if (p < 0 || p > 32) {
            BadToken(m, p);
            return ABORT;
          }
          text = "?" + Long(p);
        } else if (m == T8) {
          if (p < 0 || p > 64) {
            BadToken(m, p);
            return ABORT;
          }
          text = "<<W" + Long(p) + ">>";
          colour = Color[kTagColor];
        } else {
          std::string name;
          // One value covers two alphabets: kSimpleNoteBase + 60 is key 60, and a value below the
          // base is a terminal's index.
          if (p >= kSimpleNoteBase) {
            if (!NoteName(p - kSimpleNoteBase, &name)) {
              BadToken(m, p);
              return ABORT;
            }
            colour = Color[kNoteColor];
          } else {
            const char* t = TerminalName(p);
            if (t == nullptr) {
              BadToken(m, p);
              return ABORT;
            }
            name = t;
            colour = Color[kTerminalColor];
          }
          text = "<<" + name + ">>";
        }
        if (buffer_) {
          if (!Emit(m, p, i, level)) return match_ ? 0 : ABORT;
          break;
        }
        if (BlankState() && !Blank()) return ABORT;
        PaintColor(colour);
        if (!Write(text)) return ABORT;
        s_ = kBlankAfterwards;
        break;
      }
      case T9: {
        const char* name = PatternName(p);
        if (name == nullptr) {
          BadToken(m, p);
          return ABORT;
        }
        if (buffer_) {
          if (!Emit(m, p, i, level)) return match_ ? 0 : ABORT;
          break;
        }
        const bool hash = s_ == kAfterHash;
        if (BlankState() && !Blank()) return ABORT;
        PaintColor(Color[kPatternColor]);
        if (!Write(name)) return ABORT;
        s_ = kAfterSymbol;
        if (hash || bare_) {
          if (!Blank()) return ABORT;
          s_ = kNothingOwed;
        }
        CountSymbol();
        if (!Prolongations()) return ABORT;
        break;
      }
      default:
        if (m >= T10 && m <= kMaxTokenCode) {
          r = Control(a, &i, words);
        } else {
          BadToken(m, p);
          return ABORT;
        }
        break;
    }
    if (r != OK) return r;
  }
}

ReturnCode ItemPrinter::Sign(int32_t i, int32_t v, int* p_level, int depth, bool* p_end) {
  if (v < 0 || v >= kSignCount) {
    BadToken(T0, v);
    return ABORT;
  }
  switch (v) {
    case kSignOpenBracket:
      if (++*p_level >= kMaxBracketLevel) {
        Flush();
        ShowError(kTooManyBrackets, 0, 0);
        return ABORT;
      }
      break;
    case kSignCloseBracket:
      // The level is not taken below 1. Homomorphisms recorded at or above the new level end with
      // the bracket.
      if (*p_level > 1) --*p_level;
      while (!stack_.empty() && stack_.back().level >= *p_level) stack_.pop_back();
      // Slave starts at level 2, as if inside the master's opening bracket: a nested pair goes to
      // 3 and back to 2, and the next closing bracket gives 1. Returning here leaves that bracket
      // unwritten.
      if (depth > 0 && *p_level == 1) {
        // The master's closing bracket ends the slave's content.
        *p_end = true;
        return OK;
      }
      break;
    case kSignPeriod:
    case kSignComma:
      periodSymbols_ = 0;
      periodPending_ = false;
      break;
    default:
      break;
  }
  if (buffer_) {
    // This leans on the numeric order of the sign constants: those up to kSignSpeed, except the
    // period, leave no trace in a buffer and take no part in a match.
    if (v <= kSignSpeed && v != kSignPeriod) return OK;
    if (v == kSignBang) return OK;
    const bool ok_ = [&]() {
      if (match_) return Emit(T0, v, i, *p_level);
      switch (v) {
        case kSignOpenBrace: {
          if (!Emit(T0, v)) return false;
          ++braceDepth_;
          if (braceDepth_ >= static_cast<int>(braceOpen_.size())) braceOpen_.resize(braceOpen_.size() * 3 / 2 + 1, 0);
          braceOpen_[braceDepth_] = 0;
          // A field that holds a period at its own level is put between kSignBufferOpen and
          // kSignBufferClose: {a.b,c} gives brace, open, a, period, b, close, comma, c, brace. The
          // look-ahead starts at the pair after the sign.
          if (SequenceField(p_item_, i + 2, nullptr)) {
            braceOpen_[braceDepth_] = 1;
            return Emit(T0, kSignBufferOpen);
          }
          return true;
        }
        case kSignComma: {
          if (braceDepth_ > 0 && braceOpen_[braceDepth_]) {
            braceOpen_[braceDepth_] = 0;
            if (!Emit(T0, kSignBufferClose)) return false;
          }
          if (!Emit(T0, v)) return false;
          if (braceDepth_ > 0 && SequenceField(p_item_, i + 2, nullptr)) {
            braceOpen_[braceDepth_] = 1;
            return Emit(T0, kSignBufferOpen);
          }
          return true;
        }
        case kSignCloseBrace:
          if (braceDepth_ > 0 && braceOpen_[braceDepth_]) {
            braceOpen_[braceDepth_] = 0;
            if (!Emit(T0, kSignBufferClose)) return false;
          }
          if (braceDepth_ > 0) --braceDepth_;
          return Emit(T0, v);
        default:
          return Emit(T0, v);
      }
    }();
    if (!ok_) return match_ ? 0 : ABORT;
    return OK;
  }

  // Text.
  // In mode 1 the "+" of the tab sections at the head stays.
  if (mode_ == 1 && !(v == kSignPlus && atHead_)) {
    if (v <= kSignSpeed && v != kSignPeriod) return OK;
    if (h_ == 3 && v != kSignTie && v != kSignTieEnd) return OK;
  }
  if (v == kSignBufferOpen || v == kSignBufferClose || v == kSignNone) return OK;
  // These signs are set against what precedes them without the owed blank; a wildcard joins them
  // when it follows a negation sign.
  const bool noBlank = v == kSignCloseBracket || v == kSignOpenBracket || v == kSignTie || v == kSignPeriod ||
                       v == kSignOpenBrace || v == kSignCloseBrace || v == kSignComma ||
                       (v == kSignWildcard && s_ == kAfterHash);
  if (!noBlank && Owed() && !Blank()) return ABORT;
  bool ok = true;
  if (v == kSignOpenBracket || v == kSignCloseBracket) {
    PaintColor(Blue);
    ok = Write(std::string(1, Code[v]));
  } else if (v == kSignStart) {
    Paint(kBold, TextColor(Black));
    ok = Write("S");
  } else if (v == kSignPeriod) {
    PaintColor(Black);
    ok = PeriodSign();
  } else if (v == kSignRest) {
    PaintColor(Black);
    const char* name = PerformanceControlName(kRestControl);
    ok = Write(name != nullptr ? name : std::string(1, Code[v]));
  } else {
    PaintColor(Black);
    ok = Write(std::string(1, Code[v]));
  }
  if (!ok) return ABORT;
  // Makes the next speed sign count as a change in Sub even if its value is the same as before.
  if (v == kSignOpenBrace || v == kSignCloseBrace || v == kSignComma || v == kSignPeriod) structureSince_ = true;
  switch (v) {
    case kSignPlus: case kSignPeriod: case kSignOpenBracket: case kSignOpenBrace: case kSignComma:
    case kSignGreater:
      s_ = kNothingOwed;
      break;
    case kSignCloseBrace: case kSignRest: case kSignTie:
      s_ = kBlankAfterwards;
      break;
    case kSignNegation:
      s_ = kAfterHash;
      break;
    default:
      s_ = kBlankOwed;
      break;
  }
  return OK;
}

ReturnCode ItemPrinter::Number(TokenArray a, int32_t* p_i, int32_t words) {
  const int32_t i = *p_i;
  if (i + 3 >= words || (*a)[i + 2] != T1 || (*a)[i + 1] < 0 || (*a)[i + 3] < 0) {
    BadToken(T1, (*a)[i + 1]);
    return ABORT;
  }
  const double n = NumberValue((*a)[i + 1], (*a)[i + 3]);
  // A number, a speed sign and a number: the ratio n/d, unless it opens the item.
  const bool ratio = i + 9 < words && (*a)[i + 4] == T0 && (*a)[i + 5] == kSignSpeed && (*a)[i + 6] == T1 &&
                     (*a)[i + 8] == T1 && (*a)[i + 7] >= 0 && (*a)[i + 9] >= 0;
  const bool head = atHead_;
  if (buffer_) {
    // last is the final word taken. At i = 20 a number runs to 23 and a ratio to 29; *p_i becomes
    // 22 or 28, and Sub goes on at 24 or 30. A match takes the number alone, as Sub compares the
    // speed sign itself.
    const int32_t last = ratio && !match_ ? i + 9 : i + 3;
    for (int32_t j = i; j < last; j += 2)
      if (!Emit((*a)[j], (*a)[j + 1], j)) return match_ ? 0 : ABORT;
    *p_i = last - 1;
    return OK;
  }
  // The whole ratio is written here, as in 3/2 between blanks, so its sign does not reach the
  // tempo handling in Sub. At the head the sign is left to Sub.
  if (ratio && !head) {
    const double d = NumberValue((*a)[i + 7], (*a)[i + 9]);
    PaintColor(Black);
    if (!Write(" " + Long(static_cast<long long>(n)) + "/" + Long(static_cast<long long>(d)) + " ")) return ABORT;
    s_ = kNothingOwed;
    *p_i = i + 8;
    return OK;
  }
  // A number in the head is a tab section when a plus or a speed sign follows: 4+4+6/ stores 4, 4
  // and 6.
  if (mode_ == 1 && head && !tabsClosed_ && i + 5 < words && (*a)[i + 4] == T0 &&
      ((*a)[i + 5] == kSignPlus || (*a)[i + 5] == kSignSpeed)) {
    if (ntabs_ >= kMaxTabSections) {
      Flush();
      Alert1("Too many tab sections: check ‘.+.+./.’ in begining"_mr);
      return ABORT;
    }
    // Capped before the cast, because converting a double beyond the range of int32_t is
    // undefined.
    tabs_[ntabs_++] = n > 2147483647. ? 2147483647 : static_cast<int32_t>(n);
  }
  if (s_ >= kBlankOwed && !Blank()) return ABORT;
  // At the head nothing is owed after a number, but two numbers must not merge.
  if (digitsLast_ && !Blank()) return ABORT;
  PaintColor(Black);
  if (!Write(Long(static_cast<long long>(n)))) return ABORT;
  digitsLast_ = true;
  if (s_ == kBlankAfterwards) {
    if (!Blank()) return ABORT;
    s_ = kNothingOwed;
  } else if (!head) {
    s_ = kBlankOwed;
  }
  *p_i = i + 2;
  return OK;
}

// Walks the master's content again in place of the slave. The stack is put back on success and
// failure alike, so homomorphisms named inside the content do not leak out.
ReturnCode ItemPrinter::Slave(int32_t i, int32_t n, int depth) {
  const int32_t origin = SearchOrigin(p_item_, i, n);
  if (origin < 0) {
    Flush();
    ShowError(kNoMaster, 0, 0);
    return ABORT;
  }
  // A master may itself hold slaves; the limit also ends a chain of them that leads back to
  // itself.
  if (depth + 1 > kMaxSlaveNesting) {
    Flush();
    if (Beta) Alert1("Err. PrintArg(). Slaves nested too deep");
    return ABORT;
  }
  // The master's content is written through every homomorphism in force here: the
  // reader binds the slave by comparing the master's images with it.
  const std::vector<StackedHomomorphism> saved = stack_;
  for (StackedHomomorphism& e : stack_) {
    // Level 0 lies below the floor of 1 kept by Sign, so no bracket inside the content pops these
    // entries.
    e.level = 0;
    e.shown = false;
  }
  const int r = Sub(origin, 2, depth + 1);
  stack_ = saved;
  return r;
}

// Puts terminals and simple notes into one number space, where key k is kSimpleNoteBase + k, so
// that one mapping step serves both. The kind is then judged from the mapped number, not from
// code.
ReturnCode ItemPrinter::Symbol(int32_t i, int32_t code, int32_t value, int level) {
  int32_t x = value;
  const char* own = nullptr;   // the terminal's name
  if (code == T3) {
    own = TerminalName(value);
    if (own == nullptr) return Bad(code, value);
    if (Jfunc > 0 && value == Jfunc) {
      if (buffer_) return Emit(code, value, i, level) ? OK : (match_ ? 0 : ABORT);
      PaintColor(Black);
      if (!Write(" --> ")) return ABORT;
      s_ = kNothingOwed;
      return OK;
    }
  } else {
    if (value < 0 || value > 127) return Bad(code, value);
    x = kSimpleNoteBase + value;
  }
  bool ok = true;
  x = MapSymbol(x, level, &ok);
  if (!ok) return ABORT;
  const bool note = x >= kSimpleNoteBase;
  // name is a view, so the note text needs a string that lives until the write.
  std::string noted;
  std::string_view name;
  if (note) {
    // A buffer takes the key itself: the name is made only for a text.
    const int32_t key = x - kSimpleNoteBase;
    if (buffer_ ? key > 127 : !NoteName(key, &noted)) return Bad(code, value);
    name = noted;
  } else {
    // The name looked at above, unless a homomorphism gave another terminal.
    const char* t = code == T3 && x == value ? own : TerminalName(x);
    if (t == nullptr) return Bad(code, value);
    name = t;
  }
  if (buffer_) {
    // Terminal 0 is matched as itself, whatever the homomorphisms made of it.
    if (match_ && code == T3 && value == 0) return Emit(T3, 0, i, level) ? OK : 0;
    const bool written = note ? Emit(T25, x - kSimpleNoteBase, i, level) : Emit(T3, x, i, level);
    return written ? OK : (match_ ? 0 : ABORT);
  }
  const bool quoted = !name.empty() && name[0] == '\'';
  const bool hash = s_ == kAfterHash;
  // Two names in a row stay joined unless SplitTimeObjects asks for a blank. The next lines add
  // one for a note in a laid-out item at a speed below 2, and for a quoted name.
  bool blank = s_ == 1 || s_ == 2 || (s_ == kAfterSymbol && SplitTimeObjects);
  if (note && s_ == kAfterSymbol && h_ > 0 && speed_ < 2.) blank = true;
  if (quoted && !bare_ && s_ != kNothingOwed && s_ != kAfterHash) blank = true;
  if (blank && !Blank()) return ABORT;
  // The length test keeps a name that is a lone quote from being cut; 'do' becomes do.
  if (bare_ && quoted && name.size() >= 2 && name.back() == '\'') name = name.substr(1, name.size() - 2);
  PaintColor(note ? Color[kNoteColor] : (x == 0 || x == 1) ? Black : Color[kTerminalColor]);
  if (!Write(name)) return ABORT;
  s_ = kAfterSymbol;
  if (hash || bare_) {
    if (!Blank()) return ABORT;
    s_ = kNothingOwed;
  }
  CountSymbol();
  return Prolongations() ? OK : ABORT;
}

ReturnCode ItemPrinter::Control(TokenArray a, int32_t* p_i, int32_t words) {
  const int32_t i = *p_i;
  const int32_t code = (*a)[i], value = (*a)[i + 1];
  const bool twoPairs = code == T37 || code == T43;
  if (twoPairs && (i + 3 >= words || (*a)[i + 2] != code)) {
    BadToken(code, value);
    return ABORT;
  }
  const int32_t value2 = twoPairs ? (*a)[i + 3] : 0;
  std::vector<TextPiece> pieces;
  // Called for a buffer too, where the pieces go unused: its result is the test that the token can
  // be printed.
  if (!ControlTokenText(code, value, value2, &pieces)) {
    BadToken(code, value);
    return ABORT;
  }
  if (twoPairs) *p_i = i + 2;
  if (buffer_) {
    if (!Emit(code, value, i) || (twoPairs && !Emit(code, value2, i + 2))) return match_ ? 0 : ABORT;
    return OK;
  }
  if (BlankState() && !Blank()) return ABORT;
  for (const TextPiece& piece : pieces) {
    switch (piece.kind) {
      case PieceKind::kControl: PaintColor(Blue); break;
      case PieceKind::kParameter: PaintColor(Color[kControlColor]); break;
      case PieceKind::kNote: PaintColor(Color[kNoteColor]); break;
      case PieceKind::kArgument: PaintColor(Black); break;
    }
    if (!Write(piece.text)) return ABORT;
  }
  // T12 brings its own blank, so nothing is owed after it.
  if (code == T12) {
    if (!Write(" ")) return ABORT;
    s_ = kNothingOwed;
  } else {
    s_ = (code == T13 || code == T37 || code == T43) ? kBlankOwed : kBlankAfterwards;
  }
  return OK;
}

}  // namespace item_print
