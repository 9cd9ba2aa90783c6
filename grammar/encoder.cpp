/*
 * Turns a line of grammar or item text into an array of code and value pairs closed by a pair of
 * kEndMark. Encode copies the text and hands it to an Encoder, whose Run loop calls Token for one
 * item at a time; Token chooses a reader by the first character, and readers that find no match
 * pass the text on to the next. A remote context goes through GetContext, which calls Encode again
 * on the text inside the parentheses. On failure the contexts and flag elements added for the
 * caller are taken back, but names entered in the global tables and fields set in a rule stay.
 */
#include "grammar/encoder.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/app_hooks.h"
#include "core/characters.h"
#include "core/floating_dialogs.h"
#include "core/lexical.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/compile_errors.h"
#include "grammar/flags.h"
#include "grammar/grammar_compiler.h"
#include "grammar/homomorphisms.h"
#include "grammar/k_parameters.h"
#include "grammar/master_slave.h"
#include "grammar/metronome_procedures.h"
#include "grammar/name_tables.h"
#include "grammar/performance_controls.h"
#include "grammar/procedures.h"
#include "grammar/rule_syntax.h"
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "grammar/trace_messages.h"
#include "grammar/variables.h"
#include "midi/note_name_lookup.h"
#include "midi/note_names.h"
#include "platform/macroman.h"
#include "scripts/script_lines.h"

namespace {

// The MIDI key of note number k (as FindNoteName reads it) under the current tuning; false,
// having told the user, when the key lies outside 0..127.
bool KeyOfNote(int k, int* p_key) {
  *p_key = k + C4key - 60;
  // With C4key at 60 the key equals k. With C4key at 69, k = 60 gives 69, while k = 120 gives 129
  // and is refused.
  if (*p_key >= 0 && *p_key <= 127) return true;
  Alert1("Simple note is out of range. (May be check “Tuning”)"_mr);
  ShowFloatingDialog(FloatingDialog::Tuning, true);
  return false;
}

// The answer of GetPerformanceControl that lets Control go on and try the text as a procedure;
// other negative answers refuse the text.
constexpr int kNoMatch = -8;
constexpr int32_t kMaxWildcard = 32;
constexpr int32_t kMaxTag = 64;
constexpr int kMaxFlagName = 30;
constexpr int kMaxVariableName = 199;
// These signs are single bytes in the text's Mac Roman encoding, so the scanners can test them
// with one char comparison.
constexpr char kLeftAngle = '\xDC';
constexpr char kRightAngle = '\xDD';
constexpr char kNotEqual = '\xAD';
constexpr char kLessOrEqual = '\xB2';
constexpr char kGreaterOrEqual = '\xB3';
constexpr char kBullet = '\xA5';

// Error codes of the compiler error table.
constexpr int kFlagNameTooLong = 4;
constexpr int kIncorrectTerminal = 11;
constexpr int kTerminalNameTooLong = 22;
constexpr int kUnwantedCharacter = 27;
constexpr int kWildcardTooHigh = 28;
constexpr int kOutTimeObject = 41;
constexpr int kIncorrectTag = 42;
constexpr int kFlagInRightArgument = 51;
constexpr int kMissingSlash = 52;
constexpr int kIncorrectFlagInteger = 53;
constexpr int kIncorrectCharacter = 55;

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
// The null counts as an end too, so a scan guarded by this test stops inside the copied string
// even when the sign it looks for is missing.
bool AtTextEnd(char c) { return c == '\0' || c == '\n' || c == '\r'; }
bool IsOpeningAngle(char c) { return c == '<' || c == kLeftAngle; }
bool IsClosingAngle(char c) { return c == '>' || c == kRightAngle; }

// The T12 value of an argument-less control, -1 for any other control.
int T12ValueOf(int control) {
  for (int v = 0; v < kT12Count; ++v)
    if (T12Control[v] == control) return v;
  return -1;
}

// The longest name of a table that the text at s begins with, exactly (the first of
// equal lengths); -1 when none.
int LongestExact(CStringTable table, int32_t count, const char* s, int32_t* p_length) {
  // The early return leaves *p_length as it was, so a caller may use the length only when the
  // index is not negative.
  if (table == nullptr) return -1;
  if (count > HandleCount(table)) count = HandleCount(table);
  int best = -1;
  int32_t bestLength = 0;
  for (int32_t i = 0; i < count; ++i) {
    CStringHandle name = (*table)[i];
    if (name == nullptr || MyGetHandleSize(name) < 1 || (*name)[0] != s[0]) continue;
    const int32_t n = MyHandleLen(name);
    // Comparing lengths first means a shorter or equal match cannot replace the best one. With the
    // names "do" and "dog", the text "dogma" gives "dog" and length 3, whatever their order in the
    // table.
    if (n <= bestLength || std::strncmp(s, *name, static_cast<std::size_t>(n)) != 0) continue;
    best = static_cast<int>(i);
    bestLength = n;
  }
  *p_length = bestLength;
  return best;
}

int LongestHomomorphism(const char* s, int32_t* p_length) {
  int best = -1;
  int32_t bestLength = 0;
  if (p_Homo == nullptr) return -1;
  const int32_t count = Jhomo < HandleCount(p_Homo) ? Jhomo : HandleCount(p_Homo);
  for (int32_t i = 0; i < count; ++i) {
    const char* name = (*p_Homo)[i];
    // A homomorphism name sits in a fixed field rather than behind a handle, so its length is
    // measured up to kHomoNameSize - 1 and an empty field is passed over.
    const int32_t n = static_cast<int32_t>(strnlen(name, kHomoNameSize - 1));
    if (n == 0 || n <= bestLength || std::strncmp(s, name, static_cast<std::size_t>(n)) != 0) continue;
    best = static_cast<int>(i);
    bestLength = n;
  }
  *p_length = bestLength;
  return best;
}

bool IsSubstitutionType(int32_t type) { return type == SUBtype || type == SUB1type || type == POSLONGtype; }

// What a token does to the expectation of a left context: symbols end it.
enum class TokenClass { Neutral, Symbol };

// Holds the state of one encoding run. Readers return false to refuse the text and otherwise leave
// s_ behind what they took. They append through Put, and set class_ through Symbol when the token
// counts as a symbol. Run alone calls Cleanup, through Fail, so a reader may return at once
// without undoing its own additions to the caller's records.
class Encoder {
 public:
  Encoder(int loose, int igram, int irul, Hdl<RemoteContext>* left, Hdl<RemoteContext>* right, char* wild,
          int kind, Hdl<FlagOp>* flags, int g, int* status)
      : loose_(loose), igram_(igram), irul_(irul), left_(left), right_(right), wild_(wild), kind_(kind),
        flags_(flags), g_(g), status_(status) {}

