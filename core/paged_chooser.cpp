/*
 * Runs a modal choice among names laid out as buttons. Each turn of the main loop in DoThings
 * fills one page from pageFirst[page], waits for one click, then changes page, returns a position
 * or lays the same page out again. The name buttons live in a pool that is reused from page to
 * page, and pageFirst remembers where each visited page began. Failures and Cancel all come back
 * as ABORT.
 */
#include "core/paged_chooser.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/return_code.h"
#include "core/window_table.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/sound.h"

namespace {

constexpr int16_t kChooserDialog = 550;
constexpr std::size_t kMaxControls = 500;   // buttons made for names, on all pages
constexpr int kMaxPages = 24;

// Closes the chooser however the choice ends.
struct ChooserDialog {
  plat::WindowRecord* d = plat::GetNewDialog(kChooserDialog);
  ~ChooserDialog() {
    if (d != nullptr) plat::DisposeWindow(d);
  }
};

// The name of running position j, checked against the tables' bounds.
bool NameAt(CStringTable names, Hdl<int32_t> order, int j, std::string* out) {
  // Without an order map the position is itself the index into names; with one, position 2 in an
  // order of 5, 3, 8 gives names[8].
  int index = j;
  if (order != nullptr) {
    if (j < 0 || j >= HandleCount(order)) return false;
    index = (*order)[j];
  }
  if (names == nullptr || index < 0 || index >= HandleCount(names)) return false;
  CStringHandle h = (*names)[index];
  const Size size = MyGetHandleSize(h);
  if (h == nullptr || size < 1) {
    // An empty name still counts as found, so its button gets a blank title and the later
    // positions don't shift.
    out->clear();
    return true;
  }
  // Bounded by the handle's size, so a name without a terminator is not read past its end.
  out->assign(*h, strnlen(*h, static_cast<std::size_t>(size)));
  return true;
}

// The diagnosis is shown only when Beta is set; the choice is abandoned either way.
ReturnCode Overflow(const char* diagnosis) {
  if (Beta) Alert1(diagnosis);
  return ABORT;
}

}  // namespace

int DoThings(CStringTable names, int first, int end, Hdl<int32_t> order, int width, ChooserCheck check,
             const char* message, int kind) {
  // Declared first so that its destructor disposes of the dialog on every return below.
  ChooserDialog chooser;
  plat::WindowRecord* d = chooser.d;
  if (d == nullptr) {
    Alert1("Can't load dialog window ID#550");
    return ABORT;
  }
  plat::ShowWindow(d);
  plat::SelectWindow(d);
  plat::SetWindowTextStyle(d, 22, 10);
  const plat::Rect port = plat::PortRect(d);
  const int W = port.right, H = port.bottom;
  auto rect = [](int top, int left, int bottom, int right) {
    return plat::Rect{plat::ClampShort(top), plat::ClampShort(left), plat::ClampShort(bottom), plat::ClampShort(right)};
  };
  plat::Control* cancel = plat::NewControl(d, rect(10, 5, 30, 74), "Cancel", true, 0, 0, 1, plat::pushButProc, 0);
  plat::Control* next = plat::NewControl(d, rect(10, W - 60, 30, W - 10), "==>", false, 0, 0, 1, plat::pushButProc, 0);
  plat::Control* prev = plat::NewControl(d, rect(10, W - 120, 30, W - 70), "<==", false, 0, 0, 1, plat::pushButProc, 0);

  const int rowStep = Buttonheight + 5;
  // The top 40 units are kept for Cancel and the page buttons. With a Buttonheight of 15 and H at
  // 340, rowStep is 20 and rows is 15.
  const int rows = (H - 40) / rowStep;
  const int buttonWidth = Buttonheight + width * Charstep;
  const int columnStep = buttonWidth + 5;
  const plat::ControlKind proc =
      kind == kChooserRadio ? plat::radioButProc : kind == kChooserCheck ? plat::checkBoxProc : plat::pushButProc;

  std::vector<plat::Control*> pool;   // the name buttons, by place on the page
  int pageFirst[kMaxPages] = {first};
  int page = 0;
  while (true) {
    int pos = pageFirst[page];
    std::size_t k = 0;
    // The test on rows also guards the division below when the window is too low for even one row.
    while (pos < end && rows >= 1) {
      // Names run down a column before starting the next: with 15 rows, k = 17 lands in column 1,
      // row 2.
      const int column = static_cast<int>(k) / rows, row = static_cast<int>(k) % rows;
      const int left = 5 + column * columnStep;
      if (left + buttonWidth > W) break;   // the page is full
      std::string title;
      if (!NameAt(names, order, pos, &title)) return Overflow("Err. DoThings(). Name outside the table");
      const plat::Rect r = rect(40 + row * rowStep, left, 40 + row * rowStep + Buttonheight, left + buttonWidth);
      if (k == pool.size()) {
        // Since buttons are reused, this limit applies to the fullest page so far, not to the
        // total number of names.
        if (pool.size() >= kMaxControls) return Overflow("Too many objects.  Increase MAXCTRL!");
        pool.push_back(plat::NewControl(d, r, title, true, 0, 0, 1, proc, 0));
      } else {
        plat::MoveControl(pool[k], r.left, r.top);
        plat::SizeControl(pool[k], r.Width(), r.Height());
        plat::SetControlTitle(pool[k], title);
      }
      // A reused button may carry the state of an earlier page, so its value, visibility and
      // highlighting are all set again.
      plat::SetControlValue(pool[k], 0);
      plat::ShowControl(pool[k]);
      plat::HiliteControl(pool[k], 0);
      ++k;
      ++pos;
    }
    // An empty range passes this test and shows a page with Cancel alone.
    if (k == 0 && pos < end) return ABORT;   // not even one name fits
    // A page shorter than an earlier one leaves pool buttons over; they are hidden and made
    // inactive.
    for (std::size_t i = k; i < pool.size(); ++i) {
      plat::HideControl(pool[i]);
      plat::HiliteControl(pool[i], plat::kControlInactivePart);
    }
    const int pageEnd = pos;
    if (pageEnd < end) plat::ShowControl(next);
    else plat::HideControl(next);
    if (page > 0) plat::ShowControl(prev);
    else plat::HideControl(prev);

    bool missed = false;
    plat::Control* hit = plat::NextControlClick(d, &missed);
    if (hit == nullptr) {
      // No control and no miss ends the choice; a miss only beeps, and the page is laid out again.
      if (!missed) return ABORT;
      plat::SysBeep(10);
      continue;
    }
    if (hit == cancel) return ABORT;
    if (hit == next) {
      if (page + 1 >= kMaxPages) return Overflow("Too many pages.  Contact Wox!");
      // The next page starts where this one stopped, and the entry stays so that "<==" can return
      // to it without counting again.
      pageFirst[++page] = pageEnd;
      continue;
    }
    if (hit == prev) {
      // Can't go below 0, as "<==" is hidden on the first page.
      --page;
      continue;
    }
    std::size_t place = 0;
    while (place < k && pool[place] != hit) ++place;
    if (place == k) continue;
    // If the page began at position 40, its fourth button (place 3) gives 43.
    const int position = pageFirst[page] + static_cast<int>(place);
    // check receives the position, not the index that the order map gives for it.
    if (check != nullptr && check(position) != OK) {
      Alert1(message != nullptr ? message : "");
      continue;
    }
    return position;
  }
}
