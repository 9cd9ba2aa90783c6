#pragma once
// Templates: the structural skeletons of the items a grammar produces, every sound
// symbol blanked to "_". They are kept one per line in the TEMPLATES section of the
// Grammar window, between the line "TEMPLATES:" and the next line beginning "--";
// an item fits a template when the template's structure, its "_" taking the item's
// symbols one by one, gives the item.
//
// A template line is "[n] " with the template's number, then its tokens: the leading
// scale and speed ("*1", "/1 ") unless the template gives them, numbers, "@n" master
// and slave markers, "_" for every sound symbol, homomorphism and time-pattern
// names between blanks, "_tempo(p/q)" ratios and the structure signs.

#include <cstdint>
#include <string>

#include "core/return_code.h"
#include "grammar/tokens.h"

// Removes the scale signs "*" with their numbers from the head of the item: the
// scan passes over numbers and "+" and stops at any other token. 1, or ABORT on a
// memory error.
ReturnCode ClearMarkers(TokenArray* pp_item);

// The item becomes its template: markers cleared, every terminal, out-time object
// and simple note replaced by "_". 1, or ABORT on a memory error.
ReturnCode MakeTemplate(TokenArray* pp_item);

// The text of a template line, number n, its return included.
std::string TemplateText(TokenArray p_template, long n);

// Inserts the line of the template (numbered ItemNumber) at the selection of text
// window w and marks the grammar as having templates. 1, or ABORT.
ReturnCode WriteTemplate(int w, TokenArray* pp_template);

// Reads the template line at offset pos of window w into *pp_buffer (made or grown
// as needed) and its number into *p_number; *p_next is the offset after its line.
// 1 with a template; 0 at the end of the section or the text, or for a bad marker
// number; ABORT on a memory error.
int ReadTemplate(int w, int32_t pos, int32_t* p_next, TokenArray* pp_buffer, int32_t* p_number);

// Empties the TEMPLATES section of the Grammar window, or makes one after the rules
// (before "DATA:" or "COMMENT:", or at the end), and leaves the selection inside it,
// where WriteTemplate writes the next template. 1.
ReturnCode DeleteTemplates();

// 1 when the item fits the template (the template then holds the item's symbols in
// its own structure), 0 when not, ABORT or QUIT.
ReturnCode MatchTemplate(TokenArray* pp_item, TokenArray* pp_template);

// The offset just after the line "TEMPLATES:" of the Grammar window, -1 when there
// is none before the rules end.
int32_t FirstTemplatePosition();
