#pragma once
// HTML entity tables used when documents are read or written as HTML.

#include "core/strings.h"

extern CStringTable p_Diacritical;   // the 62 entity names
extern Handle p_HTMLdiacritical;     // 62 bytes: the character of each entity
extern Handle p_HTMLchar1;           // 62 bytes
extern Handle p_HTMLchar2;           // 256 bytes: the entity of each character

void InitHTMLGlobals();

// Rewrites the string in *p_text as HTML: mode 1 breaks long lines with CR LF, 0 with
// CR; wrap encloses it in "<HTML>" and "</HTML>" without line breaks. 1; ABORT when
// memory fails (the text unchanged).
int MacToHTML(int mode, CStringHandle* p_text, int wrap);
int GoodHTMLchar(char c);   // may stand unescaped in HTML
