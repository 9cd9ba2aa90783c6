#pragma once
// Help: the entries of the help file "QM2 help" (in the application's folder), looked
// up by the text of a menu item, of a button or of a word, and shown in the Help
// window; and the text files of the application's folder shown in a window.
//
// The help file is text made of entries: an entry begins with a header line "### "
// followed by the item's text (more text may follow on that line) and goes on up to
// the next line that begins with "###", or to the end of the file. Lines before the
// first header are not part of any entry. A selector finds the first header that
// begins with "### " and the selector, the case of ASCII letters aside. The Help
// window keeps every entry shown, so a second look-up is answered from it (with the
// entry the file gave that selector: "Clear" never shows "Clear window" because it
// was shown before).
//
// The lower layers reach FilterHelpSelector and DisplayHelp through core's hook
// table (core/app_hooks.h).

#include <string>

#include "core/app_hooks.h"
#include "core/return_code.h"

namespace app {

// Cleans a selector in place: white space becomes blanks, the command-key symbol
// (character 17) ends it, and the blanks around it go. 1.
ReturnCode FilterHelpSelector(char* selector);

// Shows the entry of the selector in the Help window, selecting its header line; an
// item without one (or an unreadable help file) gets the key and "This item is not
// documented." appended instead. 0 for an empty selector, else OK. Leaves help mode.
// Reads HelpRefnum; sets Help, LoadOn (while the file is read).
ReturnCode DisplayHelp(char* selector);

}  // namespace app

// Shows the file of that name from the application's folder in window w, from its
// start. OK; 0 when it can't be opened (nothing changes).
ReturnCode DisplayFile(int w, const char* name);

// The entry whose header DisplayHelp selected last in the Help window: its lines up
// to the next header, without the empty lines that end it, each ended by CR (Mac
// Roman); "" when no header line is selected.
std::string SelectedHelpEntry();

inline constexpr const char* kHelpFileName = "QM2 help";

// The help file is opened when it is in the application's folder; when it is missing
// nobody is asked to locate it now (the Help command asks when it needs it).
void OpenHelpIfThere();

// The Help command: with the help file open, help mode is on, so that the next menu
// choice, button click or clicked word shows its entry instead of acting. OK.
ReturnCode mHelp(int w);