  ~Encoder() { MyDisposeHandle(&buffer_); }
  // A copy would hold the same buffer_, and both destructors would dispose it.
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // Encodes text; *p_consumed receives the characters read.
  TokenArray Run(const std::string& text, std::size_t* p_consumed);

 private:
  bool Put(int32_t code, int32_t value);
  bool PutNumber(uint32_t n);
  const char* OwedTempoSign() const;
  bool RefuseMissingNumber() const;
  bool Fail();
  void Cleanup();
  bool Poll();
  bool Token();
  bool Note();
  bool Terminal();
  bool Other();
  bool Control();
  bool RecordProcedure(int procedure, int32_t out1, int32_t out2);
  bool QuotedTerminal();
  bool Variable();
  bool Flag();
  bool FlagName(std::string* name);
  bool Context();
  bool AngleBrackets();
  bool WriteControl(int control, int32_t value, int32_t num, int32_t den, const int32_t* keymap);
  // Called once s_ stands behind the symbol. An "&" touching the symbol opens a tie, which Other
  // writes as kSignTie; an "&" found without this mark is written as kSignTieEnd. A symbol with no
  // "&" behind it clears the mark again.
  void TieAfterSymbol() { tiePending_ = *s_ == '&'; }
  bool Symbol() {
    class_ = TokenClass::Symbol;
    return true;
  }

  const int loose_, igram_, irul_;
  Hdl<RemoteContext>* const left_;
  Hdl<RemoteContext>* const right_;
  char* const wild_;
  const int kind_;
  Hdl<FlagOp>* const flags_;
  const int g_;
  int* const status_;

