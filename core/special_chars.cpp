/*
 * Rewrites the string over itself in one pass; no escape yields more characters than it takes, so
 * writing never overtakes reading. Unknown escapes stay as they are.
 */
#include "core/special_chars.h"

int ConvertSpecialChars(char* s) {
  if (s == nullptr) return 1;
  char* out = s;
  for (const char* in = s; *in != '\0' && *in != '\r'; ++in) {
    if (*in == '^') {
      const char e = in[1];
      if (e == 'n') {
        *out++ = '\xC2';
        *out++ = '\r';
        ++in;
        continue;
      }
      if (e == 'p' || e == 'r') {
        *out++ = '\r';
        ++in;
        continue;
      }
      if (e == 't') {
        *out++ = '\t';
        ++in;
        continue;
      }
    }
    *out++ = *in;
  }
  *out = '\0';
  return 1;
}
