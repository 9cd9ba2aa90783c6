/*
 * Turns a numbered error into a line of the Trace window and tells the caller whether the
 * compilation must stop. Two tables share the error code as their index: one gives the message,
 * the other the stop flag. ShowError builds its line in the shared Message buffer in two parts,
 * the code with its text and then the place in the grammar, so whatever Message held before is
 * lost. The line is printed and brought into view before the flag is returned.
 */
#include "grammar/compile_errors.h"

#include <cstdio>
#include <cstring>

#include "core/app_hooks.h"
#include "core/messages.h"
#include "core/text_layer.h"
#include "core/window_table.h"
#include "core/windows.h"
#include "platform/macroman.h"

// The position in this list is the error code, so reordering entries would change what each caller
// reports. A new message goes at the end, with kErrorCount raised and an entry added to fatal: one
// left out here would be a null pointer, and one left out there would be 0, which lets the
// compilation go on.
const char* const err[kErrorCount] = {
    "",  // 0: never reported
    "too many grammars"_mr,  // 1
    "too many rules"_mr,  // 2
    "rule syntax"_mr,  // 3
    "flag name too long"_mr,  // 4
    "rule incomplete"_mr,  // 5
    "file not found"_mr,  // 6
    "subgrammar type"_mr,  // 7
    "incorrect expression or bad derivation"_mr,  // 8
    "error in remote context"_mr,  // 9
    "unterminated comment: can't find ‘]’ nor ‘*/’"_mr,  // 10
    "incorrect terminal"_mr,  // 11
    "variable name too long"_mr,  // 12
    "too many variables"_mr,  // 13
    "argument too large: increase ‘FIELDSIZE’!"_mr,  // 14
    "argument syntax"_mr,  // 15
    "bad slave marker"_mr,  // 16
    "slave has no reference (may be incorrect homomorphism in alphabet)"_mr,  // 17
    "'=' or ':' marker must follow opening bracket"_mr,  // 18
    "too many terminal symbols"_mr,  // 19
    "incorrect weight"_mr,  // 20
    "can't read this file"_mr,  // 21
    "terminal name too long"_mr,  // 22
    "variable name can't be empty (could be missing space before ‘-->’)"_mr,  // 23
    "incorrect homomorphism"_mr,  // 24
    "too many homomorphisms"_mr,  // 25
    "symbol too long"_mr,  // 26
    "terminal symbol contains unwanted character"_mr,  // 27
    "'n' is too high in '?n' metavariable"_mr,  // 28
    "more '?' in right argument"_mr,  // 29
    "can't write this file"_mr,  // 30
    "can't interpret polyphonic structure"_mr,  // 31
    "can't create MIDI data"_mr,  // 32
    "error in arithmetic"_mr,  // 33
    "too long sequence"_mr,  // 34
    "subgrammar type should be one single word:'ORD','LEFT','LIN','SUB'"_mr,  // 35
    "too many sound-objects"_mr,  // 36
    "can't set time"_mr,  // 37
    "item ignored…"_mr,  // 38
    "'{' and '}' not balanced"_mr,  // 39
    "too many parenthesis levels: increase ‘MAXLEVEL’"_mr,  // 40
    "weight misplaced or incorrect <<out-time object>>"_mr,  // 41
    "incorrect tag"_mr,  // 42
    "number should be less than 256"_mr,  // 43
    "procedure should be single word, e.g. ‘_destru’"_mr,  // 44
    "only one flag allowed in left argument"_mr,  // 45
    "incorrect time pattern name(s)"_mr,  // 46
    "incorrect time value in pattern(s)"_mr,  // 47
    "same pattern(s) defined twice"_mr,  // 48
    "/flags/ not allowed in SUB or SUB1 or POSLONG subgrammar or glossary"_mr,  // 49
    "/flag = …/ assignment or comparison should occur only in argument of rule"_mr,  // 50
    "/flag/ incrementation or comparison should occur only in left argument of rule"_mr,  // 51
    "Missing slash after /flag/"_mr,  // 52
    "Incorrect integer value for /flag/ assignment or incrementation"_mr,  // 53
    "Reserved words ‘lambda’, ‘nil’, ‘empty’ and ‘null’ can't be redefined as terminals"_mr,  // 54
    "Incorrect character in argument"_mr,  // 55
};

// Fatal: 1, 2, 6, 13, 19, 21, 24, 25, 30 and 48.
const int fatal[kErrorCount] = {
    0, 1, 1, 0, 0, 0, 1, 0, 0, 0,  // 0..9
    0, 0, 0, 1, 0, 0, 0, 0, 0, 1,  // 10..19
    0, 1, 0, 0, 1, 1, 0, 0, 0, 0,  // 20..29
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 30..39
    0, 0, 0, 0, 0, 0, 0, 0, 1, 0,  // 40..49
    0, 0, 0, 0, 0, 0,  // 50..55
};

// For example, code 20 with igram 2 and irul 3 prints "§§§ Error code 20: incorrect weight in
// gram#2 rule 3" and returns 0, since fatal[20] is 0. Code 60 is past the table: its number is
// printed with an empty message and the result is 1.
int ShowError(int32_t code, int32_t igram, int32_t irul) {
  // The test of known below checks the upper bound alone, so a negative code must leave here or it
  // would index before the start of both tables.
  if (code < 0) return 1;
  // A number outside the table still reaches the user, and stops the compilation.
  const bool known = code < kErrorCount;
  std::snprintf(Message, sizeof Message, "§§§ Error code %ld: %s"_mr, static_cast<long>(code),
                known ? err[code] : "");
  // Measured on what the buffer really holds: if the first part was cut short, n is at most the
  // buffer size less one, and the second call still has room for its terminator.
  const std::size_t n = std::strlen(Message);
  if (igram != 0)
    std::snprintf(Message + n, sizeof Message - n, " in gram#%ld rule %ld\r", static_cast<long>(igram),
                  static_cast<long>(irul));
  else
    std::snprintf(Message + n, sizeof Message - n, "\r");
  // The errors after the first find the Trace window active in front: activating it
  // again would only bring the menus up to date, as the next command or event does.
  if (!IsActiveInFront(wTrace)) QMActivateWindow(-10, wTrace);
  Print(wTrace, Message);
  ShowSelect(1, wTrace);   // the new line must be in view
  return known ? fatal[code] : 1;
}
