// The save question before a document is cleared or replaced.

#include <cstdio>

#include "core/messages.h"
#include "core/window_table.h"
#include "platform/macroman.h"
#include "scripts/execution.h"
#include "scripts/remote_control.h"

int SaveCheck(int w) {
  if (!IsWindowIndex(w) || !Dirty[w] || !NeedSave[w] || ScriptExecOn || AEventOn) return 1;
  char question[kMessageSize];
  std::snprintf(question, sizeof question, "Save changes for “%s”"_mr, FileName[w][0] ? FileName[w] : DeftName[w]);
  const int r = Answer(question, 'Y');
  if (r == ABORT) return ABORT;
  if (r == NO) {
    Dirty[w] = 0;
    return 1;
  }
  // The document can't be written before the save command exists: keeping it is the
  // only answer that loses nothing.
  return ABORT;
}