  // Both point into the string owned by Encode, which must outlive the run; their distance is the
  // number of characters consumed.
  const char* begin_ = nullptr;
  const char* s_ = nullptr;
  TokenArray buffer_ = nullptr;
  int32_t capacity_ = 0;   // words that may hold tokens, the end pair not counted
  // Counts words, not tokens, and moves by two, so the last token lies at w_ - 2 (code) and w_ - 1
  // (value).
  int32_t w_ = 0;
  // A context in parentheses is a left one until the first symbol and a right one after it.
  // afterHash_ holds for the token that directly follows a "#", and afterRightContext_ bars
  // further tokens.
  bool expectingLeftContext_ = true, afterHash_ = false, afterRightContext_ = false, tiePending_ = false;
  // Set while a "#" is being read and moved to afterHash_ when that token is done, so the "#" does
  // not see itself as its own predecessor.
  bool hashNow_ = false;
  TokenClass class_ = TokenClass::Neutral;
  bool ended_ = false;
  // The slots filled during this run. Cleanup frees these alone, so a context the caller already
  // had is left untouched.
  std::vector<Hdl<RemoteContext>*> contextsMade_;
  // firstNewFlag_ starts the part of the list added by this run, and lastOldFlag_ is where the
  // caller's own part ended, null if it was empty. Cutting between the two restores the list.
  Hdl<FlagOp> firstNewFlag_ = nullptr;
  Hdl<FlagOp> lastOldFlag_ = nullptr;
  Hdl<FlagOp> lastFlag_ = nullptr;
};

// The text of a tempo or speed sign (T0 value), null for any other sign.
const char* TempoSignText(int32_t sign) {
  switch (sign) {
    case kSignSpeed: return "/";
    case kSignScale: return "*";
    case kSignInverseScale: return "**";
    case kSignInverseSpeed: return "\\";
    default: return nullptr;
  }
}

// The text of the tempo sign just written, which its number must follow; null when
// the last token is no tempo sign.
const char* Encoder::OwedTempoSign() const {
  // Writing the first T1 pair of the number settles the debt, because the last code is then no
  // longer T0.
  if (w_ < 2 || (*buffer_)[w_ - 2] != T0) return nullptr;
  return TempoSignText((*buffer_)[w_ - 1]);
}

// A tempo sign without its number: a lone "*" that names no homomorphism, or "\",
// followed by anything but a number. Refused: the sign's value would be read from
// the token after it. True when the number is there.
bool Encoder::RefuseMissingNumber() const {
  const char* sign = OwedTempoSign();
  if (sign == nullptr) return true;
  PrintTrace("Can't accept ‘%s’ without a number: a tempo or speed sign must be followed by its value\r"_mr, sign);
  return false;
}

bool Encoder::Put(int32_t code, int32_t value) {
  // Tokens pass through here, so the rule about tempo signs needs no test in the readers. T1 is
  // exempt because it carries the awaited number. A sign at the very end of the text has no later
  // Put to catch it, so Run tests once more after its loop.
  if (code != T1 && !RefuseMissingNumber()) return false;
  if (w_ + 2 > capacity_) {
    if (Beta) Alert1("Err. Encode(). Buffer overflow");
    return false;
  }
  (*buffer_)[w_] = code;
  (*buffer_)[w_ + 1] = value;
  w_ += 2;
  return true;
}

bool Encoder::PutNumber(uint32_t n) {
  // A tempo sign divides by its number later on: 0 would divide by zero.
  if (n == 0) {
    const char* shown = OwedTempoSign();
    if (shown != nullptr) {
      PrintTrace("Can't accept ‘%s0’: a tempo or speed value must be positive\r"_mr, shown);
      return false;
    }
  }
  // A number takes two T1 tokens, the high part first. The pair is written even when the high part
  // is zero, so a reader of the tokens finds a fixed layout.
  int32_t hi = 0, lo = 0;
  SplitNumber(n, &hi, &lo);
  return Put(T1, hi) && Put(T1, lo);
}

void Encoder::Cleanup() {
  // What this call added to the caller's records goes again: they keep what they had.
  for (Hdl<RemoteContext>* slot : contextsMade_) {
    if (*slot == nullptr) continue;
    // The record holds the one handle to its token array, so the array has to go before the
    // record.
    MyDisposeHandle(&(**slot)->p_context);
    MyDisposeHandle(slot);
  }
  contextsMade_.clear();
  if (firstNewFlag_ != nullptr) {
    DisposeFlagList(&firstNewFlag_);
    // Without this cut the caller's list would still link to the elements just disposed.
    if (lastOldFlag_ != nullptr) (*lastOldFlag_)->next = nullptr;
    else if (flags_ != nullptr) *flags_ = nullptr;
  }
}

bool Encoder::Fail() {
  Cleanup();
  ShowSelect(1, wTrace);
  return false;
}

bool Encoder::Poll() {
  // w_ is even, so the test holds at 0, 50, 100 and so on, which is once in 25 tokens.
  if (w_ % 25 == 0) PleaseWait();
  if (CompileOn || SelectOn) {
    int r = MyButton(2);
    if (r == 1) {
      // Below, 0 means go on, so the OK that lets the compilation continue is turned into 0.
      // Another value stops the run and reaches the caller through the status.
      r = InterruptCompile();
      if (r == OK) r = 0;
    }
    if (r != 0) {
      if (status_) *status_ = r;
      return false;
    }
  }
  if (EventState != NO) {
    if (status_) *status_ = EventState;
    return false;
  }
  return true;
}

TokenArray Encoder::Run(const std::string& text, std::size_t* p_consumed) {
  begin_ = s_ = text.c_str();
  *p_consumed = 0;
  // The status stays 1 when the text itself is refused. A null result with another status
  // therefore means an interruption or a system condition, and GetContext relies on a negative one
  // to tell them apart.
  if (status_) *status_ = 1;
  if (p_Script == nullptr && GetScriptSpace() != 1) return nullptr;
  if (p_Flagname == nullptr && GetFlagSpace() != OK) return nullptr;
  if (p_Var == nullptr && GetVariableSpace() != OK) return nullptr;
  const int64_t length = static_cast<int64_t>(text.size());
  // The densest text is a one-digit number: a single character gives two T1 pairs, so four words.
  // The 10 extra words include the closing pair, which capacity_ holds back.
  const int64_t words = 4 * length + 10;
  // The limit is on bytes, four to a word, and is reached at about 134 million characters. The sum
  // is done in 64 bits so that it cannot wrap before the test.
  if (words * 4 > 2147483647LL) {
    Alert1("Structure is getting too large. Task will be cancelled");
    return nullptr;
  }
  buffer_ = GiveSpaceFor<int32_t>(words);
  if (buffer_ == nullptr) return nullptr;
  capacity_ = static_cast<int32_t>(words) - 2;
  if (flags_ != nullptr) {
    // Finds the tail of the caller's list, so that new flags are appended in the order of the text
    // and the old part can be restored.
    lastOldFlag_ = *flags_;
    while (lastOldFlag_ != nullptr && (*lastOldFlag_)->next != nullptr) lastOldFlag_ = (*lastOldFlag_)->next;
    lastFlag_ = lastOldFlag_;
  }

  bool linkedFile = false;
  if (kind_ == kItemText) {
    // Such a line names a linked document.
    for (int w = 0; w < WMAX && !linkedFile; ++w)
      if (FilePrefix[w][0] != '\0' && std::strncmp(begin_, FilePrefix[w], 4) == 0) linkedFile = true;
  }
  // A line naming a linked document is not read: just the closing pair goes to Recode, and the
  // consumed count stays 0.
  if (!linkedFile) {
    while (!ended_ && *s_ != '\0') {
      if (!Poll()) {
        Fail();
        return nullptr;
      }
      // Blanks and nil strings may alternate, so both are skipped until GetNilString finds no
      // more. That can reach the end of the text, which is why the end is tested again before
      // Token is called.
      NextChar(&s_);
      while (GetNilString(&s_)) NextChar(&s_);
      if (*s_ == '\0') break;
      hashNow_ = false;
      class_ = TokenClass::Neutral;
      if (!Token()) {
        Fail();
        *p_consumed = static_cast<std::size_t>(s_ - begin_);
        return nullptr;
      }
      if (ended_) break;
      afterHash_ = hashNow_;
      // Numbers and plain signs are neutral and leave the expectation alone. A context counts as a
      // symbol, so a second pair of parentheses is taken as the right context even if nothing
      // stands between them.
      if (class_ == TokenClass::Symbol) expectingLeftContext_ = false;
    }
  }
  *p_consumed = static_cast<std::size_t>(s_ - begin_);
  if (!RefuseMissingNumber()) {
    Fail();
    return nullptr;
  }

  (*buffer_)[w_] = (*buffer_)[w_ + 1] = kEndMark;
  // The size leaves out the closing pair. Recode receives both the size and the buffer by address
  // and may change them, so w_ is not used after this point.
  int32_t size = w_;
  const int code = Recode(&size, &buffer_);
  if (code != 0) {
    ShowError(code, igram_, irul_);
    Fail();
    return nullptr;
  }
  // The working buffer was sized for the worst case; the caller gets a copy with just the words in
  // use plus the closing pair, and has to dispose it.
  TokenArray result = GiveSpaceFor<int32_t>(static_cast<int64_t>(size) + 2);
  if (result == nullptr) {
    Fail();
    return nullptr;
  }
  std::memcpy(*result, *buffer_, static_cast<std::size_t>(size + 2) * sizeof(int32_t));
  MyDisposeHandle(&buffer_);
  const int r = DoSystem();
  // Another value than 1 cancels a finished result as well: the tokens are disposed, the status
  // carries the value, and Fail takes back contexts and flags.
  if (r != 1) {
    MyDisposeHandle(&result);
    if (status_) *status_ = r;
    Fail();
    return nullptr;
  }
  return result;
}

bool Encoder::Token() {
  const char c = *s_;
  if (AtTextEnd(c)) {
    ended_ = true;
    return true;
  }
  if (c == '[') {
    // Elsewhere a "[" ends the reading as the start of a comment; in a left argument that would
    // drop what follows it, so it is refused.
    if (kind_ == kLeftArgumentText || kind_ == kGlossaryLeftText) {
      PrintTrace("Misplaced comment in left argument\r");
      return false;
    }
    ended_ = true;
    return true;
  }
  if (c == kContinuation) {
    ++s_;
    while (IsWhiteSpace(*s_) || MySpace(*s_)) ++s_;
    return true;
  }
  // Tested after the end of text, the comment and the continuation sign, because those may still
  // follow a right context. Whatever else comes after it is an error.
  if (afterRightContext_) {
    PrintTrace(
        "Can't make sense of expression between parentheses. May be found incorrect grammar procedure, "
        "performance control, or misplaced right context…\r"_mr);
    return false;
  }
  if (IsDigit(c)) return PutNumber(FindNumber(&s_));
  switch (c) {
    case '*':
      // The sign is a tempo sign just when a digit touches it. s_ is left on that digit, so the
      // next call of Token reads the value: "*3" gives T0 with kSignScale, then the two T1 tokens
      // of 3. Otherwise Other decides what the "*" is.
      if (IsDigit(s_[1])) {
        ++s_;
        return Put(T0, kSignScale);
      }
      if (s_[1] == '*' && IsDigit(s_[2])) {
        s_ += 2;
        return Put(T0, kSignInverseScale);
      }
      return Other();
    case '>':
      PrintTrace("Found illegal character ‘>’…\r"_mr);
      return false;
    case '-':
      return Terminal();
    case '_':
      return Control();
    case '/':
      // In item text "//" starts a comment and ends the reading. This has to come before the other
      // uses of the slash.
      if (kind_ == kItemText && s_[1] == '/') {
        ended_ = true;
        return true;
      }
      // A digit makes it a speed sign, as in "/2", so a flag name cannot start with a digit.
      if (IsDigit(s_[1])) {
        ++s_;
        return Put(T0, kSignSpeed);
      }
      if (kind_ == kLeftArgumentText || kind_ == kRightArgumentText) return Flag();
      PrintTrace("Slash is used to denote flags in grammar rules only!\r");
      return false;
    case '(':
      // "(=" and "(:" are not remote contexts, so they must be sorted out before the parenthesis
      // is handed to Context.
      if (s_[1] == '=' || s_[1] == ':') return Note();
      if (kind_ == kLeftArgumentText) return Context();
      PrintTrace(
          "Remote context should only be in left argument of grammar rule. May be misspelled "
          "‘_goto’,‘_failed’,‘_chan’…\r"_mr);
      return false;
    case '<':
    case kLeftAngle:
      return AngleBrackets();
    case '?':
      if (IsDigit(s_[1])) {
        ++s_;
        int64_t n = 0;
        while (IsDigit(*s_)) {
          // Digits are still consumed after the limit is passed, but no longer added, so a long
          // number cannot overflow: "?12345" stops counting at 123 and is refused.
          if (n <= kMaxWildcard) n = n * 10 + (*s_ - '0');
          ++s_;
        }
        if (n > kMaxWildcard) {
          PrintTrace("Maxi %ld wildcards!\r", static_cast<long>(kMaxWildcard));
          ShowError(kWildcardTooHigh, igram_, irul_);
          return false;
        }
        // Reported for numbered wildcards; a plain "?" does not set it.
        if (wild_ != nullptr) *wild_ = 1;
        if (!Put(T6, static_cast<int32_t>(n))) return false;
        return Symbol();
      }
      ++s_;
      if (!Put(T0, kSignWildcard)) return false;
      return Symbol();
    default:
      return Note();
  }
}

bool Encoder::Note() {
  int32_t n = 0;
  // Note names are tried before the terminals, so a text that reads as both becomes a note. s_
  // moves on only after the key has been found in range.
  const int k = FindNoteName(s_, &n);
  if (k >= 0) {
    int key = 0;
    if (!KeyOfNote(k, &key)) return false;
    s_ += n;
    if (!Put(T25, key)) return false;
    TieAfterSymbol();
    return Symbol();
  }
  return OkVokChar(*s_) ? Terminal() : Other();
}

bool Encoder::Terminal() {
  int32_t n = 0;
  // Takes the longest name in the alphabet, so a terminal that begins with another one is not
  // split. With no match the text goes on to the time patterns and signs in Other.
  const int i = LongestExact(p_Vok, Jvok, s_, &n);
  if (i < 0) return Other();
  s_ += n;
  if (!Put(T3, i)) return false;
  TieAfterSymbol();
  return Symbol();
}

bool Encoder::Other() {
  int32_t n = 0;
  int i = LongestExact(p_Patt, Jpatt, s_, &n);
  if (i >= 0) {
    s_ += n;
    if (!Put(T9, i)) return false;
    TieAfterSymbol();
    return Symbol();
  }
  // Tried before the single signs, so a homomorphism named "*" wins over the scale sign.
  i = LongestHomomorphism(s_, &n);
  if (i >= 0) {
    s_ += n;
    if (!Put(T5, i)) return false;
    return Symbol();
  }
  const char c = *s_;
  const int code = FindCode(c);
  // An "S" that opens a longer name is left to Variable instead of being taken as a sign of its
  // own.
  if (code >= 0 && !(c == 'S' && OkChar(s_[1]))) {
    int32_t value = code;
    if (c == '&') {
      // FindCode gives kSignTie for any "&"; the position decides here whether it opens or ends a
      // tie. The mark is used up at once, so in "&&" after a symbol the first opens and the second
      // ends.
      value = tiePending_ ? kSignTie : kSignTieEnd;
      tiePending_ = false;
    }
    if (c == '#') hashNow_ = true;
    if (value == kSignOpenBrace || value == kSignCloseBrace || value == kSignComma || value == kSignRest ||
        value == kSignTie || value == kSignTieEnd)
      NotQMCase[4] = 1;
    ++s_;
    // The class stays neutral, so a sign such as the "#" before a left context does not end the
    // wait for that context.
    return Put(T0, value);
  }
  if (c == '\'') return QuotedTerminal();
  if (OkChar(c) || c == '|') return Variable();
  PrintTrace("Can't accept ‘%c’\r"_mr, c);
  ShowError(kIncorrectCharacter, igram_, irul_);
  return false;
}

bool Encoder::QuotedTerminal() {
  const char* close = s_ + 1;
  while (!AtTextEnd(*close) && *close != '\'') ++close;
  if (*close != '\'') {
    const std::string start(s_, static_cast<std::size_t>(std::min<std::ptrdiff_t>(close - s_, kMaxTerminalName)));
    PrintTrace("Missing single quote for terminal %s…\r"_mr, start.c_str());
    ShowError(kIncorrectTerminal, igram_, irul_);
    return false;
  }
  // Both quotes belong to the name and count towards its length: 'ab' is entered as four
  // characters.
  const int32_t n = static_cast<int32_t>(close - s_ + 1);
  if (n > kMaxTerminalName) {
    const std::string start(s_, kMaxTerminalName);
    PrintTrace("Terminal %s…' is too long. Max length: %ld chars.\r"_mr, start.c_str(),
               static_cast<long>(kMaxTerminalName));
    ShowError(kTerminalNameTooLong, igram_, irul_);
    return false;
  }
  CStringHandle name = CopyNameOf(s_, n);
  if (name == nullptr) return false;
  // A negative index means the terminal could not be entered. The local copy of the name is
  // disposed in either case.
  const int32_t i = CreateVok(1, 0, name, 0, CompiledAl ? 1 : 0, 0);
  MyDisposeHandle(&name);
  if (i < 0) return false;
  s_ = close + 1;
  if (!Put(T3, i)) return false;
  TieAfterSymbol();
  return Symbol();
}

bool Encoder::Variable() {
  const char* t = s_;
  std::string name;
  const bool bracketed = *t == '|';
  if (bracketed) {
    const char* start = ++t;
    while (!AtTextEnd(*t) && *t != '|') ++t;
    if (*t != '|') {
      PrintTrace("Missing closing ‘|’ after variable “%s”\r"_mr, std::string(start, t).substr(0, 200).c_str());
      return false;
    }
    name.assign(start, t);
    ++t;
  } else {
    const char* start = t;
    while (OkChar(*t)) ++t;
    // Underscores at the end are prolongations that follow the variable.
    while (t > start && t[-1] == '_') --t;
    // For "A1__" the name is "A1" and t stays at the first underscore, so the two underscores are
    // read as tokens of their own.
    name.assign(start, t);
  }
  if (static_cast<int>(name.size()) > kMaxVariableName) {
    PrintTrace("Max %ld chars in variable! Can't accept “%s…”"_mr, static_cast<long>(kMaxVariableName),
               name.substr(0, kMaxVariableName).c_str());
    return false;
  }
  // Variables are numbered from 1, which leaves 0 free to mean not found. The count is limited by
  // the table's real size, so Jvar cannot lead the search past its end.
  const int32_t known = p_Var == nullptr ? 0 : (Jvar < HandleCount(p_Var) ? Jvar : HandleCount(p_Var) - 1);
  int32_t index = 0;
  for (int32_t i = 1; i <= known && index == 0; ++i) {
    CStringHandle h = (*p_Var)[i];
    if (h != nullptr && !name.empty() && Mystrcmp(h, name.c_str()) == 0) index = i;
  }
  if (index == 0) {
    // Between bars a name may start with any character; without them a new name must start with A
    // to Z. A name already in the table has passed this point.
    if (!bracketed && !name.empty() && !IsUpper(name[0])) {
      const char* e = s_;
      while (!AtTextEnd(*e) && !MySpace(*e) && e - s_ < 200) ++e;
      PrintTrace("\rVariable must start with uppercase character or ‘|’. Can't make sense of “%s”"_mr,
                 std::string(s_, e).c_str());
      if (OkVokChar(*s_)) PrintTrace("\rMay be unknown terminal symbol, time-pattern or incorrect note convention?");
      return false;
    }
    if (name.empty()) {
      PrintTrace("Variable name can't be empty. (May be you forgot a space before ‘-->’)"_mr);
      return false;
    }
    // A word from Mode in this place would otherwise be entered as a new variable without notice.
    for (const char* mode : Mode) {
      if (name == mode) {
        PrintTrace("Misplaced ‘%s’: it should be placed immediately after the weight"_mr, name.c_str());
        return false;
      }
    }
    index = Jvar + 1;
    // The name and status tables are indexed alike, so both must hold the new index before it is
    // used; MaxVar follows the smaller of them.
    while (index >= HandleCount(p_Var) || index >= HandleCount(p_VarStatus)) {
      if (IncreaseTable(&p_Var) != OK || IncreaseTable(&p_VarStatus) != OK) return false;
      MaxVar = HandleCount(p_Var) < HandleCount(p_VarStatus) ? HandleCount(p_Var) : HandleCount(p_VarStatus);
    }
    CStringHandle copy = CopyName(name.c_str());
    if (copy == nullptr) return false;
    MyDisposeHandle(&(*p_Var)[index]);
    (*p_Var)[index] = copy;
    (*p_VarStatus)[index] = 0;
    // Jvar admits the entry once its name and cleared status are in place. kind_ is then or-ed in,
    // so marks from earlier uses of the variable are kept.
    Jvar = index;
  }
  (*p_VarStatus)[index] |= kind_;
  // s_ has stood at the start of the variable until now, so a refusal above reports that place as
  // the point where reading stopped.
  s_ = t;
  if (!Put(T4, index)) return false;
  TieAfterSymbol();
  return Symbol();
}

bool Encoder::Control() {
  const char* q = s_;
  int32_t value = 0, num = 0, den = 1;
  int32_t keymap[4] = {0, 127, 0, 127};
  // Reads with the copy q, so a text that is no control can be offered to GetProcedure from the
  // same starting point.
  const int control = GetPerformanceControl(&q, kind_, &value, g_, &num, &den, keymap);
  if (control >= 0) {
    s_ = q;
    return WriteControl(control, value, num, den, keymap);
  }
  if (control != kNoMatch) return false;
  q = s_;
  int32_t out1 = 0, out2 = 0;
  double x = 0.;
  int16_t seed = -1;
  const int procedure = GetProcedure(igram_, &q, kind_, &out1, &out2, &x, &seed);
  // These three act at once through ChangeMetronom and leave no token in the result.
  if (procedure == kProcMetronome || procedure == kProcStriated || procedure == kProcSmooth) {
    if (ChangeMetronom(procedure, x) != OK) return false;
    s_ = q;
    return true;
  }
  // In loose text an ABORT from GetProcedure is not fatal by itself; what happens next depends on
  // whether characters were taken.
  if (!loose_ && procedure == ABORT) return false;
  // A reader that took nothing leaves "_" to the terminals: the prolongation.
  if (q == s_) return Terminal();
  // Loose text has no rule to hold a procedure: reading goes on after it.
  s_ = q;
  if (loose_ || procedure < 0) return true;
  return RecordProcedure(procedure, out1, out2);
}

bool Encoder::RecordProcedure(int procedure, int32_t out1, int32_t out2) {
  // Entry 0 is not used in the subgrammar and rule tables, so valid indexes run from 1 up to the
  // handle count less one.
  if (Gram.p_subgram == nullptr || igram_ < 1 || igram_ > Gram.number_gram || igram_ >= HandleCount(Gram.p_subgram)) {
    if (Beta) Alert1("Err. Encode(). igram");
    return false;
  }
  SubgramRec& sub = (*Gram.p_subgram)[igram_];
  if (IsSubstitutionType(sub.type)) {
    PrintTrace("Can't accept rule procedure ‘_goto’, etc., in SUB or SUB1 or POSLONG subgrammar\r"_mr);
    return false;
  }
  Gram.hasprocedures = 1;
  if (sub.p_rule == nullptr || irul_ < 1 || irul_ >= HandleCount(sub.p_rule)) {
    if (Beta) Alert1("Err. Encode(). irul");
    return false;
  }
  RuleRec& rule = (*sub.p_rule)[irul_];
  // out1 and out2 change meaning with the procedure: a target subgrammar and rule for goto and
  // failed, a count and its control for repeat. A later procedure of the same sort in the rule
  // overwrites the earlier one.
  switch (procedure) {
    case kProcGoto:
      rule.gotogram = out1;
      rule.gotorule = out2;
      break;
    case kProcFailed:
      rule.failedgram = out1;
      rule.failedrule = out2;
      break;
    case kProcRepeat:
      rule.repeat = out1;
      rule.repeatcontrol = out2;
      break;
    case kProcDestru:
      rule.destru = 1;
      break;
    default:
      if (procedure >= kFirstTool && procedure <= kLastTool) {
        // The side is kept as a mark (1 before, 2 after, 3 both), however often it is written.
        rule.tools[procedure - kFirstTool] = static_cast<char>(rule.tools[procedure - kFirstTool] | kind_);
        NotQMCase[7] = 1;
      }
      break;
  }
  return true;
}

bool Encoder::WriteControl(int control, int32_t value, int32_t num, int32_t den, const int32_t* keymap) {
  if (control == kCtrlRetro || control == kCtrlRndseq) {
    if (kind_ == kRightArgumentText) NotQMCase[7] = 1;
  }
  // Glossary text is excepted: defining the control there does not yet call for random numbers.
  if (control == kCtrlClockSeed && kind_ != kGlossaryLeftText && kind_ != kGlossaryRightText) WillRandomize = 1;
  switch (control) {
    case kCtrlChan: return Put(T10, value);
    case kCtrlVel: return Put(T11, value);
    case kCtrlScript: return Put(T13, value);
    case kCtrlMod: return Put(T14, value);
    case kCtrlPitchbend: return Put(T15, value);
    case kCtrlPress: return Put(T16, value);
    case kCtrlSwitchOn: return Put(T17, value);
    case kCtrlSwitchOff: return Put(T18, value);
    case kCtrlVolume: return Put(T19, value);
    case kCtrlLegato: return Put(T20, value);
    // Staccato shares the T20 code with legato and is told apart by its sign: staccato 20 is
    // written as -20.
    case kCtrlStaccato: return Put(T20, -value);
    case kCtrlPitchrange: return Put(T21, value);
    case kCtrlPitchrate: return Put(T22, value);
    case kCtrlModrate: return Put(T23, value);
    case kCtrlPressrate: return Put(T24, value);
    case kCtrlTranspose: return Put(T26, value);
    case kCtrlVolumerate: return Put(T27, value);
    case kCtrlVolumecontrol: return Put(T28, value);
    case kCtrlPan: return Put(T29, value);
    case kCtrlPanrate: return Put(T30, value);
    case kCtrlPancontrol: return Put(T31, value);
    case kCtrlRest:
      NotQMCase[4] = 1;
      return Put(T0, kSignRest);
    case kCtrlIns: return Put(T32, value);
    case kCtrlValue: return Put(T35, value);
    case kCtrlValueFirst: return Put(T33, value);
    case kCtrlValueFirst + 1: return Put(T34, value);
    case kCtrlValueLast: return Put(T36, value);
    // Two tokens pack two values each, the q part times 128 plus the p part. With p1 = 60 and q1 =
    // 72 the first is 72 * 128 + 60 = 9276; the defaults 0, 127, 0, 127 give 0 and 16383. Their
    // order must be kept.
    case kCtrlKeymap:
      // keymap holds p1, p2, q1, q2.
      return Put(T37, keymap[2] * 128 + keymap[0]) && Put(T37, keymap[3] * 128 + keymap[1]);
    case kCtrlRndvel: return Put(T38, value);
    case kCtrlRotate: return Put(T39, value);
    case kCtrlKeyxpand: return Put(T40, value);
    case kCtrlRndtime: return Put(T41, value);
    case kCtrlSrand: return Put(T42, value);
    // The tempo is kept as a ratio in two tokens of the same code, numerator first.
    case kCtrlTempo: return Put(T43, num) && Put(T43, den);
    default: {
      // Controls without an argument share the T12 code, and the value is their place in
      // T12Control.
      const int v = T12ValueOf(control);
      if (v < 0) {
        if (Beta) Alert1("Err. Encode(). control");
        return false;
      }
      return Put(T12, v);
    }
  }
}

// A flag name up to a blank, the end or one of the signs that may follow it.
bool Encoder::FlagName(std::string* name) {
  name->clear();
  for (;;) {
    const char c = *s_;
    if (AtTextEnd(c)) {
      ShowError(kIncorrectTerminal, igram_, irul_);
      return false;
    }
    if (MySpace(c) || c == '+' || c == '-' || c == '/' || c == '<' || c == '=' || c == '>' || c == kNotEqual ||
        c == kLessOrEqual || c == kGreaterOrEqual || c == kLeftAngle || c == kRightAngle)
      break;
    // Tested before the character is added, so a name of exactly 30 characters passes and the 31st
    // is refused.
    if (static_cast<int>(name->size()) >= kMaxFlagName) {
      PrintTrace("Max flag length: %ld chars!\r", static_cast<long>(kMaxFlagName));
      ShowError(kFlagNameTooLong, igram_, irul_);
      return false;
    }
    *name += c;
    ++s_;
  }
  if (name->empty()) {
    PrintTrace("Missing flag name after ‘/’\r"_mr);
    return false;
  }
  return true;
}

bool Encoder::Flag() {
  ++s_;   // the opening slash
  std::string name;
  if (!FlagName(&name)) return false;
  const int flag = CreateFlag(name.c_str());
  if (flag < 0) return false;
  NextChar(&s_);
  const bool right = kind_ == kRightArgumentText;
  FlagOp op{};
  op.flag = flag;
  // A bare flag such as "/f/" adds 1 to the flag in a right argument and changes nothing in a left
  // one. An explicit "+" or "-" below replaces this default.
  op.increment = right ? 1 : 0;
  op.value = 0;
  op.kind = 0;
  op.operator_ = kFlagNoOperator;
  op.next = nullptr;
  const char c = *s_;
  int32_t comparison = kFlagNoOperator;
  switch (c) {
    case '<': case kLeftAngle: comparison = kFlagLess; break;
    case '>': case kRightAngle: comparison = kFlagGreater; break;
    case kLessOrEqual: comparison = kFlagLessOrEqual; break;
    case kGreaterOrEqual: comparison = kFlagGreaterOrEqual; break;
    case kNotEqual: comparison = kFlagNotEqual; break;
    default: break;
  }
  // A flag value or increment: a number that fits 32 bits.
  auto readNumber = [&](int32_t* p_n) {
    int32_t pos = 0;
    const int32_t n = GetInteger(1, s_, &pos);
    if (n == Infpos) {
      ShowError(kIncorrectFlagInteger, igram_, irul_);
      return false;
    }
    s_ += pos;
    *p_n = n;
    return true;
  };
  if (c == '=' || comparison != kFlagNoOperator) {
    // Comparisons other than "=" test a flag, which makes sense in a left argument; in a right one
    // they are refused.
    if (comparison != kFlagNoOperator && right) {
      ShowError(kFlagInRightArgument, igram_, irul_);
      return false;
    }
    // The same "=" is a test on the left side and an assignment on the right.
    op.operator_ = c == '=' ? (right ? kFlagAssign : kFlagEqual) : comparison;
    ++s_;
    NextChar(&s_);
    // op.kind tells how op.value is to be read: 0 a plain number, 1 the index of a K parameter, 2
    // the index of another flag. A "K" followed by a digit is taken as a parameter, so a flag with
    // such a name cannot stand here.
    if (*s_ == 'K' && IsDigit(s_[1])) {
      ++s_;
      int32_t pos = 0;
      const int32_t k = GetInteger(1, s_, &pos);
      if (k == Infpos || k < 1 || k > MAXPARAMCTRL) {
        PrintTrace("\r<K%ld> not accepted.  Range [1,%ld]", static_cast<long>(k == Infpos ? 0 : k),
                   static_cast<long>(MAXPARAMCTRL));
        ShowError(kIncorrectFlagInteger, igram_, irul_);
        return false;
      }
      s_ += pos;
      op.value = k;
      op.kind = 1;
    } else if (IsDigit(*s_)) {
      if (!readNumber(&op.value)) return false;
      op.kind = 0;
    } else {
      std::string other;
      for (;;) {
        const char d = *s_;
        if (AtTextEnd(d)) {
          ShowError(kIncorrectTerminal, igram_, irul_);
          return false;
        }
        // Unlike FlagName, this name ends at a blank or a slash alone, so signs such as "+" become
        // part of it.
        if (MySpace(d) || d == '/') break;
        if (static_cast<int>(other.size()) >= kMaxFlagName) {
          PrintTrace("Max flag length: %ld chars!\r", static_cast<long>(kMaxFlagName));
          ShowError(kFlagNameTooLong, igram_, irul_);
          return false;
        }
        other += d;
        ++s_;
      }
      if (other.empty()) {
        ShowError(kIncorrectFlagInteger, igram_, irul_);
        return false;
      }
      const int otherFlag = CreateFlag(other.c_str());
      if (otherFlag < 0) return false;
      op.value = otherFlag;
      op.kind = 2;
    }
  } else if (c == '+' || c == '-') {
    ++s_;
    int32_t n = 0;
    if (!readNumber(&n)) return false;
    // "/f+2/" stores an increment of 2 and "/f-2/" one of -2; the operator stays kFlagNoOperator.
    op.increment = c == '+' ? n : -n;
  }
  NextChar(&s_);
  if (*s_ != '/') {
    ShowError(kMissingSlash, igram_, irul_);
    return false;
  }
  ++s_;
  Hdl<FlagOp> element = GiveSpaceFor<FlagOp>(1);
  if (element == nullptr) return false;
  **element = op;
  if (firstNewFlag_ == nullptr) firstNewFlag_ = element;
  // Appending at lastFlag_ keeps the flags in the order they were written, after those the caller
  // already had.
  if (lastFlag_ != nullptr) (*lastFlag_)->next = element;
  else if (flags_ != nullptr) *flags_ = element;
  lastFlag_ = element;
  // The flag was still read in full, so its syntax is checked and its name entered even when there
  // is no list to hold it.
  if (flags_ == nullptr) {
    // A caller without a flag list gets none.
    DisposeFlagList(&firstNewFlag_);
    lastFlag_ = nullptr;
  }
  return true;
}

bool Encoder::Context() {
  // Both tests are needed: the "#" must be the token just before the parenthesis, and the pair at
  // the end of the buffer must be its negation sign.
  const bool negative = afterHash_ && w_ >= 2 && (*buffer_)[w_ - 2] == T0 && (*buffer_)[w_ - 1] == kSignNegation;
  const bool leftSide = expectingLeftContext_;
  Hdl<RemoteContext>* slot = leftSide ? left_ : right_;
  // There is one slot per side. A null slot means the caller accepts no context there, a filled
  // one that the context has already been given.
  if (slot == nullptr || *slot != nullptr) {
    PrintTrace(leftSide ? "Error in left context!\r" : "Error in right context!\r");
    return false;
  }
  // The negation moves into the record: the written pair is dropped and positive becomes 0 below,
  // so "#(...)" leaves no token behind.
  if (negative) w_ -= 2;
  // Noted before the call, because GetContext fills the slot early and may then fail; Cleanup
  // would otherwise miss that record.
  contextsMade_.push_back(slot);
  const int r = GetContext(igram_, irul_, &s_, begin_ + std::strlen(begin_) - 1, slot, wild_);
  if (r < 0) {
    if (status_) *status_ = r;
    return false;
  }
  if (r == 0) {
    PrintTrace(leftSide ? "Error in left context!\r" : "Error in right context!\r");
    return false;
  }
  (**slot)->positive = negative ? 0 : 1;
  if (!leftSide) afterRightContext_ = true;
  return Symbol();
}

bool Encoder::AngleBrackets() {
  if (!IsOpeningAngle(s_[1])) {
    Expect('<', "<", s_[1]);
    ShowError(kOutTimeObject, igram_, irul_);
    return false;
  }
  const char* t = s_ + 2;
  // A "W" here is read as a synchronization tag, so a terminal starting with it cannot be written
  // between double angles.
  if (*t == 'W') {
    ++t;
    int64_t n = 0;
    bool any = false;
    while (!IsClosingAngle(*t)) {
      if (!IsDigit(*t)) {
        // Clearing any makes a mixed tag such as "<<W1a>>" fail in the same way as an empty
        // "<<W>>".
        any = false;
        break;
      }
      // Adding stops once the limit is passed, so further digits cannot overflow n: 64 is
      // accepted, while 999 stays at 99 and is refused.
      if (n <= kMaxTag) n = n * 10 + (*t - '0');
      any = true;
      ++t;
    }
    if (!any) {
      PrintTrace("Expecting integer in synchonization tag '<<Wx>>'\r");
      ShowError(kIncorrectTag, igram_, irul_);
      return false;
    }
    if (n > kMaxTag) {
      PrintTrace("Tag '<<W%ld>>' inacceptable.  Not more than %ld tags allowed\r", static_cast<long>(n),
                 static_cast<long>(kMaxTag));
      ShowError(kIncorrectTag, igram_, irul_);
      return false;
    }
    if (!IsClosingAngle(t[1])) {
      Expect('>', "synchronization tag", t[1]);
      ShowError(kOutTimeObject, igram_, irul_);
      return false;
    }
    s_ = t + 2;
    if (!Put(T8, static_cast<int32_t>(n))) return false;
    return Symbol();
  }
  std::string name;
  for (;; ++t) {
    const char c = *t;
    if (AtTextEnd(c)) {
      ShowError(kIncorrectTerminal, igram_, irul_);
      return false;
    }
    // Blanks are dropped wherever they stand, so "<<a b>>" names the terminal "ab".
    if (MySpace(c)) continue;
    if (name.empty()) {
      if (!OkVokChar(c)) {
        PrintTrace("Terminal <<%s…>> starts with incorrect character ‘%c’\r"_mr, name.c_str(), c);
        ShowError(kUnwantedCharacter, igram_, irul_);
        return false;
      }
    } else {
      if (IsClosingAngle(c)) break;
      // Later characters follow the wider test of OkVokChar2, with "-" taken out of it.
      if (!OkVokChar2(c) || c == '-') {
        PrintTrace("Terminal <<%s…>> contains incorrect character ‘%c’\r"_mr, name.c_str(), c);
        ShowError(kUnwantedCharacter, igram_, irul_);
        return false;
      }
    }
    if (static_cast<int>(name.size()) >= kMaxTerminalName) {
      PrintTrace("Terminal <<%s…>> is too long. Max length: %ld chars.\r"_mr, name.c_str(),
                 static_cast<long>(kMaxTerminalName));
      ShowError(kTerminalNameTooLong, igram_, irul_);
      return false;
    }
    name += c;
  }
  if (!IsClosingAngle(t[1])) {
    Expect('>', ">", t[1]);
    ShowError(kOutTimeObject, igram_, irul_);
    return false;
  }
  int32_t n = 0;
  const int k = FindNoteName(name.c_str(), &n);
  int32_t value;
  if (k >= 0) {
    int key = 0;
    if (!KeyOfNote(k, &key)) return false;
    // T7 carries either a simple note or a terminal index; the offset kSimpleNoteBase marks the
    // notes, so key 60 is written as kSimpleNoteBase + 60.
    value = kSimpleNoteBase + key;
  } else {
    CStringHandle h = CopyName(name.c_str());
    if (h == nullptr) return false;
    value = CreateVok(1, 0, h, 0, CompiledAl ? 1 : 0, 0);
    MyDisposeHandle(&h);
    if (value < 0) return false;
  }
  // t stands on the first closing angle, so two steps pass both.
  s_ = t + 2;
  if (!Put(T7, value)) return false;
  return Symbol();
}

}  // namespace

