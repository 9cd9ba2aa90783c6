#pragma once
// The lists of --help TOPIC, printed from the program's own tables once it has
// started: "menus" (every menu command with its menu, and whether this version has
// it), "windows" (every window name, its kind and the menu items that show it) and
// "dialogs" (every dialog --click takes, with the titles of its buttons, check boxes
// and radio buttons).

#include <iosfwd>
#include <string>

// The topic as written (any case) when it is one: "menus", "windows" or "dialogs"; else "".
std::string HelpTopicNamed(const std::string& name);

// Prints the list of topic.
void PrintHelpTopic(const std::string& topic, std::ostream& out);
