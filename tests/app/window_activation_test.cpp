// Window activation, where the dialog being left is committed; clicks in a window's
// content; closing a window.

#include <string>

#include "app/commands.h"
#include "app/window_activation.h"
#include "core/dialog_items.h"
#include "core/random.h"
#include "core/run_state.h"
#include "core/run_switches.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/controls.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/windows.h"
#include "tests/support/qm_test.h"

namespace {

constexpr int kSeedField = 3;
constexpr int32_t kProduceChoice = 132 << 16 | 2;

class Activation : public QmTest {
 protected:
  static plat::Event ClickAt(int w, plat::Point local) {
    plat::Event e;
    e.what = plat::mouseDown;
    e.where = plat::LocalToGlobal(Window[w], local);
    return e;
  }
};

TEST_F(Activation, LeavingADialogCommitsItOrIsRefused) {
  ASSERT_EQ(QMActivateWindow(-10, wRandomSequence), OK);
  ASSERT_EQ(Nw, wRandomSequence);
  SetField(nullptr, wRandomSequence, kSeedField, "1234");
  EXPECT_EQ(QMActivateWindow(-10, wData), OK);
  EXPECT_EQ(Nw, wData);
  EXPECT_EQ(Seed, 1234);

  // A value out of range: the alert, and the dialog stays in front.
  QMActivateWindow(-10, wRandomSequence);
  SetField(nullptr, wRandomSequence, kSeedField, "40000");
  responder.ExpectAlert("Random seed must be in range [0..32767]");
  EXPECT_NE(QMActivateWindow(-10, wData), OK);
  EXPECT_EQ(Nw, wRandomSequence);
  EXPECT_EQ(Seed, 1234);
  // An Action command is refused the same way, and runs nothing.
  TEH[wAlphabet]->SetText("a\r");
  TEH[wGrammar]->SetText(MR("S --> a\r"));
  responder.ExpectAlert("Random seed must be in range [0..32767]");
  EXPECT_NE(DoCommand(Nw, kProduceChoice), OK);
  EXPECT_EQ(WindowText(wData), "");
  // So is a click in another window.
  responder.ExpectAlert("Random seed must be in range [0..32767]");
  plat::PostMouseDown(plat::Point{5, 5});
  EXPECT_NE(MainEvent(), OK);
  EXPECT_EQ(Nw, wRandomSequence);
  plat::FlushEvents(plat::everyEvent);
  // Corrected, the dialog lets go; the dialog entered shows its value afresh.
  SetField(nullptr, wRandomSequence, kSeedField, "7");
  EXPECT_EQ(QMActivateWindow(-10, wData), OK);
  EXPECT_EQ(Seed, 7);
  Seed = 99;
  QMActivateWindow(-10, wRandomSequence);
  char text[kFieldSize];
  long p = 0, q = 1;
  GetField(nullptr, 0, wRandomSequence, kSeedField, text, &p, &q);
  EXPECT_STREQ(text, "99");
}

TEST_F(Activation, TheModes) {
  QMActivateWindow(-10, wGrammar);
  EXPECT_EQ(LastEditWindow, wGrammar);
  // -5 on the window in front does nothing; -10 activates it again.
  LastEditWindow = wData;
  QMActivateWindow(-5, wGrammar);
  EXPECT_EQ(LastEditWindow, wData);
  QMActivateWindow(-10, wGrammar);
  EXPECT_EQ(LastEditWindow, wGrammar);
  // Out of range: nothing.
  EXPECT_EQ(QMActivateWindow(-10, WMAX), OK);
  EXPECT_EQ(QMActivateWindow(-10, -1), OK);
  EXPECT_EQ(Nw, wGrammar);
  // Help is never the last edited window, a locked window never either.
  QMActivateWindow(-10, wHelp);
  QMActivateWindow(-10, wMessage);
  EXPECT_EQ(LastEditWindow, wGrammar);
  EXPECT_EQ(Nw, wMessage);
  // The typing of a text ends its undo record when another text is entered.
  LastAction = 1;
  QMActivateWindow(-10, wData);
  EXPECT_EQ(LastAction, 0);
  // With no window in front before, the floating Resume/Stop state is dropped.
  Nw = -1;
  ResumeStopOn = 1;
  QMActivateWindow(-10, wData);
  EXPECT_EQ(ResumeStopOn, 0);
}

TEST_F(Activation, ContentClicks) {
  QMActivateWindow(-10, wGrammar);
  TEH[wGrammar]->SetText("abc def\r");
  SetSelect(0, 0, TEH[wGrammar]);
  int inside = 0;
  EXPECT_EQ(DoContent(Window[wGrammar], ClickAt(wGrammar, plat::Point{6, 200}), &inside), OK);
  EXPECT_EQ(inside, 1);
  EXPECT_EQ(TEH[wGrammar]->SelStart(), 7);

  // A panel check box toggles its switch; a switch of the settings marks them changed.
  QMActivateWindow(-10, wComputationSettings);
  ASSERT_GT(Jbutt, 0);
  plat::Control* box = Hbutt[0];
  ASSERT_EQ(box->owner, Window[wComputationSettings]);
  Dirty[wSettings] = 0;
  const int16_t before = plat::GetControlValue(box);
  const plat::Point middle{static_cast<int16_t>((box->rect.top + box->rect.bottom) / 2),
                           static_cast<int16_t>((box->rect.left + box->rect.right) / 2)};
  EXPECT_EQ(DoContent(Window[wComputationSettings], ClickAt(wComputationSettings, middle), &inside), OK);
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(plat::GetControlValue(box), 1 - before);
  EXPECT_EQ(Dirty[wSettings], MustBeSaved(0));
  // In help mode the click shows the box's entry instead.
  Help = 1;
  EXPECT_EQ(DoContent(Window[wComputationSettings], ClickAt(wComputationSettings, middle), &inside), OK);
  EXPECT_EQ(plat::GetControlValue(box), 1 - before);
  EXPECT_EQ(Help, 0);
  // A click on no control of a dialog is inside it.
  EXPECT_EQ(DoContent(Window[wComputationSettings], ClickAt(wComputationSettings, plat::Point{2, 2}), &inside), OK);
  EXPECT_EQ(inside, 1);
}

TEST_F(Activation, ClosingAChangedDocumentAsksToSaveIt) {
  QMActivateWindow(-10, wData);
  QMActivateWindow(-10, wGrammar);
  TEH[wGrammar]->SetText(MR("S --> a\r"));
  std::snprintf(FileName[wGrammar], sizeof FileName[wGrammar], "%s", "g.qmgr");
  Dirty[wGrammar] = 1;
  // Cancel keeps the window open and the document changed.
  responder.ExpectQuestion("Save changes for “g.qmgr”", 3);
  EXPECT_EQ(GoAway(wGrammar), OK);
  EXPECT_TRUE(Window[wGrammar]->visible);
  EXPECT_EQ(Dirty[wGrammar], 1);
  EXPECT_EQ(Nw, wGrammar);
  // No closes it and keeps its text; the window behind comes to the front.
  responder.ExpectQuestion("Save changes for “g.qmgr”", 2);
  EXPECT_EQ(DoCommand(wGrammar, 129 << 16 | 6), OK);   // "Close window"
  EXPECT_FALSE(Window[wGrammar]->visible);
  EXPECT_EQ(Dirty[wGrammar], 0);
  EXPECT_EQ(U8(WindowText(wGrammar)), "S --> a\r");
  EXPECT_EQ(Nw, wData);
  // The Trace window is emptied as it closes, without a question.
  QMActivateWindow(-10, wTrace);
  TEH[wTrace]->SetText("errors\r");
  EXPECT_EQ(GoAway(wTrace), OK);
  EXPECT_EQ(WindowText(wTrace), "");
  EXPECT_FALSE(Window[wTrace]->visible);
  // Out of range: nothing.
  EXPECT_EQ(GoAway(WMAX), OK);
}

}  // namespace
