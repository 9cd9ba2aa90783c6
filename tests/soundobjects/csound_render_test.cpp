// The scores the writer makes are rendered by the csound program, against the small
// orchestra of the tests, without an error.

#include <string>

#include "tests/soundobjects/csound_fixture.h"
#include "timing/score_sections.h"

namespace {

// Has the csound program itself perform complete scores, which shows that the statements are
// accepted and not merely that their text is as expected. Each test opens a score, writes tempo
// and notes or score lines, ends the section and closes the score before ExpectRendered passes the
// file to Render. The close has to come first, because the score appears under its own name only
// then. Without the program the tests are skipped.
class CsoundRender : public CsoundTest {
 protected:
  void SetUp() override {
    CsoundTest::SetUp();
    program = ProgramOnPath("csound");
  }
  // Renders the score without sound output; csound's exit status and what it printed.
  int Render(const std::string& score, std::string* output) const {
    return Run({program, "-n", std::string(QM_FIXTURES_DIR) + "/csound/test.orc", score}, output);
  }
  // A zero exit status is not taken as enough: the printed report must also count 0 errors in
  // performance and contain no "error:".
  void ExpectRendered(const std::string& name) {
    SCOPED_TRACE(name);
    std::string output;
    EXPECT_EQ(Render(ScorePath(name), &output), 0) << output;
    EXPECT_NE(output.find("0 errors in performance"), std::string::npos) << output;
    EXPECT_EQ(output.find("error:"), std::string::npos) << output;
  }

