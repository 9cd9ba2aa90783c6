#include <climits>
#include <string>

#include "core/app_hooks.h"
#include "core/document_windows.h"
#include "core/return_code.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/text_engine.h"
#include "tests/support/qm_test.h"

namespace {

// Start-up fills the table with the application's functions; a test may put the
// headless table in its place, and the installed one comes back afterwards.
class HookTable : public QmTest {
 protected:
  void SetUp() override {
    QmTest::SetUp();
    installed_ = Hooks;
  }
  void TearDown() override {
    Hooks = installed_;
    QmTest::TearDown();
  }
  AppHooks installed_{};
};

TEST_F(HookTable, HeadlessCoreGoesOnWithoutAnApplication) {
  Hooks = kHeadlessHooks;
  EXPECT_EQ(DoSystem(), OK);
  EXPECT_EQ(MyButton(0), 0);
  EXPECT_EQ(MainEvent(), RESUME);   // a pause ends: nobody is there to end it
  EXPECT_EQ(MenuChoiceOf("Produce items"), 0);
  EXPECT_EQ(DoCommand(wData, (132 << 16) | 2), NO);
  EXPECT_EQ(QMActivateWindow(-10, wTrace), OK);
  EXPECT_EQ(Nw, wTrace);
  EXPECT_EQ(QMActivateWindow(-10, WMAX), OK);
  EXPECT_EQ(Nw, wTrace);
  EXPECT_EQ(GetDialogValues(wTrace), OK);
}

TEST_F(HookTable, HeadlessSaveGivesUpNothing) {
  Hooks = kHeadlessHooks;
  TEH[wData]->SetText("kept\r");
  Dirty[wData] = 1;
  responder.ExpectQuestion("Save changes", 1);   // Yes, but nothing can save it
  EXPECT_EQ(ClearWindow(1, wData), ABORT);
  EXPECT_EQ(TEH[wData]->Text(), "kept\r");
  EXPECT_EQ(Dirty[wData], 1);
}

TEST_F(HookTable, CoreReachesTheApplicationThroughTheTable) {
  // Clearing a graphic window disposes of its diagrams: the application's work.
  Vmin[wGraphic] = 5;
  ASSERT_EQ(ClearWindow(1, wGraphic), 1);
  EXPECT_EQ(Vmin[wGraphic], INT_MAX);

  Hooks = kHeadlessHooks;
  Vmin[wGraphic] = 5;
  ASSERT_EQ(ClearWindow(1, wGraphic), 1);
  EXPECT_EQ(Vmin[wGraphic], 5);
}

}  // namespace
