#include "grammar/print_result.h"

#include <cstdio>

#include "core/memory.h"
#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "grammar/item_printer.h"
#include "grammar/rewriting.h"
#include "timing/item_timing.h"

ReturnCode PrintResult(int display, int w, int expand, int arrow, TokenArray* pp_item) {
  if (IsWindowIndex(w) && TEH[w] != nullptr) {
    const int32_t end = GetTextLength(w);
    SetSelect(end, end, TEH[w]);
  }
  // The item is expanded in place, and put back from a copy after the print; an
  // item that can't be expanded is printed as it is. The period layout needs the
  // grid of an expansion: laid out on no grid, tempo signs would be dropped and
  // periods invented, and the text would no longer read back to the item.
  TokenArray copy = nullptr;
  bool expanded = false;
  if (display && expand && !arrow && pp_item != nullptr && *pp_item != nullptr) {
    if (EnsureWords(&copy, static_cast<int64_t>(LengthOf(pp_item)) + 2) != OK || CopyBuf(pp_item, &copy) < 0) {
      MyDisposeHandle(&copy);
      return ABORT;
    }
    double maxseq = 0.;
    const int e = PolyMake(pp_item, &maxseq, 0);
    if (e == ABORT || e == QUIT) {
      CopyBuf(&copy, pp_item);
      MyDisposeHandle(&copy);
      return e;
    }
    expanded = e == OK;
    if (!expanded) CopyBuf(&copy, pp_item);
  }
  TokenArray scratch = nullptr;
  const int r = PrintArg(expanded ? 1 : 0, 0, 1, 0, 0, 0, stdout, w, &scratch, pp_item);
  MyDisposeHandle(&scratch);
  if (copy != nullptr) {
    if (expanded && CopyBuf(&copy, pp_item) < 0) {
      MyDisposeHandle(&copy);
      return ABORT;
    }
    MyDisposeHandle(&copy);
  }
  return r;
}
