#include <string>
#include <vector>

#include "core/constants.h"
#include "core/memory.h"
#include "core/metronome_settings.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/compiled_grammar.h"
#include "grammar/encoder.h"
#include "grammar/flags.h"
#include "grammar/k_parameters.h"
#include "grammar/master_slave.h"
#include "grammar/terminals.h"
#include "grammar/time_patterns.h"
#include "grammar/variables.h"
#include "midi/note_names.h"
#include "scripts/script_lines.h"
#include "tests/grammar/token_dump.h"
#include "tests/support/qm_test.h"

namespace {

// Terminals _ - a b ab c (indexes 0 to 5), the homomorphism mirror (a <-> b, C4 to
// D4) and the time pattern t1.
class Encoder : public MirrorAlphabetTest {
 protected:
  static void ClearTrace() { TEH[wTrace]->SetText(""); }
  static std::string Trace() { return U8(WindowText(wTrace)); }

  // A grammar of one subgrammar of the given type with room for three rules.
  static void MakeGrammar(int32_t type) {
    Gram.p_subgram = GiveSpaceFor<SubgramRec>(2);
    (*Gram.p_subgram)[0] = (*Gram.p_subgram)[1] = SubgramRec{};
    Gram.number_gram = 1;
    (*Gram.p_subgram)[1].type = type;
    Hdl<RuleRec> rules = GiveSpaceFor<RuleRec>(4);
    for (int i = 0; i < 4; ++i) (*rules)[i] = RuleRec{};
    (*Gram.p_subgram)[1].p_rule = rules;
  }
  static RuleRec& Rule(int r) { return (*(*Gram.p_subgram)[1].p_rule)[r]; }

