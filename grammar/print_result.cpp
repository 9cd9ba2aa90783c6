#include "grammar/print_result.h"

#include <cstdio>

#include "core/return_code.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "grammar/item_printer.h"

int PrintResult(int display, int w, int expand, int arrow, TokenArray* pp_item) {
  (void)display;
  (void)arrow;
  // The polymetric expansion of an item that allows it joins here with the
  // expansion itself; until then the item is printed as it stands.
  if (IsWindowIndex(w) && TEH[w] != nullptr) {
    const int32_t end = GetTextLength(w);
    SetSelect(end, end, TEH[w]);
  }
  TokenArray scratch = nullptr;
  const int r = PrintArg(expand, 0, 1, 0, 0, 0, stdout, w, &scratch, pp_item);
  MyDisposeHandle(&scratch);
  return r;
}
