#pragma once
// Reading a dialog field through the dialog-item functions, whatever integer types they
// give the ratio in. Only with the dialog items present.

#if __has_include("core/dialog_items.h")
#include "core/dialog_items.h"

// GetField(null dialog, strict, w, item, text, &p, &q) with p and q as doubles.
template <class R, class D, class T, class P, class Q>
int ReadFieldRatio(R (*getField)(D, int, int, int, T, P*, Q*), int strict, int w, int item, char* text,
                   double* p, double* q) {
  P pp{};
  Q qq{};
  const int r = static_cast<int>(getField(nullptr, strict, w, item, text, &pp, &qq));
  *p = static_cast<double>(pp);
  *q = static_cast<double>(qq);
  return r;
}

// The dialog type the item functions take (their first parameter).
template <class R, class D, class... A>
D DialogParameterOf(R (*)(D, A...));
#endif
