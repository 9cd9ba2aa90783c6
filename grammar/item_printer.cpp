/*
 * Prints, flattens or matches one item: PrintArg checks the request, prepares the window or the
 * source array, and hands the item to an ItemPrinter. The calls run Start, Walk, then Finish for a
 * buffer, or FillLastPeriod for a window and Flush for a text. PrintOn, held by a guard, makes a
 * second call return while a print is running. OutChar and PrintPeriod write directly, outside the
 * printer.
 */
#include "grammar/item_printer.h"

#include <string>

#include "core/colors.h"
#include "core/display_settings.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/run_state.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/item_print_context.h"
#include "platform/macroman.h"
#include "timing/item_timing.h"

using item_print::FindLayout;
using item_print::ItemPrinter;
using item_print::kPlain;

namespace {

// Clears PrintOn however the print ends.
struct PrintGuard {
  PrintGuard() { PrintOn = 1; }
  ~PrintGuard() { PrintOn = 0; }
  PrintGuard(const PrintGuard&) = delete;
  PrintGuard& operator=(const PrintGuard&) = delete;
};

}  // namespace

ReturnCode OutChar(FILE* file, TextHandle th, char c) {
  if (file == nullptr) return ABORT;
  if (file != stdout) return std::fputc(static_cast<unsigned char>(c), file) == EOF ? ABORT : OK;
  if (th == nullptr) return ABORT;
  TextInsert(&c, 1, th);
  return OK;
}

ReturnCode PrintPeriod(FILE* file, TextHandle th) {
  if (!UseBullet) return OutChar(file, th, '.');
  const std::string s = SplitTimeObjects ? " • "_mr : "•"_mr;
  for (char c : s)
    if (OutChar(file, th, c) != OK) return ABORT;
  return OK;
}

int PrintArg(int mode, int match, int newline, int expand, int bare, int tobuffer, FILE* file, int w,
             TokenArray* p_out, TokenArray* p_item) {
  if (PrintOn) return RESUME;
  const bool buffer = tobuffer != 0;
  const bool matching = buffer && match != 0;
  if (buffer && p_out == nullptr) return ABORT;
  if (!buffer && file == nullptr) {
    Alert1("Can't write to disk.\r(incorrect file pointer)");
    return 0;
  }
  TextHandle th = nullptr;
  bool wasActive = false;
  if (!buffer && file == stdout) {
    if (!IsWindowIndex(w) || !Editable[w] || TEH[w] == nullptr) return ABORT;
    th = TEH[w];
    Reformat(w, -1, WindowTextSize[w], kPlain, TextColor(Black), 0, 1);
    // The text is inactive during the print. Each later exit of a window print goes through
    // restore, which activates it again if it was active before.
    wasActive = th->IsActive();
    Deactivate(th);
  }
  auto restore = [&]() {
    if (th == nullptr) return;
    CalText(th);
    if (wasActive) Activate(th);
  };

  // The layout and the grid only serve the text.
  int h = 0;
  double f = 0.;
  if (!buffer && !(mode == 0 && expand == 0) && p_item != nullptr && *p_item != nullptr)
    FindLayout(*p_item, mode, &h, &f);
  // Sub divides the grid by f, so 0 is replaced by 1.
  if (f == 0.) f = 1.;
  const double prod = Prod < 1. ? 1. : Prod;
  // Zero means no grid, which Sub tests with grid_ <= 0; a grid in use is at least 1.
  const double grid = (!buffer && (expand == 1 || h > 0)) ? prod : 0.;

  if (p_item == nullptr || *p_item == nullptr) {
    restore();
    if (buffer) return ABORT;
    int r = OK;
    const std::string text = " << Not encoded >> ";
    for (char c : text)
      if (OutChar(file, th, c) != OK) r = ABORT;
    if (r == OK && newline && OutChar(file, th, '\r') != OK) r = ABORT;
    return r;
  }

  // Flattening an array into itself reads from a copy.
  TokenArray copy = nullptr;
  if (buffer && !matching && *p_out == *p_item) {
    copy = GiveSpaceFor<int32_t>(static_cast<int64_t>(LengthOf(p_item)) + 2);
    if (copy == nullptr || CopyBuf(p_item, &copy) < 0) {
      MyDisposeHandle(&copy);
      return ABORT;
    }
    p_item = &copy;
  }
  // Declared ahead of the printer and so destroyed after it: the copy outlives the walk that reads
  // it.
  struct CopyRelease {
    TokenArray* p;
    ~CopyRelease() { MyDisposeHandle(p); }
  } release{&copy};

  // Set after the early refusals, since a call turned away by PrintOn must not clear the flag of
  // the print still running.
  PrintGuard guard;
  ItemPrinter printer(buffer ? 0 : mode, matching, bare != 0, buffer, file, w, p_out, p_item);
  printer.SetTextEngine(th);
  printer.SetLayout(h, f, grid);
  int32_t first = 0;
  int result = OK;
  if (!printer.Start(&first, &result)) {
    restore();
    return result;
  }
  result = printer.Walk(first);
  if (buffer) {
    const int end = printer.Finish();
    // A negative result of the walk is kept, while a positive one other than OK becomes 0 for a
    // match and ABORT for a flattening.
    if (matching) return result == OK ? end : (result < 0 ? result : 0);
    return result == OK ? end : (result > 0 ? ABORT : result);
  }
  if (result == OK && th != nullptr) result = printer.FillLastPeriod();
  // The end of the line goes in with the item, so that the whole print is one edit.
  if (result == OK && newline && th != nullptr) result = printer.Write("\r") ? OK : ABORT;
  printer.Flush();
  restore();
  // A file gets its return after Flush, because OutChar bypasses the printer and its text has to
  // be out first.
  if (result == OK && newline && th == nullptr) result = OutChar(file, th, '\r');
  if (result > 0 && result != OK) result = ABORT;
  return result;
}
