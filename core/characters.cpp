/*
 * Classifies and converts single bytes by fixed comparisons, so the results don't depend on the
 * locale.
 */
#include "core/characters.h"

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int MySpace(char c) {
  // Tested first because IsWhiteSpace counts line feed and return as white space.
  if (c == '\0' || c == kLineFeed || c == kReturn) return 0;
  return (IsWhiteSpace(c) || c == kNonBreakingSpace || c == '\x10') ? 1 : 0;
}

char UpperCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

int UpperCaseString(char* s) {
  if (s == nullptr) return 1;
  for (; *s != '\0'; ++s) *s = UpperCase(*s);
  return 1;
}

// Where char is signed, the cast makes '\xCA' 202 instead of -54.
int ByteToInt(char c) { return static_cast<unsigned char>(c); }
