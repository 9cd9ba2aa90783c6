#include "app/help.h"

#include "core/return_code.h"
#include "core/run_state.h"
#include "core/special_files.h"
#include "platform/cursors.h"

namespace {
constexpr int kHelpCursor = 128;
}  // namespace

int app::FilterHelpSelector(char* selector) {
  (void)selector;
  return 1;
}

int app::DisplayHelp(char* selector) {
  (void)selector;   // the help file's entries are looked up here once it is read
  return 1;
}

int mHelp(int /*w*/) {
  if (OpenHelp() != OK) return OK;
  ReadKeyBoardOn = 0;
  Jcontrol = -1;
  Help = 1;
  plat::SetCursorById(kHelpCursor);
  return OK;
}