void DisposeFlagList(Hdl<FlagOp>* p_list) {
  if (p_list == nullptr) return;
  Hdl<FlagOp> op = *p_list;
  *p_list = nullptr;
  while (op != nullptr) {
    // The link is read before the element that holds it is disposed.
    Hdl<FlagOp> next = (*op)->next;
    MyDisposeHandle(&op);
    op = next;
  }
}

uint32_t FindNumber(const char** p) {
  // Without a digit the result is 0xFFFFFFFF and *p does not move. The text "4294967295" gives the
  // same value, so a caller should test for a digit first, as Token does.
  if (p == nullptr || *p == nullptr || !IsDigit(**p)) return 0xFFFFFFFFu;
  uint32_t n = 0;
  while (IsDigit(**p)) {
    n = n * 10u + static_cast<uint32_t>(**p - '0');   // wraps modulo 2^32, as numbers do
    ++*p;
  }
  return n;
}

int FindCode(char c) {
  if (c == '.' || c == kBullet) return kSignPeriod;
  if (c == '*') return kSignScale;
  if (c == '\\') return kSignInverseSpeed;
  if (c == '&') return kSignTie;
  // Refused before the search, so a zero entry in Code cannot match the end of a text.
  if (c == '\0') return -1;
  for (int v = 1; v <= kSignBang; ++v)
    if (Code[v] == c) return v;
  return -1;
}

