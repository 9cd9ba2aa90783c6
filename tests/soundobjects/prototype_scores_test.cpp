// A prototype's Csound score: its text compiled into score lines with their dates in
// ms, its errors told in the compiler's words, and its lines written back as text.

#include <string>
#include <vector>

#include "core/window_table.h"
#include "soundobjects/csound_instruments.h"
#include "soundobjects/prototype_csound_scores.h"
#include "tests/soundobjects/prototype_fixture.h"

namespace {

class PrototypeScores : public PrototypeTest {
 protected:
  void SetUp() override {
    PrototypeTest::SetUp();
    MakePrototypes();
    iProto = 0;
  }
  int Compile(const std::string& text, int32_t j = 2) {
    MyDisposeHandle(&(*pp_CsoundScoreText)[j]);
    if (!text.empty()) (*pp_CsoundScoreText)[j] = Text(MR(text));
    (*p_CompiledCsoundScore)[j] = 0;
    int lengthening = 0;
    return CompileObjectScore(j, &lengthening);
  }
  // (start date from the object's start, duration) of each score line.
  std::vector<std::pair<int32_t, double>> Lines(int32_t j = 2) {
    std::vector<std::pair<int32_t, double>> v;
    int32_t t = 0;
    for (int32_t i = 0; i < (*p_CsoundSize)[j]; ++i) {
      t += (*(*pp_CsoundTime)[j])[i];
      v.emplace_back(t, (*(*pp_CsoundScore)[j])[i].duration);
    }
    return v;
  }
  int32_t Instrument(int32_t i, int32_t j = 2) { return (*(*pp_CsoundScore)[j])[i].instr; }
};

TEST_F(PrototypeScores, DatesAndDurationsAtTheScoresTempo) {
  const struct {
    const char* text;
    std::vector<std::pair<int32_t, double>> lines;
  } cases[] = {
      {"i1 0 1\r", {{0, 1000.}}},
      {"t 0 120\ri1 0 1\r", {{0, 500.}}},
      {"i1 0 1\rt 0 120\ri1 1 1\r", {{0, 1000.}, {500, 500.}}},   // the tempo applies after it
      {"i1 2 1\ri1 0 1\r", {{0, 1000.}, {2000, 1000.}}},           // sorted by date
      {"; a comment\r// another\ri1 0 0,5 ; the rest\re\r; end\r", {{0, 500.}}},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(Compile(k.text), OK) << k.text << Trace();
    EXPECT_EQ(Lines(), k.lines) << k.text;
    EXPECT_NE((*p_Type)[2] & kCsoundScoreKind, 0) << k.text;
  }
  EXPECT_FLOAT_EQ((*p_CsoundTempo)[2], 60.f);
  EXPECT_EQ(Compile("t 0 120\ri1 0 1\r"), OK);
  EXPECT_FLOAT_EQ((*p_CsoundTempo)[2], 120.f);
  // With the default slot only, any instrument number compiles; a forced one replaces it.
  EXPECT_EQ(Compile("i7 0 1\r"), OK);
  EXPECT_EQ(Instrument(0), 7);
  (*p_CsoundInstr)[2] = 3;
  EXPECT_EQ(Compile("i1 0 1\ri2 1 1\r"), OK);
  EXPECT_EQ(Instrument(0), 3);
  EXPECT_EQ(Instrument(1), 3);
  (*p_CsoundInstr)[2] = 0;
  // An empty text clears the lines and the Csound kind.
  EXPECT_EQ(Compile(""), OK);
  EXPECT_EQ((*p_CsoundSize)[2], 0);
  EXPECT_EQ((*p_Type)[2] & kCsoundScoreKind, 0);
}

TEST_F(PrototypeScores, ErrorsAreToldAndLeaveNoLines) {
  const struct {
    const char* text;
    std::vector<std::string> alerts;
  } cases[] = {
      {"e\ri1 0 1\r", {"Unwanted events have been found beyond end of score"}},
      {"f1 0 8 10 1\r", {"Opcode 'f' (table definition) is not supported in this version"}},
      {"x1\r", {"Csound score line must start with 'i', 'f', 't' or a semi-colon. Can't accept x"}},
      {"t 1 60\r", {"QM2 can't compile this Csound score: argument following ‘t’ should be 0. Can't accept 1.00"}},
      {"t 0 0\r", {"Incorrect Csound score: 2nd argument following ‘t’ should be positive. Can't accept 0.00"}},
      {"t 0 60 1\r", {"QM2 can't compile this Csound score: more than 2 arguments following ‘t’"}},
      {"i1 0 -1\r", {"Can't compile Csound score because a negative duration was found.\r(3d argument)"}},
      {"i1 0\r",
       {"Default Csound instrument requires at least 3 arguments whereas the score is supplying 2 ones",
        "You probably forgot to create or load a ‘-cs’ instrument file"}},
  };
  for (const auto& k : cases) {
    for (const std::string& a : k.alerts) responder.ExpectAlert(a);
    EXPECT_EQ(Compile(k.text), 0) << k.text;
    EXPECT_EQ((*p_CsoundSize)[2], 0) << k.text;
    EXPECT_EQ((*p_CompiledCsoundScore)[2], 0) << k.text;
  }
}

TEST_F(PrototypeScores, CompiledLinesWrittenBackAsText) {
  ASSERT_EQ(Compile("t 0 120\ri1 1 0,5 3\ri1 0 2\r"), OK);
  const auto lines = Lines();
  ASSERT_EQ(DeCompileObjectScore(2), OK) << Trace();
  EXPECT_EQ(iProto, 2);
  const std::string text = U8(WindowText(wPrototypes7));
  EXPECT_EQ(text.substr(0, 9), "t 0 120\ri");
  EXPECT_NE(text.find("i1 0 2 "), std::string::npos) << text;
  EXPECT_NE(text.find("i1 1 0.50 3 "), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 3), "\re\r");
  // Stored as the prototype's text and compiled again: the same lines.
  ASSERT_NE((*pp_CsoundScoreText)[2], nullptr);
  EXPECT_EQ(Lines(), lines);
}

}  // namespace
