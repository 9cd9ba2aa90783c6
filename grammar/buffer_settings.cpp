/*
 * Moves two buffer sizes between the globals and the dialog's text fields, converting between
 * stored size and symbol count each way.
 */
#include "grammar/buffer_settings.h"

#include <cstdio>

#include "core/dialog_items.h"
#include "core/messages.h"
#include "core/return_code.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "grammar/rewriting.h"
#include "grammar/tokens.h"

namespace {

constexpr int kSizeField = 1, kDefaultField = 5;
constexpr int kNoLimit = 2, kLimit = 3;
constexpr long kMinSymbols = 2, kMaxSymbols = 100000;

// The size that field item asks for, brought into range after saying so.
int32_t SizeOf(int item) {
  // Starting from 0/1, a field that yields no number counts as 0 and ends at the minimum.
  long p = 0, q = 1;
  GetField(nullptr, 0, wBuffer, item, nullptr, &p, &q);
  // Integer division drops the remainder, so 7/2 gives 3; a zero q gives 0.
  long n = q != 0 ? p / q : 0;
  if (n < kMinSymbols) {
    Alert1("Minimum initial buffer size: 2 symbols");
    n = kMinSymbols;
  } else if (n > kMaxSymbols) {
    Alert1("Maximum initial buffer size: 100,000 symbols. (It may be expanded during computation)");
    n = kMaxSymbols;
  }
  // Inverse of the display formula: 100 symbols store 202, and 202 / 2 - 1 shows 100 again.
  return static_cast<int32_t>(2 * n + 2);
}

}  // namespace

int SetBufferSize() {
  char line[32];
  std::snprintf(line, sizeof line, "%ld", static_cast<long>(BufferSize / 2 - 1));
  SetField(nullptr, wBuffer, kSizeField, line);
  std::snprintf(line, sizeof line, "%ld", static_cast<long>(DeftBufferSize / 2 - 1));
  SetField(nullptr, wBuffer, kDefaultField, line);
  SwitchOnOff(nullptr, wBuffer, kLimit, UseBufferLimit ? 1 : 0);
  SwitchOnOff(nullptr, wBuffer, kNoLimit, UseBufferLimit ? 0 : 1);
  return 1;
}

ReturnCode GetBufferSize() {
  // Without an edit, an odd size such as 203 is kept, not rewritten as 202.
  if (!Dirty[wBuffer]) return OK;
  BufferSize = SizeOf(kSizeField);
  DeftBufferSize = SizeOf(kDefaultField);
  Dirty[wBuffer] = 0;
  Dirty[wSettings] = 1;
  return OK;
}