ReturnCode GetContext(int igram, int irul, const char** p_start, const char* end, Hdl<RemoteContext>* p_slot,
               char* p_haswildcards) {
  if (p_start == nullptr || *p_start == nullptr || p_slot == nullptr) return 0;
  // The record is stored in *p_slot before the text is examined and stays there on failure, so the
  // caller has to dispose it whatever the result. 1 means success, 0 a refused text, and a
  // negative value an abort or interruption.
  Hdl<RemoteContext> record = GiveSpaceFor<RemoteContext>(1);
  if (record == nullptr) return ABORT;
  (*record)->positive = 1;
  (*record)->p_context = nullptr;
  *p_slot = record;
  const char* open = *p_start;
  const char* q = open + 1;
  int depth = 1;
  for (; q <= end && !AtTextEnd(*q); ++q) {
    // A comment may not begin inside the parentheses. The depth counter lets inner pairs through:
    // in "(a(b)c)" it rises to 2, and the scan ends at the last bracket.
    if (*q == '\n' || *q == '[') return 0;
    if (*q == '(') ++depth;
    if (*q == ')' && --depth == 0) break;
  }
  if (depth != 0 || q > end || *q != ')') {
    PrintTrace("Incorrect bracketting.\r");
    return 0;
  }
  // The inside alone: the readers never see the closing bracket.
  const std::string inside(open + 1, q);
  const char* start = inside.c_str();
  const char* last = start + inside.size() - 1;
  Hdl<RemoteContext> inner[2] = {nullptr, nullptr};
  int status = 1;
  // The two inner slots are there to detect a context within the context. The text is read as
  // loose item text, so procedures found in it are not recorded in the rule.
  TokenArray a = Encode(1, igram, irul, &start, &last, &inner[0], &inner[1], p_haswildcards, kItemText, nullptr, 0,
                        &status);
  if (a == nullptr) {
    // A negative status is an interruption, not a fault of the text, so it is passed on without a
    // message.
    if (status < 0) return status;
    PrintTrace("Can't encode remote context!");
    return EmergencyExit ? ABORT : 0;
  }
  if (inner[0] != nullptr || inner[1] != nullptr) {
    for (Hdl<RemoteContext>& c : inner) {
      if (c == nullptr) continue;
      MyDisposeHandle(&(*c)->p_context);
      MyDisposeHandle(&c);
    }
    MyDisposeHandle(&a);
    PrintTrace("Can't have multilayered remote context!");
    return 0;
  }
  (*record)->p_context = a;
  *p_start = q + 1;
  // On success *p_start stands behind the closing bracket; on the other exits it still points at
  // the opening one.
  return 1;
}

TokenArray Encode(int loose, int igram, int irul, const char** p_start, const char** p_end,
                  Hdl<RemoteContext>* p_leftcontext, Hdl<RemoteContext>* p_rightcontext, char* p_haswildcards,
                  int kind, Hdl<FlagOp>* p_flaglist, int g, int* p_status) {
  if (p_status) *p_status = 1;
  if (p_start == nullptr || *p_start == nullptr || p_end == nullptr || *p_end == nullptr) return nullptr;
  // The text as a line of its own: no reader can run past its end.
  std::string text;
  // *p_end is the last character to read, not the one after it, and a null before it ends the
  // copy. The copy keeps the characters one for one, so a count of characters consumed in it holds
  // for the original text too.
  for (const char* c = *p_start; c <= *p_end && *c != '\0'; ++c) text += *c;
  Encoder encoder(loose, igram, irul, p_leftcontext, p_rightcontext, p_haswildcards, kind, p_flaglist, g, p_status);
  std::size_t consumed = 0;
  // *p_start is advanced even when the result is null: after a refused token it shows where
  // reading stopped, and after an interruption in Poll it has not moved.
  TokenArray result = encoder.Run(text, &consumed);
  *p_start += consumed;
  return result;
}
