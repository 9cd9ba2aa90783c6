#pragma once
// Help on the word under the caret.

int FilterHelpSelector(char* selector);   // normalises a help selector in place; 1
int DisplayHelp(char* selector);          // shows the matching help entry in the Help window; 1
