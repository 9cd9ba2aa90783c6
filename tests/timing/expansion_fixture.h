#pragma once
// The fixture of the expansion and timing tests: an alphabet of the terminals a to
// l (indexes 2 to 13), items encoded from UTF-8 text, and expanded items written
// back in the item syntax's signs: a tempo marker pair as "*s/v" ("**n" for an
// inverse scale, "\n" for an inverse speed), symbols by name.

#include <list>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/text_layer.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/item_printer.h"
#include "grammar/terminals.h"
#include "platform/text_engine.h"
#include "tests/grammar/token_dump.h"
#include "tests/support/qm_test.h"

class ExpansionTest : public QmTest {
 protected:
  void SetUp() override {
    QmTest::SetUp();
    TEH[wAlphabet]->SetText(MR("a b c d e f g h i j k l\r"));
    ASSERT_EQ(CompileAlphabet(), OK);
    TEH[wTrace]->SetText("");
  }
  void TearDown() override {
    for (TokenArray& a : made_) MyDisposeHandle(&a);
    encodings_.clear();
    QmTest::TearDown();
  }

  // The encoded item of a text, kept for the test.
  TokenArray Encoded(const std::string& utf8) {
    Encoding& e = encodings_.emplace_back();
    e.Run(utf8);
    EXPECT_NE(e.result, nullptr) << utf8 << "\n" << U8(WindowText(wTrace));
    return e.result;
  }

  // The item as the play road hands it to the expansion: printed in token-buffer mode.
  TokenArray Flat(const std::string& utf8) {
    TokenArray item = Encoded(utf8);
    TokenArray out = nullptr;
    EXPECT_EQ(PrintArg(0, 0, 0, 0, 0, 1, stdout, -1, &out, &item), OK);
    made_.push_back(out);
    return out;
  }

  // A token array made of the given pairs, ended by the end pair.
  TokenArray Tokens(std::vector<int32_t> pairs) {
    pairs.push_back(-1);
    pairs.push_back(-1);
    TokenArray a = GiveSpaceFor<int32_t>(static_cast<int64_t>(pairs.size()));
    for (std::size_t i = 0; i < pairs.size(); ++i) (*a)[i] = pairs[i];
    made_.push_back(a);
    return a;
  }

  // A handle the test owns.
  TokenArray* Own(TokenArray a) {
    made_.push_back(a);
    return &made_.back();
  }

  static std::string Trace() { return U8(WindowText(wTrace)); }

  // The pairs of an array up to its end pair, in signs.
  static std::string Text(TokenArray a) {
    if (a == nullptr) return "null";
    std::string out;
    const int32_t words = HandleCount(a) - HandleCount(a) % 2;
    auto number = [&](int32_t i) {
      return std::to_string(static_cast<long long>(NumberValue((*a)[i + 1], (*a)[i + 3])));
    };
    for (int32_t i = 0; i + 1 < words; i += 2) {
      const int32_t c = (*a)[i], v = (*a)[i + 1];
      if (c == -1 && v == -1) break;
      std::string t;
      if (c == T0 && (v == kSignScale || v == kSignInverseScale) && i + 5 < words) {
        t = (v == kSignScale ? "*" : "**") + number(i + 2);
        i += 4;
        if (i + 7 < words && (*a)[i + 2] == T0 && ((*a)[i + 3] == kSignSpeed || (*a)[i + 3] == kSignInverseSpeed)) {
          t += ((*a)[i + 3] == kSignSpeed ? "/" : "\\") + number(i + 4);
          i += 6;
        }
      } else if (c == T0 && (v == kSignSpeed || v == kSignInverseSpeed) && i + 5 < words) {
        t = (v == kSignSpeed ? "/" : "\\") + number(i + 2);
        i += 4;
      } else if (c == T0 && (v == kSignOpenBrace || v == kSignBufferOpen)) {
        t = "{";
      } else if (c == T0 && (v == kSignCloseBrace || v == kSignBufferClose)) {
        t = "}";
      } else if (c == T0 && v == kSignComma) {
        t = ",";
      } else if (c == T0 && v == kSignPeriod) {
        t = ".";
      } else if (c == T3 && v >= 0 && v < Jvok && (*p_Vok)[v] != nullptr) {
        t = *(*p_Vok)[v];
      } else {
        t = "T" + std::to_string(c) + ":" + std::to_string(v);
      }
      if (!out.empty()) out += ' ';
      out += t;
    }
    return out;
  }

 private:
  std::list<Encoding> encodings_;
  std::list<TokenArray> made_;
};
