#include "app/diagrams.h"

#include <climits>

#include "core/window_table.h"

int app::KillDiagrams(int w) {
  if (!IsWindowIndex(w)) return 1;
  // No diagram or picture is kept yet: the drawing joins with the graphics; the
  // extents go back to nothing drawn.
  Vmin[w] = Hmin[w] = INT_MAX;
  Vmax[w] = Hmax[w] = INT_MIN + 1;
  Vzero[w] = Hzero[w] = 0;
  return 1;
}
