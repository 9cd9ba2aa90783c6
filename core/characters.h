#pragma once
// Character utilities of the Mac Roman text inside the program.

#include <cstdint>

// A blank: white space other than NUL, line feed and return, or a non-breaking space (202) or 16.
int MySpace(char c);
// The standard white-space class: space, tab, line feed, vertical tab, form feed, return.
bool IsWhiteSpace(char c);
// '0' to '9' only, whatever the locale.
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// 'a' to 'z' upper-cased; every other character (accented letters too) unchanged.
char UpperCase(char c);
int UpperCaseString(char* s);   // in place; 1
int ByteToInt(char c);          // the byte's value 0 to 255

inline constexpr char kReturn = '\r';
inline constexpr char kLineFeed = '\n';
inline constexpr char kContinuation = '\xC2';   // '¬': the next line continues this one
inline constexpr char kNonBreakingSpace = '\xCA';
