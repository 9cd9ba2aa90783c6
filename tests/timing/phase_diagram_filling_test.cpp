#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/app_hooks.h"
#include "core/display_settings.h"
#include "core/messages.h"
#include "core/metronome_settings.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/alphabet.h"
#include "grammar/compile_check.h"
#include "grammar/time_patterns.h"
#include "midi/note_names.h"
#include "platform/windows.h"
#include "soundobjects/prototype_store.h"
#include "tests/timing/expansion_fixture.h"
#include "timing/constraint_solver.h"
#include "timing/item_timing.h"
#include "timing/phase_columns.h"
#include "timing/phase_diagram.h"
#include "timing/phase_diagram_filling.h"

namespace {

// Items of the terminals a to l, every one a prototype with a MIDI code, filled
// into the phase diagram as the time-setting fills it.
class Filling : public ExpansionTest {
 protected:
  void SetUp() override {
    ExpansionTest::SetUp();
    GiveCodes();
  }
  // Every terminal a prototype with a MIDI code of 1000 ms.
  void GiveCodes() {
    ASSERT_EQ(ResizeObjectSpace(1, Jvok + Jpatt, 0), OK);
    for (int32_t j = 2; j < Jvok; ++j) {
      Hdl<MIDIcode> code = GiveSpaceFor<MIDIcode>(3);
      ASSERT_NE(code, nullptr);
      (*code)[0] = MIDIcode{0, 0x90, 0};
      (*code)[1] = MIDIcode{0, 60, 0};
      (*code)[2] = MIDIcode{0, 64, 0};
      (*pp_MIDIcode)[j] = code;
      (*p_MIDIsize)[j] = 3;
      (*p_Dur)[j] = (*p_Tref)[j] = 1000;
    }
  }
  void TearDown() override {
    ReleasePhaseDiagram(nmax, &lastcolumn);
    MyDisposeHandle(&legato);
    ExpansionTest::TearDown();
  }

  // Expands the item of a text and fills its diagram. The result of the filling.
  int Fill(const std::string& utf8) {
    ReleasePhaseDiagram(nmax, &lastcolumn);
    MyDisposeHandle(&legato);
    TokenArray* item = Own(nullptr);
    TokenArray encoded = Encoded(utf8);
    *item = GiveSpaceFor<int32_t>(HandleCount(encoded));
    CopyBuf(&encoded, item);
    double approx = 0.;
    const int r = PolyMake(item, &approx, 1);
    EXPECT_EQ(r, 1) << utf8;
    if (r != 1) return r;
    EXPECT_EQ(MakeEventSpace(&lastcolumn), OK);
    legato = GiveSpaceFor<int16_t>(Maxevent);
    return FillPhaseDiagram(*item, &kmax, &maxseq, &nmax, lastcolumn, approx, &bigitem, &legato);
  }

  // Fills tokens written by hand into a diagram sized for the item "a b c" (no
  // overflow line). The result of the filling.
  int FillTokens(std::vector<int32_t> pairs) {
    if (Fill("a b c") != 1) return ABORT;
    ReleasePhaseDiagram(nmax, &lastcolumn);
    if (MakeEventSpace(&lastcolumn) != OK) return ABORT;
    return FillPhaseDiagram(Tokens(std::move(pairs)), &kmax, &maxseq, &nmax, lastcolumn, 10., &bigitem, &legato);
  }

  static std::string Name(int32_t j) {
    if (j == -1) return "carrier";
    if (j < 0) return "out-time " + Name(-j);
    if (j == 1) return "-";
    if (j >= SIMPLENOTE) {
      char note[kNoteTextSize];
      PrintNote(j - SIMPLENOTE, 0, -1, note);
      return note;
    }
    if (j < Jvok && (*p_Vok)[j] != nullptr) return *(*p_Vok)[j];
    return "?" + std::to_string(j);
  }

  // The diagram: each line up to its end cell, then each instance with its object,
  // line and what is attached to it.
  std::string Diagram() {
    std::ostringstream out;
    out << "maxseq " << maxseq << ", lines 0-" << nmax << ", instances 2-" << kmax << "\n";
    for (int32_t line = 0; line <= nmax; ++line) {
      out << line << " |";
      for (int32_t c = 0; c <= (*lastcolumn)[line]; ++c) out << ' ' << (*(*p_Seq)[line])[c];
      out << "\n";
    }
    for (int32_t k = 2; k <= kmax; ++k) {
      const SoundObjectInstance& in = (*p_Instance)[k];
      out << k << ' ' << Name(in.object) << " line " << in.nseq;
      const Hdl<ObjectSpecs> specs = (*p_ObjectSpecs)[k];
      if (specs != nullptr) {
        for (Hdl<SpecNode> n = (*specs)->waitlist; n != nullptr; n = (*n)->next) out << " tag " << (*n)->value;
        for (Hdl<SpecNode> n = (*specs)->scriptlist; n != nullptr; n = (*n)->next) out << " script " << (*n)->value;
        if ((*specs)->switches != nullptr) out << " switches";
      }
      out << "\n";
    }
    return out.str();
  }

