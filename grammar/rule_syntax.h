#pragma once
// The small readers of a grammar line: remarks, the subgrammar type word, the
// derive mode, the rule operator with the two arguments, the empty-argument words
// and the numeric arguments of weights, procedures and performance controls.
//
// Every reader works on a cursor into a NUL-terminated Mac Roman line and moves it
// past what it took. Separators are the MySpace characters. Messages go to the
// Trace window.

#include <cstdint>

// Skips separators and remarks ("[...]" or "/*...*/", one nesting count shared by
// both kinds). 1, or 0 when a remark is still open at the end of the line.
int SkipRem(const char** p);

// After separators, the subgrammar type word (any case) followed by the end, a
// separator or "["; its index in SubgramType, or -1. SUB, SUB1 and POSLONG mark the
// grammar as not standard.
int GetSubgramType(const char** p);

// The derive mode written at the cursor ("RND", "LEFT" or "RIGHT", any case, no word
// boundary needed), as the subgrammar type allows it: ORD defaults to LEFT; LIN, SUB1
// and POSLONG force LEFT (a written RND or RIGHT is told); the others default to RND.
int GetMode(const char** p, int subgramtype);

// The rule operator after the left argument, which starts at the cursor: its index in
// Arrow, with the limits of both arguments (ends inclusive: *p_rightend is the NUL,
// line feed or "[" that ends the right argument), or -1 when the line holds none.
int GetArg(const char** p, const char** p_leftstart, const char** p_leftend, const char** p_rightstart,
           const char** p_rightend);

// A line that separates two subgrammars: begins and ends with "-" and holds no rule
// operator ("<->", "-->" or "<--").
bool IsSubgramSeparator(const char* s);

// One of "nil", "lambda", "empty", "null" at the cursor followed by a separator or the
// end: skipped, the grammar marked as having an empty right argument; 1, else 0.
int GetNilString(const char** p);

// Reads a number in one of seven forms; the cursor is on the opening "<" or "(" and
// ends after the closing one (forms 6 and 7 leave it on the character that ended the
// text: ",", ")" or the end). kArgumentError for a syntax error.
//  1 weight <n> <n+i> <n-i> <∞> <Kk> <Kk=n>, + or - i after the K forms: the result is
//    n, -2147483648 for ∞, -(k+1) for Kk (*p_isk 1, *p_out2 the n of Kk=n or
//    kArgumentError); *p_out1 the increment.
//  2 (n) (Kk) (Kk=n), n signed: the result is n or -(k+1); *p_out2 the n of Kk=n.
//  3 (a,b), unsigned: *p_out1 = a, the result b.
//  4 (n), signed: *p_out2 = n.
//  5 (d) a signed decimal: *p_out2 the digits as one integer, *p_out1 the digits after
//    the point (-1 without one).
//  6 (x) a decimal number: *p_x.
//  7 (x) or (p/q): the reduced ratio in *p_num / *p_den.
int32_t GetArgument(int form, const char** p, int32_t* p_out1, int32_t* p_out2, int* p_isk, double* p_x,
                    int32_t* p_num, int32_t* p_den);

inline constexpr int32_t kArgumentError = 2147483647;   // what GetArgument gives for a syntax error
inline constexpr int32_t kInfiniteWeight = -2147483647 - 1;   // the result of the weight <∞>