  std::string program;
};

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave only the helper and the test would go on.
#define REQUIRE_CSOUND()                                                                             \
  if (program.empty()) GTEST_SKIP() << "the csound program is not installed: the scores are not rendered"

TEST_F(CsoundRender, NotesWithVaryingControls) {
  REQUIRE_CSOUND();
  // Set before the score is opened, since this text goes into its header.
  TEH[wCsoundTables]->SetText("f1 0 4096 10 1\r");
  Hdl<Hdl<SequencePerformance>> perf = Performance();
  OpenScore("controls.sco");
  // A first performance: plain notes, then a volume and a pitchbend that vary along tables.
  ASSERT_EQ(WriteCsoundTempo(), OK);
  ASSERT_EQ(Note(perf, 60, 0, 500), OK);
  ASSERT_EQ(Note(perf, 64, 250, 750), OK);
  Vary(perf, IVOLUME, 0., 0., 1000, 1000, Table({{0, 20.}, {300, 127.}, {1000, 40.}}));
  Vary(perf, IPITCHBEND, 0., 0., 1000, 1000, Table({{0, 8191.5}, {500, 16383.}, {1000, 0.}}));
  ASSERT_EQ(Note(perf, 67, 1000, 2000), OK);
  ASSERT_EQ(Note(perf, 72, 1400, 1600), OK);   // within one segment of each table: no table
  ASSERT_EQ(EndCsoundScoreSection(), OK);
  // A second one, at another tempo, with strikes on one key.
  Pclock = 1.;
  // Two beats a second: the date 2000 ms is written as beat 4.
  Qclock = 2.;
  FunctionTable = 100;
  ASSERT_EQ(WriteCsoundTempo(), OK);
  Param(perf, 0, IVOLUME).active = Param(perf, 0, IPITCHBEND).active = 0;
  // The start at 2300 finds the key still sounding. With the strike-again argument at 1 it ends
  // the first note there, giving 2000 to 2300 and 2300 to 2800.
  for (const auto& [kind, date] : {std::pair{kNoteStart, 2000}, {kNoteStart, 2300}, {kNoteEnd, 2400}, {kNoteEnd, 2800}})
    ASSERT_EQ(CscoreWrite(1, kind, 1., date, 0, 62, 90, 0, 0, 16384 + 62, 0, perf), OK);
  ASSERT_EQ(EndCsoundScoreSection(), OK);
  CloseCsScore();
  ExpectRendered("controls.sco");
}

TEST_F(CsoundRender, TwoInstrumentsAndEveryLineEnd) {
  REQUIRE_CSOUND();
  ASSERT_EQ(ResizeCsoundInstrumentsSpace(2), OK);
  (*p_CsInstrumentIndex)[0] = 1;
  (*p_CsInstrumentIndex)[1] = 2;
  (*p_CsPitchFormat)[1] = CPS;
  (*p_CsInstrument)[1].iargmax = 7;
  (*p_CsInstrument)[1].pitchbendrange = 200.;
  (*p_CsPitchBendStartIndex)[1] = (*p_CsPitchBendEndIndex)[1] = -1;
  Points(0, IVOLUME, {0., 64., 127., 0., 64.3, 127.});   // falls back to straight segments
  // Line ends of CR, CR LF and LF, in that order.
  for (int format : {0, 1, 2}) {
    CsoundFileFormat = format;
    const std::string name = "lines" + std::to_string(format) + ".sco";
    Hdl<Hdl<SequencePerformance>> perf = Performance();
    OpenScore(name);
    ASSERT_EQ(WriteCsoundTempo(), OK);
    ASSERT_EQ(Note(perf, 69, 0, 400, 64, 2), OK);
    // Instrument 2 has no arguments for the bend and writes its pitch in cycles per second, so the
    // bend changes the frequency itself.
    Vary(perf, IPITCHBEND, 12000., 12000., 0, 2000, nullptr, 1);
    ASSERT_EQ(Note(perf, 69, 400, 800, 64, 2), OK);
    Vary(perf, IVOLUME, 0., 0., 0, 2000, Table({{0, 100.}, {1000, 10.}, {2000, 100.}}));
    // Starts earlier than the note written before it; Csound sorts the statements of a section by
    // time.
    ASSERT_EQ(Note(perf, 57, 0, 2000, 64, 1), OK);
    ASSERT_EQ(Note(perf, 45, 500, 1500, 64, 2), OK);
    ASSERT_EQ(EndCsoundScoreSection(), OK);
    CloseCsScore();
    ExpectRendered(name);
  }
}

TEST_F(CsoundRender, APrototypesScoreLines) {
  REQUIRE_CSOUND();
  MakePrototypes();
  GiveScore(a, {{0, 400.}, {400, 600.}});
  for (int32_t i = 0; i < 2; ++i) {
    Hdl<double>& args = (*(*pp_CsoundScore)[a])[i].h_param;
    // The handle must hold seven doubles before they are copied into it.
    ASSERT_EQ(MySetHandleSize(&args, 7 * sizeof(double)), OK);
    // The pitches are 8.00 and 8.02, two semitones apart, so the two lines differ.
    const double own[7] = {8.00 + 0.02 * i, 90., 45., 0., 8191.5, 12000., 0.};
    std::copy(own, own + 7, *args);
    (*(*pp_CsoundScore)[a])[i].nbparameters = 7;
  }
  Hdl<Hdl<SequencePerformance>> perf = Performance();
  OpenScore("lines.sco");
  ASSERT_EQ(WriteCsoundTempo(), OK);
  ASSERT_EQ(CscoreWrite(0, kScoreLine, 1., 0, 0, 0, 0, 0, 0, a, 0, perf), OK);
  // Covers exactly the second line, 400 to 1000 ms, so the first is written without a varying
  // volume.
  Vary(perf, IVOLUME, 0., 0., 400, 600, Table({{0, 90.}, {300, 127.}, {600, 30.}}));
  ASSERT_EQ(CscoreWrite(0, kScoreLine, 1., 400, 1, 0, 0, 0, 0, a, 0, perf), OK);
  ASSERT_EQ(EndCsoundScoreSection(), OK);
  CloseCsScore();
  ExpectRendered("lines.sco");
}

}  // namespace
