#pragma once
// The browser display (--ui): the platform layer's windows, menus, dialogs and
// pictures shown on a page served on 127.0.0.1, and the page's clicks, keys and
// menu choices taken back as events through the event loop. The session goes on
// when the page is closed; it ends when the user quits (from the page, through the
// save questions).

#include <iosfwd>
#include <string>

// Runs the event loop with the page as its display and its responder, printing the
// page's address to out first. The folder of the first document is where the file
// dialogs' leaf names are taken (empty: the current folder). false (told on err)
// when the display could not start.
bool RunUiSession(const std::string& documentFolder, std::ostream& out, std::ostream& err);
