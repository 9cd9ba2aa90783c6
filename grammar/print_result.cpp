#include "grammar/print_result.h"

#include <cstdio>

#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "grammar/item_printer.h"

int PrintResult(int display, int w, int expand, int arrow, TokenArray* pp_item) {
  (void)display;
  (void)arrow;
  (void)expand;
  // The polymetric expansion of an item that allows it joins here with the
  // expansion itself; until then the item is printed as it stands. The period
  // layout needs the grid of that expansion: laid out on no grid, tempo signs
  // would be dropped and periods invented, and the text would no longer read
  // back to the item derived.
  if (IsWindowIndex(w) && TEH[w] != nullptr) {
    const int32_t end = GetTextLength(w);
    SetSelect(end, end, TEH[w]);
  }
  TokenArray scratch = nullptr;
  const int r = PrintArg(0, 0, 1, 0, 0, 0, stdout, w, &scratch, pp_item);
  MyDisposeHandle(&scratch);
  return r;
}
