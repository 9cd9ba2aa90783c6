#pragma once
// HTML entity tables used when documents are read or written as HTML.

#include "core/strings.h"

extern CStringTable p_Diacritical;   // the 62 entity names
extern Handle p_HTMLdiacritical;     // 62 bytes: the character of each entity
extern Handle p_HTMLchar1;           // 62 bytes
extern Handle p_HTMLchar2;           // 256 bytes: the entity of each character

void InitHTMLGlobals();
