#pragma once
// A grammar built by hand through the encoder, for the tests of matching, rewriting
// and candidate selection: terminals a b c d x y, subgrammars of chosen types, and
// rules written as their two arguments. Items print back as their symbol names.

#include <deque>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/compiled_grammar.h"
#include "grammar/encoder.h"
#include "grammar/flags.h"
#include "grammar/grammar_spaces.h"
#include "grammar/item_printer.h"
#include "grammar/rule_offsets.h"
#include "grammar/terminals.h"
#include "grammar/variables.h"
#include "scripts/script_lines.h"
#include "tests/support/qm_test.h"

class GrammarTest : public QmTest {
 protected:
  void SetUp() override {
    QmTest::SetUp();
    TEH[wAlphabet]->SetText(MR("a b c d x y\r"));
    ASSERT_EQ(CompileAlphabet(), OK);
    ASSERT_EQ(GetVariableSpace(), OK);
    ASSERT_EQ(GetFlagSpace(), OK);
    ASSERT_EQ(GetScriptSpace(), OK);
    TEH[wTrace]->SetText("");
  }
  void TearDown() override {
    for (TokenArray& a : items_) MyDisposeHandle(&a);
    ReleaseGrammarSpace();
    QmTest::TearDown();
  }

  // A grammar with one subgrammar per type given, each with room for kRules rules.
  static constexpr int kRules = 8;
  void MakeGrammar(std::vector<int32_t> types) {
    const int n = static_cast<int>(types.size());
    Gram.p_subgram = GiveSpaceFor<SubgramRec>(n + 1);
    for (int i = 0; i <= n; ++i) (*Gram.p_subgram)[i] = SubgramRec{};
    Gram.number_gram = n;
    MaxGram = n;
    MaxRul = kRules;
    for (int i = 1; i <= n; ++i) {
      SubgramRec& sub = (*Gram.p_subgram)[i];
      sub.type = types[static_cast<std::size_t>(i - 1)];
      sub.seed = -1;
      sub.p_rule = GiveSpaceFor<RuleRec>(kRules + 1);
      for (int r = 0; r <= kRules; ++r) (*sub.p_rule)[r] = RuleRec{};
    }
  }

  // Appends the rule left --> right (UTF-8 texts) to subgrammar igram; its number.
  int AddRule(int igram, const std::string& left, const std::string& right, int32_t weight = 127, int16_t mode = 1) {
    SubgramRec& sub = (*Gram.p_subgram)[igram];
    const int irul = ++sub.number_rule;
    RuleRec& rule = (*sub.p_rule)[irul];
    rule.weight = rule.currweight = weight;
    rule.mode = mode;
    rule.operator_ = 1;
    rule.p_leftarg = EncodeText(left, kLeftArgumentText, igram, irul, &rule.p_leftcontext, &rule.p_rightcontext,
                                &rule.metavariable, &rule.p_leftflag);
    rule.p_rightarg = EncodeText(right, kRightArgumentText, igram, irul, nullptr, nullptr, nullptr, &rule.p_rightflag);
    EXPECT_NE(rule.p_leftarg, nullptr) << left;
    EXPECT_NE(rule.p_rightarg, nullptr) << right;
    if (rule.p_leftarg != nullptr && rule.p_rightarg != nullptr) {
      FindLeftoffset(rule.p_leftarg, rule.p_rightarg, &rule.leftoffset, &rule.leftnegcontext);
      rule.rightoffset = FindRightoffset(rule.p_leftarg, rule.p_rightarg);
    }
    return irul;
  }
  static RuleRec& Rule(int igram, int irul) { return (*(*Gram.p_subgram)[igram].p_rule)[irul]; }

  // An item encoded from UTF-8 text, freed with the test.
  TokenArray Item(const std::string& text) {
    TokenArray a = EncodeText(text, kItemText, 0, 0, nullptr, nullptr, nullptr, nullptr);
    items_.push_back(a);
    return a;
  }
  // A work string encoded from UTF-8 text in a handle of its own, freed with the test.
  TokenArray* Work(const std::string& text) {
    return Own(EncodeText(text, kItemText, 0, 0, nullptr, nullptr, nullptr, nullptr));
  }
  // A handle the test owns (freed with it).
  TokenArray* Own(TokenArray a) {
    items_.push_back(a);
    return &items_.back();
  }

  // The symbols of an array by name, blank-separated; other pairs as "T<code>:<value>".
  static std::string Text(TokenArray a) {
    if (a == nullptr) return "null";
    std::string out;
    const int32_t words = HandleCount(a);
    for (int32_t i = 0; i + 1 < words; i += 2) {
      const int32_t code = (*a)[i], value = (*a)[i + 1];
      if (code == -1 && value == -1) break;
      if (!out.empty()) out += ' ';
      if (code == T3 && value >= 0 && value < Jvok && (*p_Vok)[value] != nullptr)
        out += *(*p_Vok)[value];
      else if (code == T4 && value >= 1 && value <= Jvar && (*p_Var)[value] != nullptr)
        out += *(*p_Var)[value];
      else
        out += "T" + std::to_string(code) + ":" + std::to_string(value);
    }
    return out;
  }
  static std::string Trace() { return U8(WindowText(wTrace)); }
  // An item printed as the Data window shows it (UTF-8).
  static std::string Printed(TokenArray* s) {
    TEH[wData]->SetText("");
    TokenArray scratch = nullptr;
    EXPECT_EQ(PrintArg(0, 0, 0, 0, 0, 0, stdout, wData, &scratch, s), OK);
    MyDisposeHandle(&scratch);
    return U8(WindowText(wData));
  }

 private:
  static TokenArray EncodeText(const std::string& utf8, int kind, int igram, int irul, Hdl<RemoteContext>* p_left,
                               Hdl<RemoteContext>* p_right, char* p_wild, Hdl<FlagOp>* p_flags) {
    const std::string text = MR(utf8);
    if (text.empty()) {
      TokenArray a = GiveSpaceFor<int32_t>(2);
      (*a)[0] = (*a)[1] = -1;
      return a;
    }
    const char* start = text.c_str();
    const char* end = start + text.size() - 1;
    int status = 0;
    const int loose = kind == kItemText ? 1 : 0;
    return Encode(loose, igram, irul, &start, &end, p_left, p_right, p_wild, kind, p_flags, 0, &status);
  }

  std::deque<TokenArray> items_;
};
