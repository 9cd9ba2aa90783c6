/*
 * Tests the platform layer's windows, dialogs, controls, menus and event queue through the
 * functions a program calls. Windows and menus are built from resource text or directly. User
 * input is posted to the queue first, and the call under test then takes it from there, so a drag
 * or a click needs its mouse-up posted beforehand. The layer keeps its state globally, so the
 * fixture clears it around each test. The later tests dispose of windows and make them again, then
 * compare fingerprints to show that a reused record holds what a newly made one holds.
 */
#include <gtest/gtest.h>

#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "platform/responder.h"
#include "platform/snapshot.h"
#include "platform/windows.h"
#include "tests/support/window_fingerprint.h"

namespace {

// Gives each test an empty desktop, an empty menu bar, a virtual clock and the same small set of
// resources. Tests refer to these by number, so a changed number, rectangle or item state here
// alters expected values further down.
class WindowModel : public ::testing::Test {
 protected:
  // The platform state outlives a single test, so events, the mouse button, windows and menus are
  // all reset before the responder and the resources are put in.
  void SetUp() override {
    plat::UseVirtualClock();
    plat::FlushEvents(plat::everyEvent);
    plat::SetButtonDown(false);
    plat::DisposeAllWindows();
    plat::ClearMenuBar();
    plat::SetResponder(&responder);
    // Rectangles read top, left, bottom, right: dialog 950 at 100 100 200 300 is 100 high and 200
    // wide. Its items skip number 5, which one test relies on. Dialog 952 mixes shown, hidden,
    // enabled and disabled items, and its item 5 is the control that the restart tests fill with
    // rows.
    plat::AddResourceText(
        "dialog 950 \"Form\" 100 100 200 300 dialog goaway\n"
        "  1 button 70 10 90 80 \"OK\"\n"
        "  2 check 10 10 26 120 \"Box\"\n"
        "  3 edit 30 10 46 120 \"abc\"\n"
        "  4 static 30 130 46 190 \"Label\"\n"
        "  6 edit 50 10 66 120 \"\"\n"
        "  7 button 70 100 90 170 \"Off\" disabled\n"
        "end\n"
        "window 951 \"Doc\" 300 300 400 500 document goaway grow\n"
        "dialog 952 \"Kept\" 100 100 300 300 dialog\n"
        "  1 button 70 10 90 80 \"OK\"\n"
        "  2 check 10 10 26 120 \"Box\"\n"
        "  3 edit 30 10 46 120 \"abc\"\n"
        "  4 static 30 130 46 190 \"Label\"\n"
        "  5 control 100 10 148 190 \"\"\n"
        "  6 static 50 130 66 190 \"Hidden\" hidden\n"
        "  7 button 70 100 90 170 \"Off\" disabled\n"
        "  8 check 150 10 166 120 \"Later\" hidden\n"
        "end\n"
        "menu 960 \"File\"\n"
        "  item \"Open\" key O\n"
        "  item \"Open any\" key O option\n"
        "  separator\n"
        "  item \"Find/replace\"\n"
        "end\n"
        "menu 961 \"Edit\"\n"
        "  item \"Copy\" key C\n"
        "end\n");
  }
  // Whatever the responder noted as a problem fails the test here, even if every check in the body
  // passed.
  void TearDown() override {
    for (const std::string& p : responder.Problems()) ADD_FAILURE() << "prompt: " << p;
    // The platform holds a pointer to a member of this fixture, so it must let go of it before the
    // fixture is destroyed.
    plat::SetResponder(nullptr);
    plat::DisposeAllWindows();
    plat::ClearMenuBar();
    // Drops the text added in SetUp, so the next test can add the same resource numbers again.
    plat::ResetResources();
  }
  plat::TestResponder responder;
};

TEST_F(WindowModel, OrderIsFrontToBackAndHidingActivatesTheNext) {
  // Each new window goes in front of the earlier ones, so after three calls the list reads hidden,
  // b, a. The window list counts invisible windows, while FrontWindow skips them.
  plat::WindowPtr a = plat::NewWindowRecord({50, 50, 150, 150}, "a", plat::WindowStyle::Document, true);
  plat::WindowPtr b = plat::NewWindowRecord({60, 60, 160, 160}, "b", plat::WindowStyle::Document, true);
  plat::WindowPtr hidden = plat::NewWindowRecord({70, 70, 170, 170}, "h", plat::WindowStyle::Document, false);
  EXPECT_EQ(plat::WindowList().front(), hidden);      // made last, in front
  EXPECT_EQ(plat::FrontWindow(), b);                  // the first visible one
  plat::SelectWindow(a);
  EXPECT_EQ(plat::FrontWindow(), a);
  EXPECT_TRUE(a->hilited);
  EXPECT_FALSE(b->hilited);
  plat::SendBehind(hidden, a);
  EXPECT_EQ(plat::WindowList()[1], hidden);
  // Hiding the active window passes the highlight to the next visible one. The window at index 1
  // is invisible, so b gets it.
  plat::HideWindow(a);
  EXPECT_EQ(plat::FrontWindow(), b);
  EXPECT_TRUE(b->hilited);
  // The window is still hidden at this point. It becomes the front window only once ShowWindow
  // makes it visible, and neither call gives it back the highlight it lost when hidden.
  plat::BringToFront(a);
  plat::ShowWindow(a);
  EXPECT_EQ(plat::FrontWindow(), a);
  EXPECT_FALSE(a->hilited);                           // bringing forward does not activate
  plat::DisposeWindow(b);
  EXPECT_FALSE(plat::IsLiveWindow(b));
  EXPECT_EQ(plat::WindowList().size(), 2u);
}

TEST_F(WindowModel, FindWindowNamesThePartHit) {
  plat::WindowPtr doc = plat::GetNewWindow(951);
  ASSERT_NE(doc, nullptr);
  plat::ShowWindow(doc);
  plat::WindowPtr which = nullptr;
  struct Case {
    plat::Point p;
    int16_t part;
    bool inDoc;
  };
  // Points are vertical first, then horizontal, in screen coordinates. The window's content is
  // (300,300,400,500), so v 290 lies in the title bar above it, h 305 there hits the close box at
  // the left end, and (395,495) is 5 from both edges of the bottom right corner. A v of 5 is
  // within the 20 high menu bar.
  const Case cases[] = {{{350, 400}, plat::inContent, true}, {{290, 400}, plat::inDrag, true},
                        {{290, 305}, plat::inGoAway, true},  {{395, 495}, plat::inGrow, true},
                        {{5, 400}, plat::inMenuBar, false},  {{600, 10}, plat::inDesk, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(plat::FindWindow(c.p, &which), c.part) << c.p.v << "," << c.p.h;
    // The same variable is used for all the cases, so the menu bar case, which follows a hit in
    // the window, also shows that a miss resets it to null.
    EXPECT_EQ(which, c.inDoc ? doc : nullptr);
  }
  plat::HideWindow(doc);
  // A hidden window takes no hits: the point that was in its content now belongs to the desktop.
  EXPECT_EQ(plat::FindWindow({350, 400}, &which), plat::inDesk);
}

TEST_F(WindowModel, DraggingAndGrowingFollowTheMouseUp) {
  plat::WindowPtr doc = plat::GetNewWindow(951);
  plat::ShowWindow(doc);
  // The release has to be in the queue before DragWindow runs, since the call finishes the whole
  // drag. From (290,320) to (300,350) is 10 down and 30 right, which takes (300,300,400,500) to
  // (310,330,410,530).
  plat::PostMouseUp({300, 350});
  EXPECT_TRUE(plat::DragWindow(doc, {290, 320}, plat::DesktopBounds()));
  EXPECT_EQ(doc->bounds, (plat::Rect{310, 330, 410, 530}));
  EXPECT_FALSE(plat::DragWindow(doc, {290, 320}, plat::DesktopBounds()));   // no mouse-up: released in place

  plat::PostMouseUp({405, 520});
  // The result packs the new height in the high 16 bits and the width in the low 16. The mouse
  // goes 5 down and 10 left, so 100 by 200 becomes 105 high and 190 wide.
  const int32_t size = plat::GrowWindow(doc, {400, 530}, plat::Rect{80, 80, 700, 1000});
  EXPECT_EQ(size & 0xFFFF, 190);
  EXPECT_EQ(size >> 16, 105);
  // A release at the screen's corner would make both sizes negative (100 - 400 high), so the first
  // two numbers of the limits, the least height and width, decide the result.
  plat::PostMouseUp({0, 0});
  const int32_t small = plat::GrowWindow(doc, {400, 530}, plat::Rect{80, 80, 700, 1000});
  EXPECT_EQ(small & 0xFFFF, 80);   // within the limits
  EXPECT_EQ(small >> 16, 80);
}

TEST_F(WindowModel, ClickOnADialogItemTakesTheRealPath) {
  plat::DialogPtr d = plat::GetNewDialog(950);
  ASSERT_NE(d, nullptr);
  plat::ShowWindow(d);
  plat::SelectWindow(d);
  // The count is the highest item number, not how many items there are: the dialog has six items,
  // numbered up to 7.
  EXPECT_EQ(plat::CountDITL(d), 7);
  EXPECT_EQ(plat::DialogItemAt(d, 5), nullptr);    // a number the dialog does not use
  EXPECT_EQ(plat::GetDialogKeyboardFocusItem(d), 3);
  EXPECT_EQ(d->selEnd, 3);                         // the first field starts selected

  plat::Event e;
  // Handles one click as a program's event loop does. Only the mouse-down is taken out of the
  // queue here; the mouse-up stays for DialogSelect, which tracks the press until the release.
  auto select = [&](int* item) {
    EXPECT_TRUE(plat::GetNextEvent(plat::MaskOf(plat::mouseDown), &e));
    EXPECT_TRUE(plat::IsDialogEvent(e));
    plat::DialogPtr hit = nullptr;
    const bool r = plat::DialogSelect(e, &hit, item);
    if (r) {
      EXPECT_EQ(hit, d);
    }
    return r;
  };
  int item = 0;
  plat::ClickDialogItem(d, 2);
  ASSERT_TRUE(select(&item));
  EXPECT_EQ(item, 2);
  plat::ClickDialogItem(d, 7);                     // disabled: tracked, not reported
  EXPECT_FALSE(select(&item));
  plat::ClickDialogItem(d, 6);                     // a field takes the focus
  ASSERT_TRUE(select(&item));
  EXPECT_EQ(plat::GetDialogKeyboardFocusItem(d), 6);

  // Released outside the button: no item.
  const plat::Point inOK = plat::LocalToGlobal(d, {80, 40});
  // The press lands in the OK button at (70,10,90,80), the release at (10,180) outside it. The
  // pair is posted by hand because the press and release need different places.
  plat::PostMouseDown(inOK);
  plat::PostMouseUp(plat::LocalToGlobal(d, {10, 180}));
  EXPECT_FALSE(select(&item));
  // Tracking used up the mouse-up although no item was reported. One left behind would end the
  // next press too early.
  EXPECT_EQ(plat::PendingEventCount(), 0u);
}

TEST_F(WindowModel, KeysGoIntoTheFocusedField) {
  plat::DialogPtr d = plat::GetNewDialog(950);
  plat::ShowWindow(d);
  plat::SelectWindow(d);
  // The first key replaces the selected "abc" with x, then y is added, the backspace removes it
  // and the last y brings it back, giving "xy".
  plat::TypeKeys("xy\by");
  plat::PostKey(9);      // tab: the next field, its text selected
  plat::TypeKeys("z");
  plat::Event e;
  int typed = 0;
  while (plat::GetNextEvent(plat::everyEvent, &e)) {
    plat::DialogPtr hit = nullptr;
    int item = 0;
    if (plat::DialogSelect(e, &hit, &item)) ++typed;
  }
  // Six keys were posted. The four typed into the first field and the z in the second are reported
  // as item hits; the tab only moves the focus.
  EXPECT_EQ(typed, 5);
  EXPECT_EQ(plat::GetDialogItemText(d, 3), "xy");   // the selected "abc" was replaced
  EXPECT_EQ(plat::GetDialogItemText(d, 6), "z");
  plat::SetDialogItemText(d, 4, "New label");
  EXPECT_EQ(plat::GetDialogItemText(d, 4), "New label");
  plat::SetDialogItemText(d, 1, "Done");            // a control's title
  EXPECT_EQ(plat::GetControlTitle(plat::DialogItemAt(d, 1)->control), "Done");
  // The hidden field had the focus, which can't stay on an item that is not shown, so it goes back
  // to the other edit field.
  plat::HideDialogItem(d, 6);
  EXPECT_EQ(plat::GetDialogKeyboardFocusItem(d), 3);
}

TEST_F(WindowModel, ScrollBarPartsAndInactiveControls) {
  plat::WindowPtr doc = plat::GetNewWindow(951);
  plat::ShowWindow(doc);
  // In window coordinates the bar runs from v -1 to 86 and is 16 wide. The points tried below keep
  // h at 190 and move only along v.
  plat::ControlHandle bar = plat::NewControl(doc, {-1, 185, 86, 201}, "", true, 0, 0, 10, plat::scrollBarProc, 0);
  plat::ControlHandle hit = nullptr;
  EXPECT_EQ(plat::FindControl({5, 190}, doc, &hit), plat::kControlUpButtonPart);
  EXPECT_EQ(hit, bar);
  EXPECT_EQ(plat::FindControl({80, 190}, doc, &hit), plat::kControlDownButtonPart);
  EXPECT_EQ(plat::FindControl({20, 190}, doc, &hit), plat::kControlIndicatorPart);   // the thumb at 0
  EXPECT_EQ(plat::FindControl({50, 190}, doc, &hit), plat::kControlPageDownPart);
  plat::SetControlValue(bar, 99);
  EXPECT_EQ(plat::GetControlValue(bar), 10);                                          // kept in range
  // With the value at its maximum the thumb sits at the lower end, so v 30 is now above it and
  // pages up. With the value at 0 the thumb was near the top, at v 20.
  EXPECT_EQ(plat::FindControl({30, 190}, doc, &hit), plat::kControlPageUpPart);
  // Lowering the maximum below the current value pulls the value down with it, from 10 to 4.
  plat::SetControlMaximum(bar, 4);
  EXPECT_EQ(plat::GetControlValue(bar), 4);
  plat::HiliteControl(bar, plat::kControlInactivePart);
  EXPECT_EQ(plat::FindControl({5, 190}, doc, &hit), plat::kControlNoPart);
  EXPECT_EQ(hit, nullptr);

  // A control kept after it or its window went away is dead, and reading it is harmless.
  plat::ControlHandle box = plat::NewControl(doc, {0, 0, 16, 80}, "Box", true, 1, 0, 1, plat::checkBoxProc, 0);
  plat::DisposeControl(bar);
  EXPECT_FALSE(plat::IsLiveControl(bar));
  EXPECT_EQ(plat::GetControlValue(bar), 0);
  ASSERT_TRUE(plat::IsLiveControl(box));
  // Disposing of a window ends its controls too, so a handle to one of them must be checked or
  // passed only to calls that accept a dead control, as the two below do.
  plat::DisposeWindow(doc);
  EXPECT_FALSE(plat::IsLiveControl(box));
  plat::SetControlValue(box, 0);
  EXPECT_EQ(plat::GetControlTitle(box), "");
  // So with many, made and disposed in any order (the record of live ones grows).
  plat::WindowPtr many = plat::NewWindowRecord({0, 0, 100, 100}, "Many", plat::WindowStyle::Document, true);
  std::vector<plat::ControlHandle> made;
  for (int i = 0; i < 300; ++i)
    made.push_back(plat::NewControl(many, {0, 0, 16, 16}, "", true, 0, 0, 1, plat::checkBoxProc, i));
  // Removing every second control leaves gaps between the live ones. The odd ones must still be
  // found, and must go when their window does.
  for (int i = 0; i < 300; i += 2) plat::DisposeControl(made[static_cast<std::size_t>(i)]);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(plat::IsLiveControl(made[static_cast<std::size_t>(i)]), i % 2 == 1) << i;
  plat::DisposeWindow(many);
  for (plat::ControlHandle c : made) EXPECT_FALSE(plat::IsLiveControl(c));
}

TEST_F(WindowModel, AModalWaitTakesClicksOrAsksTheResponder) {
  plat::DialogPtr d = plat::GetNewDialog(950);
  plat::ShowWindow(d);
  bool missed = false;
  plat::ClickDialogItem(d, 1);
  EXPECT_EQ(plat::NextControlClick(d, &missed), plat::DialogItemAt(d, 1)->control);
  plat::ClickInWindow(d, {95, 195});               // on no control
  EXPECT_EQ(plat::NextControlClick(d, &missed), nullptr);
  EXPECT_TRUE(missed);
  // No click is waiting any more, so the next call turns to the responder. It is told to expect a
  // question titled "Form" and to answer 2, which picks the Box control.
  responder.ExpectQuestion("Form", 2);            // the buttons: OK, Box, Off
  EXPECT_EQ(plat::NextControlClick(d, &missed), plat::DialogItemAt(d, 2)->control);
  ASSERT_EQ(responder.Seen().size(), 1u);
  // The question lists the button and check box titles in item order, a disabled one included.
  // Edit and static texts are not offered.
  EXPECT_EQ(responder.Seen()[0].buttons, (std::vector<std::string>{"OK", "Box", "Off"}));
}

TEST_F(WindowModel, MenusAnswerKeysAndChoices) {
  plat::InsertMenu(plat::GetMenu(960), 0);
  plat::InsertMenu(plat::GetMenu(961), 0);
  EXPECT_EQ(plat::GetMenu(999), nullptr);
  plat::MenuHandle file = plat::GetMenuHandle(960);
  ASSERT_NE(file, nullptr);
  // A choice is the menu number in the high 16 bits and the item, counted from 1, in the low 16.
  // Zero means no choice. The letter's case does not matter, but the option key does: it tells
  // "Open" from "Open any".
  EXPECT_EQ(plat::MenuKey('o', 0), (960 << 16) | 1);
  EXPECT_EQ(plat::MenuKey('O', plat::optionKey), (960 << 16) | 2);
  EXPECT_EQ(plat::MenuKey('c', plat::cmdKey), (961 << 16) | 1);
  plat::DisableMenuItem(file, 1);
  // With "Open" disabled the key finds nothing. It does not fall through to the option item on the
  // same letter.
  EXPECT_EQ(plat::MenuKey('o', 0), 0);
  plat::EnableMenuItem(file, 3);                   // a separator stays disabled
  EXPECT_FALSE(plat::IsMenuItemEnabled(file, 3));

  // The posted choice arrives as an event in the menu bar, and MenuSelect then hands it over once,
  // so a program's usual path from event to FindWindow to MenuSelect works unchanged.
  plat::PostMenuChoice(961, 1);
  plat::Event e;
  ASSERT_TRUE(plat::GetNextEvent(plat::everyEvent, &e));
  EXPECT_EQ(plat::FindWindow(e.where, nullptr), plat::inMenuBar);
  EXPECT_EQ(plat::MenuSelect(), (961 << 16) | 1);
  EXPECT_EQ(plat::MenuSelect(), 0);                // nothing chosen any more
  plat::PostMenuChoice(960, 1);                    // a disabled item can't be chosen
  EXPECT_EQ(plat::MenuSelect(), 0);

  EXPECT_EQ(plat::FindMenuItem("Find/replace"), (960 << 16) | 4);   // an item text holding a slash
  // A slash may also part a menu's title from an item's text, so the search has to try both
  // readings.
  EXPECT_EQ(plat::FindMenuItem("Edit/Copy"), (961 << 16) | 1);
  EXPECT_EQ(plat::FindMenuItem("Copy"), (961 << 16) | 1);
  EXPECT_EQ(plat::FindMenuItem("Paste"), 0);
  plat::AppendMenuItem(file, "Say \xC7hello\xC8");   // taken literally
  EXPECT_EQ(plat::GetMenuItemText(file, 5), "Say \xC7hello\xC8");
  plat::CheckMenuItem(file, 5, true);
  EXPECT_EQ(plat::GetItemMark(file, 5), plat::kCheckMark);
}

TEST_F(WindowModel, SnapshotPrintsMenusWindowsControlsAndItems) {
  plat::InsertMenu(plat::GetMenu(961), 0);
  plat::DialogPtr d = plat::GetNewDialog(950);
  plat::SelectWindow(d);
  plat::ShowWindow(d);
  plat::SetControlValue(plat::DialogItemAt(d, 2)->control, 1);
  plat::NewControl(d, {0, 185, 100, 201}, "", false, 0, 0, 3, plat::scrollBarProc, 0);
  plat::WindowPtr doc = plat::GetNewWindow(951);
  // The title is in Mac Roman, where 8E is an e with an acute accent. The snapshot prints it as
  // UTF-8.
  plat::SetWTitle(doc, "Caf\x8E");
  // Windows print front to back, hidden ones included, so the document made last comes first
  // although the dialog is the active one. A control made with NewControl has no item number and
  // prints after the dialog's items.
  EXPECT_EQ(plat::ModelSnapshot(),
            "screen 1024x768, menu bar 20\n"
            "cursor arrow\n"
            "menu 961 \"Edit\"\n"
            "  1 \"Copy\" cmd-C\n"
            "window \"Café\" document resource 951 (300,300,400,500) hidden\n"
            "dialog \"Form\" dialog resource 950 (100,100,200,300) visible active\n"
            "  1 button (70,10,90,80) \"OK\"\n"
            "  2 check (10,10,26,120) \"Box\" value 1\n"
            "  3 edit (30,10,46,120) \"abc\" focus 0-3\n"
            "  4 static (30,130,46,190) \"Label\"\n"
            "  6 edit (50,10,66,120) \"\"\n"
            "  7 button (70,100,90,170) \"Off\" disabled\n"
            "  control scrollbar (0,185,100,201) \"\" value 0 of 0..3 hidden\n");
}

// Start-up made again refills the records of the windows and menus it took down:
// what it makes then holds exactly what records made from nothing hold.
TEST_F(WindowModel, WindowsAndMenusMadeAgainInPlaceHoldWhatNewOnesHold) {
  // Adds a list box to the dialog, so the comparison also covers a control that does not come from
  // the resource.
  const auto makeDialog = [] {
    plat::DialogPtr d = plat::GetNewDialog(950);
    plat::NewControl(d, {0, 185, 100, 201}, "", false, 0, 0, 3, plat::listBoxProc, 0);
    return d;
  };
  plat::DialogPtr d = makeDialog();
  plat::WindowPtr doc = plat::GetNewWindow(951);
  plat::MenuHandle file = plat::GetMenu(960);
  // Everything a session may change.
  plat::SetWTitle(d, "Changed");
  plat::MoveWindow(d, 5, 40, true);
  plat::SizeWindow(d, 90, 90);
  plat::SetWindowTextStyle(d, 22, 9);
  plat::SetThemeBackground(d, true);
  plat::SetDialogItemText(d, 3, "a longer text than the one it had at first");
  plat::SetDialogItemText(d, 1, "Renamed button");
  plat::HideDialogItem(d, 6);
  plat::EnableDialogItem(d, 4, false);
  plat::SelectDialogItemText(d, 6, 0, 0);
  for (const auto& c : d->controls) {
    plat::HiliteControl(c.get(), plat::kControlInactivePart);
    plat::SetControlMaximum(c.get(), 9);
    plat::SetControlValue(c.get(), 7);
    plat::SetControlFontSize(c.get(), 11);
    c->refCon = 3;
  }
  // The list box was made after the dialog's own controls, so it is the last in the vector.
  plat::ControlHandle list = d->controls.back().get();
  plat::SetListRows(list, {"one", "two", "a row whose text is long enough to be kept"});
  plat::SetListRowSelected(list, 1, true);
  list->rowsClicked = true;
  plat::ShowWindow(doc);
  plat::SelectWindow(doc);
  plat::SetWTitle(doc, "Another title, long enough not to fit in place");
  plat::NewControl(doc, {0, 0, 10, 10}, "Bar", true, 0, 0, 1, plat::scrollBarProc, 5);
  plat::SetMenuItemText(file, 1, "An item text long enough not to fit in place");
  plat::CheckMenuItem(file, 2, true);
  plat::DisableMenuItem(file, 4);
  // Item 0 stands for the whole menu, not for one of its items.
  plat::DisableMenuItem(file, 0);
  plat::SetMenuItemIcon(file, 1, 129);
  plat::SetItemCmd(file, 4, 'F');
  plat::SetMenuItemModifiers(file, 4, true, true);
  plat::AppendMenuItem(file, "More");
  // An appended item whose fields all differ from a new one's.
  const std::string appended = "An appended item long enough to need room of its own";
  plat::AppendMenuItem(file, appended);
  // The menu began with four items and two were appended, so this is 6, and the remade menu must
  // count 4 again.
  const int last = plat::CountMenuItems(file);
  plat::CheckMenuItem(file, last, true);
  plat::DisableMenuItem(file, last);
  plat::SetMenuItemIcon(file, last, 129);
  plat::SetItemCmd(file, last, 'G');
  plat::SetMenuItemModifiers(file, last, true, true);
  plat::DisposeAllWindows();
  plat::ClearMenuBar();

  plat::DialogPtr again = makeDialog();
  plat::WindowPtr docAgain = plat::GetNewWindow(951);
  plat::MenuHandle fileAgain = plat::GetMenu(960);
  EXPECT_EQ(again, d);   // remade in place
  EXPECT_EQ(fileAgain, file);
  // The items appended before are gone, and appended again they take back their
  // room, every other field as new.
  EXPECT_EQ(plat::CountMenuItems(fileAgain), last - 2);
  // Index 1 is the second appended item, the long one. Its text's address is noted before
  // appending, so the check below can tell that the same buffer is used again and not a new one of
  // equal content.
  const char* const room = file->appendedBefore.at(1).text.data();
  plat::AppendMenuItem(fileAgain, "More");
  plat::AppendMenuItem(fileAgain, appended);
  EXPECT_EQ(plat::MenuItemAt(fileAgain, last)->text.data(), room);
  // Records made from nothing, once the ones set aside (by the tests before too) are
  // used up; the dialog read from its resource again, not copied from its first state
  // (a change to the resources drops that).
  for (int i = 0; i < 50; ++i) {
    makeDialog();
    plat::GetNewWindow(951);
    plat::GetMenu(960);
  }
  plat::AddResourceText("");
  plat::DialogPtr fresh = makeDialog();
  plat::WindowPtr freshDoc = plat::GetNewWindow(951);
  plat::MenuHandle freshFile = plat::GetMenu(960);
  plat::AppendMenuItem(freshFile, "More");
  plat::AppendMenuItem(freshFile, appended);
  // The fingerprints below prove something only if the two dialogs are separate records.
  EXPECT_NE(fresh, d);
  EXPECT_EQ(WindowFingerprint(again), WindowFingerprint(fresh));
  EXPECT_EQ(WindowFingerprint(docAgain), WindowFingerprint(freshDoc));
  EXPECT_EQ(MenuFingerprint(fileAgain), MenuFingerprint(freshFile));
}

// A restart takes a dialog record back as it was left, but for the items and controls
// that a platform function changed since the dialog was made from its resource,
// which it copies again from the dialog's first state.
struct DialogChange {
  const char* what;
  void (*prepare)(plat::DialogPtr);   // the state the change starts from, taken as the first one
  void (*change)(plat::DialogPtr);
};

// The item must exist and own a control; neither is checked. Item 5 is such an item in dialog 952
// but is missing in 950.
plat::ControlHandle ControlOf(plat::DialogPtr d, int item) { return plat::DialogItemAt(d, item)->control; }
void Nothing(plat::DialogPtr) {}
void SomeRows(plat::DialogPtr d) { plat::SetListRows(ControlOf(d, 5), {"one", "two", "three", "four", "five"}); }
void Front(plat::DialogPtr d) {
  plat::ShowWindow(d);
  plat::SelectWindow(d);
}
// The event that was posted last, handled by the dialog.
void Handled() {
  // The loop empties the whole queue, so nothing posted by one table entry is left for the next.
  plat::Event e;
  plat::DialogPtr hit = nullptr;
  int item = 0;
  while (plat::GetNextEvent(plat::everyEvent, &e)) plat::DialogSelect(e, &hit, &item);
}
// Rows count from 0, so row 1 is the second, "two". The click goes through the event queue, which
// is why the dialog must be in front first.
void ClickSecondRow(plat::DialogPtr d) {
  SomeRows(d);
  Front(d);
  plat::ClickListRow(ControlOf(d, 5), 1);
  Handled();
}

// What the restart must undo, each through one of the platform functions.
const DialogChange kDialogChanges[] = {
    {"an edit field's text", Nothing, [](plat::DialogPtr d) { plat::SetDialogItemText(d, 3, "typed"); }},
    {"a static text", Nothing, [](plat::DialogPtr d) { plat::SetDialogItemText(d, 4, "Other"); }},
    {"a button's title", Nothing, [](plat::DialogPtr d) { plat::SetDialogItemText(d, 1, "Go"); }},
    {"a key typed", Front,
     [](plat::DialogPtr) {
       plat::TypeKeys("x");
       Handled();
     }},
    {"a backspace typed", Front,
     [](plat::DialogPtr) {
       plat::TypeKeys("\x08");
       Handled();
     }},
    {"a paste", Nothing,
     [](plat::DialogPtr d) {
       // The old contents go first, so that the paste can only find this text.
       plat::ClearClipboard();
       plat::PutClipboard(plat::kTextFlavor, "pasted");
       plat::DialogPaste(d);
     }},
    {"a cut", Nothing, plat::DialogCut},
    {"a text deleted", Nothing, plat::DialogDelete},
    {"a hidden item", Nothing, [](plat::DialogPtr d) { plat::HideDialogItem(d, 4); }},
    {"a hidden control item", Nothing, [](plat::DialogPtr d) { plat::HideDialogItem(d, 2); }},
    {"a hidden item shown", Nothing, [](plat::DialogPtr d) { plat::ShowDialogItem(d, 6); }},
    {"a hidden control item shown", Nothing, [](plat::DialogPtr d) { plat::ShowDialogItem(d, 8); }},
    {"an item disabled", Nothing, [](plat::DialogPtr d) { plat::EnableDialogItem(d, 4, false); }},
    {"an item enabled", Nothing, [](plat::DialogPtr d) { plat::EnableDialogItem(d, 7, true); }},
    {"a value", Nothing, [](plat::DialogPtr d) { plat::SetControlValue(ControlOf(d, 2), 1); }},
    {"a minimum", Nothing, [](plat::DialogPtr d) { plat::SetControlMinimum(ControlOf(d, 2), 1); }},
    {"a maximum", Nothing, [](plat::DialogPtr d) { plat::SetControlMaximum(ControlOf(d, 2), 4); }},
    {"a control's title", Nothing, [](plat::DialogPtr d) { plat::SetControlTitle(ControlOf(d, 7), "On"); }},
    {"a hilite", Nothing, [](plat::DialogPtr d) { plat::HiliteControl(ControlOf(d, 1), plat::kControlInactivePart); }},
    {"a control hidden", Nothing, [](plat::DialogPtr d) { plat::HideControl(ControlOf(d, 2)); }},
    {"a control shown", Nothing, [](plat::DialogPtr d) { plat::ShowControl(ControlOf(d, 8)); }},
    {"a control moved", Nothing, [](plat::DialogPtr d) { plat::MoveControl(ControlOf(d, 1), 3, 4); }},
    {"a control sized", Nothing, [](plat::DialogPtr d) { plat::SizeControl(ControlOf(d, 1), 30, 40); }},
    {"a control's font size", Nothing, [](plat::DialogPtr d) { plat::SetControlFontSize(ControlOf(d, 1), 11); }},
    {"a control disposed", Nothing, [](plat::DialogPtr d) { plat::DisposeControl(ControlOf(d, 2)); }},
    {"a list's rows", Nothing, SomeRows},
    {"a list's rows set again", ClickSecondRow, SomeRows},
    {"a list's selection cleared",
     [](plat::DialogPtr d) {
       // The change that follows sets the very same rows, so the lost selection is the only
       // difference it makes.
       SomeRows(d);
       plat::SetListRowSelected(ControlOf(d, 5), 1, true);
     },
     SomeRows},
    {"a list's row selected", SomeRows, [](plat::DialogPtr d) { plat::SetListRowSelected(ControlOf(d, 5), 1, true); }},
    {"a list scrolled", SomeRows, [](plat::DialogPtr d) { plat::SetListFirstRowShown(ControlOf(d, 5), 2); }},
    {"a list's row clicked", SomeRows,
     [](plat::DialogPtr d) {
       Front(d);
       plat::ClickListRow(ControlOf(d, 5), 1);
       Handled();
     }},
    {"a list's click read", ClickSecondRow, [](plat::DialogPtr d) { plat::ForgetListRowsClicked(ControlOf(d, 5)); }},
};

// What prepare did becomes the state the dialog was made in.
void ForgetMarks(plat::DialogPtr d) {
  // The list of changed items and the flags on items and controls are cleared together. Otherwise
  // marks left by prepare would bring the dialog back on their own, and a change that failed to
  // leave its mark would go unnoticed.
  d->changedItems.clear();
  for (plat::DialogItem& it : d->items) it.changed = false;
  for (const auto& c : d->controls) c->changed = false;
}

TEST_F(WindowModel, DialogsChangedComeBackAsFirstMadeAtARestart) {
  // Taken before any change, this is the state every entry must come back to, also where prepare
  // had altered the dialog.
  const std::string first = WindowFingerprint(plat::GetNewDialog(952));
  for (const DialogChange& c : kDialogChanges) {
    SCOPED_TRACE(c.what);
    plat::DisposeAllWindows();
    plat::DialogPtr d = plat::GetNewDialog(952);
    c.prepare(d);
    ForgetMarks(d);
    const std::string before = WindowFingerprint(d);
    c.change(d);
    // Compared with the state after prepare, not with the first one, so an entry whose change does
    // nothing can't pass by accident.
    EXPECT_NE(WindowFingerprint(d), before);   // the change is one
    plat::DisposeAllWindows();
    plat::DialogPtr again = plat::GetNewDialog(952);
    // The same address shows that the record was reused, so the matching fingerprint comes from
    // restoring it and not from building a new one.
    EXPECT_EQ(again, d);
    EXPECT_EQ(WindowFingerprint(again), first);
  }
}

// A write of the value an item or a control has changes nothing: the restart keeps
// the dialog's records as they are, which the test shows by writing into them past
// the platform functions.
TEST_F(WindowModel, DialogsLeftAsMadeAreKeptAtARestart) {
  const DialogChange kSameValues[] = {
      {"nothing", Nothing, Nothing},
      {"the same texts", Nothing,
       [](plat::DialogPtr d) {
         plat::SetDialogItemText(d, 3, "abc");
         plat::SetDialogItemText(d, 1, "OK");
       }},
      {"the same states", Nothing,
       [](plat::DialogPtr d) {
         plat::ShowDialogItem(d, 1);
         plat::HideDialogItem(d, 8);
         plat::EnableDialogItem(d, 7, false);
         plat::SetControlValue(ControlOf(d, 2), 0);
         plat::SetControlMaximum(ControlOf(d, 2), 1);
         plat::SetControlMinimum(ControlOf(d, 2), 0);
         plat::HiliteControl(ControlOf(d, 1), 0);
         // Move takes horizontal then vertical, and size takes width then height. The button at
         // (70,10,90,80) has its left at 10 and top at 70, and is 70 wide and 20 high, so both
         // calls write what is already there.
         plat::MoveControl(ControlOf(d, 1), 10, 70);
         plat::SizeControl(ControlOf(d, 1), 70, 20);
         plat::SetControlFontSize(ControlOf(d, 1), 0);
         plat::SetListRows(ControlOf(d, 5), {});
       }},
      {"the focus and selection", Nothing, [](plat::DialogPtr d) { plat::SelectDialogItemText(d, 3, 1, 2); }},
      {"a control made after the dialog", Nothing,
       [](plat::DialogPtr d) { plat::NewControl(d, {0, 185, 100, 201}, "", true, 0, 0, 3, plat::scrollBarProc, 0); }},
  };
  for (const DialogChange& c : kSameValues) {
    SCOPED_TRACE(c.what);
    plat::DisposeAllWindows();
    plat::DialogPtr d = plat::GetNewDialog(952);
    c.change(d);
    // These direct writes leave no mark. No item in the resource has its top at 1, so finding 1
    // and 99 after the restart shows that nothing was copied over them.
    for (plat::DialogItem& it : d->items) it.rect.top = 1;
    for (const auto& control : d->controls) control->refCon = 99;
    plat::DisposeAllWindows();
    plat::DialogPtr again = plat::GetNewDialog(952);
    ASSERT_EQ(again, d);
    // Items 1, 2, 5, 7 and 8 own controls. The scroll bar that the last entry adds must be gone.
    ASSERT_EQ(again->controls.size(), 5u);   // the item controls only
    for (const plat::DialogItem& it : again->items) EXPECT_EQ(it.rect.top, 1);
    for (const auto& control : again->controls) EXPECT_EQ(control->refCon, 99);
    // Focus and selection are reset even when the items are kept: the entry that selects 1 to 2
    // must also come back with all three letters of "abc" selected.
    EXPECT_EQ(plat::GetDialogKeyboardFocusItem(again), 3);
    EXPECT_EQ(again->selStart, 0);
    EXPECT_EQ(again->selEnd, 3);
  }
}

}  // namespace
