#include <string>
#include <vector>

#include "core/memory.h"
#include "core/paged_chooser.h"
#include "core/return_code.h"
#include "platform/events.h"
#include "platform/resources.h"
#include "platform/sound.h"
#include "tests/support/qm_test.h"

namespace {

// A chooser 360 x 135 at the top left of the screen: 5 rows of 19 pixels from 40,
// and for names of 10 characters 4 columns of 84 pixels every 89: 20 names a page.
class PagedChooser : public QmTest {
 protected:
  void SetUp() override {
    QmTest::SetUp();
    plat::AddResourceText("dialog 550 \"Choose\" 100 0 235 360 modal\nend\n");
  }
  void TearDown() override {
    MyDisposeHandle(&names);
    plat::ResetResources();
    QmTest::TearDown();
  }
  void Names(int n) {
    names = GiveSpaceFor<CStringHandle>(n);
    for (int i = 0; i < n; ++i) {
      const std::string s = "name " + std::to_string(i);
      CStringHandle h = GiveSpaceFor<char>(static_cast<int64_t>(s.size()) + 1);
      std::copy(s.c_str(), s.c_str() + s.size() + 1, *h);
      (*names)[i] = h;
    }
  }
  // A click at a point of the chooser (local coordinates).
  static void Click(int v, int h) {
    const plat::Point where{static_cast<int16_t>(100 + v), static_cast<int16_t>(h)};
    plat::PostMouseDown(where);
    plat::PostMouseUp(where);
  }
  // The titles the responder was offered at its n-th question.
  std::vector<std::string> Offered(std::size_t n) { return responder.Seen().at(n).buttons; }

  CStringTable names = nullptr;
};

TEST_F(PagedChooser, ThirtyNamesMakeTwoPages) {
  Names(30);
  responder.ExpectQuestion("Choose", 2);   // "==>"
  responder.ExpectQuestion("Choose", 5);   // Cancel, "<==", then the names of page 2
  EXPECT_EQ(DoThings(names, 0, 30, nullptr, 10, nullptr, nullptr, kChooserPush), 22);
  const std::vector<std::string> first = Offered(0), second = Offered(1);
  ASSERT_EQ(first.size(), 22u);
  EXPECT_EQ(first[0], "Cancel");
  EXPECT_EQ(first[1], "==>");
  EXPECT_EQ(first[2], "name 0");
  EXPECT_EQ(first[21], "name 19");
  ASSERT_EQ(second.size(), 12u);   // no "==>" on the last page, and no left-over buttons
  EXPECT_EQ(second[1], "<==");
  EXPECT_EQ(second[2], "name 20");
  EXPECT_EQ(second[11], "name 29");
}

TEST_F(PagedChooser, ClicksTakeTheRealPath) {
  Names(30);
  const long beeps = plat::BeepCount();
  Click(20, 325);            // "==>" (300 to 350)
  Click(120, 200);           // a place page 2 leaves empty: no button, a beep
  Click(40 + 19 + 7, 47);    // second row of the first column: position 21
  EXPECT_EQ(DoThings(names, 0, 30, nullptr, 10, nullptr, nullptr, kChooserRadio), 21);
  EXPECT_EQ(plat::BeepCount(), beeps + 1);
  EXPECT_EQ(plat::PendingEventCount(), 0u);
  Click(20, 40);             // Cancel
  EXPECT_EQ(DoThings(names, 0, 30, nullptr, 10, nullptr, nullptr, kChooserPush), ABORT);
}

TEST_F(PagedChooser, PreviousPageAndAnOrderMap) {
  Names(30);
  Hdl<int32_t> order = GiveSpaceFor<int32_t>(30);
  for (int j = 0; j < 30; ++j) (*order)[j] = 29 - j;
  responder.ExpectQuestion("", 2);   // "==>"
  responder.ExpectQuestion("", 2);   // "<=="
  responder.ExpectQuestion("", 3);   // the first name of page 1
  EXPECT_EQ(DoThings(names, 5, 30, order, 10, nullptr, nullptr, kChooserCheck), 5);
  EXPECT_EQ(Offered(0)[2], "name 24");   // position 5 shows entry order[5]
  EXPECT_EQ(Offered(2), Offered(0));
  MyDisposeHandle(&order);
}

int RefuseEven(int position) { return position % 2 == 0 ? NO : OK; }

TEST_F(PagedChooser, ARefusedChoiceIsAlertedAndAskedAgain) {
  Names(5);
  responder.ExpectQuestion("", 2);   // name 0: refused
  responder.ExpectAlert("This object is empty");
  responder.ExpectQuestion("", 3);   // name 1
  EXPECT_EQ(DoThings(names, 0, 5, nullptr, 10, RefuseEven, "This object is empty", kChooserPush), 1);
}

TEST_F(PagedChooser, NamesThatCannotBeLaidOutAreAnAbort) {
  Names(3);
  // A name of 60 characters is wider than the chooser.
  EXPECT_EQ(DoThings(names, 0, 3, nullptr, 60, nullptr, nullptr, kChooserPush), ABORT);
  // Positions outside the table are refused, not read.
  EXPECT_EQ(DoThings(names, 0, 9, nullptr, 10, nullptr, nullptr, kChooserPush), ABORT);
  // Left alone, the chooser is cancelled.
  responder.ExpectQuestion("", 0);
  EXPECT_EQ(DoThings(names, 0, 3, nullptr, 10, nullptr, nullptr, kChooserPush), ABORT);
}

}  // namespace
