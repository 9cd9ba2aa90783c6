#include "app/help.h"

int app::FilterHelpSelector(char* selector) {
  (void)selector;
  return 1;
}

int app::DisplayHelp(char* selector) {
  (void)selector;   // the help file's entries are looked up here once it is read
  return 1;
}
