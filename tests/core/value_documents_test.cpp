// The time-base document and the numeric form of the interaction document: read,
// written back, and refused value by value with the bindings in force kept.

#include <string>
#include <utility>
#include <vector>

#include "core/engine_state.h"
#include "core/interaction_document.h"
#include "core/interaction_tables.h"
#include "core/messages.h"
#include "core/run_switches.h"
#include "core/tick_tables.h"
#include "core/time_base_document.h"
#include "core/window_table.h"
#include "tests/core/document_fixture.h"

namespace {

class ValueDocuments : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    InitTickTables();
    InitInteractionTables();
    TakeFailures();
  }
  // A time base of `cycles` cycles whose parameter count is `count`; cycle i plays key 60 + i.
  std::string TimeBase(int cycles, int count, int channel = 1) const {
    std::string t = Header("Time base", "-tb.t") + std::to_string(cycles) + "\r40\r";
    for (int i = 0; i < cycles; ++i) {
      t += "1\r" + std::to_string(count) + "\r" + std::to_string(60 + i) + "\r" + std::to_string(channel) + "\r90\r3\r";
      if (count > 4) t += "3\r2\r";
      if (count > 6) t += "120\r";
      for (int j = 0; j < 40; ++j) t += j == i ? "1\r" : "0\r";
    }
    return t + "<HTML>Three &amp; two</HTML>\r";
  }
  ReturnCode LoadTb(const std::string& text) {
    Put("-tb.t", text);
    std::snprintf(FileName[wTimeBase], sizeof FileName[wTimeBase], "-tb.t");
    return LoadTimeBase(Open("-tb.t"));
  }
  ReturnCode LoadIn(const std::string& text) {
    Put("-in.t", text);
    std::snprintf(FileName[wInteraction], sizeof FileName[wInteraction], "-in.t");
    Interactive = 1;
    LoadedIn = CompiledIn = 0;
    return ReadInteraction(Open("-in.t"));
  }
};

TEST_F(ValueDocuments, ATimeBaseIsReadAndWrittenBackTheSame) {
  const std::string text = TimeBase(3, 7);
  ASSERT_EQ(LoadTb(text), 1);
  EXPECT_EQ(TickKey[2], 62);
  EXPECT_EQ(TickVelocity[0], 90);
  EXPECT_EQ(TickCycle[1], 3);
  EXPECT_EQ(Ptick[0], 3);
  EXPECT_EQ(Qtick[0], 2);
  EXPECT_EQ(TickDuration[2], 120);
  EXPECT_EQ(ThisTick[1][1], 1);
  EXPECT_EQ(TimeBaseComment, "Three & two");
  plat::FSSpec spec = Spec("-tb.t");
  ASSERT_EQ(SaveTimeBase(&spec), 1);
  std::string saved = Slurp("-tb.t");
  // The header says when and as what it was saved; the values follow as they were.
  EXPECT_EQ(saved.substr(saved.find("3\r40\r")), text.substr(text.find("3\r40\r")));
}

TEST_F(ValueDocuments, ATimeBaseThatFailsLeavesTheCyclesInForce) {
  // Four parameters: the speed is 1/1 and the durations stay as they were.
  const int32_t duration = TickDuration[0];
  ASSERT_EQ(LoadTb(TimeBase(3, 4)), 1);
  EXPECT_EQ(Ptick[0], 1);
  EXPECT_EQ(Qtick[0], 1);
  EXPECT_EQ(TickDuration[0], duration);
  struct Case {
    std::string text;
    const char* failure;
  } cases[] = {
      {TimeBase(4, 7), "This version of QM2 can't read selected ‘-tb.’ file"},
      {TimeBase(3, 7, 17), "Error reading ‘-tb.t’ time base file… TickChannel is out of range: 17"},
      {TimeBase(3, 7).substr(0, 200), "Error reading ‘-tb.t’ time base file… the file ends before a cell"},
  };
  for (const Case& c : cases) {
    responder.ExpectAlert(c.failure == cases[0].failure ? c.failure : "Error reading ‘-tb.t’ time base file…");
    EXPECT_EQ(LoadTb(c.text), 0);
    EXPECT_EQ(U8(TakeFailures().at(0)), c.failure);
    EXPECT_EQ(TickKey[0], 60);
    EXPECT_EQ(TickVelocity[0], 90);
    EXPECT_EQ(FileName[wTimeBase][0], '\0');
  }
}

// The numeric form of the interaction document, version index 3: eight tags and
// sixteen parameter keys without count lines, the metronome as beats a minute.
std::string OldInteraction(const std::string& tempoKeys, const std::string& tagChannel) {
  std::string t = "// Quelmor version V.2.3\r// Interactive code file saved as '-in.t'\r";
  t += "60\r1\r-1\r-1\r62\r2\r";   // derive further, reset weights, start play
  for (int i = 0; i < 6; ++i) t += "-1\r-1\r";
  t += "7\r3\r6.0\r";              // the tempo controller, then its range
  for (int i = 0; i < 10; ++i) t += "-1\r";
  t += "64\r" + tagChannel + "\r";   // tag 1
  for (int i = 1; i < 8; ++i) t += "-1\r-1\r";
  t += "0\r0\r" + tempoKeys + "120\r60\r4\r";
  for (int i = 0; i < 16; ++i) t += i == 0 ? "74\r" : "-1\r";
  return t + "1\r";
}

TEST_F(ValueDocuments, AnOldInteractionIsReadIntoTheTables) {
  ASSERT_EQ(LoadIn(OldInteraction("48\r72\r", "1")), 1) << U8(WindowText(wTrace));
  EXPECT_EQ(DeriveFurtherKey, 60);
  EXPECT_EQ(PlayKey, 62);
  EXPECT_EQ(PlayChan, 2);
  EXPECT_EQ(SpeedCtrl, 7);
  EXPECT_EQ(WaitKey[1], 64);
  EXPECT_EQ(ParamControl[1], 74);
  EXPECT_EQ(MaxQclock / MaxPclock, 2.);
  EXPECT_EQ(LoadedIn, 1);
  EXPECT_EQ(CompiledIn, 1);
  // A channel out of range, or one key for both tempo ends, fails the document and
  // leaves what was read before in force.
  const std::pair<std::string, const char*> bad[] = {
      {OldInteraction("48\r72\r", "17"), "Error reading ‘-in.t’: a synchronisation tag's channel is out of range: 17"},
      {OldInteraction("48\r48\r", "1"), "Error reading ‘-in.t’: Lower and higher tempo-adjustment keys should be different"},
  };
  for (const auto& [text, failure] : bad) {
    TakeFailures();
    responder.ExpectAlert("Error reading interactive code file…");
    EXPECT_EQ(LoadIn(text), 0);
    EXPECT_EQ(U8(TakeFailures().at(0)), failure);
    EXPECT_EQ(PlayKey, 62);
    EXPECT_EQ(WaitChan[1], 1);
    EXPECT_EQ(Interactive, 0);
  }
}

}  // namespace
