// The grammar line parser: separators, type and procedure lines, and rules.

#include <climits>
#include <cstdio>
#include <cstring>

#include "core/characters.h"
#include "core/messages.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "grammar/compile_errors.h"
#include "grammar/encoder.h"
#include "grammar/grammar_compiler.h"
#include "grammar/grammar_display.h"
#include "grammar/grammar_text_passes.h"
#include "grammar/k_parameters.h"
#include "grammar/metronome_procedures.h"
#include "grammar/procedures.h"
#include "grammar/rule_offsets.h"
#include "grammar/rule_syntax.h"
#include "grammar/trace_messages.h"
#include "platform/macroman.h"

namespace {

// Codes of the compiler error table that the line parser returns.
constexpr int kTooManyGrammars = 1;
constexpr int kTooManyRules = 2;
constexpr int kRuleIncomplete = 5;
constexpr int kSubgramType = 7;
constexpr int kNoOperator = 8;
constexpr int kUnterminatedComment = 10;
constexpr int kArgumentSyntax = 15;
constexpr int kIncorrectWeight = 20;
constexpr int kMoreWildcardsOnTheRight = 29;
constexpr int kTypeNotOneWord = 35;
constexpr int kFlagsInSubstitution = 49;

constexpr int32_t kDefaultWeight = 127;

// Plain ASCII ranges, so an accented Mac Roman letter does not count as one and the answer depends
// neither on the locale nor on the sign of char.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool AtLineEnd(char c) { return c == '\0' || c == '\r' || c == '\n'; }
bool IsSubstitution(int32_t type) { return type == SUBtype || type == SUB1type || type == POSLONGtype; }

void SkipSeparators(const char** s) {
  while (MySpace(**s)) ++*s;
}

// Neither accessor checks its index: ParseGrammarLine verifies the table, igram and p_rule before
// it or ProcedureLine uses them. Entry 0 of both tables stays unused, since subgrammars and rules
// count from 1.
SubgramRec& Subgram(int32_t i) { return (*Gram.p_subgram)[i]; }
RuleRec& Rule(int32_t i, int32_t j) { return (*Subgram(i).p_rule)[j]; }

// The subgrammar's procedure line: every procedure at the cursor, then nothing but a
// remark. 0, or 7 for a line the grammar can't take.
int ProcedureLine(int32_t igram, const char* s, bool* p_read) {
  *p_read = false;
  // Each turn takes one procedure and moves s past it. The loop ends at the first text that is no
  // procedure; ABORT is tested before that, so that a refused procedure is an error and not just
  // the end of the list.
  for (;;) {
    int32_t out1 = 0, out2 = 0;
    double x = 0.;
    int16_t seed = -1;
    const char* before = s;
    const int k = GetProcedure(igram, &s, kProcedureLine, &out1, &out2, &x, &seed);
    // A refused procedure was told; the line is not taken, and that is an error.
    if (k == ABORT) return kSubgramType;
    // A cursor that did not move also ends the loop, which would otherwise read the same place for
    // ever.
    if (k < 0 || s == before) break;
    *p_read = true;
    SubgramRec& sub = Subgram(igram);
    switch (k) {
      case kProcDestru:
        sub.tools[kProcDestru - kFirstTool] = 1;
        Gram.hasprocedures = 1;
        break;
      case kProcRandomize:
        sub.tools[kProcRandomize - kFirstTool] = 1;
        WillRandomize = 1;
        break;
      case kProcMetronome:
        // The flag covers the whole grammar, not one subgrammar, and is cleared only once
        // ChangeMetronom accepted the value. InsertTempo reads it afterwards to write a metronome
        // into the text only when the grammar gave none.
        if (!NotFoundMetronom) {
          PrintTrace("Instruction ‘_mm()’ should not appear more than once in the grammar"_mr);
          return kSubgramType;
        }
        if (ChangeMetronom(kProcMetronome, x) != OK) return kSubgramType;
        NotFoundMetronom = 0;
        break;
      case kProcStriated:
      case kProcSmooth:
        // Both procedures share one flag, so "_smooth" after "_striated" is refused just like a
        // repetition of the same word.
        if (!NotFoundNatureTime) {
          PrintTrace("Instruction ‘_smooth’ or ‘_striated’ should not appear more than once in the grammar"_mr);
          return kSubgramType;
        }
        if (ChangeMetronom(k, x) != OK) return kSubgramType;
        NotFoundNatureTime = 0;
        break;
      case kProcSrand:
        // Replaces the -1 that MakeSubgram put there; with several seeds in a subgrammar the last
        // one read stays.
        sub.seed = seed;
        break;
      default:
        if (k >= kFirstTool && k <= kLastTool) sub.tools[k - kFirstTool] = 1;
        break;
    }
  }
  // Not an error: with *p_read still false the caller goes on to parse the same line as a rule.
  if (!*p_read) return 0;
  SkipSeparators(&s);
  if (!AtLineEnd(*s) && *s != '[') {
    PrintTrace("This line should contain only procedures\r");
    return kSubgramType;
  }
  return 0;
}

// The weight written before a rule: *p_weight, *p_kweight, *p_incweight. 0 or 20.
int RuleWeight(const char** s, int32_t* p_weight, int32_t* p_kweight, int32_t* p_incweight) {
  *p_weight = kDefaultWeight;
  *p_kweight = 0;
  *p_incweight = 0;
  // Without an opening bracket the defaults stand and the cursor stays where it was, ready for the
  // derive mode. The second character is the single angle quote of Mac Roman.
  if (**s != '<' && **s != '\xDC') return 0;
  int32_t increment = 0, initial = kArgumentError;
  int isk = 0;
  const int32_t w = GetArgument(1, s, &increment, &initial, &isk, nullptr, nullptr, nullptr);
  if (w == kArgumentError) return kIncorrectWeight;
  if (isk) {
    NotQMCase[5] = 1;
    // GetArgument returns parameter number k as -(k + 1): for K3, w is -4 and -(-4 + 1) gives 3,
    // while w = -1 gives 0 and is refused below. The sum is made in 64 bits because adding 1 to
    // the largest 32-bit value would overflow.
    const int64_t k = -(static_cast<int64_t>(w) + 1);
    if (k < 1 || k > MAXPARAMCTRL) {
      PrintTrace("‘<K%ld>’ not accepted.  Range [1,%ld]\r"_mr, static_cast<long>(k), static_cast<long>(MAXPARAMCTRL));
      return kIncorrectWeight;
    }
    if (initial != kArgumentError) {
      if (initial < 0) {
        PrintTrace("Negative weight ‘<K%ld=%ld>’ not allowed…\r"_mr, static_cast<long>(k), static_cast<long>(initial));
        return kIncorrectWeight;
      }
      // The first initial value given to a parameter binds the whole grammar: after <K1=5>,
      // another <K1=5> passes but <K1=6> is an error.
      if (ParamInit[k] == kNoParamValue) {
        ParamInit[k] = ParamValue[k] = initial;
      } else if (ParamInit[k] != initial) {
        PrintTrace("Initial value of ‘<K%ld>’ already set to %ld…\r"_mr, static_cast<long>(k),
                   static_cast<long>(ParamInit[k]));
        return kIncorrectWeight;
      }
    }
    *p_kweight = static_cast<int32_t>(k);
    // A placeholder: the parameter's value replaces it before each production.
    *p_weight = kDefaultWeight;
  } else if (w == kInfiniteWeight) {
    *p_weight = INT_MAX;
  } else if (w < 0) {
    PrintTrace("Negative weight ‘<%ld>’ not allowed…\r"_mr, static_cast<long>(w));
    return kIncorrectWeight;
  } else {
    *p_weight = w;
  }
  *p_incweight = increment;
  return 0;
}

// The status of an encoding that failed, as the line parser returns it.
int EncodingFailure(int status) { return status < 0 ? status : kArgumentSyntax; }

// The item pairs an argument's "?" and "#" elements capture (left) or copy back (right).
int32_t CapturingElements(TokenArray a) {
  const int32_t length = LengthOf(&a);
  int32_t count = 0;
  // Steps by two to read codes at even positions only: a value that happens to equal T0 is not
  // taken for a code. The bound leaves out an unpaired last element.
  for (int32_t i = 0; i + 1 < length; i += 2)
    if ((*a)[i] == T0 && ((*a)[i + 1] == kSignWildcard || (*a)[i + 1] == kSignNegation)) ++count;
  return count;
}

}  // namespace

