#include "grammar/buffer_settings.h"

#include <cstdio>

#include "core/dialog_items.h"
#include "core/windows.h"
#include "grammar/rewriting.h"
#include "grammar/tokens.h"

int SetBufferSize() {
  char line[32];
  std::snprintf(line, sizeof line, "%ld", static_cast<long>(BufferSize / 2 - 1));
  SetField(nullptr, wBuffer, 1, line);
  std::snprintf(line, sizeof line, "%ld", static_cast<long>(DeftBufferSize / 2 - 1));
  SetField(nullptr, wBuffer, 5, line);
  SwitchOnOff(nullptr, wBuffer, 3, UseBufferLimit ? 1 : 0);
  SwitchOnOff(nullptr, wBuffer, 2, UseBufferLimit ? 0 : 1);
  return 1;
}
