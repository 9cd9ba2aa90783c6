/*
 * Checks how the core reads and changes the items of dialogs: switches, push buttons, text fields
 * and the numbers typed in them. A dialog is named either by its window index or, for a floating
 * one, by its record with -1 as the index. The tests act through the core's functions and then
 * look at the platform's own records, so a wrong return value and a wrong effect show up
 * separately. Numbers pass from the field's text to a reduced ratio p/q, and from there to a table
 * of doubles. Items of the wrong kind and indices without a dialog are tried throughout, since
 * callers tell them apart by the result.
 */
#include <string>

#include "core/dialog_appearance.h"
#include "core/dialog_items.h"
#include "core/floating_dialogs.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "tests/support/qm_test.h"

namespace {

class DialogItems : public QmTest {
 protected:
  // Reaches the control without the functions under test. The item must exist, since the result of
  // the lookup is dereferenced unchecked.
  plat::Control* ControlOf(int w, int item) { return plat::DialogItemAt(gpDialogs[w], item)->control; }
};

// The results differ by failure: ABORT when the dialog exists but the item is no switch or is
// missing, 0 when the index has no dialog at all.
TEST_F(DialogItems, SwitchesSetBoxesAndHighlightButtons) {
  // Find-replace: 8 a check box, 1 a push button, 2 a field. Tempo: 2 and 3 radio buttons.
  EXPECT_EQ(SwitchOn(nullptr, wFindReplace, 8), 1);
  EXPECT_EQ(GetCtrlValue(wFindReplace, 8), 1);
  EXPECT_EQ(SwitchOff(nullptr, wFindReplace, 8), 1);
  EXPECT_EQ(GetCtrlValue(wFindReplace, 8), 0);
  EXPECT_EQ(SwitchOnOff(nullptr, wMetronom, 3, 1), 1);
  EXPECT_EQ(GetCtrlValue(wMetronom, 3), 1);
  EXPECT_EQ(SwitchOn(nullptr, wFindReplace, 1), 1);
  EXPECT_EQ(ControlOf(wFindReplace, 1)->hilite, plat::kControlButtonPart);   // pressed
  EXPECT_EQ(SwitchOff(nullptr, wFindReplace, 1), 1);
  EXPECT_EQ(ControlOf(wFindReplace, 1)->hilite, 0);
  EXPECT_EQ(SwitchOn(nullptr, wFindReplace, 2), ABORT);   // a field is no switch
  EXPECT_EQ(SwitchOff(nullptr, wFindReplace, 99), ABORT);
  EXPECT_EQ(SwitchOn(nullptr, wData, 1), 0);               // not a dialog
  EXPECT_EQ(SwitchOn(nullptr, 39, 1), 0);
  // A 0 here is ambiguous: an unchecked box, an item without a value and a bad window index all
  // give it.
  EXPECT_EQ(GetCtrlValue(wFindReplace, 2), 0);
  EXPECT_EQ(GetCtrlValue(-1, 8), 0);
  // A floating dialog is addressed by its record.
  EXPECT_EQ(SwitchOn(StrikeModePtr, -1, 2), 1);
  EXPECT_EQ(plat::GetControlValue(plat::DialogItemAt(StrikeModePtr, 2)->control), 1);
}

TEST_F(DialogItems, DiagnosticsNameTheFunctionOnlyWithBeta) {
  // The same kind of misuse passes without an alert in the test above; Beta is what turns the
  // message on. The numbers in the texts are window and item, so 18 must stay the index of
  // wFindReplace.
  Beta = 1;
  responder.ExpectAlert("Err SwitchOn(NULL,18,2)");
  responder.ExpectAlert("Err SwitchOff(18,4)");
  responder.ExpectAlert("Err ToggleButton(18,2)");
  responder.ExpectAlert("Err GetField(18,1)");
  EXPECT_EQ(SwitchOn(nullptr, wFindReplace, 2), ABORT);
  EXPECT_EQ(SwitchOff(nullptr, wFindReplace, 4), ABORT);
  EXPECT_EQ(ToggleButton(wFindReplace, 2), 0);
  EXPECT_EQ(GetField(nullptr, 1, wFindReplace, 1, nullptr, nullptr, nullptr), 0);
  // Switched off again so that later failing calls raise no alerts.
  Beta = 0;
}

TEST_F(DialogItems, PanelsGreyAndUngreyControls) {
  EXPECT_EQ(HidePannel(wControlPannel, 2), 1);
  EXPECT_EQ(ControlOf(wControlPannel, 2)->hilite, plat::kControlInactivePart);
  EXPECT_FALSE(plat::IsControlActive(ControlOf(wControlPannel, 2)));
  EXPECT_EQ(ShowPannel(wControlPannel, 2), 1);
  EXPECT_TRUE(plat::IsControlActive(ControlOf(wControlPannel, 2)));
  // A text field cannot be greyed and gives ABORT, whereas an index without a dialog gives 0.
  EXPECT_EQ(HidePannel(wControlPannel, 19), ABORT);   // the transposition field
  EXPECT_EQ(ShowPannel(39, 2), 0);
}

TEST_F(DialogItems, ToggleButtonInverts) {
  plat::Control* box = ControlOf(wFindReplace, 9);
  // The maximum is raised so that the box can hold 2, a value that tells "above 0 becomes 0" apart
  // from a plain 1 - value.
  plat::SetControlMaximum(box, 2);
  plat::SetControlValue(box, 2);
  EXPECT_EQ(ToggleButton(wFindReplace, 9), OK);
  EXPECT_EQ(GetCtrlValue(wFindReplace, 9), 0);   // any value above 0 becomes 0
  ToggleButton(wFindReplace, 9);
  EXPECT_EQ(GetCtrlValue(wFindReplace, 9), 1);
  EXPECT_EQ(ToggleButton(wFindReplace, 1), 0);   // a push button
}

TEST_F(DialogItems, SetFieldTakesAtMost255Characters) {
  const std::string fits(255, 'x');
  EXPECT_EQ(SetField(nullptr, wFindReplace, 2, fits.c_str()), OK);
  EXPECT_EQ(plat::GetDialogItemText(gpDialogs[wFindReplace], 2), fits);
  // One character too many refuses the whole text; it is not cut to 255, and the field keeps what
  // it had.
  const std::string tooLong(256, 'y');
  EXPECT_EQ(SetField(nullptr, wFindReplace, 2, tooLong.c_str()), ABORT);
  EXPECT_EQ(plat::GetDialogItemText(gpDialogs[wFindReplace], 2), fits);
  EXPECT_EQ(SetField(nullptr, wFindReplace, 40, "z"), ABORT);          // no such item
  EXPECT_EQ(SetField(nullptr, wSettings, 1, "z"), 0);                  // a window without fields
  EXPECT_EQ(SetField(TuningPtr, -1, 2, "48"), OK);                     // a floating dialog
  EXPECT_EQ(plat::GetDialogItemText(TuningPtr, 2), "48");
}

TEST_F(DialogItems, SelectFieldSelectsAllOrPutsTheCaretFirst) {
  SetField(nullptr, wFindReplace, 3, "replace");
  // The last argument chooses the selection: 1 selects the seven letters, 0 to 7, and 0 leaves an
  // empty selection before the first. Either way the item gets the keyboard focus.
  EXPECT_EQ(SelectField(nullptr, wFindReplace, 3, 1), 1);
  plat::WindowRecord* d = gpDialogs[wFindReplace];
  EXPECT_EQ(plat::GetDialogKeyboardFocusItem(d), 3);
  EXPECT_EQ(d->selStart, 0);
  EXPECT_EQ(d->selEnd, 7);
  SelectField(nullptr, wFindReplace, 3, 0);
  EXPECT_EQ(d->selEnd, 0);
  EXPECT_EQ(SelectField(nullptr, wScriptDialog, 1, 1), 0);   // no fields
}

TEST_F(DialogItems, GetFieldReadsReducedRatios) {
  struct Case {
    const char* text;
    int strict;
    int result;
    long p, q;
    const char* read;   // the text as read
  };
  // The decimals give the denominator before reduction: "2.50" is 250/100, so 5/2. An empty field
  // fails when strict and otherwise succeeds as 0/1. "[?]" fails without an alert even when
  // strict, and "4 5" shows that blanks inside a number are not skipped.
  const Case cases[] = {
      {"0.5", 1, 1, 1, 2, "0.5"},      {"-3", 1, 1, -3, 1, "-3"},       {" 12\t", 1, 1, 12, 1, "12"},
      {"1,5", 1, 1, 3, 2, "1,5"},      {"2.50", 0, 1, 5, 2, "2.50"},    {"", 1, 0, 0, 1, ""},
      {"[?]", 1, 0, 0, 1, "[?]"},      {"abc", 0, 0, 0, 1, "abc"},      {"", 0, 1, 0, 1, ""},
      {"4 5", 0, 0, 0, 1, "4 5"},
  };
  for (const Case& c : cases) {
    SetField(nullptr, wMetronom, 1, c.text);
    char text[kFieldSize];
    // Starting from 99 shows that a failed reading does not leave p and q as they were: it sets
    // them to 0/1.
    long p = 99, q = 99;
    EXPECT_EQ(GetField(nullptr, c.strict, wMetronom, 1, text, &p, &q), c.result) << c.text;
    EXPECT_EQ(p, c.p) << c.text;
    EXPECT_EQ(q, c.q) << c.text;
    EXPECT_STREQ(text, c.read);
  }
  // A static text reads too; a button or a window without fields does not.
  long p = 0, q = 0;
  EXPECT_EQ(GetField(nullptr, 1, wPrototypes, 44, nullptr, &p, &q), 0);   // "[no file]"
  EXPECT_EQ(GetField(nullptr, 1, wMetronom, 2, nullptr, &p, &q), 0);
  EXPECT_EQ(GetField(nullptr, 1, wSettings, 1, nullptr, &p, &q), 0);
  EXPECT_EQ(GetField(nullptr, 1, 39, 1, nullptr, &p, &q), 0);
}

TEST_F(DialogItems, LongDecimalsAreCutWhereTheRatioWouldOverflow) {
  // Reading stops at the last decimal a 32-bit denominator can hold, with a notice.
  SetField(nullptr, wMetronom, 1, "1.2345678901234567890123");
  long p = 0, q = 0;
  EXPECT_EQ(GetField(nullptr, 1, wMetronom, 1, nullptr, &p, &q), 1);
  // p and q are reduced and cut, so the value is compared within a tolerance instead of checking
  // the exact pair.
  EXPECT_NEAR(static_cast<double>(p) / static_cast<double>(q), 1.23456789, 1e-9);
  // The notice goes to the Trace window and not to an alert, and the reading still counts as a
  // success.
  EXPECT_NE(U8(WindowText(wTrace)).find("creates overflow"), std::string::npos);
  // The only non-zero digit lies beyond the cut, so what remains is a valid zero, 0/1, and not a
  // failure.
  SetField(nullptr, wMetronom, 1, "0.0000000000000000000000001");
  EXPECT_EQ(GetField(nullptr, 1, wMetronom, 1, nullptr, &p, &q), 1);
  EXPECT_EQ(p, 0);
  EXPECT_EQ(q, 1);
}

TEST_F(DialogItems, ABadNumberIsAlertedAndMarked) {
  SetField(nullptr, wMetronom, 1, "fast");
  // A single failed reading does four things: it alerts, replaces the text by "[?]", selects those
  // three characters and brings the dialog to the front. The next typing then overwrites the mark.
  responder.ExpectAlert("Incorrect numerical value");
  long p = 0, q = 0;
  EXPECT_EQ(GetField(nullptr, 1, wMetronom, 1, nullptr, &p, &q), 0);
  plat::WindowRecord* d = gpDialogs[wMetronom];
  EXPECT_EQ(plat::GetDialogItemText(d, 1), "[?]");
  EXPECT_EQ(plat::GetDialogKeyboardFocusItem(d), 1);
  EXPECT_EQ(d->selStart, 0);
  EXPECT_EQ(d->selEnd, 3);
  EXPECT_EQ(plat::FrontWindow(), d);   // brought forward so the user sees it
  // Read again, the mark is not a number but is not alerted twice.
  EXPECT_EQ(GetField(nullptr, 1, wMetronom, 1, nullptr, &p, &q), 0);
}

TEST_F(DialogItems, GetValueStoresTheNumberOrTheUnsetValue) {
  // Two blocks of three numbers. In GetValue the third argument is the place within a block and
  // the last one is the block, so 2 and 1 address the third number of the second block.
  Hdl<Hdl<double>> table = GiveSpaceFor<Hdl<double>>(2);
  ASSERT_NE(table, nullptr);
  (*table)[0] = GiveSpaceFor<double>(3);
  (*table)[1] = GiveSpaceFor<double>(3);
  SetField(nullptr, wMetronom, 1, "0.25");
  EXPECT_EQ(GetValue(nullptr, wMetronom, 2, 1, table, 1), 1);
  EXPECT_DOUBLE_EQ((*(*table)[1])[2], 0.25);
  // An empty field and a text that is no number both store Infpos1 and return 1; a result of 0 is
  // kept for a place that does not exist or a null table.
  SetField(nullptr, wMetronom, 1, "");
  EXPECT_EQ(GetValue(nullptr, wMetronom, 0, 1, table, 0), 1);
  EXPECT_EQ((*(*table)[0])[0], Infpos1);
  SetField(nullptr, wMetronom, 1, "x");             // not a number: no alert, unset
  EXPECT_EQ(GetValue(nullptr, wMetronom, 1, 1, table, 0), 1);
  EXPECT_EQ((*(*table)[0])[1], Infpos1);
  // The first index past each end: 3 in a block of three, then 2 in a table of two.
  EXPECT_EQ(GetValue(nullptr, wMetronom, 3, 1, table, 0), 0);   // outside the block
  EXPECT_EQ(GetValue(nullptr, wMetronom, 0, 1, table, 2), 0);   // outside the table
  EXPECT_EQ(GetValue(nullptr, wMetronom, 0, 1, nullptr, 0), 0);
}

}  // namespace

