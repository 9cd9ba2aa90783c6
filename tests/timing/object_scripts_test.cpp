// The script lines attached to an object: lines that name menu commands run, a line
// that is no instruction stops the list with the script's abort line, and under a
// remote event nothing runs unless remote control is enabled.

#include <string>

#include "core/engine_state.h"
#include "core/memory.h"
#include "core/remote_settings.h"
#include "core/return_code.h"
#include "core/strings.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "scripts/script_lines.h"
#include "tests/support/qm_test.h"
#include "timing/object_scripts.h"

namespace {

class ObjectScripts : public QmTest {
 protected:
  void SetUp() override {
    QmTest::SetUp();
    TEH[wTrace]->SetText("");
    ASSERT_EQ(GetScriptSpace(), 1);
    for (const char* line : {"Produce items", "_beep", "Clear window"}) {
      CStringHandle h = nullptr;
      ASSERT_EQ(MystrcpyStringToHandle(&h, line), OK);
      (*p_Script)[Jscriptline++] = h;
    }
  }
  void TearDown() override {
    AEventOn = 0;
    QmTest::TearDown();
  }
  // A list naming these lines, in order.
  static Hdl<SpecNode> List(std::initializer_list<int32_t> lines) {
    Hdl<SpecNode> first = nullptr;
    Hdl<SpecNode>* link = &first;
    for (int32_t i : lines) {
      Hdl<SpecNode> node = GiveSpaceFor<SpecNode>(1);
      **node = SpecNode{i, nullptr};
      *link = node;
      link = &(*node)->next;
    }
    return first;
  }
  static std::string Trace() { return U8(WindowText(wTrace)); }
};

TEST_F(ObjectScripts, MenuCommandsRun) {
  EXPECT_EQ(ExecuteScriptList(nullptr), 1);
  // The command runs as from a script: with no grammar it tells the Trace window.
  EXPECT_EQ(ExecuteScriptList(List({2, 0})), 1);
  EXPECT_EQ(ScriptExecOn, 0);
  EXPECT_EQ(Trace(), "Grammar is empty!\r");
}

TEST_F(ObjectScripts, OtherLinesAreRefusedAndStopTheList) {
  EXPECT_EQ(ExecuteScriptList(List({2, 1, 0})), 0);
  EXPECT_EQ(Trace(), ">>> Script aborted on: _beep\r");
  EXPECT_EQ(ScriptExecOn, 0);
  // A line the table doesn't hold.
  EXPECT_EQ(ExecuteScriptList(List({7})), ABORT);
  EXPECT_EQ(ExecuteScriptList(List({-1})), ABORT);
}

TEST_F(ObjectScripts, RemoteEventsRunLinesOnlyWhenRemoteControlIsOn) {
  AEventOn = 1;
  EXPECT_EQ(RemoteControlEnabled, 0);
  // Nothing runs, not even the menu command.
  EXPECT_EQ(ExecuteScriptList(List({0})), ABORT);
  EXPECT_EQ(Trace(), "Remote control is off: the script lines of the item were not run\r");
  RemoteControlEnabled = 1;
  TEH[wTrace]->SetText("");
  EXPECT_EQ(ExecuteScriptList(List({0})), 1);
  EXPECT_EQ(Trace(), "Grammar is empty!\r");
}

}  // namespace
