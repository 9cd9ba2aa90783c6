#pragma once
// HTML and character sets: Mac Roman text written as HTML (whole documents, and the
// one-line fragments that hold free text inside plain documents), HTML recognised
// and read back, and text written with DOS line ends moved to Mac Roman.

#include <cstdint>
#include <string>

#include "core/return_code.h"
#include "core/strings.h"

inline constexpr int kHTMLentityCount = 62;   // the named entities

extern CStringTable p_Diacritical;   // the 62 entity names (without '&' and ';')
extern Handle p_HTMLdiacritical;     // 62 bytes: the character of each named entity
extern Handle p_HTMLchar1;           // 62 bytes: the same characters, as the reader uses them
extern Handle p_HTMLchar2;           // 256 bytes: the character of each decimal entity (0 none)
extern const unsigned char HTMLlatin[224];   // the built-in decimal entities 32 to 255

void InitHTMLGlobals();
// The entity tables from string list 307 (62 pairs: name, character) and HTMLlatin,
// made once at start-up outside the memory accounting. OK; ABORT when the list is
// missing or malformed or memory fails.
ReturnCode MakeHTMLTables();

// Rewrites the string in *p_text as HTML: mode 1 breaks long lines with CR LF, 0 with
// CR; wrap encloses it in "<HTML>" and "</HTML>" without line breaks. A character of
// neither entity table is written "&#xH;" with its Unicode code point, so that every
// character but NUL and white space reads back as itself. 1; ABORT when memory fails
// (the text unchanged).
ReturnCode MacToHTML(int mode, CStringHandle* p_text, int wrap);

// Reads HTML back in place: block holds *p_length characters and is rewritten as
// Mac Roman text with CR line ends, *p_length updated. "&#xH;" stands for the Unicode
// character H, "&#N;" for the decimal table's character N up to 255 and for the
// Unicode character N above (NUL and white space are dropped). A character that Mac
// Roman lacks becomes macroman::kReplacedChar; with p_lost, *p_lost holds on entry
// the code points of the marks already in block and on return those of the marks of
// the result, in text order. With *p_ishtml 0 the text is taken as HTML only when it
// begins (after blank space) with an HTML head; for the Scrap window (w = 9) the user
// is asked first. *p_ishtml becomes 1 when it is HTML; 1 on entry forces the
// conversion. Returns 1.
ReturnCode CheckHTML(int w, char* block, int32_t* p_length, int* p_ishtml, std::u32string* p_lost = nullptr);

ReturnCode DOStoMac(char* p_c);             // one character of the DOS set to Mac Roman (LF to CR); 1
ReturnCode MacToDOS(char* p_c);             // the other way, line ends left alone; 1
int GoodHTMLchar(char c);            // may stand unescaped in HTML
int NeedsHTMLConversion(CStringHandle text);   // 1 when it holds a character (not CR) that isn't good

// True when the text begins, after blank space, with an HTML head ("<HTML", "<HEAD",
// "<!DOCTYPE HTML", any case).
bool BeginsWithHTMLHead(const char* text, int32_t length);
