#pragma once
// --help-topic TEXT: the entry of the help file that the Help command shows for the
// item TEXT (a menu item's text, a button's title or a word), as the Help window
// holds it.

#include <iosfwd>
#include <string>

// After start-up: the entry of the topic (UTF-8) into *entry (Mac Roman, CR-ended
// lines). 0 when the help file documents it; 1 for an item that is not documented
// (*entry holds the note the Help window shows) or a help file that is not there,
// 2 for an empty topic; *err says why.
int HelpEntry(const std::string& topicUtf8, std::string* entry, std::ostream& err);
