/*
 * Looks up one help topic by filtering its text into a selector, opening the help file, letting
 * DisplayHelp select the entry and then copying that selection out.
 */
#include "frontends/help_entry.h"

#include <cstdio>
#include <ostream>

#include "app/help.h"
#include "core/special_files.h"
#include "platform/files.h"
#include "platform/macroman.h"

int HelpEntry(const std::string& topicUtf8, std::string* entry, std::ostream& err) {
  entry->clear();
  char selector[256];
  // The selector holds at most 255 bytes, and a longer topic is cut there.
  std::snprintf(selector, sizeof selector, "%s", macroman::FromUtf8(topicUtf8).c_str());
  app::FilterHelpSelector(selector);
  if (selector[0] == '\0') {
    err << "quelmor: --help-topic needs the text of a menu item, a button or a word\n";
    return 2;
  }
  OpenHelpIfThere();
  if (HelpRefnum == -1) {
    std::string folder;
    plat::FolderPath(RefNumqm2, ParIDqm2, &folder);
    err << "quelmor: the help file '" << kHelpFileName << "' is not in " << folder << "\n";
    return 1;
  }
  app::DisplayHelp(selector);
  *entry = SelectedHelpEntry();
  // The note of an item without an entry is its key and one line.
  const std::size_t second = entry->find('\r');
  // The whole remainder after the first line is compared, so an entry that merely contains this
  // sentence still counts as documented.
  if (second != std::string::npos && entry->compare(second + 1, std::string::npos, "This item is not documented.\r") == 0) {
    err << "quelmor: '" << topicUtf8 << "' is not documented in the help file\n";
    return 1;
  }
  return 0;
}