namespace {

TEST_F(DialogItems, ALongTextIsReadWhole) {
  // A text is never cut to a number it does not say, nor to fewer digits than it has.
  plat::SetDialogItemText(gpDialogs[wMetronom], 1, "1" + std::string(300, ' ') + "x");
  // The text is put in through the platform because SetField refuses more than 255 characters. Cut
  // at that length, "1", the blanks and "x" would pass for 1.
  long p = 0, q = 1;
  EXPECT_EQ(GetField(nullptr, 0, wMetronom, 1, nullptr, &p, &q), 0);   // "1 x" is no number
  plat::SetDialogItemText(gpDialogs[wMetronom], 1, std::string(300, '0') + "7");
  EXPECT_EQ(GetField(nullptr, 0, wMetronom, 1, nullptr, &p, &q), 1);
  // The 7 is character 301, so a reading that stopped early would give 0 here.
  EXPECT_EQ(p, 7);
  EXPECT_EQ(FieldText(nullptr, wMetronom, 1), std::string(300, '0') + "7");
}

TEST_F(DialogItems, TheAppearanceOfADialog) {
  // A dialog of its own is made and disposed of below, so the changed text size and background do
  // not stay on the shared Metronom dialog.
  plat::DialogPtr d = plat::GetNewDialog(534);   // the Metronom's items
  ASSERT_NE(d, nullptr);
  RunningOnOSX = 1;
  EXPECT_EQ(QMSetDialogAppearance(d, 0), OK);
  EXPECT_EQ(d->textSize, 11);
  EXPECT_EQ(plat::DialogItemAt(d, 2)->control->fontSize, 11);   // a radio button
  EXPECT_FALSE(d->themeBackground);   // theme 0 leaves the background
  // Only the second argument differs from the call above, so it alone accounts for the theme
  // background.
  EXPECT_EQ(QMSetDialogAppearance(d, 1), OK);
  EXPECT_TRUE(d->themeBackground);
  EXPECT_EQ(QMUpdateDialog(d), OK);
  plat::DisposeWindow(d);
  EXPECT_EQ(QMUpdateDialog(nullptr), 0);
}

}  // namespace