  Hdl<int32_t> lastcolumn = nullptr;
  Hdl<int16_t> legato = nullptr;
  int32_t kmax = 0, maxseq = 0, nmax = 0;
  int bigitem = 0;
};

TEST_F(Filling, SimpleSequence) {
  ASSERT_EQ(Fill("C4 D4 E4"), 1);
  EXPECT_EQ(Diagram(),
            "maxseq 6, lines 0-1, instances 2-5\n"
            "0 | 1 2 3 4 -1\n"
            "1 | 1 1 0 0 5 -1\n"
            "2 C4 line 0\n"
            "3 D4 line 0\n"
            "4 E4 line 0\n"
            "5 carrier line 1\n");
  EXPECT_EQ(CorrectionFactor, 1.);
  EXPECT_EQ((*lastcolumn)[0], 4);
  EXPECT_EQ((*lastcolumn)[1], 5);
  // The tables keep what was made.
  EXPECT_EQ(Maxevent, 6);
  EXPECT_EQ(HandleCount(p_Instance), 6);
  EXPECT_EQ(HandleCount(p_ObjectSpecs), 6);
  EXPECT_EQ(HandleCount(legato), 6);
  EXPECT_EQ(HandleCount(p_T), 8);
  EXPECT_EQ(bigitem, 0);
  EXPECT_EQ((*p_Instance)[2].velocity, 64);
  EXPECT_EQ((*p_Instance)[2].channel, 1);
}

// Each field of an expression on a line of its own, from the same column; what is
// set inside the braces holds for that field only.
TEST_F(Filling, TwoFields) {
  ASSERT_EQ(Fill("{_vel(100) _chan(2) a b, c} d"), 1);
  EXPECT_EQ(Diagram(),
            "maxseq 6, lines 0-2, instances 2-6\n"
            "0 | 1 2 3 5 -1\n"
            "1 | 1 4 0 -1\n"
            "2 | 1 1 0 0 6 -1\n"
            "2 a line 0\n"
            "3 b line 0\n"
            "4 c line 1\n"
            "5 d line 0\n"
            "6 carrier line 2\n");
  std::vector<int> velocities, channels;
  for (int32_t k = 2; k <= 5; ++k) {
    velocities.push_back((*p_Instance)[k].velocity);
    channels.push_back((*p_Instance)[k].channel);
  }
  EXPECT_EQ(velocities, (std::vector<int>{100, 100, 64, 64}));
  EXPECT_EQ(channels, (std::vector<int>{2, 2, 1, 1}));
  // Fields written without braces are the item's own.
  ASSERT_EQ(Fill("a b, c"), 1);
  EXPECT_EQ(Diagram(),
            "maxseq 5, lines 0-2, instances 2-5\n"
            "0 | 1 2 3 -1\n"
            "1 | 1 4 0 -1\n"
            "2 | 1 1 0 5 -1\n"
            "2 a line 0\n"
            "3 b line 0\n"
            "4 c line 1\n"
            "5 carrier line 2\n");
  // A field of an out-time object alone, before anything: the next field does not take
  // its line, which the object does not move on.
  ASSERT_EQ(Fill("{<<a>>, b c}"), 1);
  EXPECT_EQ(Diagram(),
            "maxseq 5, lines 0-3, instances 2-5\n"
            "0 | 1 -1\n"
            "1 | 1 3 4 -1\n"
            "2 | 1 1 0 5 -1\n"
            "3 | 2 -1\n"
            "2 out-time a line 3\n"
            "3 b line 1\n"
            "4 c line 1\n"
            "5 carrier line 2\n");
  // Nested expressions: every field finds the first line free at its start column.
  ASSERT_EQ(Fill("a {b c, d {e, f g}} h"), 1);
  EXPECT_EQ(Diagram(),
            "maxseq 11, lines 0-3, instances 2-10\n"
            "0 | 1 2 0 3 0 4 0 9 0 -1\n"
            "1 | 1 1 0 5 0 6 0 -1\n"
            "2 | 1 1 0 0 0 7 8 -1\n"
            "3 | 1 1 0 0 0 0 0 0 0 10 -1\n"
            "2 a line 0\n"
            "3 b line 0\n"
            "4 c line 0\n"
            "5 d line 1\n"
            "6 e line 1\n"
            "7 f line 2\n"
            "8 g line 2\n"
            "9 h line 0\n"
            "10 carrier line 3\n");
}

// A prolongation continues what comes before; a silence of one position is only a
// 1 in its cell, a longer one an instance.
TEST_F(Filling, SilencesAndProlongations) {
  ASSERT_EQ(Fill("a _ - b - - c"), 1);
  EXPECT_EQ(Diagram(),
            "maxseq 10, lines 0-1, instances 2-6\n"
            "0 | 1 2 0 1 3 4 0 5 -1\n"
            "1 | 1 1 0 0 0 0 0 0 6 -1\n"
            "2 a line 0\n"
            "3 b line 0\n"
            "4 - line 0\n"
            "5 c line 0\n"
            "6 carrier line 1\n");
  // A terminal with one MIDI byte plays it; one with nothing to play is a silence.
  (*p_MIDIsize)[3] = 1;
  ASSERT_EQ(Fill("a b c"), 1);
  EXPECT_EQ(Name((*p_Instance)[3].object), "b");
  MyDisposeHandle(&(*pp_MIDIcode)[3]);
  (*p_MIDIsize)[3] = 0;
  ASSERT_EQ(Fill("a b c"), 1);
  EXPECT_EQ(Diagram(),
            "maxseq 6, lines 0-1, instances 2-4\n"
            "0 | 1 2 1 3 -1\n"
            "1 | 1 1 0 0 4 -1\n"
            "2 a line 0\n"
            "3 c line 0\n"
            "4 carrier line 1\n");
}

// Tags, script lines and switches go to the next instance: a silence carries them,
// and what is left at the end of a line has a carrier of its own.
TEST_F(Filling, WhatSilencesCarry) {
  ASSERT_EQ(Fill("a <<W3>> - b"), 1);
  EXPECT_EQ(Diagram(),
            "maxseq 6, lines 0-1, instances 2-5\n"
            "0 | 1 2 3 4 -1\n"
            "1 | 1 1 0 0 5 -1\n"
            "2 a line 0\n"
            "3 - line 0 tag 3\n"
            "4 b line 0\n"
            "5 carrier line 1\n");
  // A silence under a changing pitch bend is an instance: the streak needs its dates.
  ASSERT_EQ(Fill("_pitchcont _pitchbend(0) a - _pitchbend(16383) b"), 1);
  std::vector<std::string> objects;
  for (int32_t k = 2; k <= kmax; ++k) objects.push_back(Name((*p_Instance)[k].object));
  EXPECT_EQ(objects, (std::vector<std::string>{"a", "-", "b", "carrier"}));
  // The carrier silence takes no prototype's settings (a's channel would be refused).
  (*p_DefaultChannel)[2] = 17;
  ASSERT_EQ(Fill("<<W3>> - b"), 1);
  EXPECT_EQ(Name((*p_Instance)[2].object), "-");
  (*p_DefaultChannel)[2] = 0;
  ASSERT_EQ(Fill("_script(Produce items) _switchon(64,1) - a <<W4>> b"), 1);
  EXPECT_EQ(Diagram(),
            "maxseq 6, lines 0-1, instances 2-5\n"
            "0 | 1 2 3 4 -1\n"
            "1 | 1 1 0 0 5 -1\n"
            "2 - line 0 script 0 switches\n"
            "3 a line 0\n"
            "4 b line 0 tag 4\n"
            "5 carrier line 1\n");
  // Left at the end of the second field: its carrier stays on its own line, beside
  // the end of the first.
  ASSERT_EQ(Fill("{a b, c d <<W3>>}"), 1);
  EXPECT_EQ(Diagram(),
            "maxseq 5, lines 0-2, instances 2-7\n"
            "0 | 1 2 3 -1\n"
            "1 | 1 4 5 7 -1\n"
            "2 | 1 1 0 6 -1\n"
            "2 a line 0\n"
            "3 b line 0\n"
            "4 c line 1\n"
            "5 d line 1\n"
            "6 carrier line 2\n"
            "7 carrier line 1 tag 3\n");
}

TEST_F(Filling, OutTimeObjectsAndTies) {
  ASSERT_EQ(Fill("a <<b>> c"), 1);
  EXPECT_EQ(Diagram(),
            "maxseq 5, lines 0-2, instances 2-5\n"
            "0 | 1 2 4 -1\n"
            "1 | 1 1 0 5 -1\n"
            "2 | 1 3 -1\n"
            "2 a line 0\n"
            "3 out-time b line 2\n"
            "4 c line 0\n"
            "5 carrier line 1\n");
  // Ending with out-time objects: they take no time, the item's last column is its
  // last symbol's, and the correction factor stays 1.
  ASSERT_EQ(Fill("a b <<c>> <<d>>"), 1);
  EXPECT_EQ(Diagram(),
            "maxseq 5, lines 0-3, instances 2-6\n"
            "0 | 1 2 3 -1\n"
            "1 | 1 1 0 6 -1\n"
            "2 | 1 1 4 -1\n"
            "3 | 1 1 5 -1\n"
            "2 a line 0\n"
            "3 b line 0\n"
            "4 out-time c line 2\n"
            "5 out-time d line 3\n"
            "6 carrier line 1\n");
  EXPECT_EQ(CorrectionFactor, 1.);
  // The tied object is laid for both durations on its line; its continuation makes
  // no instance.
  ASSERT_EQ(Fill("a& b &a c"), 1);
  EXPECT_EQ(Diagram(),
            "maxseq 7, lines 0-2, instances 2-5\n"
            "0 | 1 2 0 0 -1\n"
            "1 | 1 1 3 1 4 -1\n"
            "2 | 1 1 0 0 0 5 -1\n"
            "2 a line 0\n"
            "3 b line 1\n"
            "4 c line 1\n"
            "5 carrier line 2\n");
  EXPECT_EQ(CorrectionFactor, 1.);
  // Ties in a chain: the first object lasts through all.
  ASSERT_EQ(Fill("a& b &a& c &a d"), 1);
  EXPECT_EQ(Diagram(),
            "maxseq 9, lines 0-3, instances 2-6\n"
            "0 | 1 2 0 0 0 0 -1\n"
            "1 | 1 1 3 1 0 0 -1\n"
            "2 | 1 1 0 0 4 1 5 -1\n"
            "3 | 1 1 0 0 0 0 0 6 -1\n"
            "2 a line 0\n"
            "3 b line 1\n"
            "4 c line 2\n"
            "5 d line 2\n"
            "6 carrier line 3\n");
  // A continuation that ends its line: the line ends after it.
  ASSERT_EQ(Fill("a& b &a"), 1);
  EXPECT_EQ(Diagram(),
            "maxseq 6, lines 0-2, instances 2-4\n"
            "0 | 1 2 0 0 -1\n"
            "1 | 1 1 3 1 -1\n"
            "2 | 1 1 0 0 4 -1\n"
            "2 a line 0\n"
            "3 b line 1\n"
            "4 carrier line 2\n");
  // A tie that nothing continues is told once, on a line of its own; a continuation
  // that no tie awaits (the tie before it was continued already) is told and its
  // object laid as any other.
  ShowMessages = 1;
  TEH[wTrace]->SetText("");
  ASSERT_EQ(Fill("a& b"), 1);
  EXPECT_EQ(Trace(), "An unbound concatenation ‘&’ was ignored\r");
  TEH[wTrace]->SetText("");
  ASSERT_EQ(Fill("a& b &a c &a"), 1);
  EXPECT_EQ(Trace(), "An unbound concatenation ‘&’ was ignored\r");
  EXPECT_EQ(Name((*p_Instance)[kmax - 1].object), "a");
  TEH[wTrace]->SetText("");
  ASSERT_EQ(Fill("a /2& b &a"), 1);
  EXPECT_EQ(Diagram(),
            "maxseq 7, lines 0-1, instances 2-5\n"
            "0 | 1 2 0 3 4 -1\n"
            "1 | 1 1 0 0 0 5 -1\n"
            "2 a line 0\n"
            "3 b line 0\n"
            "4 a line 0\n"
            "5 carrier line 1\n");
  EXPECT_EQ(Trace(), "An unbound concatenation ‘&’ was ignored\rAn unbound concatenation ‘&’ was ignored\r");
}

// The objects receive the parameters in force where they start.
TEST_F(Filling, ParametersReachInstances) {
  // A velocity rising from 60 to 100 along the beats: an expression takes the beats of
  // its first field, and every field starts from the value at the expression's start.
  const struct {
    const char* item;
    std::vector<int> velocities;
  } kCases[] = {
      {"_velcont _vel(60) a b c d _vel(100) e", {60, 70, 80, 90, 100}},
      {"_velcont _vel(60) a {b c, d} e _vel(100) f", {60, 70, 80, 70, 90, 100}},
      {"_velcont _vel(60) a {{b c, d} e, f} g _vel(100) h", {60, 68, 76, 68, 84, 68, 92, 100}},
      // Two expressions side by side: each counts its own commas.
      {"_velcont _vel(60) a {b, c} {d e, f} g _vel(100) h", {60, 68, 68, 76, 84, 76, 92, 100}},
  };
  for (const auto& c : kCases) {
    ASSERT_EQ(Fill(c.item), 1);
    std::vector<int> velocities;
    for (int32_t k = 2; k < kmax; ++k) velocities.push_back((*p_Instance)[k].velocity);
    EXPECT_EQ(velocities, c.velocities) << c.item;
  }
  // The same compressed, two symbols a column: the expression's fields count the
  // symbols laid at once, and what follows it goes on from its end.
  Quantization = 100;
  ASSERT_EQ(Fill("_velcont _vel(60) /50 {a b c d e f, g h i} j - - k _vel(100) l"), 1);
  std::vector<int> velocities;
  for (int32_t k = 2; k < kmax; ++k) velocities.push_back((*p_Instance)[k].velocity);
  EXPECT_EQ(velocities, (std::vector<int>{60, 64, 68, 72, 76, 80, 60, 68, 76, 84, 88, 96, 100}));
  Quantization = 10;
  // A volume streak, and the table of the object during which values are written.
  ASSERT_EQ(Fill("_volcont _volume(20) a _ _volume(60) _ b _volume(100) c"), 1);
  const InstanceValue& a = (*(*p_Instance)[2].contparameters.values)[1];
  EXPECT_EQ(a.start, 20.);
  EXPECT_EQ(a.end, 80.);
  ASSERT_EQ(a.imax, 3);
  std::vector<std::pair<int32_t, double>> points;
  for (int i = 0; i < a.imax; ++i) points.push_back({(*a.coords)[i].x, (*a.coords)[i].y});
  EXPECT_EQ(points, (std::vector<std::pair<int32_t, double>>{{0, 20.}, {2000, 60.}, {3000, 80.}}));
  const InstanceValue& b = (*(*p_Instance)[3].contparameters.values)[1];
  EXPECT_EQ(b.start, 80.);
  EXPECT_EQ(b.end, 100.);
  EXPECT_EQ(b.imax, 0);
  const InstanceValue& c = (*(*p_Instance)[4].contparameters.values)[1];
  EXPECT_EQ(c.start, 100.);
  EXPECT_EQ(c.mode, 1);
}

// Compressed by the quantization: two symbols a column, the second stacked on an
// overflow line.
TEST_F(Filling, CompressedItem) {
  Quantization = 100;
  ASSERT_EQ(Fill("/50 a b c d e f g h i j k l"), 1);
  EXPECT_EQ(Kpress, 6.);
  EXPECT_EQ(Diagram(),
            "maxseq 9, lines 0-2, instances 2-14\n"
            "0 | 1 2 4 6 8 10 12 -1\n"
            "1 | 1 1 0 0 0 0 0 14 -1\n"
            "2 | 1 3 5 7 9 11 13 -1\n"
            "2 a line 0\n"
            "3 b line 0\n"
            "4 c line 0\n"
            "5 d line 0\n"
            "6 e line 0\n"
            "7 f line 0\n"
            "8 g line 0\n"
            "9 h line 0\n"
            "10 i line 0\n"
            "11 j line 0\n"
            "12 k line 0\n"
            "13 l line 0\n"
            "14 carrier line 1\n");
  EXPECT_EQ(CorrectionFactor, 1.);
  EXPECT_EQ(U8(WindowText(wMessage)), "Creating phase diagram.  (Compression rate = 6)");
  // The Info window it showed with the messages is hidden at the end; one shown
  // before a filling without messages stays.
  EXPECT_FALSE(Window[wInfo]->visible);
  const int messages = ShowMessages;
  ShowMessages = 0;
  plat::ShowWindow(Window[wInfo]);
  ASSERT_EQ(Fill("a b c"), 1);
  EXPECT_TRUE(Window[wInfo]->visible);
  ShowMessages = messages;
  // Two such fields side by side are laid alike: the second finds the overflow cells of
  // its own columns, not the cursor where the first field left it.
  ASSERT_EQ(Fill("/50 {a b c d e f g h i j k l, a b c d e f g h i j k l}"), 1);
  std::string lines = Diagram();
  lines = lines.substr(0, lines.find("\n2 a line"));
  EXPECT_EQ(lines,
            "maxseq 9, lines 0-4, instances 2-26\n"
            "0 | 1 2 4 6 8 10 12 -1\n"
            "1 | 1 14 16 18 20 22 24 -1\n"
            "2 | 1 1 0 0 0 0 0 26 -1\n"
            "3 | 1 3 5 7 9 11 13 -1\n"
            "4 | 1 15 17 19 21 23 25 -1");
  EXPECT_EQ(ToldSkipped, 0);
  // A tie too fast for a column: a is laid once for its three symbols (with b and the
  // continuation), b on the next line at the fourth position, everything after it in turn.
  ASSERT_EQ(Fill("/50 a& b &a c d e f g h i j k l"), 1);
  lines = Diagram();
  lines = lines.substr(0, lines.find("\n2 a line"));
  EXPECT_EQ(lines,
            "maxseq 9, lines 0-3, instances 2-14\n"
            "0 | 1 2 -1\n"
            "1 | 1 3 4 5 7 9 11 13 -1\n"
            "2 | 1 1 0 0 0 0 0 14 -1\n"
            "3 | 1 1 0 6 8 10 12 -1");
  // Silences and prolongations too fast for a column: a silence of three positions is an
  // instance laid at once, a prolongation after an object laid with it; each moves the
  // line on by its length, so that d starts three symbols after c.
  ASSERT_EQ(Fill("/50 a - b _ c - - d"), 1);
  EXPECT_EQ(Diagram(),
            "maxseq 7, lines 0-2, instances 2-8\n"
            "0 | 1 2 4 5 7 -1\n"
            "1 | 1 1 0 0 0 8 -1\n"
            "2 | 1 3 0 6 0 -1\n"
            "2 a line 0\n"
            "3 - line 0\n"
            "4 b line 0\n"
            "5 c line 0\n"
            "6 - line 0\n"
            "7 d line 0\n"
            "8 carrier line 1\n");
  EXPECT_EQ(CorrectionFactor, 1.);
  // An object laid at once with a prolongation at a slower tempo is held by its line (f
  // stacked on line 2 up to column 28) and the prolongation is not laid again: g
  // starts one beat after f.
  ASSERT_EQ(Fill("/50 a b c d e f /1 _ g"), 1);
  const auto zeros = [](int n) {
    std::string z;
    for (int i = 0; i < n; ++i) z += " 0";
    return z;
  };
  lines = Diagram();
  lines = lines.substr(0, lines.find("\n2 a line"));
  EXPECT_EQ(lines, "maxseq 56, lines 0-2, instances 2-9\n"
                   "0 | 1 2 4 6 1" + zeros(24) + " 8" + zeros(24) + " -1\n"
                   "1 | 1 1" + zeros(52) + " 9 -1\n"
                   "2 | 1 3 5 7" + zeros(25) + " -1");
  EXPECT_EQ(Name((*p_Instance)[7].object), "f");
}

// A large compression: every object is laid once, each where the one before it ends,
// so that the item's last column is where its duration says.
TEST_F(Filling, LargeCompression) {
  Quantization = 100;
  std::string text = "/50";
  for (int r = 0; r < 40; ++r) text += " {a b c d e f, g h i} k l _ - j";
  ASSERT_EQ(Fill(text), 1);
  EXPECT_GT(Kpress, 4.);
  EXPECT_NEAR(CorrectionFactor, 1., 0.02);
  std::multiset<int32_t> seen;
  for (int32_t line = 0; line <= nmax; ++line)
    for (int32_t c = 0; c <= (*lastcolumn)[line]; ++c)
      if ((*(*p_Seq)[line])[c] > 1) seen.insert((*(*p_Seq)[line])[c]);
  int objects = 0;
  for (int32_t k = 2; k <= kmax; ++k) {
    EXPECT_EQ(seen.count(k), 1u) << k;
    const int16_t j = (*p_Instance)[k].object;
    if (j >= 2 && j < Jvok) ++objects;
  }
  EXPECT_EQ(objects, 40 * 12);
  EXPECT_EQ(ToldSkipped, 0);
  EXPECT_EQ(bigitem, 1);
  EXPECT_GT(Maxevent, 500);
  // Without the messages, the filling says what it does for more than 500 events. With
  // no instance left for it, the end's carrier is left out (a and b take 2 and 3).
  const int messages = ShowMessages;
  ShowMessages = 0;
  for (const auto& [maxevent, shown] : {std::pair{4, false}, {500, false}, {501, true}}) {
    ASSERT_EQ(Fill("a b c"), 1);
    ReleasePhaseDiagram(nmax, &lastcolumn);
    Maxevent = maxevent;
    ASSERT_EQ(MakeEventSpace(&lastcolumn), OK);
    MyDisposeHandle(&legato);
    legato = GiveSpaceFor<int16_t>(Maxevent);
    ShowMessage(0, wMessage, "");
    ASSERT_EQ(FillPhaseDiagram(Tokens({T3, 2, T3, 3}), &kmax, &maxseq, &nmax, lastcolumn, 10., &bigitem, &legato), 1);
    EXPECT_EQ(U8(WindowText(wMessage)).rfind("Creating phase diagram", 0) == 0, shown) << maxevent;
    EXPECT_EQ(kmax, maxevent == 4 ? 3 : 4) << maxevent;
  }
  ShowMessages = messages;
}

TEST_F(Filling, Refusals) {
  // A tie that follows no object: a tempo marker is between.
  responder.ExpectAlert("Concatenation ‘&’ should follow a sound-object or simple note. One of them is misplaced");
  EXPECT_EQ(FillTokens({T3, 2, T0, kSignScale, T1, 0, T1, 1, T0, kSignSpeed, T1, 0, T1, 1, T0, kSignTie, T3, 3}), ABORT);
  // A field for which the expansion made no line: the filling can't go on.
  responder.ExpectAlert("Unexpectedly the phase diagram can't be created. You should send this project to the designers");
  EXPECT_EQ(FillTokens({T3, 2, T0, kSignComma, T3, 3}), ABORT);
  // A tie after a prolongation: the object it would continue is not just before it.
  responder.ExpectAlert("Concatenation ‘&’ should follow a sound-object or simple note. One of them is misplaced");
  EXPECT_EQ(Fill("a _& b"), ABORT);
  // A diagram without its overflow lines (Minconc at Maxconc) is no diagram.
  ASSERT_EQ(Fill("a b c"), 1);
  const int32_t minconc = Minconc;
  Minconc = Maxconc;
  EXPECT_EQ(FillPhaseDiagram(Tokens({T3, 2}), &kmax, &maxseq, &nmax, lastcolumn, 10., &bigitem, &legato), ABORT);
  Minconc = minconc;
  // A prototype on a channel beyond 16.
  TEH[wTrace]->SetText("");
  (*p_DefaultChannel)[4] = 17;
  EXPECT_EQ(Fill("a b c"), ABORT);
  EXPECT_EQ(Trace(), "‘c’ has channel 17.  Should be 1..16\r§§§ Error code 32: can't create MIDI data\r");
}

// Items written by hand, in a diagram sized for "a b c" (no overflow line): objects that
// find no room are not written, told once, and the instances after them keep the
// numbers that follow (instance 0 its object 0); a terminal beyond the alphabet and a
// key beyond 127 are passed over and take no time. Either way a and b are left.
TEST_F(Filling, ItemsWrittenByHand) {
  const struct {
    const char* what;
    std::vector<int32_t> pairs;
    int skipped;
  } kCases[] = {
      // a, then b c twice as fast as a position (both in column 2), then the out-time d.
      {"no room", {T3, 2, T0, kSignScale, T1, 0, T1, 1, T0, kSignSpeed, T1, 0, T1, 2, T3, 3, T3, 4, T7, 5}, 1},
      {"passed over", {T3, 2, T3, Jvok, T25, 128, T7, SIMPLENOTE + 128, T3, 3}, 0},
  };
  for (const auto& c : kCases) {
    FlashInfo("");
    ASSERT_EQ(FillTokens(c.pairs), 1) << c.what;
    EXPECT_EQ(Diagram(),
              "maxseq 5, lines 0-1, instances 2-4\n"
              "0 | 1 2 3 -1\n"
              "1 | 1 1 0 4 -1\n"
              "2 a line 0\n"
              "3 b line 0\n"
              "4 carrier line 1\n")
        << c.what;
    EXPECT_EQ((*p_Instance)[0].object, 0) << c.what;
    EXPECT_EQ(ToldSkipped, c.skipped) << c.what;
    EXPECT_EQ(U8(WindowText(wInfo)), c.skipped ? "Some objects have been skipped…" : "") << c.what;
  }
  // The highest key is a note as any other.
  ASSERT_EQ(FillTokens({T3, 2, T25, 127, T3, 3}), 1);
  EXPECT_EQ((*p_Instance)[3].object, SIMPLENOTE + 127);
  // An inverse speed of 2 lays the objects as a scale of 2 does, not as a speed of 2.
  const auto tempo = [&](int32_t scale, int32_t sign, int32_t n) {
    EXPECT_EQ(FillTokens({T3, 2, T0, kSignScale, T1, 0, T1, scale, T0, sign, T1, 0, T1, n, T3, 3}), 1);
    return Diagram();
  };
  const std::string scaled = tempo(2, kSignSpeed, 1);
  EXPECT_EQ(tempo(1, kSignInverseSpeed, 2), scaled);
  EXPECT_NE(tempo(1, kSignSpeed, 2), scaled);
  // Twice as fast as a position, c finds no room: it is not laid at once with its two
  // prolongations, which move the line on as its own would: d starts where they end,
  // e (half a position later) finds no room either.
  ASSERT_EQ(FillTokens({T3, 2, T0, kSignScale, T1, 0, T1, 1, T0, kSignSpeed, T1, 0, T1, 2, T3, 3, T3, 4, T3, 0, T3, 0,
                        T3, 5, T3, 6}),
            1);
  EXPECT_EQ(Diagram(),
            "maxseq 7, lines 0-1, instances 2-5\n"
            "0 | 1 2 3 0 4 -1\n"
            "1 | 1 1 0 0 0 5 -1\n"
            "2 a line 0\n"
            "3 b line 0\n"
            "4 d line 0\n"
            "5 carrier line 1\n");
}

// The system's polls: a stop at the last token's ends the filling with its code, one
// at the end's polls with ABORT.
int gPolls = 0, gStopAt = -1;
int PollAndStop() { return ++gPolls == gStopAt ? QUIT : 1; }

TEST_F(Filling, AStopAskedForWhileFilling) {
  const auto saved = Hooks.DoSystem;
  Hooks.DoSystem = PollAndStop;
  gStopAt = -1;
  ASSERT_EQ(Fill("a b c"), 1);
  gPolls = 0;
  ASSERT_EQ(Fill("a b c"), 1);
  const int polls = gPolls;
  for (const auto& [at, result] : {std::pair{polls - 2, QUIT}, {polls - 1, ABORT}, {polls, ABORT}}) {
    gPolls = 0;
    gStopAt = at;
    EXPECT_EQ(Fill("a b c"), result) << at;
  }
  Hooks.DoSystem = saved;
}

// A time pattern is an instance of its own object code, after the terminals'.
TEST_F(Filling, TimePatterns) {
  TEH[wGrammar]->SetText(MR("S --> a\rTIMEPATTERNS:\rt1 = 1/2 t2 = 3/2\r--\r"));
  responder.ExpectAlert("Since time-patterns are used you might want to use smooth time");
  ASSERT_EQ(CompileCheck(), OK);
  ASSERT_EQ(Jpatt, 2);
  GiveCodes();
  ASSERT_EQ(Fill("a t1 b t2"), 1);
  std::vector<int32_t> objects;
  for (int32_t k = 2; k < kmax; ++k) objects.push_back((*p_Instance)[k].object);
  EXPECT_EQ(objects, (std::vector<int32_t>{2, Jvok, 3, Jvok + 1}));
}

TEST_F(Filling, Questions) {
  // Shown step by step, the solver may keep its canonic solutions.
  DisplayTimeSet = 1;
  responder.ExpectQuestion("Display all canonic solutions", 1);
  ASSERT_EQ(Fill("a b"), 1);
  EXPECT_EQ(AllSolTimeSet, 1);
  EXPECT_EQ(StackFlag, 1);
  DisplayTimeSet = 0;
  // Not shown, the next item keeps no decision stack.
  ASSERT_EQ(Fill("a b"), 1);
  EXPECT_EQ(AllSolTimeSet, 0);
  EXPECT_EQ(StackFlag, 0);
  // A project of simple notes alone is offered the piano roll, once.
  TEH[wAlphabet]->SetText("");
  ASSERT_EQ(CompileAlphabet(), OK);
  ShowGraphic = 1;
  responder.ExpectQuestion("This project doesn't require sound-objects. Use piano roll display", 1);
  ASSERT_EQ(Fill("C4 D4 E4 F4 G4 A4 B4 C5 D5 E5 F5"), 1);
  EXPECT_EQ(ShowPianoRoll, 1);
  ShowPianoRoll = 0;
  ASSERT_EQ(Fill("C4 D4 E4 F4 G4 A4 B4 C5 D5 E5 F5"), 1);
  EXPECT_EQ(ShowPianoRoll, 0);
}

}  // namespace
