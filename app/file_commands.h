#pragma once
// The commands of the File menu that save documents. Each takes the window it
// acts on (normally the front window) and returns a ReturnCode. The lower layers
// reach mSaveFile and mSaveSettingsAs through core's hook table (core/app_hooks.h).

#include "core/app_hooks.h"
#include "core/return_code.h"

namespace app {
ReturnCode mSaveFile(int w);  // saves w's document in place, or asks for a name when it has none
ReturnCode mSaveSettingsAs(int w);   // the settings document under a new name: OK saved, NO not saved
}  // namespace app

ReturnCode mSaveAs(int w);           // asks for a name and a format, then saves: the saver's result (NO when not saved)
ReturnCode mSaveSettings(int w);     // the settings document, in place: OK saved, NO not saved
// Load settings: offers to save changed settings, then the user chooses a settings
// document, which is loaded; OK, NO when the save question was cancelled.
ReturnCode mLoadSettings(int w);
ReturnCode mSaveStartup(int w);      // the settings as the start-up settings, after the user agreed: OK saved, NO
// The decisions of the last production and the grammar, in a file the user chooses;
// "No item has been produced" or "Can't save… Decisions are lost!" without any. OK.
ReturnCode mSaveDecisions(int w);
ReturnCode mGoAway(int w);           // closes window w (GoAway): its document is offered for saving first
// Clear window: w's document is emptied after its save question and its file
// forgotten. ClearWindow's result (ABORT when the question was cancelled); NO while
// a task uses the grammar, alphabet or data.
ReturnCode mClearWindow(int w);
// Get info: the length and file format of w's text, and the date of its document, in
// the Info window. OK.
ReturnCode mGetInfo(int w);
// Quit: after the save questions of the settings and of every document, QUIT; ABORT
// when one was cancelled; NO when the user keeps a running script going.
ReturnCode mQuit(int w);
// Make grammar from table: after the save questions of the grammar and the alphabet,
// the table's rules are appended to the grammar (when the user agrees) or replace it.
// MakeGrammarFromTable's result (scripts/grammar_from_table.h); NO when refused.
ReturnCode mMakeGrammarFromTable(int w);