// Prepares entry igram for parsing, with room for rules 1 to MaxRul as counted by the pre-scan.
// The record is cleared before the allocation, so on failure p_rule stays null and
// ParseGrammarLine refuses the subgrammar.
ReturnCode MakeSubgram(int32_t igram) {
  if (Gram.p_subgram == nullptr || igram < 1 || igram >= HandleCount(Gram.p_subgram)) return ABORT;
  SubgramRec& sub = Subgram(igram);
  MyDisposeHandle(&sub.p_rule);
  sub = SubgramRec{};
  sub.seed = -1;
  Hdl<RuleRec> rules = GiveSpaceFor<RuleRec>(static_cast<int64_t>(MaxRul) + 1);
  if (rules == nullptr) return ABORT;
  for (int32_t j = 0; j <= MaxRul; ++j) (*rules)[j] = RuleRec{};
  Subgram(igram).p_rule = rules;
  return OK;
}

// Tries the line in turn as a separator, a comment, a type or procedure line, and last as a rule.
// Returns 0 when the line is accepted or empty, a positive code of the error table, or a failure
// status such as ABORT. *p_isrule is set as soon as an operator is found, even if an argument then
// fails; *p_ruleseen is set only for a rule that got through to the end.
int ParseGrammarLine(CStringHandle line, int* p_ruleseen, int display, int32_t* p_igram, int32_t* p_irul,
                     int* p_isrule, int* p_isseparator) {
  *p_isrule = 0;
  const int32_t igram = Gram.number_gram;
  *p_igram = igram;
  *p_irul = 0;
  if (Gram.p_subgram == nullptr || igram < 1 || igram >= HandleCount(Gram.p_subgram) ||
      Subgram(igram).p_rule == nullptr) {
    if (Beta) Alert1("Err. ParseGrammarLine(). igram");
    return ABORT;
  }
  // The number of rules begun so far in this subgrammar; 0 means that a type or procedure line may
  // still come.
  const int32_t irul = Subgram(igram).number_rule;
  *p_irul = irul;
  if (line == nullptr || *line == nullptr || (*line)[0] == '\0') return 0;
  const char* s = *line;

  if (IsSubgramSeparator(s)) {
    *p_isseparator = 1;
    if (irul > MaxRul) return kTooManyRules;
    if (display) Print(wTrace, "------------------------\r");
    // The pre-scan counted the separators: one more has no room.
    if (igram + 1 > MaxGram || igram + 1 >= HandleCount(Gram.p_subgram)) {
      if (Beta) Alert1("Err. ParseGrammarLine(). Too many subgrammars");
      return kTooManyGrammars;
    }
    Gram.number_gram = igram + 1;
    *p_igram = Gram.number_gram;
    char text[kMessageSize];
    std::snprintf(text, sizeof text, "Compiling subgrammar #%ld…"_mr, static_cast<long>(Gram.number_gram));
    ShowMessage(0, wMessage, text);
    return MakeSubgram(Gram.number_gram) == OK ? 0 : ABORT;
  }

  SkipSeparators(&s);
  if (s[0] == '/' && s[1] == '/') return 0;
  // Judged on the line's first character, before the label and any remark are skipped: a line that
  // opens with a remark is therefore parsed as a rule, not as a type line.
  const bool mayBeHeading = IsLetter(*s) || *s == '_';
  bool labelled = false;
  RuleLabel label;
  // For "gram#2[3] A" label.end is 9, just past the "]", and the rule's own text begins after the
  // blank.
  if (ReadRuleLabel(s, static_cast<int32_t>(std::strlen(s)), &label)) {
    // The label is rewritten after the line compiled; what it says is not read.
    labelled = true;
    s += label.end;
    SkipSeparators(&s);
    if (AtLineEnd(*s)) return kRuleIncomplete;
  }
  if (!SkipRem(&s)) return kUnterminatedComment;
  if (AtLineEnd(*s)) return 0;

  SubgramRec& sub = Subgram(igram);
  // Types and procedure lines are recognized only before the subgrammar's first rule and without a
  // label. The type is tried on a copy of the cursor, so that a word that is no type is still
  // there for the rule parser.
  if (irul == 0 && !labelled && mayBeHeading) {
    const char* t = s;
    const int type = GetSubgramType(&t);
    if (type >= 0) {
      sub.type = type;
      if (IsSubstitution(type)) SUBthere = 1;
      SkipSeparators(&t);
      return (AtLineEnd(*t) || *t == '[') ? 0 : kTypeNotOneWord;
    }
    if (*s == '_') {
      bool read = false;
      const int r = ProcedureLine(igram, s, &read);
      if (read || r != 0) return r;
      // No procedure begins the line: it is a rule.
    }
  }

  // A rule.
  if (irul + 1 > MaxRul || irul + 1 >= HandleCount(sub.p_rule)) return kTooManyRules;
  const int32_t j = irul + 1;
  // Counted before anything is parsed: a rule that fails below keeps its number, and the fields it
  // never reached hold the empty values set by MakeSubgram.
  sub.number_rule = j;
  *p_irul = j;

  int32_t weight = kDefaultWeight, kweight = 0, incweight = 0;
  const int w = RuleWeight(&s, &weight, &kweight, &incweight);
  if (w != 0) return w;
  if (!SkipRem(&s)) return kUnterminatedComment;
  if (AtLineEnd(*s)) return kRuleIncomplete;
  Rule(igram, j).kweight = kweight;
  Rule(igram, j).weight = weight;
  Rule(igram, j).incweight = incweight;

  Rule(igram, j).mode = static_cast<int16_t>(GetMode(&s, Subgram(igram).type));
  if (!SkipRem(&s)) return kUnterminatedComment;
  if (AtLineEnd(*s)) return kRuleIncomplete;

  const char *leftStart = nullptr, *leftEnd = nullptr, *rightStart = nullptr, *rightEnd = nullptr;
  const int op = GetArg(&s, &leftStart, &leftEnd, &rightStart, &rightEnd);
  if (op < 0) {
    Rule(igram, j).operator_ = 0;
    return kNoOperator;
  }
  Rule(igram, j).operator_ = op;
  *p_isrule = 1;

  // The left argument, with its flags, remote contexts and metavariables.
  Hdl<RemoteContext> leftContext = nullptr, rightContext = nullptr;
  Hdl<FlagOp> leftFlags = nullptr;
  char metavariable = 0;
  int status = 1;
  const char* start = leftStart;
  const char* end = leftEnd;
  TokenArray left = Encode(0, igram, j, &start, &end, &leftContext, &rightContext, &metavariable, kLeftArgumentText,
                           &leftFlags, 0, &status);
  if (left == nullptr) return EncodingFailure(status);
  {
    // Stored before the right argument is encoded, so that when that fails the rule already owns
    // these handles and ReleaseRule frees them with the grammar.
    RuleRec& rule = Rule(igram, j);
    rule.p_leftarg = left;
    rule.p_leftcontext = leftContext;
    rule.p_rightcontext = rightContext;
    rule.metavariable = metavariable;
    rule.p_leftflag = leftFlags;
    if (leftFlags != nullptr) NotQMCase[6] = 1;
  }

  Hdl<FlagOp> rightFlags = nullptr;
  char rightWildcards = 0;
  status = 1;
  start = rightStart;
  end = rightEnd;
  // Null stands in place of the two context lists, as only the left argument supplies the rule's
  // remote contexts. The metavariable count found here goes to a local and is not kept.
  TokenArray right = Encode(0, igram, j, &start, &end, nullptr, nullptr, &rightWildcards, kRightArgumentText,
                            &rightFlags, 0, &status);
  if (right == nullptr) return EncodingFailure(status);
  Rule(igram, j).p_rightarg = right;
  if (rightFlags != nullptr) {
    // The list does not belong to the rule yet, so it must be freed here; the right argument is
    // already the rule's and stays.
    if (IsSubstitution(Subgram(igram).type)) {
      DisposeFlagList(&rightFlags);
      return kFlagsInSubstitution;
    }
    Rule(igram, j).p_rightflag = rightFlags;
    NotQMCase[6] = 1;
  }

  int32_t leftoffset = 0, leftnegcontext = 0;
  if (FindLeftoffset(left, right, &leftoffset, &leftnegcontext) == NO) {
    Rule(igram, j).leftoffset = Rule(igram, j).leftnegcontext = 0;
    PrintTrace("Can't have only negative contexts in argument!\r");
    return kArgumentSyntax;
  }
  Rule(igram, j).leftoffset = leftoffset;
  Rule(igram, j).leftnegcontext = leftnegcontext;
  Rule(igram, j).rightoffset = FindRightoffset(left, right);

  // With one wildcard on the left and two on the right, error 29 is shown and N_err raised here,
  // because the function still returns 0 and the caller gets no code to count. The check on
  // captured pairs runs only when the wildcards agree.
  const int32_t leftWildcards = NumberWildCards(left), rightCount = NumberWildCards(right);
  if (rightCount > leftWildcards) {
    // The rule stays; the error is counted.
    ShowError(kMoreWildcardsOnTheRight, igram, j);
    PrintTrace("(left side %ld, right side %ld)\r", static_cast<long>(leftWildcards), static_cast<long>(rightCount));
    ++N_err;
  } else if (const int32_t taken = CapturingElements(left), copied = CapturingElements(right); copied > taken) {
    // Each "#" or "?" of the target writes back a pair its source captured: with
    // none left to write, the rule could never be applied.
    PrintTrace("More ‘#’ and ‘?’ in right argument than in left argument (left side %ld, right side %ld)\r"_mr,
               static_cast<long>(taken), static_cast<long>(copied));
    return kArgumentSyntax;
  }

  *p_isseparator = 0;
  *p_ruleseen = 1;
  // Written from the compiled form with its compiled values, label, weight and mode. The result is
  // ignored: a rule that can't be displayed is still compiled.
  if (display) ShowRule(&Gram, static_cast<int>(igram), static_cast<int>(j), wTrace, 0, nullptr, 1, 1, 1);
  return 0;
}
