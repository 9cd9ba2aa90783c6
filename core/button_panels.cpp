/*
 * Turns the number kept in a dialog's refCon into a grid of buttons, filled column by column.
 * MakeButtonPanel unpacks the bit fields, fetches the string list, then makes one control per
 * title and appends it to Hbutt at Jbutt, which carries on from the buttons already there. Its
 * layout and resource failures go through PanelError, whose ABORT it returns at once. Buttons made
 * before such a failure stay in Hbutt.
 */
#include "core/button_panels.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/memory.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/controls.h"
#include "platform/resources.h"

namespace {

// The format may take up to two %ld; snprintf ignores an argument the format doesn't use and cuts
// a message longer than kMessageSize.
ReturnCode PanelError(const char* format, long a, long b = 0) {
  char line[kMessageSize];
  std::snprintf(line, sizeof line, format, a, b);
  Alert1(line);
  EmergencyExit = 1;
  return ABORT;
}

}  // namespace

ReturnCode MakeButtonPanel(int w) {
  if (!IsWindowIndex(w) || gpDialogs[w] == nullptr) return ABORT;
  plat::WindowRecord* d = gpDialogs[w];
  const uint32_t m = static_cast<uint32_t>(d->refCon);
  const int kind = static_cast<int>(m & 3u);
  if (kind == 0) return PanelError("Incorrect button type in window %ld", w);
  // With m = 22, the low two bits give kind 2 and the next six give 5, so the titles come from
  // list 305; the zero limits then fall back to the port's size.
  const int listId = 300 + static_cast<int>((m >> 2) & 63u);
  const plat::Rect port = plat::PortRect(d);
  int right = static_cast<int>((m >> 8) & 511u);
  int bottom = static_cast<int>((m >> 17) & 511u);
  if (right == 0) right = port.right;
  if (bottom == 0) bottom = port.bottom;
  const int left0 = static_cast<int>((m >> 26) & 7u) * 64 + 4;
  const int top0 = static_cast<int>((m >> 29) & 3u) * 64 + 4;

  const plat::StringListResource* list = plat::GetStringList(static_cast<int16_t>(listId));
  if (list == nullptr) return PanelError("Error %ld loading resource string list for window %ld", plat::ResError(), w);
  if (list->strings.empty()) return PanelError("Error in resource string list for window %ld", w);
  const plat::ControlKind proc =
      kind == 1 ? plat::radioButProc : kind == 2 ? plat::pushButProc : plat::checkBoxProc;

  // A panel whose bottom leaves no room for one row can hold no button.
  const int rows = (bottom - top0) / Buttonheight;
  int x = left0;
  int widest = 0;   // in characters, in the current column
  const int count = static_cast<int>(list->strings.size());
  for (int j = 0; j < count; ++j) {
    const std::string& title = list->strings[static_cast<std::size_t>(j)];
    if (title.empty()) return PanelError("Error in resource string list for window %ld", w);
    if (Jbutt >= MAXBUTT - 1) return PanelError("Increase MAXBUTT: too many buttons", 0);
    // Must come before the first use of j % rows, which would divide by 0.
    if (rows < 1) return PanelError("Can't put more than %ld buttons on window %ld", j, w);
    // With 3 rows, titles 0 to 2 fill the first column and title 3 opens the second, placed just
    // past the widest title so far.
    if (j > 0 && j % rows == 0) {
      x += widest * Charstep + Buttonheight;
      widest = 0;
    }
    // The width grows as the column fills, so a button is as wide as the longest title down to its
    // own, not the longest of the whole column.
    widest = std::max(widest, static_cast<int>(title.size()));
    const int top = top0 + (j % rows) * Buttonheight;
    const plat::Rect r{plat::ClampShort(top), plat::ClampShort(x), plat::ClampShort(top + Buttonheight),
                       plat::ClampShort(x + Buttonheight + widest * Charstep)};
    if (r.right > right) return PanelError("Can't put more than %ld buttons on window %ld", j, w);
    Hbutt[Jbutt++] = plat::NewControl(d, r, title, true, 0, 0, 1, proc, 0);
  }
  return OK;
}