  Encoding e;
};

struct Case {
  const char* text;
  const char* tokens;
};

TEST_F(Encoder, TokensOfTheItemSyntax) {
  const Case cases[] = {
      // A line naming a linked document holds no item.
      {"-gr.mygrammar a", ""},
      // The longest terminal wins and reading goes on right after it.
      {"abc", "T3:4 T3:5"},
      {"aab a", "T3:2 T3:4 T3:2"},
      {"- _ a_", "T3:1 T3:0 T3:2 T3:0"},
      // Tempo signs and their numbers; numbers wrap at 2^32.
      {"**2 *2 /3 \\4", "T0:24 T1:0 T1:2 T0:21 T1:0 T1:2 T0:11 T1:0 T1:3 T0:25 T1:0 T1:4"},
      {"3/4 * 5", "T1:0 T1:3 T0:11 T1:0 T1:4 T0:21 T1:0 T1:5"},
      {"4294967295 4294967296", "T1:1 T1:2147483647 T1:0 T1:0"},
      // Ties: "&" right after a symbol, and any other "&".
      {"C4& &C4", "T25:60 T0:18 T0:19 T25:60"},
      // Notes from key 0 to key 127; a note name followed by a digit is no note.
      {"C00 G9 <<G9>>", "T25:0 T25:127 T7:16511"},
      {"C45 <<C45>>", "T4:1 T7:6"},
      {"a&b", "T3:2 T0:18 T3:3"},
      // Wildcards: ?0 to ?32, and the bare "?".
      {"?0 ? ?32", "T6:0 T0:1 T6:32"},
      // Synchronisation tags and out-time objects.
      {"<<W64>> <<W0>> ‹‹W3››", "T8:64 T8:0 T8:3"},
      {"<<C4>> <<a>> << a b >>", "T7:16444 T7:2 T7:4"},
      // Homomorphisms, time patterns, polymetric signs and the start symbol.
      {"mirror a t1", "T5:0 T3:2 T9:0"},
      {"{a,b} … ! ; + . •", "T0:12 T3:2 T0:14 T3:3 T0:13 T0:17 T0:20 T0:5 T0:3 T0:7 T0:7"},
      {"S #a", "T0:10 T0:2 T3:2"},
      // Empty-argument words are skipped; a comment ends an item.
      {"nil a lambda", "T3:2"},
      {"a [b] c", "T3:2"},
      {"a // b", "T3:2"},
      {"a ¬\r b", "T3:2 T3:3"},
  };
  for (const Case& c : cases) EXPECT_EQ(e.Run(c.text), c.tokens) << c.text;
  EXPECT_EQ(Trace(), "");
}

// The notes are those of the convention in force when the text is read, however
// often it changes.
TEST_F(Encoder, NotesOfTheConventionInForce) {
  struct NoteCase {
    int convention;
    const char* text;
    const char* tokens;
  } cases[] = {
      {FRENCH, "do3 si#3 <<sol#000>>", "T25:60 T25:60 T7:16392"},
      {ENGLISH, "C4 B#4 <<G#00>>", "T25:60 T25:60 T7:16392"},
      {KEYS, "key#60 key#127 <<key#8>>", "T25:60 T25:127 T7:16392"},
      {INDIAN, "sa4 ni#4 <<dhak00>>", "T25:60 T25:60 T7:16392"},
      {FRENCH, "la3 <<do3>>", "T25:69 T7:16444"},
      {ENGLISH, "A4 a", "T25:69 T3:2"},
  };
  for (const NoteCase& c : cases) {
    NoteConvention = c.convention;
    EXPECT_EQ(e.Run(c.text), c.tokens) << c.text;
  }
  NoteConvention = ENGLISH;
  EXPECT_EQ(Trace(), "");
}

TEST_F(Encoder, VariablesAndTheirProlongations) {
  e.kind = kRightArgumentText;
  e.loose = 0;
  EXPECT_EQ(e.Run("A |x y| A__ Sa |A|"), "T4:1 T4:2 T4:1 T3:0 T3:0 T4:3 T4:1");
  ASSERT_EQ(Jvar, 3);
  EXPECT_STREQ(*(*p_Var)[2], "x y");
  EXPECT_STREQ(*(*p_Var)[3], "Sa");
  EXPECT_EQ((*p_VarStatus)[1], kVarInRightArg);
  e.kind = kLeftArgumentText;
  EXPECT_EQ(e.Run("A"), "T4:1");
  EXPECT_EQ((*p_VarStatus)[1], kVarInLeftArg | kVarInRightArg);

  // Many variables grow the table.
  std::string many;
  for (int i = 0; i < 40; ++i) many += "V" + std::to_string(i) + " ";
  e.Run(many);
  EXPECT_EQ(Jvar, 43);
  EXPECT_GE(MaxVar, 44);

  const Case refused[] = {
      {"lower", "\rVariable must start with uppercase character or ‘|’. Can't make sense of “lower”"
                "\rMay be unknown terminal symbol, time-pattern or incorrect note convention?"},
      {"RND", "Misplaced ‘RND’: it should be placed immediately after the weight"},
      {"||", "Variable name can't be empty. (May be you forgot a space before ‘-->’)"},
      {"|open", "Missing closing ‘|’ after variable “open”\r"},
  };
  for (const Case& c : refused) {
    ClearTrace();
    EXPECT_EQ(e.Run(c.text), "null") << c.text;
    EXPECT_EQ(Trace(), c.tokens) << c.text;
  }
  EXPECT_EQ(Jvar, 43);
  ClearTrace();
  const std::string longName(200, 'L');
  EXPECT_EQ(e.Run(longName), "null");
  EXPECT_EQ(Trace(), "Max 199 chars in variable! Can't accept “" + longName.substr(0, 199) + "…”");
  EXPECT_EQ(e.Run(longName.substr(0, 199)), "T4:44");
}

TEST_F(Encoder, RefusedTextAndItsMessages) {
  const Case cases[] = {
      {"?33", "Maxi 32 wildcards!\r§§§ Error code 28: 'n' is too high in '?n' metavariable\r"},
      {"<<W65>>", "Tag '<<W65>>' inacceptable.  Not more than 64 tags allowed\r§§§ Error code 42: incorrect tag\r"},
      {"<<Wx>>", "Expecting integer in synchonization tag '<<Wx>>'\r§§§ Error code 42: incorrect tag\r"},
      {"<<W5>", "Expecting ‘>’ after ‘synchronization tag’. Found ‘’ (ASCII 0) instead.\r"
                "§§§ Error code 41: weight misplaced or incorrect <<out-time object>>\r"},
      {"<a", "Expecting ‘<’ after ‘<’. Found ‘a’ instead.\r"
             "§§§ Error code 41: weight misplaced or incorrect <<out-time object>>\r"},
      {"<<1a>>", "Terminal <<…>> starts with incorrect character ‘1’\r"
                 "§§§ Error code 27: terminal symbol contains unwanted character\r"},
      {"<<a-b>>", "Terminal <<a…>> contains incorrect character ‘-’\r"
                  "§§§ Error code 27: terminal symbol contains unwanted character\r"},
      {"<<ab", "§§§ Error code 11: incorrect terminal\r"},
      {">", "Found illegal character ‘>’…\r"},
      {"/f/ a", "Slash is used to denote flags in grammar rules only!\r"},
      {"(a)", "Remote context should only be in left argument of grammar rule. May be misspelled "
              "‘_goto’,‘_failed’,‘_chan’…\r"},
      {"'abc", "Missing single quote for terminal 'abc…\r§§§ Error code 11: incorrect terminal\r"},
      {"~", "Can't accept ‘~’\r§§§ Error code 55: Incorrect character in argument\r"},
      {"(= a b) (: a a)", "§§§ Error code 17: slave has no reference (may be incorrect homomorphism in alphabet)\r"},
  };
  for (const Case& c : cases) {
    ClearTrace();
    EXPECT_EQ(e.Run(c.text), "null") << c.text;
    EXPECT_EQ(Trace(), c.tokens) << c.text;
  }
  ClearTrace();
  e.kind = kLeftArgumentText;
  e.loose = 0;
  EXPECT_EQ(e.Run("a [comment]"), "null");
  EXPECT_EQ(Trace(), "Misplaced comment in left argument\r");
}

TEST_F(Encoder, LengthLimitsOfNames) {
  // Thirty characters are accepted, thirty-one refused: flags, <<terminals>>, quoted terminals.
  e.kind = kRightArgumentText;
  e.loose = 0;
  const std::string f30(30, 'f');
  EXPECT_EQ(e.Run("/" + f30 + "/ a"), "T3:2");
  EXPECT_EQ(e.Run("/" + f30 + "g/ a"), "null");
  EXPECT_EQ(Trace(), "Max flag length: 30 chars!\r§§§ Error code 4: flag name too long\r");

  ClearTrace();
  e.kind = kItemText;
  e.loose = 1;
  const std::string t30(30, 't');
  EXPECT_EQ(e.Run("<<" + t30 + ">>"), "T7:6");
  EXPECT_EQ(e.Run("<<" + t30 + "u>>"), "null");
  EXPECT_EQ(Trace(), "Terminal <<" + t30 + "…>> is too long. Max length: 30 chars.\r"
                     "§§§ Error code 22: terminal name too long\r");

  ClearTrace();
  const std::string q28(28, 'q');
  EXPECT_EQ(e.Run("'" + q28 + "'"), "T3:7");
  EXPECT_EQ(U8(*(*p_Vok)[7]), "'" + q28 + "'");
  EXPECT_EQ(e.Run("'" + q28 + "q'"), "null");
  EXPECT_EQ(Trace(), "Terminal '" + q28 + "q…' is too long. Max length: 30 chars.\r"
                     "§§§ Error code 22: terminal name too long\r");
  // The new terminals were appended to the alphabet.
  EXPECT_NE(WindowText(wAlphabet).find("\r" + t30), std::string::npos);
}

TEST_F(Encoder, RemoteContextsOfALeftArgument) {
  e.kind = kLeftArgumentText;
  e.loose = 0;
  EXPECT_EQ(e.Run("#(a) b (c)"), "T3:3");
  ASSERT_NE(e.left, nullptr);
  ASSERT_NE(e.right, nullptr);
  EXPECT_EQ((*e.left)->positive, 0);
  EXPECT_EQ(Dump((*e.left)->p_context), "T3:2");
  EXPECT_EQ((*e.right)->positive, 1);
  EXPECT_EQ(Dump((*e.right)->p_context), "T3:5");
  // A line continuation between them parts the hash from the bracket.
  EXPECT_EQ(e.Run("# ¬\r(a) b"), "T0:2 T3:3");
  ASSERT_NE(e.left, nullptr);
  EXPECT_EQ((*e.left)->positive, 1);

  // Signs and numbers before the symbol keep the first bracket a left context.
  EXPECT_EQ(e.Run("/f/ (a ?1) b"), "T3:3");
  ASSERT_NE(e.left, nullptr);
  EXPECT_EQ(e.right, nullptr);
  EXPECT_EQ(Dump((*e.left)->p_context), "T3:2 T6:1");
  EXPECT_EQ(e.wild, 1);

  // Nothing may follow the right context; a failed encoding leaves no context behind.
  e.Free();
  const int32_t before = MemoryUsed;
  ClearTrace();
  EXPECT_EQ(e.Run("#(a) b (c) d"), "null");
  EXPECT_EQ(Trace(), "Can't make sense of expression between parentheses. May be found incorrect grammar "
                     "procedure, performance control, or misplaced right context…\r");
  EXPECT_EQ(e.left, nullptr);
  EXPECT_EQ(e.right, nullptr);
  EXPECT_EQ(e.flags, nullptr);
  EXPECT_EQ(MemoryUsed, before);

  ClearTrace();
  EXPECT_EQ(e.Run("(a (b) c"), "null");
  EXPECT_EQ(Trace(), "Incorrect bracketting.\rError in left context!\r");
  // A context inside a context is refused: its inside is read as item text, which
  // takes no context. Nothing of either stays.
  ClearTrace();
  EXPECT_EQ(e.Run("((a) b) c"), "null");
  EXPECT_EQ(Trace(), "Remote context should only be in left argument of grammar rule. May be misspelled "
                     "‘_goto’,‘_failed’,‘_chan’…\rCan't encode remote context!\rError in left context!\r");
  EXPECT_EQ(e.left, nullptr);
  EXPECT_EQ(MemoryUsed, before);
  ClearTrace();
  EXPECT_EQ(e.Run("(a >) b"), "null");
  // Each message on a line of its own, also after one written without its line end.
  EXPECT_EQ(Trace(), "Found illegal character ‘>’…\rCan't encode remote context!\rError in left context!\r");
}

TEST_F(Encoder, MastersAndSlaves) {
  const Case cases[] = {
      {"(= A B) (: A B)", "T0:8 T2:0 T4:1 T4:2 T0:9 T0:8 T2:1 T0:9"},
      // A slave names its master by counting the masters back from itself.
      {"(= a) (= b) (: a)", "T0:8 T2:0 T3:2 T0:9 T0:8 T2:0 T3:3 T0:9 T0:8 T2:2 T0:9"},
      {"(= a) (= b) (: b)", "T0:8 T2:0 T3:2 T0:9 T0:8 T2:0 T3:3 T0:9 T0:8 T2:1 T0:9"},
      // Through a homomorphism, and a prolongation stays a prolongation.
      {"(= a b) mirror (: b a)", "T0:8 T2:0 T3:2 T3:3 T0:9 T5:0 T0:8 T2:1 T0:9"},
      {"(= a _) mirror (: b _)", "T0:8 T2:0 T3:2 T3:0 T0:9 T5:0 T0:8 T2:1 T0:9"},
      {"(= C4 a) mirror (: D4 b)", "T0:8 T2:0 T25:60 T3:2 T0:9 T5:0 T0:8 T2:1 T0:9"},
      // An empty master fits any slave, which keeps its content.
      {"(=) (: a b)", "T0:8 T2:0 T0:9 T0:8 T2:1 T3:2 T3:3 T0:9"},
      // A slave repeats the masters and slaves inside its master; its copy of them goes,
      // and the masters that stay are counted.
      {"(= a (= b) (: b)) (: a (= b) (: b))",
       "T0:8 T2:0 T3:2 T0:8 T2:0 T3:3 T0:9 T0:8 T2:1 T0:9 T0:9 T0:8 T2:2 T0:9"},
      {"(= a (= b) (: b)) (: a (= b) (: b)) (: a (= b) (: b)) (: b)",
       "T0:8 T2:0 T3:2 T0:8 T2:0 T3:3 T0:9 T0:8 T2:1 T0:9 T0:9 T0:8 T2:2 T0:9 T0:8 T2:2 T0:9 T0:8 T2:1 T0:9"},
  };
  for (const Case& c : cases) EXPECT_EQ(e.Run(c.text), c.tokens) << c.text;
  EXPECT_EQ(Trace(), "");

  // A master inside a slave's copy is not one: no slave may name it.
  EXPECT_EQ(e.Run("(= a (= b)) mirror (: b (= a)) (: a)"), "null");
  EXPECT_EQ(Trace(), "§§§ Error code 17: slave has no reference (may be incorrect homomorphism in alphabet)\r");
  ClearTrace();

  // A bracket without its marker, straight into Recode.
  TokenArray a = GiveSpaceFor<int32_t>(8);
  const int32_t words[] = {T0, kSignOpenBracket, T3, 2, T0, kSignCloseBracket, -1, -1};
  for (int i = 0; i < 8; ++i) (*a)[i] = words[i];
  int32_t length = 6;
  EXPECT_EQ(Recode(&length, &a), 18);
  MyDisposeHandle(&a);

  // More than 127 masters are refused.
  std::string masters;
  for (int i = 0; i < 128; ++i) masters += "(= a) ";
  ClearTrace();
  EXPECT_EQ(e.Run(masters), "null");
  EXPECT_EQ(Trace(), "§§§ Error code 40: too many parenthesis levels: increase ‘MAXLEVEL’\r");
}

TEST_F(Encoder, FlagLists) {
  e.kind = kLeftArgumentText;
  e.loose = 0;
  EXPECT_EQ(e.Run("/f/ /g=3/ /h < K5/ /i≠j/ /f-2/ a"), "T3:2");
  struct Op {
    int32_t flag, increment, value, kind, op;
    bool operator==(const Op&) const = default;
  };
  auto ops = [](Hdl<FlagOp> list) {
    std::vector<Op> v;
    for (; list != nullptr; list = (*list)->next)
      v.push_back({(*list)->flag, (*list)->increment, (*list)->value, (*list)->kind, (*list)->operator_});
    return v;
  };
  const int f = 1, g = 2, h = 3, i = 4, j = 5;
  EXPECT_EQ(ops(e.flags), (std::vector<Op>{{f, 0, 0, 0, 0}, {g, 0, 3, 0, 7}, {h, 0, 5, 1, 8}, {i, 0, j, 2, 12},
                                           {f, -2, 0, 0, 0}}));
  EXPECT_EQ(Jflag, 5);

  e.kind = kRightArgumentText;
  EXPECT_EQ(e.Run("a /f/ /g=2/ /h+3/ /j=K2/ /i=f/"), "T3:2");
  EXPECT_EQ(ops(e.flags), (std::vector<Op>{{f, 1, 0, 0, 0}, {g, 1, 2, 0, 13}, {h, 3, 0, 0, 0}, {j, 1, 2, 1, 13},
                                           {i, 1, f, 2, 13}}));

  // Refusals; values beyond 32 bits are refused, never wrapped.
  const Case refused[] = {
      {"/f<2/", "§§§ Error code 51: /flag/ incrementation or comparison should occur only in left argument of rule\r"},
      {"/f 3/", "§§§ Error code 52: Missing slash after /flag/\r"},
      {"/f=3", "§§§ Error code 52: Missing slash after /flag/\r"},
      {"/f+x/", "§§§ Error code 53: Incorrect integer value for /flag/ assignment or incrementation\r"},
      {"/f=2147483648/", "§§§ Error code 53: Incorrect integer value for /flag/ assignment or incrementation\r"},
      {"/f+99999999999/", "§§§ Error code 53: Incorrect integer value for /flag/ assignment or incrementation\r"},
      {"/f=K128/", "\r<K128> not accepted.  Range [1,127]"
                   "§§§ Error code 53: Incorrect integer value for /flag/ assignment or incrementation\r"},
      {"/f", "§§§ Error code 11: incorrect terminal\r"},
  };
  for (const Case& c : refused) {
    ClearTrace();
    EXPECT_EQ(e.Run(c.text), "null") << c.text;
    EXPECT_EQ(Trace(), c.tokens) << c.text;
    EXPECT_EQ(e.flags, nullptr) << c.text;
  }
}

TEST_F(Encoder, ProceduresAreRecordedInTheRule) {
  MakeGrammar(RNDtype);
  e.loose = 0;
  e.igram = 1;
  e.irul = 1;
  e.kind = kRightArgumentText;
  EXPECT_EQ(e.Run("_goto(2,3) _failed(1,1) _repeat(K4=3) _print a"), "T3:2");
  EXPECT_EQ(Rule(1).gotogram, 2);
  EXPECT_EQ(Rule(1).gotorule, 3);
  EXPECT_EQ(Rule(1).failedgram, 1);
  EXPECT_EQ(Rule(1).failedrule, 1);
  EXPECT_EQ(Rule(1).repeat, 3);
  EXPECT_EQ(Rule(1).repeatcontrol, 4);
  EXPECT_EQ(ParamInit[4], 3);
  EXPECT_EQ(Rule(1).tools[4 - 3], 2);
  EXPECT_EQ(Gram.hasprocedures, 1);
  EXPECT_EQ(NotQMCase[7], 1);
  e.kind = kLeftArgumentText;
  EXPECT_EQ(e.Run("_print _print a"), "T3:2");
  EXPECT_EQ(Rule(1).tools[4 - 3], 3);

  // The serial tools are controls; in a right argument they also mark the grammar.
  NotQMCase[7] = 0;
  e.kind = kRightArgumentText;
  EXPECT_EQ(e.Run("_retro a _rndseq b"), "T12:21 T3:2 T12:22 T3:3");
  EXPECT_EQ(NotQMCase[7], 1);

  ClearTrace();
  (*Gram.p_subgram)[1].type = SUBtype;
  EXPECT_EQ(e.Run("_goto(1,1) a"), "null");
  EXPECT_EQ(Trace(), "Can't accept rule procedure ‘_goto’, etc., in SUB or SUB1 or POSLONG subgrammar\r");
  (*Gram.p_subgram)[1].type = RNDtype;
  e.igram = 2;
  EXPECT_EQ(e.Run("_goto(1,1) a"), "null");

  // In an item a procedure other than the tempo ones is passed over.
  e.igram = e.irul = 0;
  e.kind = kItemText;
  e.loose = 1;
  EXPECT_EQ(e.Run("_pause a"), "T3:2");
  Pclock = Qclock = 1.;
  EXPECT_EQ(e.Run("_mm(90) a"), "T3:2");
  EXPECT_EQ(Qclock, 3.);
  EXPECT_EQ(Pclock, 2.);
  responder.ExpectAlert("Metronome cannot be set to negative value. ‘-60.0000’ not accepted");
  EXPECT_EQ(e.Run("_mm(-60) a"), "null");
  EXPECT_EQ(Pclock, 2.);
  EXPECT_EQ(e.Run("_smooth a"), "T3:2");
  EXPECT_EQ(Nature_of_time, 0);
}

TEST_F(Encoder, PerformanceControlTokens) {
  EXPECT_EQ(e.Run("_vel(K5) _staccato(K2) _chan(3) _legato(20) _transpose(1.5) _transpose(-3)"),
            "T11:133 T20:-130 T10:3 T20:20 T26:150 T26:-300");
  EXPECT_EQ(e.Run("_keymap(C4,0,D4,127) _tempo(3/2) _tempo(1.5) _retro _rest _switchon(64,3)"),
            "T37:60 T37:16318 T43:3 T43:2 T43:3 T43:2 T12:21 T0:17 T17:448");
  EXPECT_EQ(e.Run("_velcont _transcont _panofixed _clockseed _ordseq"), "T12:1 T12:29 T12:18 T12:23 T12:24");
  EXPECT_EQ(WillRandomize, 1);
  EXPECT_EQ(e.Run("_mod(100) _pitchbend(-200) _press(5) _volume(K7) _pitchrange(200) _rotate(-3) _srand(7)"),
            "T14:100 T15:-200 T16:5 T19:135 T21:200 T39:-3 T42:7");
  EXPECT_EQ(e.Run("_value(pitchbend,2) _keyxpand(C4,0.5) _keyxpand(K3=60,2) _valuecont(volume)"),
            "T35:256 T40:572 T40:387 T34:1");
  // In an item a K parameter's initial value is only its current value.
  EXPECT_EQ(ParamValue[3], 60);
  EXPECT_EQ(ParamInit[3], kNoParamValue);
  EXPECT_EQ(Trace(), "");

  // Script lines are kept once; a line that no check accepts is refused.
  EXPECT_EQ(e.Run("_script(Select all) _script( Select all )"), "T13:0 T13:0");
  EXPECT_EQ(Jscriptline, 1);
  e.g = 1;
  EXPECT_EQ(e.Run("_script(Select all)"), "T13:1");
  e.g = 0;
  EXPECT_EQ(e.Run("_script(Nonsense)"), "null");
  EXPECT_EQ(Trace(), ">>> Script aborted on: Nonsense\r");
  EXPECT_EQ(Jscriptline, 2);

  ClearTrace();
  EXPECT_EQ(e.Run("_ins(3)"), "null");
  EXPECT_EQ(Trace(), "\rYou probably forgot to create or load a ‘-cs’ instrument file\r"
                     "Instrument 3 was not found in the ‘-cs’ instrument file\r");

  // Controls are refused in a left argument; initial values of a grammar stay put.
  ClearTrace();
  e.kind = kLeftArgumentText;
  e.loose = 0;
  EXPECT_EQ(e.Run("_vel(5) a"), "null");
  EXPECT_EQ(Trace(), "\r‘_vel should not appear in the left argument of a rule’");
  e.kind = kRightArgumentText;
  EXPECT_EQ(e.Run("_vel(K5=64) a"), "T11:133 T3:2");
  EXPECT_EQ(ParamInit[5], 64);
  EXPECT_EQ(e.Run("_vel(K5=64) a"), "T11:133 T3:2");
  ClearTrace();
  EXPECT_EQ(e.Run("_vel(K5=70) a"), "null");
  EXPECT_EQ(Trace(), "\rInitial value of ‘<K5>’ already set to 64…");
}

TEST_F(Encoder, TempoSignsRefuseZero) {
  // A zero speed or scale would divide by zero when the item is timed.
  const Case cases[] = {
      {"/0 a", "Can't accept ‘/0’: a tempo or speed value must be positive\r"},
      {"**0 a", "Can't accept ‘**0’: a tempo or speed value must be positive\r"},
      {"*0 a", "Can't accept ‘*0’: a tempo or speed value must be positive\r"},
      {"* 00 a", "Can't accept ‘*0’: a tempo or speed value must be positive\r"},
      {"\\0 a", "Can't accept ‘\\0’: a tempo or speed value must be positive\r"},
      {"3/0 a", "Can't accept ‘/0’: a tempo or speed value must be positive\r"},
      {"/4294967296 a", "Can't accept ‘/0’: a tempo or speed value must be positive\r"},
  };
  for (const Case& c : cases) {
    ClearTrace();
    EXPECT_EQ(e.Run(c.text), "null") << c.text;
    EXPECT_EQ(Trace(), c.tokens) << c.text;
  }
  EXPECT_EQ(e.Run("0 /1 *10"), "T1:0 T1:0 T0:11 T1:0 T1:1 T0:21 T1:0 T1:10");
}

TEST_F(Encoder, TempoSignsNeedTheirNumber) {
  // A "*" that names no homomorphism, and the backslash, are tempo signs whatever
  // follows them: the next token must be their number.
  const std::string star = "Can't accept ‘*’ without a number: a tempo or speed sign must be followed by its value\r";
  const Case cases[] = {
      {"* * a", star.c_str()},
      {"* a", star.c_str()},
      {"a *", star.c_str()},
      {"** a", star.c_str()},
      {"* /2 a", star.c_str()},
      {"\\ a", "Can't accept ‘\\’ without a number: a tempo or speed sign must be followed by its value\r"},
  };
  for (const Case& c : cases) {
    ClearTrace();
    EXPECT_EQ(e.Run(c.text), "null") << c.text;
    EXPECT_EQ(Trace(), c.tokens) << c.text;
  }
  // Separators may stand between a sign and its number.
  EXPECT_EQ(e.Run("* 2 a \\ 3 b"), "T0:21 T1:0 T1:2 T3:2 T0:25 T1:0 T1:3 T3:3");
}

TEST_F(Encoder, TheUserMayStopAnEncoding) {
  CompileOn = 1;
  EventState = ABORT;
  EXPECT_EQ(e.Run("a b"), "null");
  EXPECT_EQ(e.status, ABORT);
  EventState = NO;
  CompileOn = 0;
  EXPECT_EQ(e.Run("a b"), "T3:2 T3:3");
  EXPECT_EQ(e.status, 1);
}

}  // namespace
