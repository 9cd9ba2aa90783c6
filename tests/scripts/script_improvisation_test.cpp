// A script's improvisation: items produced from the start string and played to the
// virtual MIDI back end until the number of items asked for.

#include <string>

#include "core/engine_state.h"
#include "core/memory.h"
#include "core/run_switches.h"
#include "scripts/execution.h"
#include "scripts/remote_control.h"
#include "scripts/script_line.h"
#include "tests/scripts/script_line_runner.h"
#include "tests/timing/play_road_fixture.h"

namespace {

class ScriptImprovisation : public PlayRoadTest {
 protected:
  static ReturnCode Line(const std::string& utf8, int window = wScript, int mode = kRunLine) {
    return RunScriptLineText(utf8, window, mode);
  }
};

TEST_F(ScriptImprovisation, ItPlaysTheItemsAskedForAndRestoresTheSwitches) {
  Project("S --> C4 D4\r");
  TEH[wStartString]->SetText(MR("S\r"));
  OutMIDI = 0;
  CyclicPlay = 1;
  DisplayItems = 1;
  Improvize = 0;
  ++ScriptExecOn;
  EXPECT_EQ(Line("Improvize 2 items"), OK);
  --ScriptExecOn;
  // Two items of two notes, each note on and off.
  EXPECT_EQ(Notes().size(), 8u);
  EXPECT_EQ(OutMIDI, 0);
  EXPECT_EQ(CyclicPlay, 1);
  EXPECT_EQ(DisplayItems, 1);
  EXPECT_EQ(Improvize, 0);
  // Checked, nothing is played; from the Glossary window it is refused.
  ClearLog();
  EXPECT_EQ(Line("Improvize 2 items", wScript, kCheckLine), OK);
  EXPECT_EQ(Line("Improvize 2 items", wGlossary), ABORT);
  EXPECT_TRUE(Notes().empty());
  Maxitems = 0;
}

}  // namespace
