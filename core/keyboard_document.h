#pragma once
// The keyboard document ("-kb.", window Keyboard 21): the 52 token strings typed by
// the letter keys in token mode. After the header, "52", the tokens A to Z then a to z
// each on one line as "<HTML>" + the token with its special characters as entities +
// "</HTML>", the layout (0 AZERTY, 1 QWERTY), and eight constant lines.

#include <cstdint>

#include "core/return_code.h"
#include "platform/files.h"

// Saves the tokens of the Keyboard window: rewritten in place when the document has a
// file of this run, else in the file chosen in the save dialog; spec then names it.
// The new file takes the document's place only once complete. 1 saved; 0 cancelled or
// failed (told, the document left as it was).
int SaveKeyboard(plat::FSSpec* spec);

// Reads an open keyboard document and closes it. A document read whole replaces its
// tokens and layout; one with more than 52 tokens ("This version of QM2 can't read
// selected ‘-kb.’ file"), an empty or cut token line, a token longer than a field
// holds or a layout other than 0 or 1 ("Error reading ‘%s’ keyboard file…") changes
// nothing and its name is forgotten. 1; 0 after a read or close error or a version
// the user did not want read; ABORT when memory fails.
ReturnCode LoadKeyboard(int16_t refnum);
